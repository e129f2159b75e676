// diff with recorders, write --verify and --backup, scan and --jobs, against stand-in recorders on
// 127.0.7.x and 127.0.8.x.

#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/ReportDiff.h"
#include "support/StandIns.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <sstream>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using testsupport::anyWriteRequest;

// Gives each caller its own record of US English defaults. Tests change a field or two in it, so
// the expected diff output consists of exactly those changes and nothing else.
SettingImage factory() {
    SettingImage image;
    factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    return image;
}

// Stores one octet per 32-bit element, first octet first, so {127, 0, 7, 1} becomes 127.0.7.1.
// Nothing checks the range of an octet.
void setAddress(SettingImage& image, std::array<std::int32_t, 4> octets) {
    std::copy(octets.begin(), octets.end(), std::begin(image.netIpAddress));
}

// Compares raw bytes, which is stricter than comparing fields: a difference in padding or in a
// part that no report names also counts.
bool sameImage(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The verdicts of several recorders, each line with the indented lines under it, in sorted order.
std::vector<std::string> sortedVerdicts(const std::string& out) {
    std::vector<std::string> verdicts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) == 0 && !verdicts.empty()) {
            verdicts.back() += '\n' + line;
        } else {
            verdicts.push_back(line);
        }
    }
    std::sort(verdicts.begin(), verdicts.end());
    return verdicts;
}

// Stand-ins that share one port, each on an address of its own.
class QueldctlRecorders : public ::testing::Test {
protected:
    // A stand-in holding the factory settings; `events` is set before it starts.
    RecorderSim& addRecorder(const char* address, RecorderSimOptions options = {},
                             std::function<void(const QString&)> events = {}) {
        SCOPED_TRACE(address);
        RecorderSim& sim =
            m_fleet.add(QString::fromLatin1(address), options, factory(), std::move(events));
        m_port = m_fleet.port();
        return sim;
    }

