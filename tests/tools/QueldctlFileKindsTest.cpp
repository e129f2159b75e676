// What every command that reads or writes a file does with a FIFO, a character device, a folder
// and standard input or output in the file's place, and how its messages name the file.

#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"
#include "support/StandIns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FailingDevice.h"

#include <cstring>
#include <sstream>
#include <streambuf>

#ifdef Q_OS_UNIX

using namespace Qt::StringLiterals;
using testsupport::Fifo;

namespace {

// The record's raw bytes. They can be compared with file contents because a setting file is the
// image byte for byte, with nothing before or after it.
QByteArray bytesOf(const SettingImage& image) {
    return QByteArray(reinterpret_cast<const char*>(&image), qsizetype(sizeof image));
}

SettingImage loopbackFactory() {
    SettingImage image;
    factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    const std::int32_t loopback[4] = {127, 0, 0, 1};
    std::memcpy(image.netIpAddress, loopback, sizeof loopback);
    return image;
}

// Refuses every byte, as standard output on a full disk does.
class FullBuffer : public std::streambuf {
protected:
    // Both ways into the buffer fail: a single character gets end of file, a block gets a count of
    // 0 written. Either one puts the stream into an error state, which a command has to look at to
    // notice the loss.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Each test gets a fresh folder with one good setting file in it, and m_image is the same record
// in memory. run() replaces m_out and m_err every time, so they describe the latest run only.
class QueldctlFileKinds : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The base name "in" matters later:
    // convert and csv name their output after it when they write into a folder.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_image = loopbackFactory();
        m_settings = file("in.QDP70");
        ASSERT_TRUE(writeSettingFile(QString::fromStdString(m_settings), m_image).ok());
    }

    // Only builds the path; nothing is created.
    std::string file(const char* name) const {
        return m_dir.filePath(QString::fromUtf8(name)).toStdString();
    }

    // Runs the command inside the test process on string streams. When the caller passes its own
    // output stream, the local one stays unused and m_out ends up empty.
    int run(const std::vector<std::string>& args, const QByteArray& input = {},
            std::ostream* output = nullptr) {
        std::istringstream in(input.toStdString());
        std::ostringstream out, err;
        queldctl::Io io(in, output ? *output : out, err);
        io.linkReceiveTimeoutMs = 1000;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_out = QByteArray::fromStdString(out.str());
        m_err = err.str();
        return status;
    }

    QTemporaryDir m_dir;
    SettingImage m_image;
    std::string m_settings;
    QByteArray m_out;
    std::string m_err;
};

// Refused at once and by name, never opened: a FIFO would have the command wait for a writer for
// ever. The FIFO holds a whole setting file, so that a command that opens it does not hang.
TEST_F(QueldctlFileKinds, AnInputThatIsNotARegularFileIsRefused) {
    Fifo fifo(m_dir.filePath(u"fifo.QDP70"_s));
    ASSERT_TRUE(fifo.ok());
    const std::string device = testsupport::deviceNode(m_dir.path(), u"zero"_s).toStdString();
    const std::string folder = m_dir.path().toStdString();
    const std::string out = file("out");
    // The folder exists beforehand, so a failing cf-create is failing on its input. It must still
    // be empty at the end.
    const std::string card = file("card");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(card)));
    const struct {
        std::string path;
        const char* why;
    } inputs[] = {
        {fifo.path().toStdString(), "is not a regular file"},
        {device, "is not a regular file"},
        {folder, "is a folder"},
    };
    for (const auto& input : inputs) {
        if (input.path.empty()) {
            continue; // no device node that is safe to use here
        }
        // write names port 1 and says --yes, so only the refusal of the input stands between it
        // and a connection attempt. The message check below would show a connection error instead
        // if the order were wrong.
        const std::vector<std::string> commands[] = {
            {"convert", input.path, "-o", out},       {"csv", input.path, "-o", out},
            {"diff", m_settings, input.path},         {"write", input.path, "--yes", "--port", "1"},
            {"cf-create", input.path, "--dir", card},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args.front() + " " + input.path);
            ASSERT_TRUE(fifo.refill(bytesOf(m_image)));
            const int status = run(args);
            // diff answers an unreadable file with the status for wrong use, the other commands
            // with the general failure.
            EXPECT_EQ(status,
                      args.front() == "diff" ? queldctl::kExitUsage : queldctl::kExitFailed);
            // The whole of standard error is compared, so a second message fails the test too.
            EXPECT_EQ(m_err, "Unable to read!: " + input.path + ": " + input.why + "\n");
            // The input is refused before the output is created, so no empty file is left behind.
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
        }
    }
    EXPECT_TRUE(QDir(QString::fromStdString(card)).isEmpty());
    EXPECT_EQ(fifo.take(), bytesOf(m_image)) << "the FIFO was read";
}

