// Pacing and cost of the real game on the real clock: the program's idle pump against a busy-polling loop.
// SPDX-License-Identifier: MIT
//
//   xvfb-run -a build/bench/tappomat_pacing [--games N] [--menu-seconds S] [--box-seconds S] [--launches K]
//                                           [--exit-runs R] [--only idle|busy|latency|floor|launch|exit[,...]]
//                                           [--sound private|none]
//
// Each platform plays in a child process of its own, so that the CPU and
// wake-up figures are that platform's alone; a third child plays on the idle
// pump with clicks, to time the frames that follow a click or a pop-up; a
// fourth times the same paths on a bare X window and timer, the machine's
// floor under those figures; then the real program is launched to time its
// first frame and to weigh it in play, and ended in the middle of games
// whose sound server has frozen, to time its exit.
// The beeps go to a private sound server with a silent sink where one can be
// started, as a player's go to the desktop's: the beep's figures are then
// those of a real sound connection.
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Floor.h"
#include "Launch.h"
#include "Play.h"
#include "Report.h"
#include "SoundServer.h"

namespace {

constexpr int kFieldSide = 289;
constexpr double kPlaySeconds = 5;

struct TOptions {
    pacing::TPlayOptions play;
    int launches = 5;
    int exitRuns = 3; // of each way to end the program, with the sound server frozen
    bool child = false;
    bool floor = false; // the child measures the bare floor, not a game
    std::set<std::string> only; // the parts of the run, or all when empty
    bool sound = true;          // none: the beeps find no sound server, to see what one costs
};

TOptions Parse(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--games")
            o.play.games = std::stoi(value);
        else if (key == "--menu-seconds")
            o.play.menuSeconds = std::stod(value);
        else if (key == "--box-seconds")
            o.play.boxSeconds = std::stod(value);
        else if (key == "--exit-runs")
            o.exitRuns = std::stoi(value);
        else if (key == "--launches")
            o.launches = std::stoi(value);
        else if (key == "--sound")
            o.sound = value != "none";
        else if (key == "--only") {
            std::istringstream parts(value);
            for (std::string part; std::getline(parts, part, ',');)
                o.only.insert(part);
        }
        else if (key == "--play") {
            o.child = true;
            o.floor = value == "floor";
            o.play.platform = value == "busy" ? pacing::TPlatform::Busy : pacing::TPlatform::Idle;
            o.play.clicks = value == "latency";
        }
    }
    return o;
}

// A background picture for the play field, so that the game starts without an error box.
void WriteBackground(const QString& dir)
{
    QImage picture(kFieldSide, kFieldSide, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, kFieldSide, kFieldSide);
    gradient.setColorAt(0, Qt::darkCyan);
    gradient.setColorAt(1, Qt::darkYellow);
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    picture.save(dir + QStringLiteral("/back.bmp"), "BMP");
}

pacing::TFigures RunChild(const TOptions& o, const char* platform)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only the program's own pump stays behind the box: the busy loop would
    // hand it to Qt's, and the clicks could dismiss it.
    const double boxSeconds = std::string(platform) == "idle" ? o.play.boxSeconds : 0;
    child.start(QCoreApplication::applicationFilePath(),
                {"--play", platform, "--games", QString::number(o.play.games), "--menu-seconds",
                 QString::number(o.play.menuSeconds), "--box-seconds", QString::number(boxSeconds)});
    child.waitForFinished(-1);
    pacing::TFigures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() == 2)
            figures[kv[0].toStdString()] = kv[1].toDouble();
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const TOptions o = Parse(argc, argv);
    if (o.child)
        return o.floor ? pacing::Floor(argc, argv) : pacing::Play(argc, argv, o.play);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir; // the game's working directory, and Qt's runtime directory
    WriteBackground(dir.path());
    QDir::setCurrent(dir.path());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    TSoundServer sound; // never the desktop's: nobody hears the benchmark
    const bool served = o.sound && TSoundServer::Missing().isEmpty() && sound.Start();
    const QString socket = served ? sound.Socket() : sound.Path(QStringLiteral("nobody-here"));
    qputenv("PULSE_SERVER", QByteArray("unix:" + socket.toLocal8Bit()));
    std::printf("sound server: %s\n", served ? "private, with a silent sink" : "none");

    const auto wanted = [&](const char* part) { return o.only.empty() || o.only.count(part) != 0; };
    pacing::TFigures idle, busy, latency, floor;
    pacing::TLaunchResult launch;
    pacing::TExitResult exits;
    if (wanted("idle")) {
        std::fprintf(stderr, "playing %d game(s) on the idle pump...\n", o.play.games);
        idle = RunChild(o, "idle");
    }
    if (wanted("busy")) {
        std::fprintf(stderr, "playing %d game(s) on the busy loop...\n", o.play.games);
        busy = RunChild(o, "busy");
    }
    if (wanted("latency")) {
        std::fprintf(stderr, "playing %d game(s) on the idle pump, clicking...\n", o.play.games);
        latency = RunChild(o, "latency");
    }
    if (wanted("floor")) {
        std::fprintf(stderr, "timing a bare window and timer, the floor...\n");
        floor = RunChild(o, "floor");
    }
    if (wanted("launch")) {
        std::fprintf(stderr, "launching the program %d times...\n", o.launches + 1);
        launch = pacing::MeasureLaunch(TAPPOMAT_PROGRAM, o.launches, kPlaySeconds);
    }
    if (wanted("exit")) {
        if (served) {
            std::fprintf(stderr, "ending the program %d times each way, its sound server frozen...\n", o.exitRuns);
            exits = pacing::MeasureExits(TAPPOMAT_PROGRAM, o.exitRuns, [&] { sound.Freeze(); }, [&] { sound.Thaw(); });
        } else {
            exits.error = "no sound server to freeze";
        }
    }
    pacing::Report(idle, busy, latency, floor, launch, exits);
    return 0;
}
