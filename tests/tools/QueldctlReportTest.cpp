/*
 * Runs the report command in-process, with string streams standing in for the standard ones, and
 * checks its exit status, its messages and the PDF it produces. Each test works in its own
 * temporary folder: it writes setting files there, runs the command through one helper, and reads
 * the result from disk or from the captured output. The PDF's text is extracted to see which
 * sections, names and fingerprints reached the page. Refused runs are checked the other way round,
 * by the absence of the output file.
 */
#include "CommandSupport.h"
#include "RecorderSim.h"

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "draw/report/PdfReadBack.h"

#include <sstream>

namespace {

struct CtlResult {
    int status;
    std::string out;
    std::string err;
};

// Puts "report" in front of args, so tests list only what follows the command name. The input text
// is what the command reads as standard input. Io refers to the three local streams, so their text
// is copied into the result before they go out of scope.
CtlResult report(const std::vector<std::string>& args, int languageId = kLangEnglishUs,
                 const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    queldctl::Io io{in, out, err};
    std::vector<std::string> withCommand{"report"};
    withCommand.insert(withCommand.end(), args.begin(), args.end());
    const int status = queldctl::run(withCommand, io, languageId);
    return {status, out.str(), err.str()};
}

std::string path(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
}

// Writes a factory image in the locale's language and returns its path. EXPECT is used because
// gtest's ASSERT macros need a void function, so after a failed write the test still goes on with
// the path. The name is fixed: a second call in the same folder replaces the first file.
std::string factoryFile(const QTemporaryDir& dir, const Locale& locale) {
    SettingImage image;
    factoryReset(image, DeviceText(locale));
    const std::string file = path(dir, "plant.QDP70");
    EXPECT_TRUE(writeSettingFile(QString::fromStdString(file), image).ok());
    return file;
}

// A missing file and an empty one both give an empty array, so callers check the exit status
// first.
QByteArray contents(const std::string& file) {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QueldctlReport, WritesTheReportOfTheChosenSections) {
    QTemporaryDir dir;
    const std::string in = factoryFile(dir, localeFromLanguageId(kLangJapanese));
    const std::string out = path(dir, "report.pdf");
    const CtlResult r = report({in, "-o", out, "--sections", "2,8"}, kLangJapanese);
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    const QByteArray pdf = contents(out);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));

    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("plant.QDP70"))); // the setting file's name
    EXPECT_TRUE(text.contains(QString::fromUtf8("★システム設定情報★")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("★表示ペン選択情報★")));
    // A section that was not asked for must be absent; without this, a report that ignored
    // --sections and printed everything would pass.
    EXPECT_FALSE(text.contains(QString::fromUtf8("★ペン設定情報★")));
}

TEST(QueldctlReport, DashWritesTheReportToStandardOutput) {
    QTemporaryDir dir;
    const std::string in = factoryFile(dir, localeFromLanguageId(kLangEnglishUs));
    const CtlResult r = report({in, "-o", "-"});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    // rfind with position 0 matches only at the very start, so a message printed ahead of the PDF
    // would fail here.
    EXPECT_EQ(r.out.rfind("%PDF-", 0), 0u);
}

TEST(QueldctlReport, RefusedInputWritesNoFile) {
    QTemporaryDir dir;
    const std::string in = factoryFile(dir, localeFromLanguageId(kLangEnglishUs));
    const std::string out = path(dir, "report.pdf");
    const std::string notSettings = path(dir, "notes.txt");
    {
        // The inner block closes the file, which flushes it to disk before the command opens it.
        QFile f(QString::fromStdString(notSettings));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a setting file");
    }
    const std::string hint = "Run 'queldctl --help' for the list of commands.\n";
    // Mistakes in the command line give kExitUsage, while a well-formed command whose input is
    // missing or not a setting file gives kExitFailed. The cases share one output path, so a file
    // left by one would also fail those after it.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err; // empty: any message
    } cases[] = {
        {{in, "-o", out, "--sections", "0"},
         queldctl::kExitUsage,
         "--sections: give section numbers 1 to 9 separated by commas, or all.\n" + hint},
        {{in, "-o", out, "--sections", "1,,2"}, queldctl::kExitUsage, ""},
        {{in}, queldctl::kExitUsage, "Give the output file with -o.\n" + hint},
        {{"-o", out}, queldctl::kExitUsage, "Give the input file.\n" + hint},
        {{path(dir, "missing.QDP70"), "-o", out}, queldctl::kExitFailed, ""},
        {{notSettings, "-o", out}, queldctl::kExitFailed, ""},
    };
    for (const auto& c : cases) {
        const CtlResult r = report(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.front();
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_NE(r.err, "");
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out))) << c.args.front();
    }
}

