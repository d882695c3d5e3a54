// A private PulseAudio server with one silent sink, and a recorder of what that sink plays.
// SPDX-License-Identifier: MIT
//
// The server lives in a temporary folder of its own: its socket, runtime and
// state folders, no user configuration and no other clients. Needs a
// QCoreApplication for QProcess.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

class TSoundServer {
public:
    static constexpr int kStartMs = 10000;
    static constexpr int kStopMs = 5000;
    static constexpr const char* kSink = "tappomat_test";

    // The tools it takes, or an empty string when they are all there.
    static QString Missing()
    {
        for (const char* tool : {"pulseaudio", "parec"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QString::fromLatin1(tool);
        return {};
    }

    TSoundServer() = default;
    TSoundServer(const TSoundServer&) = delete;
    TSoundServer& operator=(const TSoundServer&) = delete;
    ~TSoundServer() { Stop(); }

    // Starts the server and waits for its socket; false with the reason in
    // Error() when it doesn't come up.
    bool Start()
    {
        server_.setProcessEnvironment(PrivateEnvironment(Socket()));
        server_.setStandardOutputFile(Path(QStringLiteral("server.log")));
        server_.setStandardErrorFile(Path(QStringLiteral("server.log")), QIODevice::Append);
        server_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                       QStringLiteral("--load=module-null-sink sink_name=") + QLatin1String(kSink),
                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + Socket()});
        const QDeadlineTimer deadline(kStartMs);
        while (!QFile::exists(Socket())) {
            if (deadline.hasExpired() || server_.state() == QProcess::NotRunning) {
                error_ = QStringLiteral("the sound server did not start: ") + Log();
                return false;
            }
            QThread::msleep(10);
        }
        return true;
    }

    void Stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        Thaw(); // a frozen server can't end
        server_.terminate();
        if (!server_.waitForFinished(kStopMs)) {
            server_.kill();
            server_.waitForFinished(kStopMs);
        }
    }

    // Freezes the server as a hung one is, taking connections it never
    // answers; and thaws it.
    void Freeze() { Signal(SIGSTOP); }
    void Thaw() { Signal(SIGCONT); }

    // Where a client finds this server and nothing of the user's.
    QProcessEnvironment ClientEnvironment() const { return PrivateEnvironment(Socket()); }
    // The same, pointed at a server that isn't there.
    QProcessEnvironment NoServerEnvironment() const
    {
        return PrivateEnvironment(Path(QStringLiteral("nobody-here")));
    }

    QString Socket() const { return Path(QStringLiteral("native")); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Error() const { return error_; }
    QString Log() const
    {
        QFile log(Path(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

private:
    void Signal(int signal)
    {
        if (server_.state() != QProcess::NotRunning)
            ::kill(pid_t(server_.processId()), signal);
    }

    QProcessEnvironment PrivateEnvironment(const QString& socket) const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), Path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), Path(QStringLiteral("state")));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        return env;
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString error_;
};

// Records the server's sink as raw 16-bit mono and tells whether anything
// louder than silence came out of it.
class TSinkRecorder {
public:
    static constexpr int kRate = 22050;
    static constexpr int kThreshold = 256; // well above rounding noise, well below any sound
    static constexpr int kPollMs = 10;

    explicit TSinkRecorder(const TSoundServer& server) : file_(server.Path(QStringLiteral("sink.raw")))
    {
        recorder_.setProcessEnvironment(server.ClientEnvironment());
        recorder_.setStandardOutputFile(file_);
        recorder_.setStandardErrorFile(server.Path(QStringLiteral("recorder.log")));
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=") + QLatin1String(TSoundServer::kSink) + QStringLiteral(".monitor"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                         QStringLiteral("--rate=") + QString::number(kRate), QStringLiteral("--raw"),
                         QStringLiteral("--latency-msec=20")});
    }
    TSinkRecorder(const TSinkRecorder&) = delete;
    TSinkRecorder& operator=(const TSinkRecorder&) = delete;
    ~TSinkRecorder()
    {
        recorder_.terminate();
        recorder_.waitForFinished(TSoundServer::kStopMs);
    }

    // Waits until the recording has started to flow, so nothing played from
    // here on is missed.
    bool Flowing(int withinMs)
    {
        return Until(withinMs, [this] { return QFileInfo(file_).size() > 0; });
    }

    // Waits until the sink has played something audible.
    bool Heard(int withinMs)
    {
        return Until(withinMs, [this] { return ReadOn(); });
    }

private:
    template <class Done>
    bool Until(int withinMs, Done done)
    {
        const QDeadlineTimer deadline(withinMs);
        while (!done()) {
            if (deadline.hasExpired() || recorder_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(kPollMs);
        }
        return true;
    }

    // Reads what was recorded since the last look; true once a sample is loud.
    bool ReadOn()
    {
        QFile in(file_);
        if (!in.open(QIODevice::ReadOnly) || !in.seek(read_))
            return false;
        const QByteArray bytes = in.readAll();
        const qsizetype whole = bytes.size() / 2 * 2; // a half sample waits for its other byte
        read_ += whole;
        for (qsizetype i = 0; i < whole; i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, bytes.constData() + i, sizeof sample);
            if (std::abs(int(sample)) > kThreshold)
                return true;
        }
        return false;
    }

    QString file_;
    QProcess recorder_;
    qint64 read_ = 0;
};