    // Runs queldctl with --port of the stand-ins after the command.
    int run(std::vector<std::string> args, const std::string& input = {}) {
        // Inserted after the command name, so args must hold at least that. {"diff", file} becomes
        // {"diff", "--port", "<port>", file}.
        args.insert(args.begin() + 1, {"--port", std::to_string(m_port)});
        // The input plays standard input; tests pass a line such as "pw\n" for --password-stdin.
        std::istringstream in(input);
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        io.linkReceiveTimeoutMs = 1000;
        // Runs the command inside the test process, with string streams in place of the console.
        // m_out and m_err are replaced by each run, so assertions on them must come before the
        // next one.
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    // Writes the image into the test's temporary directory and returns the full path. Saving under
    // a name used before replaces the file, so a path obtained earlier then leads to the new
    // content.
    std::string save(const char* name, const SettingImage& image) const {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(writeSettingFile(path, image).ok());
        return path.toStdString();
    }

    QTemporaryDir m_dir;
    testsupport::StandInFleet m_fleet;
    const std::vector<std::unique_ptr<RecorderSim>>& m_sims = m_fleet.all();
    std::uint16_t m_port = 0;
    std::string m_out;
    std::string m_err;
};

// --- diff -------------------------------------------------------------------------------------

// The recorder's record is compared as it holds it: its own address too, not the one it was
// reached at.
TEST_F(QueldctlRecorders, DiffComparesAFileWithTheRecorderAsItHoldsItsSettings) {
    SettingImage held = factory();
    setAddress(held, {127, 0, 7, 1});
    addRecorder("127.0.7.1", {.password = "pw"}).setImage(held);
    const std::string same = save("same.QDP70", held);
    EXPECT_EQ(run({"diff", same, "--ip", "127.0.7.1", "--password-stdin"}, "pw\n"),
              queldctl::kExitOk)
        << m_err;
    EXPECT_EQ(m_out, "Raw records: identical.\n");

    SettingImage other = held;
    std::memcpy(other.penTag[2], u"FLOW\0\0\0\0", 18);
    setAddress(other, {10, 0, 0, 7});
    const std::string changed = save("changed.QDP70", other);
    EXPECT_EQ(run({"diff", changed, "--ip", "127.0.7.1", "--password-stdin"}, "pw\n"),
              queldctl::kExitDifferent);
    // A write would send the file with the address the recorder is reached at: no difference.
    setAddress(other, {127, 0, 7, 1});
    EXPECT_EQ(m_out, "# Pen setting information # / *Input 3* / Tag: FLOW -> INPUT03\n"
                     "# Display pen select information # / Group 1 / 03: [003]FLOW -> "
                     "[003]INPUT03\n"
                     "Raw records: " +
                         std::to_string(differingBytes(other, held)) + " bytes differ.\n");
}

TEST_F(QueldctlRecorders, DiffComparesTwoRecordersWithOnePassword) {
    SettingImage a = factory();
    SettingImage b = a;
    b.hwAdcSpeed = 2;
    addRecorder("127.0.7.1", {.password = "pw"}).setImage(a);
    addRecorder("127.0.7.2", {.password = "pw"}).setImage(b);
    EXPECT_EQ(run({"diff", "--ip", "127.0.7.1", "--ip", "127.0.7.2", "--password-stdin"}, "pw\n"),
              queldctl::kExitDifferent)
        << m_err;
    EXPECT_EQ(m_out, "# Hardware configuration information # / ADC speed: Medium -> Slow\n"
                     "Raw records: 1 byte differs.\n");
    m_sims[1]->setImage(a);
    EXPECT_EQ(run({"diff", "--ip", "127.0.7.2", "--ip", "127.0.7.1", "--password-stdin"}, "pw\n"),
              queldctl::kExitOk);
}

TEST_F(QueldctlRecorders, DiffWithARecorderFailsWithTheLinksStatus) {
    addRecorder("127.0.7.1", {.password = "pw"});
    const std::string file = save("a.QDP70", factory());
    EXPECT_EQ(run({"diff", file, "--ip", "127.0.7.9"}), queldctl::kExitConnectError);
    EXPECT_EQ(m_err, "127.0.7.9: Socket connect error!\n");
    EXPECT_EQ(run({"diff", file, "--ip", "127.0.7.1", "--password-stdin"}, "wrong\n"),
              queldctl::kExitPasswordFailed);
    EXPECT_EQ(m_err, "127.0.7.1: Password failed!\n");
    EXPECT_EQ(m_out, "");

    // In order: a file with nothing to compare it to, three sides made of two files and a
    // recorder, three recorders, standard input claimed by both the settings and the password, and
    // zero for two options that need a positive number.
    const std::vector<std::vector<std::string>> wrongUse = {
        {"diff", file},
        {"diff", file, file, "--ip", "127.0.7.1"},
        {"diff", "--ip", "127.0.7.1", "--ip", "127.0.7.1", "--ip", "127.0.7.1"},
        {"diff", "-", "--ip", "127.0.7.1", "--password-stdin"},
        {"diff", file, "--ip", "127.0.7.1", "--jobs", "0"},
        {"diff", file, "--ip", "127.0.7.1", "--connect-timeout", "0"},
    };
    for (const auto& args : wrongUse) {
        EXPECT_EQ(run(args), queldctl::kExitUsage) << args.size();
    }
    // The one connection is the run with the wrong password. The first run went to another
    // address, and the wrong uses are refused before anything is contacted.
    EXPECT_EQ(m_sims[0]->connectionCount(), 1);
}

// --- write --verify ---------------------------------------------------------------------------

TEST_F(QueldctlRecorders, VerifyPassesWhenTheRecorderHoldsWhatWasSent) {
    RecorderSim& sim = addRecorder("127.0.7.1", {.password = "pw"});
    SettingImage sent = factory();
    sent.penColor[0] = 0x00123456;
    const std::string file = save("in.QDP70", sent);
    EXPECT_EQ(
        run({"write", file, "--ip", "127.0.7.1", "--yes", "--verify", "--password-stdin"}, "pw\n"),
        queldctl::kExitOk)
        << m_err;
    EXPECT_EQ(m_err, "Write successful! Verified: the recorder holds what was sent.\n");
    setAddress(sent, {127, 0, 7, 1}); // the recorder keeps the address it is reached at
    EXPECT_TRUE(sameImage(sim.image(), sent));

    // A runtime write is verified over the runtime part only: the rest may differ.
    SettingImage runtime = sent;
    runtime.penColor[0] = 0x00654321;
    runtime.inSquareRoot[0] = 1; // beyond the runtime part, not sent
    save("in.QDP70", runtime);
    EXPECT_EQ(run({"write", file, "--ip", "127.0.7.1", "--runtime", "--verify", "--password-stdin"},
                  "pw\n"),
              queldctl::kExitOk)
        << m_err;
    EXPECT_EQ(sim.image().penColor[0], 0x00654321u);
}

TEST_F(QueldctlRecorders, VerifyFailsAgainstARecorderThatDropsWrites) {
    SettingImage held = factory();
    // A record that names an address of its own, other than the one it is reached at; loopback,
    // as everything a test writes must be.
    setAddress(held, {127, 0, 7, 9});
    // With dropWrites the recorder keeps its old image while the write still looks successful to
    // the sender, which is the case only a read-back can find.
    addRecorder("127.0.7.1", {.faults = {.dropWrites = true}}).setImage(held);
    SettingImage sent = held;
    sent.penColor[0] = 0x0000FF00;
    // The runs below give no --ip, so the write goes to the address in the file; it has to be the
    // one the recorder listens on.
    setAddress(sent, {127, 0, 7, 1});
    const std::string file = save("in.QDP70", sent);
    EXPECT_EQ(run({"write", file, "--yes", "--verify"}), queldctl::kExitVerifyFailed);
    // The two images differ in the colour and in the address, and both are part of the count.
    EXPECT_EQ(m_err,
              "Verify failed: " + std::to_string(differingBytes(sent, held)) + " bytes differ\n");
    const std::string color =
        "# Pen setting information # / *Input 1* / Color: RGB(0.255.0) -> RGB(255.0.0)\n";
    // What was sent is on the left and what the recorder still holds is on the right.
    EXPECT_EQ(m_out, "# System information # / IP address: 127.0.7.1 -> 127.0.7.9\n" + color);

    // Without --verify the dropped write goes unnoticed.
    EXPECT_EQ(run({"write", file, "--yes"}), queldctl::kExitOk);

    // The runtime part holds the colour but not the address.
    EXPECT_EQ(run({"write", file, "--runtime", "--verify"}), queldctl::kExitVerifyFailed);
    // The same comparison limited to kRuntimePartSize bytes, which leaves the address out of the
    // count.
    EXPECT_EQ(m_err,
              "Verify failed: " + std::to_string(differingBytes(sent, held, kRuntimePartSize)) +
                  " bytes differ\n");
    EXPECT_EQ(m_out, color);
}

TEST_F(QueldctlRecorders, EveryRecorderGetsItsVerdictOnItsLine) {
    // Every address a test writes is loopback, the file's own and what the recorders hold.
    SettingImage held = factory();
    setAddress(held, {127, 0, 7, 9});
    addRecorder("127.0.7.1").setImage(held);
    addRecorder("127.0.7.2", {.faults = {.dropWrites = true}}).setImage(held);
    addRecorder("127.0.7.3", {.state = RecorderState::Recording}).setImage(held);
    addRecorder("127.0.7.4", {.faults = {.closeAfterBlocks = 3}}).setImage(held);
    SettingImage sent = held;
    sent.hwAdcSpeed = 2;
    const std::string file = save("in.QDP70", sent);

    const int status = run({"write", file, "--yes", "--verify", "--ip", "127.0.7.1", "--ip",
                            "127.0.7.2", "--ip", "127.0.7.3", "--ip", "127.0.7.4"});
    EXPECT_EQ(status, queldctl::kExitVerifyFailed) << m_err;
    // As each is done: the order is the recorders', a verdict's details stay under it.
    EXPECT_EQ(sortedVerdicts(m_out),
              sortedVerdicts("127.0.7.1: Write successful! Verified: the recorder holds what was "
                             "sent.\n"
                             // It dropped the address it was sent too.
                             "127.0.7.2: Verify failed: 2 bytes differ\n"
                             "  # System information # / IP address: 127.0.7.2 -> 127.0.7.9\n"
                             "  # Hardware configuration information # / ADC speed: Slow -> "
                             "Medium\n"
                             "127.0.7.3: QUELD is running!\n"
                             "127.0.7.4: Communication error!\n"));
}

// A read-back that fails is reported after the write's own outcome, with the link's status.
TEST_F(QueldctlRecorders, AFailedReadBackHasTheLinksStatus) {
    // The write's connection works; the next one is closed at the password.
    std::atomic<int> connections = 0;
    RecorderSim* sim = nullptr;
    addRecorder("127.0.7.1", {.password = "pw"}, [&](const QString& event) {
        if (event.startsWith(u"connection from"_s) && ++connections == 2) {
            sim->setFaults({.closeAtRequest = 1});
        }
    });
    sim = m_sims.back().get();
    const std::string file = save("in.QDP70", factory());
    EXPECT_EQ(
        run({"write", file, "--ip", "127.0.7.1", "--yes", "--verify", "--password-stdin"}, "pw\n"),
        queldctl::kExitCommunicationError);
    EXPECT_EQ(m_err, "Write successful! Written, but it could not be read back to verify: "
                     "Communication error!\n");
}

// --- write --backup ---------------------------------------------------------------------------

TEST_F(QueldctlRecorders, BackupKeepsTheRecordersSettingsBeforeTheWrite) {
    SettingImage held = factory();
    held.penColor[5] = 0x00ABCDEF; // and the factory address, not the one it is reached at
    RecorderSim& sim = addRecorder("127.0.7.1", {.password = "pw"});
    sim.setImage(held);
    SettingImage sent = factory();
    // There is no --ip below, so this address decides where the write and its backup connect.
    setAddress(sent, {127, 0, 7, 1});
    const std::string file = save("in.QDP70", sent);
    const QString folder = m_dir.filePath(u"backups"_s);
    ASSERT_TRUE(QDir().mkdir(folder));

    EXPECT_EQ(
        run({"write", file, "--yes", "--backup", folder.toStdString(), "--password-stdin"}, "pw\n"),
        queldctl::kExitOk)
        << m_err;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 1);
    // The address in the name is the one connected to, not the one in the saved record, followed
    // by eight and six digits. The digits change from run to run, so only their shape is checked.
    EXPECT_TRUE(QRegularExpression(u"^127\\.0\\.7\\.1-\\d{8}-\\d{6}\\.QDP70$"_s)
                    .match(names.front())
                    .hasMatch())
        << names.front().toStdString();
    EXPECT_EQ(m_err, "Write successful! (backup: " +
                         QDir(folder).filePath(names.front()).toStdString() + ")\n");
    // The backup is an ordinary setting file, so the normal reader can load it and it can be
    // compared byte for byte with what the recorder held.
    SettingImage backup;
    ASSERT_TRUE(readSettingFilePath(QDir(folder).filePath(names.front()), backup,
                                    DeviceText(localeFromLanguageId(kLangEnglishUs)))
                    .ok());
    EXPECT_TRUE(sameImage(backup, held));
    EXPECT_TRUE(sameImage(sim.image(), sent));