TEST_F(QueldctlFileKinds, StandardInputIsASettingFileWhereTheCommandTakesOne) {
    const QByteArray input = bytesOf(m_image);
    const std::string out = file("out.QDP70");
    // Converting a current setting file gives the same bytes, so the output can be compared with
    // the input directly.
    EXPECT_EQ(run({"convert", "-", "-o", out}, input), queldctl::kExitOk) << m_err;
    QFile converted(QString::fromStdString(out));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    EXPECT_EQ(converted.readAll(), input);

    EXPECT_EQ(run({"diff", "-", m_settings}, input), queldctl::kExitOk) << m_err;
    // 100 bytes are fewer than a record has, so the read fails. The message says "standard input"
    // in place of the dash and has no system reason to add.
    EXPECT_EQ(run({"convert", "-", "-o", out}, input.left(100)), queldctl::kExitFailed);
    EXPECT_EQ(m_err, "Unable to read!: standard input\n");

    // Standard input serves once.
    EXPECT_EQ(run({"diff", "-", "-"}, input), queldctl::kExitUsage);
    // The settings and the password would both have to come from the one stream.
    EXPECT_EQ(run({"write", "-", "--password-stdin"}, input), queldctl::kExitUsage);
}

// A FIFO's reader and standard output get the file, a device stays the device it was (a save file
// would have put a regular file in its place), a full one fails, a folder is refused (convert and
// csv write into it).
TEST_F(QueldctlFileKinds, AnOutputIsWrittenIntoOrRefusedNeverReplaced) {
    const auto recorder = testsupport::startStandIn({}, m_image);
    const std::string port = std::to_string(recorder->port());
    // Built with the same language that run() passes, because the report's text depends on it.
    const QByteArray report = QByteArray::fromStdString(
        buildCsvReport(m_image, kAllCsvSections, localeFromLanguageId(kLangEnglishUs)));
    // The factory command does not put in the loopback address, so m_image would be the wrong
    // thing to expect from it.
    SettingImage factory;
    factoryReset(factory, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    const struct {
        std::vector<std::string> args; // -o follows
        QByteArray bytes;
        const char* failure;
    } commands[] = {
        {{"factory"}, bytesOf(factory), "Unable to write!"},
        {{"convert", m_settings}, bytesOf(m_image), "Unable to write!"},
        {{"csv", m_settings}, report, "Output File input error!"},
        {{"read", "--ip", "127.0.0.1", "--port", port}, bytesOf(m_image), "Unable to write!"},
    };
    Fifo fifo(m_dir.filePath(u"fifo"_s));
    ASSERT_TRUE(fifo.ok());
    // Either path can be empty where no usable node is to be had; the device checks are then
    // skipped for every command.
    const std::string null = testsupport::deviceNode(m_dir.path(), u"null"_s).toStdString();
    const std::string full = testsupport::deviceNode(m_dir.path(), u"full"_s).toStdString();
    const std::string folder = file("folder");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args.front());
        // Works on a copy of the arguments, so each target starts from the same command with just
        // its own -o added.
        const auto runTo = [&](const std::string& out) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"-o", out});
            return run(args);
        };
        // read reports its success before the file is written. The line therefore comes first even
        // when the output then fails, as the folder and full device checks below expect.
        const std::string done = c.args.front() == "read" ? "Read successful!\n" : "";

        EXPECT_EQ(runTo(fifo.path().toStdString()), queldctl::kExitOk) << m_err;
        EXPECT_EQ(fifo.take(), c.bytes);
        // Still a FIFO afterwards: the bytes went through it and no regular file took its name.
        EXPECT_TRUE(testsupport::isFifo(fifo.path()));

        EXPECT_EQ(runTo("-"), queldctl::kExitOk) << m_err;
        EXPECT_EQ(m_out, c.bytes);
        EXPECT_EQ(m_err, done);

        // convert and csv write into a folder, named after the input; the others refuse it.
        const QDir into(QString::fromStdString(folder));
        if (c.args.front() == "convert" || c.args.front() == "csv") {
            EXPECT_EQ(runTo(folder), queldctl::kExitOk) << m_err;
            // csv changes the suffix of in.QDP70, convert keeps the whole name.
            const QString name = c.args.front() == "csv" ? u"in.csv"_s : u"in.QDP70"_s;
            QFile written(into.filePath(name));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), c.bytes);
            // Removed so that the folder is empty for the check below and for the next command.
            written.remove();
        } else {
            EXPECT_EQ(runTo(folder), queldctl::kExitFailed);
            EXPECT_EQ(m_err, done + c.failure + ": " + folder + ": is a folder\n");
        }
        EXPECT_TRUE(into.isEmpty());

        if (null.empty() || full.empty()) {
            continue; // no device node that is safe to use here
        }
        EXPECT_EQ(runTo(null), queldctl::kExitOk) << m_err;
        EXPECT_EQ(runTo(full), queldctl::kExitFailed);
        EXPECT_EQ(m_err, done + c.failure + ": " + full + ": No space left on device\n");
        // Looked at after both writes, since a replacement would only show once a command has
        // finished.
        EXPECT_TRUE(testsupport::isCharDevice(QString::fromStdString(null)));
        EXPECT_TRUE(testsupport::isCharDevice(QString::fromStdString(full)));
    }

    FullBuffer refusing;
    std::ostream stdoutOnAFullDisk(&refusing);
    // The stream knows no system reason, so the message ends after the name.
    EXPECT_EQ(run({"factory", "-o", "-"}, {}, &stdoutOnAFullDisk), queldctl::kExitFailed);
    EXPECT_EQ(m_err, "Unable to write!: standard output\n");
}

