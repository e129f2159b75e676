// Writing a fleet of recorders: each keeps its own address, --check, --only-changed and the
// --json documents, against stand-ins on 127.0.9.x.

#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "core/record/NumberText.h"
#include "support/ImagePatterns.h"
#include "support/StandIns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

using testsupport::anyWriteRequest;

// The factory record in English. The address is whatever factoryReset() puts there, so callers
// that need a certain one set it afterwards.
SettingImage factory() {
    SettingImage image;
    factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    return image;
}

// Changes the address field alone, one octet to an element.
void setAddress(SettingImage& image, std::array<std::int32_t, 4> octets) {
    testsupport::setAddress(image.netIpAddress, octets);
}

// Compares the whole record from its first byte, address included. This is stricter than the
// program's own comparison, which leaves a recorder's own address out, so a recorder that took the
// file's address is caught here.
bool sameImage(const SettingImage& a, const SettingImage& b) {
    return testsupport::sameBytes(a, b, 0, kSettingImageSize);
}

class QueldctlFleet : public ::testing::Test {
protected:
    // Stand-ins on 127.0.9.1 to .N holding the factory settings on their own address; nothing
    // listens on .N+1.
    void start(int count, const QByteArray& password = {}) {
        for (int i = 1; i <= count; ++i) {
            m_fleet.add(QStringLiteral("127.0.9.%1").arg(i), {.password = password}, held(i));
        }
        // The file names another address: no recorder may end up on it.
        m_sent = factory();
        // The one setting in which the file differs from the factory record, apart from the
        // address. The low byte is red: 0x00123456 is red 0x56 = 86, green 0x34 = 52, blue 0x12 =
        // 18, shown as RGB(86.52.18).
        m_sent.penColor[0] = 0x00123456;
        setAddress(m_sent, {10, 1, 2, 3});
        m_file = save("in.QDP70", m_sent);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the path comes
    // back even if the write failed. Saving under a name already used replaces that file.
    std::string save(const char* name, const SettingImage& image) const {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(writeSettingFile(path, image).ok());
        return path.toStdString();
    }

    // The file's record as recorder i (from 1) should hold it.
    SettingImage sentTo(int i) const {
        SettingImage image = m_sent;
        setAddress(image, {127, 0, 9, i});
        return image;
    }

    static SettingImage held(int i) {
        SettingImage image = factory();
        setAddress(image, {127, 0, 9, i});
        return image;
    }

    // There is no check of the range: i must lie between 1 and the count given to start().
    RecorderSim& sim(int i) const { return *m_fleet.all()[std::size_t(i - 1)]; }

    int run(std::vector<std::string> args, const std::string& input = {}) {
        if (m_fleet.port() != 0) {
            args.insert(args.begin() + 1, {"--port", std::to_string(m_fleet.port())});
        }
        std::istringstream in(input);
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        io.linkReceiveTimeoutMs = 1000;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    // Standard output as the one JSON document it must be.
    QJsonObject document() const {
        // Parsing also fails on text after the document, so this shows that nothing else was
        // printed to standard output.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(m_out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << m_out;
        return doc.object();
    }

    // The document's object for a recorder.
    static QJsonObject recorder(const QJsonObject& doc, const QString& address) {
        // Looks the recorder up by address, so the tests do not depend on the order in the array.
        for (const QJsonValue& r : doc[QStringLiteral("recorders")].toArray()) {
            if (r[QStringLiteral("address")].toString() == address) {
                return r.toObject();
            }
        }
        // The empty object returned after this lets the caller carry on without a crash.
        ADD_FAILURE() << "no recorder " << address.toStdString();
        return {};
    }

    QTemporaryDir m_dir;
    testsupport::StandInFleet m_fleet;
    SettingImage m_sent{};
    std::string m_file;
    std::string m_out;
    std::string m_err;
};

// A file written to several recorders used to put its own address in all of them, and their
// read-back called it verified.
TEST_F(QueldctlFleet, EachRecorderKeepsTheAddressItIsReachedAt) {
    start(2);
    EXPECT_EQ(run({"write", m_file, "--ip", "127.0.9.1", "--ip", "127.0.9.2", "--yes", "--verify"}),
              queldctl::kExitOk)
        << m_out << m_err;
    EXPECT_TRUE(sameImage(sim(1).image(), sentTo(1)));
    EXPECT_TRUE(sameImage(sim(2).image(), sentTo(2)));
    // The file and the recorder are compared as a write would send it.
    EXPECT_EQ(run({"diff", m_file, "--ip", "127.0.9.2"}), queldctl::kExitOk) << m_out;
    EXPECT_EQ(m_out, "Raw records: identical.\n");
    // Only the address the recorder holds is its own.
    SettingImage moved = sim(2).image();
    setAddress(moved, {127, 0, 9, 7});
    sim(2).setImage(moved);
    EXPECT_EQ(run({"diff", m_file, "--ip", "127.0.9.2"}), queldctl::kExitDifferent);
    EXPECT_NE(m_out.find("IP address: 127.0.9.2 -> 127.0.9.7"), std::string::npos) << m_out;

    // Without addresses the file's own stays: it names the recorder.
    SettingImage named = m_sent;
    setAddress(named, {127, 0, 9, 1});
    named.penColor[1] = 0x00ABCDEF;
    EXPECT_EQ(run({"write", save("named.QDP70", named), "--yes"}), queldctl::kExitOk) << m_err;
    EXPECT_TRUE(sameImage(sim(1).image(), named));
}

TEST_F(QueldctlFleet, NewAddressReaddressesOneRecorder) {
    start(2);
    EXPECT_EQ(run({"write", m_file, "--ip", "127.0.9.1", "--new-address", "10.9.9.9", "--yes",
                   "--verify"}),
              queldctl::kExitOk)
        << m_err;
    SettingImage expected = m_sent;
    setAddress(expected, {10, 9, 9, 9});
    EXPECT_TRUE(sameImage(sim(1).image(), expected));

    // Two recorders, none named, and an address of three numbers. The second is refused even
    // though the file has an address that a plain write would use.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } wrong[] = {
        {{"--ip", "127.0.9.1", "--ip", "127.0.9.2", "--new-address", "10.9.9.9"},
         "--new-address takes exactly one recorder, named by --ip."},
        {{"--new-address", "10.9.9.9"}, "--new-address takes exactly one recorder, named by --ip."},
        {{"--ip", "127.0.9.2", "--new-address", "10.9.9"},
         "--new-address: Give four numbers 0 to 255 as A.B.C.D: 10.9.9"},
    };
    // The counts include the write above, so they are compared with each other and not with 0.
    // Staying equal shows that wrong use is found before any connection.
    const int before = sim(1).connectionCount() + sim(2).connectionCount();
    for (const auto& c : wrong) {
        std::vector<std::string> args = {"write", m_file, "--yes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), queldctl::kExitUsage);
        // Compares the first line only; what follows it is left open.
        EXPECT_EQ(m_err.substr(0, m_err.find('\n')), c.err);
    }
    EXPECT_EQ(sim(1).connectionCount() + sim(2).connectionCount(), before);
}

// --check reads, tells and writes nothing, whatever it finds; changed says what a write would do.
TEST_F(QueldctlFleet, CheckTellsWhatAWriteWouldChangeAndWritesNothing) {
    start(2);
    // Recorder 1 already holds exactly what would be sent to it and recorder 2 still has the
    // factory colour, so one run covers both answers.
    sim(1).setImage(sentTo(1));
    EXPECT_EQ(run({"write", m_file, "--ip", "127.0.9.1", "--ip", "127.0.9.2", "--check", "--json"}),
              queldctl::kExitOk)
        << m_err;
    EXPECT_FALSE(anyWriteRequest(sim(1)));
    EXPECT_FALSE(anyWriteRequest(sim(2)));
    EXPECT_TRUE(sameImage(sim(2).image(), held(2)));

    const QJsonObject doc = document();
    EXPECT_EQ(doc[QStringLiteral("command")].toString(), QStringLiteral("write"));
    // The default of -1 keeps a missing key from passing as status 0. The toBool(true) calls below
    // do the same for a value expected to be false.
    EXPECT_EQ(doc[QStringLiteral("exitStatus")].toInt(-1), 0);
    const QJsonObject same = recorder(doc, QStringLiteral("127.0.9.1"));
    EXPECT_EQ(same[QStringLiteral("outcome")].toString(), QStringLiteral("unchanged"));
    EXPECT_FALSE(same[QStringLiteral("changed")].toBool(true));
    EXPECT_EQ(same[QStringLiteral("differences")].toArray().size(), 0);
    EXPECT_EQ(same[QStringLiteral("fingerprint")].toString(), settingsFingerprint(sentTo(1)));

    const QJsonObject other = recorder(doc, QStringLiteral("127.0.9.2"));
    EXPECT_EQ(other[QStringLiteral("outcome")].toString(), QStringLiteral("would-change"));
    EXPECT_TRUE(other[QStringLiteral("changed")].toBool());
    // With --check the fingerprint is that of the settings the recorder holds now, not of those a
    // write would put there.
    EXPECT_EQ(other[QStringLiteral("fingerprint")].toString(), settingsFingerprint(held(2)));
    const QJsonArray differences = other[QStringLiteral("differences")].toArray();
    ASSERT_EQ(differences.size(), 1) << m_out; // the address is no difference
    EXPECT_EQ(
        differences[0].toObject(),
        (QJsonObject{{QStringLiteral("section"), QStringLiteral("# Pen setting information #")},
                     {QStringLiteral("pen"), QStringLiteral("*Input 1*")},
                     {QStringLiteral("setting"), QStringLiteral("Color")},
                     {QStringLiteral("old"), QStringLiteral("RGB(255.0.0)")},
                     {QStringLiteral("new"), QStringLiteral("RGB(86.52.18)")}}));
    // The text output goes to standard error with --json; without, the lines are on standard out.
    EXPECT_NE(m_err.find("127.0.9.2: A write would change it (3 bytes differ).\n"
                         "  # Pen setting information # / *Input 1* / Color: RGB(255.0.0) -> "
                         "RGB(86.52.18)\n"),
              std::string::npos)
        << m_err;
}

// Only the recorders that do not hold what would be sent are written: the others keep their data
// file.
TEST_F(QueldctlFleet, OnlyChangedSkipsTheRecordersThatHoldTheSettings) {
    start(2);
    sim(1).setImage(sentTo(1));
    EXPECT_EQ(run({"write", m_file, "--ip", "127.0.9.1", "--ip", "127.0.9.2", "--only-changed",
                   "--yes", "--json"}),
              queldctl::kExitOk)
        << m_err;
    EXPECT_FALSE(anyWriteRequest(sim(1)));
    EXPECT_EQ(sim(2).completedWrites(), 1);
    EXPECT_TRUE(sameImage(sim(2).image(), sentTo(2)));
    const QJsonObject doc = document();
    const QJsonObject skipped = recorder(doc, QStringLiteral("127.0.9.1"));
    EXPECT_EQ(skipped[QStringLiteral("outcome")].toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(skipped[QStringLiteral("message")].toString(),
              QStringLiteral("Unchanged: nothing written."));
    EXPECT_FALSE(skipped[QStringLiteral("changed")].toBool(true));
    const QJsonObject written = recorder(doc, QStringLiteral("127.0.9.2"));
    EXPECT_EQ(written[QStringLiteral("outcome")].toString(), QStringLiteral("written"));
    EXPECT_TRUE(written[QStringLiteral("changed")].toBool());
    // After a write the fingerprint describes the new settings, including the address the recorder
    // kept.
    EXPECT_EQ(written[QStringLiteral("fingerprint")].toString(), settingsFingerprint(sentTo(2)));

    // A runtime write compares only what it sends.
    SettingImage beyond = m_sent;
    // This setting is not among those a runtime write sends. Recorder 2 holds the rest since the
    // write above, so there is nothing to send and the count of writes stays at 1.
    beyond.inSquareRoot[0] = 1;
    EXPECT_EQ(run({"write", save("beyond.QDP70", beyond), "--ip", "127.0.9.2", "--runtime",
                   "--only-changed"}),
              queldctl::kExitOk);
    EXPECT_EQ(m_err, "Unchanged: nothing written.\n");
    EXPECT_EQ(sim(2).completedWrites(), 1);
}

// One document on standard output whatever became of each recorder; the statuses stay.
TEST_F(QueldctlFleet, TheDocumentHasEveryRecorderAndTheStatusStays) {
    // The single password line on standard input has to serve all the recorders of the run.
    start(2, "pw");
    // A full write is refused while the recorder is recording.
    sim(2).setState(RecorderState::Recording);
    const int status = run({"write", m_file, "--ip", "127.0.9.1", "--ip", "127.0.9.2", "--ip",
                            "127.0.9.3", "--yes", "--verify", "--json", "--password-stdin"},
                           "pw\n");
    // Recorder 2 fails first and recorder 3 cannot be reached, yet the status is that of recorder
    // 2. The run does not stop there either: recorder 3 still gets its object.
    EXPECT_EQ(status, queldctl::kExitRecorderRunning);
    const QJsonObject doc = document();
    EXPECT_EQ(doc[QStringLiteral("exitStatus")].toInt(), queldctl::kExitRecorderRunning);
    const struct {
        const char* address;
        const char* outcome;
        bool changed;
        // Without a value the document must hold a JSON null. A missing key would read as
        // undefined, which is not equal to null, so the key has to be present.
        std::optional<QString> fingerprint;
    } expected[] = {
        {"127.0.9.1", "verified", true, settingsFingerprint(sentTo(1))},
        {"127.0.9.2", "recording", false, std::nullopt},
        {"127.0.9.3", "connect-error", false, std::nullopt},
    };
    ASSERT_EQ(doc[QStringLiteral("recorders")].toArray().size(), 3);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.address);
        const QJsonObject r = recorder(doc, QString::fromLatin1(e.address));
        EXPECT_EQ(r[QStringLiteral("outcome")].toString(), QString::fromLatin1(e.outcome));
        EXPECT_EQ(r[QStringLiteral("changed")].toBool(), e.changed);
        EXPECT_EQ(r[QStringLiteral("fingerprint")],
                  e.fingerprint ? QJsonValue(*e.fingerprint) : QJsonValue());
        EXPECT_FALSE(r[QStringLiteral("message")].toString().isEmpty());
    }
    EXPECT_NE(m_err.find("127.0.9.2: QUELD is running!\n"), std::string::npos) << m_err;

    // The other commands that talk to recorders.
    const struct {
        // The address must stay the third argument, because the loop looks up the recorder by
        // args[2]. The order counts as well: start sets recorder 1 recording and the stop after it
        // ends that.
        std::vector<std::string> args;
        const char* outcome;
        bool changed;
    } commands[] = {
        {{"start", "--ip", "127.0.9.1"}, "started", true},
        {{"stop", "--ip", "127.0.9.1"}, "stopped", true},
        {{"read", "--ip", "127.0.9.1", "-o",
          m_dir.filePath(QStringLiteral("r.QDP70")).toStdString()},
         "read",
         false},
        {{"stop", "--ip", "127.0.9.3"}, "connect-error", false},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--json", "--password-stdin"});
        run(args, "pw\n");
        const QJsonObject r = recorder(document(), QString::fromLatin1(c.args[2].c_str()));
        EXPECT_EQ(r[QStringLiteral("outcome")].toString(), QString::fromLatin1(c.outcome));
        EXPECT_EQ(r[QStringLiteral("changed")].toBool(), c.changed);
    }
    EXPECT_EQ(
        recorder(document(), QStringLiteral("127.0.9.3"))[QStringLiteral("message")].toString(),
        QStringLiteral("Socket connect error!"));
}

TEST_F(QueldctlFleet, FileCommandsGiveADocumentToo) {
    // No recorders are needed, but start() also writes m_file, which the commands below read.
    start(0);
    SettingImage broken = factory();
    // Index 3 is the fourth input, which the problem below calls "Input 4".
    setNumberText(broken.inEngLowText[3], "");
    const std::string bad = save("bad.QDP70", broken);
    const std::string missing = m_dir.filePath(QStringLiteral("missing.QDP70")).toStdString();

    // One unreadable file fails the run but does not end the list: both files appear in the order
    // given, the missing one with a null fingerprint.
    EXPECT_EQ(run({"fingerprint", m_file, missing, "--json"}), queldctl::kExitFailed);
    EXPECT_EQ(document()[QStringLiteral("files")].toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("file"), QString::fromStdString(m_file)},
                                      {QStringLiteral("fingerprint"), settingsFingerprint(m_sent)}},
                          QJsonObject{{QStringLiteral("file"), QString::fromStdString(missing)},
                                      {QStringLiteral("fingerprint"), QJsonValue()}}}));

    EXPECT_EQ(run({"check", bad, "--json"}), queldctl::kExitFailed);
    const QJsonObject checked = document()[QStringLiteral("files")].toArray()[0].toObject();
    // Read with a default of true, so a missing key fails here.
    EXPECT_FALSE(checked[QStringLiteral("passed")].toBool(true));
    EXPECT_EQ(
        checked[QStringLiteral("problems")].toArray(),
        (QJsonArray{QJsonObject{
            {QStringLiteral("setting"), QStringLiteral("# Pen setting information # / Input 4 / "
                                                       "Eng. range")},
            {QStringLiteral("message"), QStringLiteral("The Eng. range (L) is not set.")}}}));

    const std::string out = m_dir.filePath(QStringLiteral("out.yaml")).toStdString();
    EXPECT_EQ(run({"export", m_file, "-o", out, "--json"}), queldctl::kExitOk) << m_err;
    EXPECT_EQ(document()[QStringLiteral("files")].toArray()[0].toObject()[QStringLiteral("ok")],
              QJsonValue(true));

    // Standard output carries the document: nothing else may go there.
    EXPECT_EQ(run({"export", m_file, "-o", "-", "--json"}), queldctl::kExitUsage);
    // The refusal comes before anything is printed, so there is no document to parse either.
    EXPECT_EQ(m_out, "");
}

} // namespace