    // A second backup in the same second never replaces the first.
    EXPECT_EQ(
        run({"write", file, "--yes", "--backup", folder.toStdString(), "--password-stdin"}, "pw\n"),
        queldctl::kExitOk);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(QueldctlRecorders, NothingIsWrittenWhereTheBackupFails) {
    // The link breaks after three blocks, which here hits the reading for the backup, before any
    // write has begun.
    RecorderSim& broken = addRecorder("127.0.7.1", {.faults = {.closeAfterBlocks = 3}});
    RecorderSim& fine = addRecorder("127.0.7.2");
    const std::string file = save("in.QDP70", factory());
    const std::string folder = m_dir.path().toStdString();

    EXPECT_EQ(
        run({"write", file, "--yes", "--backup", folder, "--ip", "127.0.7.1", "--ip", "127.0.7.2"}),
        queldctl::kExitCommunicationError);
    // Only the first line is compared, because the line of the second recorder contains a backup
    // name that depends on the time.
    EXPECT_EQ(m_out.substr(0, m_out.find('\n')),
              "127.0.7.1: Backup failed: Communication error! Nothing written.");
    // A failed backup stops the write for that recorder alone; the other one is still backed up
    // and written.
    EXPECT_FALSE(anyWriteRequest(broken));
    EXPECT_TRUE(anyWriteRequest(fine));

#ifdef Q_OS_LINUX
    // A folder where no file can be made, whoever runs the test.
    fine.clearRequests();
    EXPECT_EQ(run({"write", file, "--yes", "--backup", "/proc", "--ip", "127.0.7.2"}),
              queldctl::kExitFailed);
    EXPECT_EQ(m_err.rfind("Backup failed: ", 0), 0u) << m_err;
    EXPECT_NE(m_err.find("/proc/127.0.7.2-"), std::string::npos) << m_err;
    EXPECT_FALSE(anyWriteRequest(fine));
#endif

    // A folder that is not one is wrong use, before any connection.
    const int before = fine.connectionCount();
    // `file` is an existing regular file passed as the backup folder. The unchanged connection
    // count shows that the folder is checked first.
    EXPECT_EQ(run({"write", file, "--yes", "--backup", file, "--ip", "127.0.7.2"}),
              queldctl::kExitUsage);
    EXPECT_EQ(fine.connectionCount(), before);
}

// --- scan -------------------------------------------------------------------------------------

TEST_F(QueldctlRecorders, ScanListsTheRecordersOfTheRangeAndSendsOnlyTheEnquiry) {
    addRecorder("127.0.7.20", {.password = "pw"});
    addRecorder("127.0.7.17");
    addRecorder("127.0.7.40"); // outside the range
    EXPECT_EQ(run({"scan", "127.0.7.21/28"}), queldctl::kExitOk) << m_err;
    EXPECT_EQ(m_out, "127.0.7.17: no password\n"
                     "127.0.7.20: password asked\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_sims[std::size_t(i)]->requests(), QList<QByteArray>{"58QK:PE:"});
    }
    EXPECT_EQ(m_sims[2]->connectionCount(), 0);

    EXPECT_EQ(run({"scan", "127.0.7.64/30"}), queldctl::kExitFailed);
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(m_err, "No recorder found.\n");
}

// A listener on 127.0.7.33 that answers each connection's first eight bytes with `reply`, after
// it has waited `acceptAfterMs` with its queue full (connections then wait for the kernel to try
// again). It sends `greeting` as it accepts, waits `replyDelayMs` before it replies, and stays
// silent and connected when `reply` is empty.
class FakeRecorder {
public:
    FakeRecorder(QByteArray reply, int acceptAfterMs = 0, QByteArray greeting = {},
                 int replyDelayMs = 0) {
        std::promise<std::uint16_t> port;
        auto listening = port.get_future();
        m_thread = std::thread([this, reply, acceptAfterMs, greeting, replyDelayMs, &port] {
            QTcpServer server;
            std::vector<std::unique_ptr<QTcpSocket>> fillers;
            if (acceptAfterMs > 0) {
                server.setListenBacklogSize(0);
            }
            if (!server.listen(QHostAddress(u"127.0.7.33"_s), 0)) {
                port.set_value(0);
                return;
            }
            if (acceptAfterMs > 0) {
                server.pauseAccepting();
                for (int i = 0; i < 3; ++i) {
                    fillers.push_back(std::make_unique<QTcpSocket>());
                    fillers.back()->connectToHost(server.serverAddress(), server.serverPort());
                    fillers.back()->waitForConnected(50);
                }
            }
            port.set_value(server.serverPort());
            if (acceptAfterMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(acceptAfterMs));
                server.resumeAccepting();
            }
            std::vector<std::unique_ptr<QTcpSocket>> clients;
            while (!m_stop) {
                if (server.waitForNewConnection(10)) {
                    while (server.hasPendingConnections()) {
                        clients.emplace_back(server.nextPendingConnection());
                        if (!greeting.isEmpty()) {
                            clients.back()->write(greeting);
                            clients.back()->waitForBytesWritten(100);
                        }
                    }
                }
                for (const auto& client : clients) {
                    if (client->bytesAvailable() >= 8 || client->waitForReadyRead(1)) {
                        if (client->bytesAvailable() >= 8 && !reply.isEmpty()) {
                            client->read(8);
                            std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs));
                            client->write(reply);
                            client->waitForBytesWritten(100);
                            client->disconnectFromHost();
                        }
                    }
                }
            }
        });
        m_port = listening.get();
    }
    ~FakeRecorder() {
        m_stop = true;
        m_thread.join();
    }
    std::uint16_t port() const { return m_port; }

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
    std::uint16_t m_port = 0;
};

