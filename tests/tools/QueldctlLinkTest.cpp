#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "support/StandIns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// Returned by value, so a test can keep the results of several runs apart.
struct LinkRun {
    int status;
    std::string err;
    std::string out;
};

class QueldctlLink : public ::testing::Test {
protected:
    void SetUp() override { startRecorder({}); }

    void startRecorder(RecorderSimOptions options) {
        m_sim.reset();
        m_sim = testsupport::startStandIn(options);
    }

    // Runs queldctl with --port of the stand-in; input is what standard input holds.
    LinkRun run(std::vector<std::string> args, const std::string& input = {}, bool terminal = false,
                std::optional<std::string> secret = std::nullopt) {
        args.insert(args.begin() + 1, {"--port", std::to_string(m_sim->port())});
        std::istringstream in(input);
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        io.inIsTerminal = terminal;
        // Stands for the password prompt. With no secret it returns false, which the program takes
        // as no password given.
        io.readSecret = [&](std::string& line) {
#ifdef Q_OS_LINUX
            // Taken during the prompt, because the setting is put back before the run ends and
            // could not be seen afterwards.
            m_dumpableAtPrompt = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
#endif
            if (secret) {
                line = *secret;
            }
            return secret.has_value();
        };
        io.linkReceiveTimeoutMs = 500;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        return {status, err.str(), out.str()};
    }

    std::string file(const char* name) const {
        return m_dir.filePath(QString::fromUtf8(name)).toStdString();
    }

    // Uses one fixed name, so a second call replaces the file and a path from an earlier call then
    // leads to the new settings.
    std::string writeSettings(const SettingImage& image) const {
        const std::string name = file("in.QDP70");
        EXPECT_TRUE(writeSettingFile(QString::fromStdString(name), image).ok());
        return name;
    }