TEST(QueldctlReport, OutputThatCannotBeWrittenKeepsWhatWasThere) {
    QTemporaryDir dir;
    const std::string in = factoryFile(dir, localeFromLanguageId(kLangEnglishUs));
    // A regular file used as a folder: plain/report.pdf cannot be created whatever rights the user
    // has.
    const std::string plain = path(dir, "plain");
    {
        QFile f(QString::fromStdString(plain));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    for (const int language : {kLangEnglishUs, kLangJapanese}) {
        const CtlResult r = report({in, "-o", plain + "/report.pdf"}, language);
        EXPECT_EQ(r.status, queldctl::kExitFailed);
        // The report's own text, not the CSV export's.
        EXPECT_EQ(r.err, language == kLangJapanese ? "PDFファイルを書き込めませんでした。\n"
                                                   : "The PDF report could not be written.\n");
    }
    EXPECT_EQ(contents(plain), QByteArrayLiteral("x"));
}

TEST(QueldctlReport, StandardInputIsTitledSoAndTheWhoWhereWhatOptionsReachTheReport) {
    QTemporaryDir dir;
    const std::string in = factoryFile(dir, localeFromLanguageId(kLangEnglishUs));
    const std::string out = path(dir, "report.pdf");
    // The bytes travel in a std::string, which carries its length, so zero bytes in the image do
    // not cut the input short.
    const QByteArray file = contents(in);
    const CtlResult r = report({"-", "-o", out, "--site", "North plant", "--recorder-name", "R-7",
                                "--prepared-by", "A. Engineer"},
                               kLangEnglishUs, file.toStdString());
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    QUELD_PDF_TEXT_OR_SKIP(text, contents(out));
    for (const char* shown : {"standard input", "North plant", "R-7", "A. Engineer"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    }
    // No as-found settings were given, so there is nothing to compare and the word must not
    // appear.
    EXPECT_FALSE(text.contains(QStringLiteral("Changes")));
}

TEST(QueldctlReport, AsFoundFromAFileOrARecorderAddsTheChanges) {
    QTemporaryDir dir;
    const Locale english = localeFromLanguageId(kLangEnglishUs);
    SettingImage found;
    factoryReset(found, DeviceText(english));
    // One 32-bit element per address part, 16 bytes in all. The address is set before left is
    // copied from found, so both images share it and hwAdcSpeed stays the only difference.
    const std::int32_t loopback[4] = {127, 0, 0, 1};
    std::memcpy(found.netIpAddress, loopback, sizeof loopback);
    SettingImage left = found;
    left.hwAdcSpeed = 2;
    const std::string foundFile = path(dir, "found.QDP70");
    const std::string leftFile = path(dir, "left.QDP70");
    ASSERT_TRUE(writeSettingFile(QString::fromStdString(foundFile), found).ok());
    ASSERT_TRUE(writeSettingFile(QString::fromStdString(leftFile), left).ok());
    const std::string out = path(dir, "report.pdf");

    // Fatal assertions in a lambda return from the lambda only, so the test goes on to its next
    // step after a failed check. The fingerprints are computed from the images in memory,
    // independently of the command.
    const auto check = [&](const CtlResult& r, const char* source) {
        ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
        QUELD_PDF_TEXT_OR_SKIP(text, contents(out));
        EXPECT_TRUE(text.contains(QString::fromUtf8(source)));
        EXPECT_TRUE(text.contains(settingsFingerprint(found)));
        EXPECT_TRUE(text.contains(settingsFingerprint(left)));
        EXPECT_TRUE(text.contains(QStringLiteral("ADC speed")));
        EXPECT_TRUE(text.contains(QStringLiteral("Changes")));
    };
    check(report({leftFile, "-o", out, "--as-found", foundFile}), "found.QDP70");

    // Port 0 names no fixed port, so the real one is read from the simulator after start() and
    // passed on with --port.
    RecorderSim sim({.port = 0, .password = "pw"});
    ASSERT_TRUE(sim.start());
    sim.setImage(found);
    const std::string port = std::to_string(sim.port());
    check(report({leftFile, "-o", out, "--as-found-ip", "127.0.0.1", "--port", port,
                  "--password-stdin"},
                 kLangEnglishUs, "pw\n"),
          "127.0.0.1");

    // A recorder that cannot be read, or a wrong password, writes no report.
    QFile::remove(QString::fromStdString(out));
    CtlResult r = report(
        {leftFile, "-o", out, "--as-found-ip", "127.0.0.1", "--port", port, "--password-stdin"},
        kLangEnglishUs, "wrong\n");
    EXPECT_EQ(r.status, queldctl::kExitPasswordFailed);
    EXPECT_EQ(r.err, "127.0.0.1: Password failed!\n");
    // The report of the successful runs was removed above, so a file found here could only come
    // from the refused run.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    // The as-found settings come from a file or from a recorder; naming both is a usage error.
    r = report({leftFile, "-o", out, "--as-found", foundFile, "--as-found-ip", "127.0.0.1"});
    EXPECT_EQ(r.status, queldctl::kExitUsage);
    r = report({leftFile, "-o", out, "--as-found-ip", "300.0.0.1"});
    EXPECT_EQ(r.status, queldctl::kExitUsage);
    EXPECT_EQ(r.err.rfind("--as-found-ip: give four numbers 0 to 255 as A.B.C.D: 300.0.0.1\n", 0),
              0u)
        << r.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

} // namespace