TEST_F(QueldctlRecorders, ScanTellsTheStateFromTheEnquirysReply) {
    const struct {
        QByteArray reply;
        const char* listed; // nullptr: not a recorder
    } cases[] = {
        {"58QK:PE:NONE", "no password"},
        // The enquiry does not tell whether a recorder records: any other word asks a password.
        {"58QK:PE:RUN ", "password asked"},
        {"58QK:PE:INIS", "password asked"},
        {"58QK:PE:PASS", "password asked"},
        {QByteArray("58QK:PE:\x01\x02\x03\x04", 12), nullptr},
        {"58QK:RP:NONE", nullptr},     // not the enquiry's prefix
        {"58QK:PE:NONE\r\n", nullptr}, // longer than the reply
        {"HTTP/1.1", nullptr},         // too short to have a status word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        const FakeRecorder fake(c.reply);
        ASSERT_NE(fake.port(), 0);
        m_port = fake.port();
        const int status = run({"scan", "127.0.7.32/29"});
        if (c.listed != nullptr) {
            EXPECT_EQ(status, queldctl::kExitOk) << m_err;
            EXPECT_EQ(m_out, std::string("127.0.7.33: ") + c.listed + "\n");
        } else {
            EXPECT_EQ(status, queldctl::kExitFailed);
        }
    }
}

