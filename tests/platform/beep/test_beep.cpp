// The real beep: heard through a private sound server, silent and harmless without one.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "SoundServer.h"

namespace {

constexpr int kSanityMs = 20000; // far beyond any honest wait: only a hang gets here
constexpr int kHearMs = 5000;

// The probe program: one beep per line on its input.
class TBeepProbe {
public:
    explicit TBeepProbe(const QProcessEnvironment& env)
    {
        probe_.setProcessEnvironment(env);
        probe_.start(QStringLiteral(BEEP_PROBE), {});
        probe_.waitForStarted(kSanityMs);
    }
    ~TBeepProbe()
    {
        if (probe_.state() != QProcess::NotRunning) {
            probe_.kill();
            probe_.waitForFinished(kSanityMs);
        }
    }

    void Beep(int times = 1)
    {
        probe_.write(QByteArray("beep\n").repeated(times));
        probe_.waitForBytesWritten(kSanityMs);
    }

    // Ends the input and waits for the probe to end; true when it ended by
    // itself, with exit code 0 and having printed nothing.
    ::testing::AssertionResult EndsCleanly()
    {
        probe_.closeWriteChannel();
        if (!probe_.waitForFinished(kSanityMs))
            return ::testing::AssertionFailure() << "the probe did not end";
        const QByteArray said = probe_.readAllStandardOutput() + probe_.readAllStandardError();
        if (probe_.exitStatus() != QProcess::NormalExit || probe_.exitCode() != 0)
            return ::testing::AssertionFailure() << "the probe ended with exit code " << probe_.exitCode();
        if (!said.isEmpty())
            return ::testing::AssertionFailure() << "the probe printed: " << said.toStdString();
        return ::testing::AssertionSuccess();
    }

private:
    QProcess probe_;
};

class BeepWithServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = TSoundServer::Missing();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed: no sound server to play the beep to";
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    }

    // A beep from a fresh probe is heard on the sink.
    void ExpectHeard(TBeepProbe& probe)
    {
        TSinkRecorder recorder(server);
        ASSERT_TRUE(recorder.Flowing(kHearMs)) << "the recording did not start";
        probe.Beep();
        EXPECT_TRUE(recorder.Heard(kHearMs)) << "the sink stayed silent";
    }

    TSoundServer server;
};

TEST_F(BeepWithServer, IsHeardAndTheProgramEndsCleanly)
{
    TBeepProbe probe(server.ClientEnvironment());
    ExpectHeard(probe);
    EXPECT_TRUE(probe.EndsCleanly());
}

TEST_F(BeepWithServer, IsHeardAgainAfterTheServerRestarts)
{
    TBeepProbe probe(server.ClientEnvironment());
    ExpectHeard(probe);
    server.Stop();
    probe.Beep(); // into the void, while there is no server
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ExpectHeard(probe);
    EXPECT_TRUE(probe.EndsCleanly());
}

TEST_F(BeepWithServer, AFloodOfBeepsEndsCleanlyAndIsHeard)
{
    TBeepProbe probe(server.ClientEnvironment());
    TSinkRecorder recorder(server);
    ASSERT_TRUE(recorder.Flowing(kHearMs)) << "the recording did not start";
    probe.Beep(10000);
    EXPECT_TRUE(recorder.Heard(kHearMs)) << "the sink stayed silent";
    EXPECT_TRUE(probe.EndsCleanly());
}

struct SilentCase {
    const char* name;
    friend void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }
    int beeps;
};

class BeepWithoutServer : public ::testing::TestWithParam<SilentCase> {};

TEST_P(BeepWithoutServer, StaysSilentAndTheProgramEndsCleanly)
{
    TSoundServer nowhere; // only for its private folders; never started
    TBeepProbe probe(nowhere.NoServerEnvironment());
    probe.Beep(GetParam().beeps);
    EXPECT_TRUE(probe.EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Beeps, BeepWithoutServer,
                         ::testing::Values(SilentCase{"One", 1}, SilentCase{"Flood", 10000}),
                         [](const auto& info) { return info.param.name; });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