    static SettingImage loopbackImage() {
        SettingImage image;
        factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        const std::int32_t loopback[4] = {127, 0, 0, 1};
        std::memcpy(image.netIpAddress, loopback, sizeof loopback);
        return image;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RecorderSim> m_sim;
    // Stays -1 if the prompt was never reached, which matches neither 0 nor 1.
    int m_dumpableAtPrompt = -1;
};

TEST_F(QueldctlLink, ReadWritesTheRecorderSettingsToAFile) {
    SettingImage held = loopbackImage();
    held.penColor[7] = 0x00ABCDEF;
    held.netIpAddress[0] = 10; // the file gets the address it was read from
    m_sim->setImage(held);
    const std::string out = file("read.QDP70");
    const LinkRun r = run({"read", "--ip", "127.0.0.1", "-o", out});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_NE(r.err.find("Read successful!"), std::string::npos) << r.err;

    SettingImage read;
    ASSERT_TRUE(readSettingFilePath(QString::fromStdString(out), read,
                                    DeviceText(localeFromLanguageId(kLangEnglishUs)))
                    .ok());
    EXPECT_EQ(read.penColor[7], 0x00ABCDEFu);
    EXPECT_EQ(read.netIpAddress[0], 127);
    // The fingerprint is that of the file as written, with 127 as the first octet and not the 10
    // the recorder holds.
    EXPECT_EQ(r.out, out + ": " + settingsFingerprint(read).toStdString() + "\n");
}

TEST_F(QueldctlLink, WriteUsesTheFileAddressAndAsksTheResetQuestion) {
    SettingImage image = loopbackImage();
    image.penColor[2] = 0x00010203;
    const std::string in = writeSettings(image);

    // No terminal and no --yes: the question cannot be answered.
    LinkRun r = run({"write", in});
    EXPECT_EQ(r.status, queldctl::kExitWriteCancelled);
    EXPECT_NE(r.err.find("Cansel Write!"), std::string::npos) << r.err;
    // The refusal to go on left the recorder untouched.
    EXPECT_EQ(m_sim->completedWrites(), 0);

    r = run({"write", in}, "n\n", true);
    EXPECT_EQ(r.status, queldctl::kExitWriteCancelled);

    r = run({"write", in}, "y\n", true);
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(m_sim->image().penColor[2], 0x00010203u);

    image.penColor[2] = 0x00040506;
    // Replaces the file that the variable in already names.
    writeSettings(image);
    r = run({"write", in, "--yes", "--runtime"});
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(m_sim->image().penColor[2], 0x00040506u);
}

// 0.0.0.0 would reach this machine's own listeners: it is refused before any connection.
TEST_F(QueldctlLink, AnAddressThatWasNeverSetIsRefused) {
    SettingImage image = loopbackImage();
    // Four zero octets count as an address that is not set, whether they come from the file or, as
    // in the last two commands, from --ip.
    std::memset(image.netIpAddress, 0, sizeof image.netIpAddress);
    const std::string in = writeSettings(image);
    const std::string out = file("read.QDP70");
    const std::vector<std::vector<std::string>> commands = {
        {"write", in, "--yes"},
        {"write", in, "--runtime", "--verify"},
        {"read", "--ip", "0.0.0.0", "-o", out},
        {"start", "--ip", "0.0.0.0"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const LinkRun r = run(command);
        EXPECT_EQ(r.status, queldctl::kExitConnectError);
        EXPECT_EQ(r.err, "No IP address is set.\n");
    }
    EXPECT_EQ(m_sim->connectionCount(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

TEST_F(QueldctlLink, OutcomesHaveTheirOwnStatus) {
    const std::string in = writeSettings(loopbackImage());
    m_sim->setState(RecorderState::Recording);
    // The states build on each other: the full write is refused while recording, stop leads to
    // Normal, start back to Recording.
    EXPECT_EQ(run({"write", in, "--yes"}).status, queldctl::kExitRecorderRunning);
    EXPECT_EQ(run({"write", in, "--runtime"}).status, queldctl::kExitOk); // allowed while recording
    EXPECT_EQ(run({"stop", "--ip", "127.0.0.1"}).status, queldctl::kExitOk);
    EXPECT_EQ(m_sim->state(), RecorderState::Normal);
    EXPECT_EQ(run({"start", "--ip", "127.0.0.1"}).status, queldctl::kExitOk);
    EXPECT_EQ(m_sim->state(), RecorderState::Recording);
    m_sim->setState(RecorderState::InitialSetting);
    EXPECT_EQ(run({"start", "--ip", "127.0.0.1"}).status, queldctl::kExitInitialSetting);

    const std::uint16_t port = m_sim->port();
    m_sim.reset(); // nothing listens there any more
    std::istringstream none;
    std::ostringstream out, err;
    queldctl::Io io(none, out, err);
    EXPECT_EQ(queldctl::run({"stop", "--port", std::to_string(port), "--ip", "127.0.0.1"}, io,
                            kLangEnglishUs),
              queldctl::kExitConnectError);
    EXPECT_NE(err.str().find("Socket connect error!"), std::string::npos) << err.str();
    startRecorder({});
}

TEST_F(QueldctlLink, PasswordFromStandardInputOrTheTerminal) {
    RecorderSimOptions options;
    options.password = "abc";
    startRecorder(options);

    // The line end is not part of the password: "abc" and a newline match "abc".
    EXPECT_EQ(run({"start", "--ip", "127.0.0.1", "--password-stdin"}, "abc\n").status,
              queldctl::kExitOk);
    EXPECT_EQ(run({"start", "--ip", "127.0.0.1", "--password-stdin"}, "abd\n").status,
              queldctl::kExitPasswordFailed);
    // Standard input is empty here, so the password can only have come from the prompt.
    EXPECT_EQ(run({"stop", "--ip", "127.0.0.1"}, "", true, std::string("abc")).status,
              queldctl::kExitOk);
#ifdef Q_OS_LINUX
    // No core dump holds the password while it is typed, and dumps are back after the run.
    EXPECT_EQ(m_dumpableAtPrompt, 0);
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
#endif

    // Neither a terminal nor --password-stdin, so there is nowhere to get a password from.
    const LinkRun none = run({"stop", "--ip", "127.0.0.1"});
    EXPECT_EQ(none.status, queldctl::kExitPasswordCancelled);
    EXPECT_NE(none.err.find("No password was given."), std::string::npos);

    // The password never appears in what the program prints.
    const LinkRun wrong = run({"stop", "--ip", "127.0.0.1", "--password-stdin"}, "secret\n");
    EXPECT_EQ(wrong.err.find("secret"), std::string::npos);

    // Typed in the system's 8-bit text (UTF-8 here, the ANSI code page on Windows), sent in the
    // local code page.
    const struct {
        // The two forms differ in length as well: "été" is five bytes in UTF-8, but three in code
        // page 1252, E9 74 E9. Sending the typed bytes unconverted would not match.
        int codePage;
        const char* typed; // UTF-8
        const char* sent;
    } samples[] = {{1252, "été", "\xE9t\xE9"}, {932, "入力", "\x93\xFC\x97\xCD"}};
    const int codePage = LocalCodePage(localeFromLanguageId(kLangEnglishUs)).codePage();
    const auto* sample = std::find_if(std::begin(samples), std::end(samples),
                                      [codePage](const auto& s) { return s.codePage == codePage; });
    if (sample == std::end(samples)) {
        // Skips only the conversion check; the checks above have already run.
        GTEST_SKIP() << "no password sample for code page " << codePage;
    }
    options.password = sample->sent;
    startRecorder(options);
#ifdef _WIN32
    const std::string typed = sample->sent;
#else
    const std::string typed = sample->typed;
#endif
    EXPECT_EQ(run({"start", "--ip", "127.0.0.1", "--password-stdin"}, typed + "\n").status,
              queldctl::kExitOk);
}

TEST_F(QueldctlLink, BadAddressesAndPortsAreWrongUse) {
    // Too few and too many numbers, one past 255, letters, an empty part and a negative number:
    // each must be refused as wrong use, not tried as a host.
    for (const char* ip :
         {"", "1.2.3", "1.2.3.4.5", "256.0.0.1", "a.b.c.d", "1..2.3", "-1.0.0.0"}) {
        EXPECT_EQ(run({"stop", "--ip", ip}).status, queldctl::kExitUsage) << ip;
    }
    EXPECT_EQ(run({"stop"}).status, queldctl::kExitUsage); // the address is required
    std::istringstream none;
    std::ostringstream out, err;
    queldctl::Io io(none, out, err);
    // 0 and 65536 lie just outside the range of ports. The fixture's run() would add a --port of
    // its own, so the program is called directly.
    for (const char* port : {"0", "65536", "x", ""}) {
        EXPECT_EQ(queldctl::run({"stop", "--ip", "127.0.0.1", "--port", port}, io, kLangEnglishUs),
                  queldctl::kExitUsage)
            << port;
    }
}

} // namespace

namespace {

TEST_F(QueldctlLink, WriteRefusesSettingsThatFailTheChecksUnlessTold) {
    SettingImage image = loopbackImage();
    // Far outside the -100 to 100 that the check allows.
    image.penScaleShift[0] = 500;
    const std::string in = writeSettings(image);

    LinkRun r = run({"write", in, "--yes"});
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_NE(r.err.find(in + ": # Pen setting information # / Input 1 / Scale shift: "
                              "Scale shift is -100-100!\n"),
              std::string::npos)
        << r.err;
    // The check comes before the link, so the recorder never sees a connection.
    EXPECT_EQ(m_sim->connectionCount(), 0);

    r = run({"write", in, "--yes", "--no-check"});
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_NE(r.err.find("--no-check: the settings are written without being checked."),
              std::string::npos)
        << r.err;
    // The value arrives as it was in the file; --no-check does not bring it into range.
    EXPECT_EQ(m_sim->image().penScaleShift[0], 500);
}

TEST_F(QueldctlLink, SettingsReadFromTheRecorderPassTheChecks) {
    // What the stand-in program holds when it starts.
    m_sim->setImage(loopbackImage());
    const std::string out = file("read.QDP70");
    // ASSERT, because the check below needs the file this writes.
    ASSERT_EQ(run({"read", "--ip", "127.0.0.1", "-o", out}).status, queldctl::kExitOk);
    std::istringstream in;
    std::ostringstream stdOut, stdErr;
    queldctl::Io io(in, stdOut, stdErr);
    EXPECT_EQ(queldctl::run({"check", out}, io, kLangEnglishUs), queldctl::kExitOk)
        << stdOut.str() << stdErr.str();
    // Settings that pass print nothing to standard output.
    EXPECT_EQ(stdOut.str(), "");
}

} // namespace