// A recorder that takes longer than the default connect limit to accept is reached with a longer
// one.
TEST_F(QueldctlRecorders, ALongerConnectLimitReachesASlowRecorder) {
    {
        const FakeRecorder slow("58QK:PE:NONE", 200);
        m_port = slow.port();
        EXPECT_EQ(run({"scan", "127.0.7.33/32"}), queldctl::kExitFailed);
    }
    const FakeRecorder slow("58QK:PE:NONE", 200);
    m_port = slow.port();
    EXPECT_EQ(run({"scan", "127.0.7.33/32", "--connect-timeout", "5000"}), queldctl::kExitOk)
        << m_err;
    EXPECT_EQ(m_out, "127.0.7.33: no password\n");
}

// Services that talk but are no recorder are never listed, so that nobody sends them the
// recorder's password; --verbose names them.
TEST_F(QueldctlRecorders, ScanTellsRecordersFromOtherServices) {
    const struct {
        const char* what;
        QByteArray reply;
        QByteArray greeting;
    } cases[] = {
        {"an HTTP server", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", {}},
        {"an SSH banner", {}, "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n"},
        {"a stream of text", {}, QByteArray(64 * 1024, 'a')},
        {"a silent acceptor", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeRecorder fake(c.reply, 0, c.greeting);
        ASSERT_NE(fake.port(), 0);
        m_port = fake.port();
        EXPECT_EQ(run({"scan", "127.0.7.33/32", "--verbose", "--receive-limit", "300"}),
                  queldctl::kExitFailed);
        EXPECT_EQ(m_out, "");
        EXPECT_EQ(m_err, "not a recorder: 127.0.7.33\nNo recorder found.\n");
        EXPECT_EQ(run({"scan", "127.0.7.33/32", "--receive-limit", "300"}), queldctl::kExitFailed);
        EXPECT_EQ(m_err, "No recorder found.\n") << "named only with --verbose";
    }
}

// --receive-limit bounds the wait for the enquiry's reply; a wrong one is wrong use.
TEST_F(QueldctlRecorders, ScanWaitsForAReplyAsLongAsTheReceiveLimit) {
    const FakeRecorder late("58QK:PE:NONE", 0, {}, 400);
    m_port = late.port();
    EXPECT_EQ(run({"scan", "127.0.7.33/32", "--receive-limit", "100"}), queldctl::kExitFailed);
    EXPECT_EQ(run({"scan", "127.0.7.33/32", "--receive-limit", "3000"}), queldctl::kExitOk)
        << m_err;
    EXPECT_EQ(m_out, "127.0.7.33: no password\n");
    for (const char* limit : {"0", "60001", "x", "-5"}) {
        EXPECT_EQ(run({"scan", "127.0.7.33/32", "--receive-limit", limit}), queldctl::kExitUsage)
            << limit;
    }
}

TEST_F(QueldctlRecorders, ScanOfARangeThatIsNotOneIsWrongUse) {
    // Covers ranges wider than /16, a missing prefix, a prefix above 32, an address of three
    // octets, a prefix that is not a number, a missing address and a second slash.
    for (const char* range : {"127.0.0.0/15", "127.0.0.0/0", "127.0.0.1", "127.0.0.0/33",
                              "127.0.0/24", "127.0.0.0/x", "/24", "127.0.0.0/24/1"}) {
        EXPECT_EQ(run({"scan", range}), queldctl::kExitUsage) << range;
    }
    EXPECT_EQ(run({"scan", "127.0.0.0/15"}), queldctl::kExitUsage);
    EXPECT_EQ(m_err.substr(0, m_err.find('\n')),
              "The range is too wide (at most /16): 127.0.0.0/15");
    EXPECT_EQ(run({"scan"}), queldctl::kExitUsage);
    // A scan takes exactly one range, and recorders cannot be named with --ip as well.
    EXPECT_EQ(run({"scan", "127.0.0.0/24", "127.0.1.0/24"}), queldctl::kExitUsage);
    EXPECT_EQ(run({"scan", "127.0.0.0/24", "--ip", "127.0.0.1"}), queldctl::kExitUsage);
}

// --- --jobs -----------------------------------------------------------------------------------

// Sixteen recorders behind a slow link: --jobs sets how many are written at the same time. A
// write is counted from its connection to its completion, which comes before its last
// acknowledgement, so the next write of the same job can only start after it.
TEST_F(QueldctlRecorders, JobsSetHowManyRecordersAreWrittenAtOnce) {
    constexpr int kRecorders = 16;
    std::atomic<int> writing = 0;
    // The highest value `writing` has reached during the current run.
    std::atomic<int> most = 0;
    SettingImage sent = factory();
    setAddress(sent, {127, 0, 8, 1}); // the file's own address is loopback too
    std::vector<std::string> args = {"write", save("in.QDP70", sent), "--yes"};
    for (int i = 1; i <= kRecorders; ++i) {
        const std::string address = "127.0.8." + std::to_string(i);
        // The 5 ms delay on replies stretches each write, so that the writes allowed to run
        // together really overlap.
        addRecorder(address.c_str(), {.faults = {.replyDelayMs = 5}}, [&](const QString& event) {
            if (event.startsWith(u"connection from"_s)) {
                const int now = ++writing;
                // Raises `most` to `now` unless another recorder has already put a higher value
                // there. A failed exchange reloads `seen`: with now = 5 and most changed from 3 to
                // 6 meanwhile, the loop ends and 6 stays.
                for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                }
            } else if (event == u"whole image written"_s) {
                --writing;
            }
        });
        args.insert(args.end(), {"--ip", address});
    }
    for (const int jobs : {16, 4}) {
        SCOPED_TRACE(jobs);
        // Only the maximum is reset. `writing` is back at zero by itself, since every write of the
        // run before has completed.
        most = 0;
        std::vector<std::string> withJobs = args;
        withJobs.insert(withJobs.end(), {"--jobs", std::to_string(jobs)});
        EXPECT_EQ(run(withJobs), queldctl::kExitOk) << m_out;
        // Equality checks both sides: no more than the limit at once, and the limit fully used.
        // With 16 jobs all recorders overlap; with 4 the others wait.
        EXPECT_EQ(most, jobs);
    }
    // Zero and 257 are outside the accepted range, and the other two are not numbers.
    for (const char* jobs : {"0", "257", "x", ""}) {
        std::vector<std::string> wrong = args;
        wrong.insert(wrong.end(), {"--jobs", jobs});
        EXPECT_EQ(run(wrong), queldctl::kExitUsage) << jobs;
    }
}

} // namespace