// The program's own message first, then the file and the system's reason, on one line.
TEST_F(QueldctlFileKinds, MessagesNameTheFileAndTheReason) {
    const std::string missing = file("none.QDP70");
    const std::string plain = file("plain");
    // Leaves an empty regular file; the temporary QFile closes it at the end of the statement.
    QFile(QString::fromStdString(plain)).open(QIODevice::WriteOnly);
    // A path below a regular file, which the system refuses with "Not a directory".
    const std::string notAFolder = plain + "/out.QDP70";
    // The same empty file serves as an input that opens well but holds no record. The message then
    // has no system reason after the name.
    const std::string notSettings = plain;
    const struct {
        std::vector<std::string> args;
        int language;
        std::string err;
    } cases[] = {
        {{"convert", missing, "-o", file("o")},
         kLangEnglishUs,
         "Unable to read!: " + missing + ": No such file or directory\n"},
        {{"diff", m_settings, notSettings},
         kLangEnglishUs,
         "This is not QUELD setting file!: " + notSettings + "\n"},
        {{"factory", "-o", notAFolder},
         kLangEnglishUs,
         "Unable to write!: " + notAFolder + ": Not a directory\n"},
        {{"csv", m_settings, "-o", notAFolder},
         kLangEnglishUs,
         "Output File input error!: " + notAFolder + ": Not a directory\n"},
        {{"convert", m_dir.path().toStdString(), "-o", file("o")},
         kLangJapanese,
         "読込みできません！: " + m_dir.path().toStdString() + ": フォルダです\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Not the fixture's run(), which is fixed to English: the last case expects both the
        // message and the reason in Japanese.
        std::istringstream in;
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        // Only "not successful" is asked for here, because the commands do not share one failure
        // status.
        EXPECT_NE(queldctl::run(c.args, io, c.language), queldctl::kExitOk);
        EXPECT_EQ(err.str(), c.err);
    }
}

} // namespace

#endif // Q_OS_UNIX
