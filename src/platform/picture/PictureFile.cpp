// Reading a picture file: what the system says about it, in words a player understands.
// SPDX-License-Identifier: MIT
#include "PictureFile.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Problems.h"

namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// Why a path that stat() couldn't follow isn't there, or can't be reached.
std::string NotReached(const QByteArray& path, int error)
{
    switch (error) {
    case ENOENT: {
        struct stat link;
        if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
            if (n > 0)
                return DanglingLink(std::string_view(target, static_cast<std::size_t>(n)));
            return std::string(kDanglingLink);
        }
        return std::string(kNoSuchFile);
    }
    case ELOOP:
        return std::string(kLinkLoop);
    case EACCES:
        return std::string(kNoSearchPermission);
    case ENOTDIR:
        return std::string(kPathThroughFile);
    default:
        return CantOpen(error);
    }
}

// Empty when `mode` is a regular file's.
std::string NotARegularFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return NotAFile(kFolder);
    if (S_ISFIFO(mode))
        return NotAFile(kNamedPipe);
    if (S_ISSOCK(mode))
        return NotAFile(kSocket);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return NotAFile(kDevice);
    return std::string(kNotAnOrdinaryFile);
}

std::string TooLarge(off_t size, qint64 maxBytes)
{
    const auto megabytes = [](double bytes) { return static_cast<long long>(bytes / kBytesPerMegabyte + 0.5); };
    return FileTooLarge(megabytes(static_cast<double>(size)), megabytes(static_cast<double>(maxBytes)));
}

} // namespace

TRegularFile::TRegularFile(const QString& fileName, qint64 maxBytes)
{
    const QByteArray path = fileName.toLocal8Bit();
    struct stat info;
    if (::stat(path.constData(), &info) != 0) {
        problem_ = NotReached(path, errno);
        return;
    }
    problem_ = NotARegularFile(info.st_mode);
    if (!problem_.empty())
        return;

    // O_NONBLOCK: should the name have turned into a named pipe since the
    // look above, opening it returns at once instead of waiting for a writer.
    fd_ = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        problem_ = error == EACCES ? std::string(kNoReadPermission) : NotReached(path, error);
        return;
    }
    // Look again at what was opened, which is what counts.
    if (::fstat(fd_, &info) != 0) {
        problem_ = CantRead(errno);
        return;
    }
    problem_ = NotARegularFile(info.st_mode);
    if (problem_.empty() && info.st_size > maxBytes)
        problem_ = TooLarge(info.st_size, maxBytes);
    size_ = info.st_size;
}

TRegularFile::~TRegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string TRegularFile::ReadStart(qint64 count, QByteArray& into) const
{
    into.resize(static_cast<qsizetype>(count));
    qsizetype got = 0;
    while (got < into.size()) {
        const ssize_t n = ::pread(fd_, into.data() + got, static_cast<std::size_t>(into.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CantRead(errno);
        if (n == 0)
            break; // it shrank since it was opened; what is there gets checked like any other file
        got += n;
    }
    into.truncate(got);
    return {};
}
