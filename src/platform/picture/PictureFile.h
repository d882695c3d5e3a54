// A picture file opened for reading, without ever blocking on something that isn't a file.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QByteArray>
#include <QString>

class TRegularFile {
public:
    // Opens `fileName` if it is a regular file (a symbolic link to one will
    // do) of at most `maxBytes`. Anything else is refused before it is opened:
    // a named pipe would block the program until a writer came, a device would
    // never end.
    TRegularFile(const QString& fileName, qint64 maxBytes);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // Empty when the file is open, else why not (Problems.h).
    const std::string& Problem() const { return problem_; }
    qint64 Size() const { return size_; }

    // Puts the first `count` bytes into `into` (fewer if the file has shrunk
    // since it was opened); returns the problem, if there is one.
    std::string ReadStart(qint64 count, QByteArray& into) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
    std::string problem_;
};
