/*
 * Runs queldctl command lines in-process and checks exit status, standard output, error text and
 * the files written. Expected files are built in the test with the core functions, such as
 * factoryReset and buildCsvReport, so what is tested is how the commands parse options, choose
 * inputs and outputs and report failures, rather than the content of a CSV report itself. Small
 * helpers turn a SettingImage into raw bytes and back up the file checks; each test that needs
 * files has its own temporary folder, so no state passes between tests. One test calls
 * commandDraws directly, as it judges the arguments without running a command.
 */
#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "core/report/CsvReport.h"
#include "draw/report/PdfReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

struct CtlResult {
    int status;
    std::string out;
    std::string err;
};

// Runs one command line with an empty standard input and captures both output streams. Unlike a
// real command line, args starts at the first argument, without the program name. The languageId
// parameter is the language used when args holds no --language-id.
CtlResult queldctl(const std::vector<std::string>& args, int languageId = kLangEnglishUs) {
    std::istringstream in;
    std::ostringstream out, err;
    queldctl::Io io{in, out, err};
    const int status = queldctl::run(args, io, languageId);
    return {status, out.str(), err.str()};
}

std::string path(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
}

TEST(Queldctl, HelpListsTheCommands) {
    const CtlResult r = queldctl({"--help"});
    EXPECT_EQ(r.status, queldctl::kExitOk);
    EXPECT_NE(r.out.find("factory -o OUT"), std::string::npos);
    EXPECT_NE(r.out.find("--language-id"), std::string::npos);
}

TEST(Queldctl, HelpOfEachCommandAndTheVersion) {
    // Each case pairs a text that must appear with one that must not, which tells the help of one
    // command from the full list. For example, "csv --help" has to show "csv IN" but not the
    // factory line. The third case also shows that a --language-id before the command does not
    // hide its -h.
    const struct {
        std::vector<std::string> args;
        const char* shown;
        const char* notShown;
    } cases[] = {
        {{"-h"}, "factory -o OUT", "queldctl 1"},
        {{"csv", "--help"}, "csv IN", "factory -o OUT"},
        {{"--language-id", "1041", "write", "-h"}, "--password-stdin", "csv IN"},
        {{"factory", "--help"}, "factory -o OUT", "--password-stdin"},
    };
    for (const auto& c : cases) {
        const CtlResult r = queldctl(c.args);
        EXPECT_EQ(r.status, queldctl::kExitOk) << c.shown;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(c.notShown), std::string::npos) << r.out;
        // Help that was asked for is a normal result, so it goes to standard output and the error
        // stream stays empty.
        EXPECT_EQ(r.err, "");
    }
    const CtlResult version = queldctl({"--version"});
    EXPECT_EQ(version.status, queldctl::kExitOk);
    EXPECT_EQ(version.out, "queldctl " + programVersion().toStdString() + "\n");
}

TEST(Queldctl, WrongUseIsStatusTwoWithAMessage) {
    const std::string hint = "Run 'queldctl --help' for the list of commands.\n";
    const std::string numericId = "--language-id: a numeric language id is required.\n";
    // Messages are compared whole, including the closing hint. The --language-id cases show that
    // "ja", 0 and a missing value all get the same numeric id message instead of "Missing value
    // for". Where 1041 is given, the error itself is in Japanese, even when the option follows the
    // faulty argument, so the language has to be settled before the error is worded. After "--", a
    // word such as --sections counts as a plain argument.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{}, "No command given.\n" + hint},
        {{"frobnicate"}, "Unknown command: frobnicate\n" + hint},
        {{"factory"}, "Give the output file with -o.\n" + hint},
        {{"factory", "-o"}, "Missing value for -o\n" + hint},
        {{"factory", "--bogus", "x"}, "Unknown option: --bogus\n" + hint},
        {{"factory", "-o", "a", "extra"}, "Unexpected argument: extra\n" + hint},
        {{"convert", "a", "b", "-o", "c"}, "Unexpected argument: b\n" + hint},
        {{"convert", "-o", "c"}, "Give the input file.\n" + hint},
        {{"--language-id", "ja", "factory", "-o", "a"}, numericId + hint},
        {{"--language-id", "0", "factory", "-o", "a"}, numericId + hint},
        {{"--language-id"}, numericId + hint},
        {{"--language-id", "1041", "start", "x"},
         "余分な引数: x\n'queldctl --help' でコマンドの一覧を表示します。\n"},
        // Options the standard way, and --language-id after the command.
        {{"--bogus", "factory"}, "Unknown option: --bogus\n" + hint},
        {{"factory", "--bogus=x", "-o", "a"}, "Unknown option: --bogus\n" + hint},
        {{"cf-create", "a", "--dir", "d", "--yes=1"}, "No value is taken by --yes\n" + hint},
        {{"csv", "a", "-o", "b", "--", "--sections", "1"},
         "Unexpected argument: --sections\n" + hint},
        {{"start", "x", "--language-id", "1041"},
         "余分な引数: x\n'queldctl --help' でコマンドの一覧を表示します。\n"},
        {{"factory", "-o", "a", "--language-id", "ja"}, numericId + hint},
        {{"factory", "-o", "a", "--language-id"}, numericId + hint},
    };
    for (const auto& c : cases) {
        const CtlResult r = queldctl(c.args);
        EXPECT_EQ(r.status, queldctl::kExitUsage) << c.err;
        EXPECT_EQ(r.err, c.err);
        // Standard output stays empty on wrong use, so a script that redirects it never mistakes
        // an error for data.
        EXPECT_EQ(r.out, "");
    }
}

TEST(Queldctl, FactoryWritesTheFactoryImageInTheChosenLanguage) {
    QTemporaryDir dir;
    // The helper's default language is English, so the Japanese round passes only if --language-id
    // overrides it.
    for (int language : {kLangEnglishUs, kLangJapanese}) {
        const std::string out = path(dir, language == kLangJapanese ? "ja.QDP70" : "en.QDP70");
        const CtlResult r =
            queldctl({"--language-id", std::to_string(language), "factory", "-o", out});
        ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;

        QFile file(QString::fromStdString(out));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // This has to be fatal and come first: memcmp below reads sizeof expected bytes and would
        // run past the end of a shorter file.
        ASSERT_EQ(bytes.size(), 40760);
        SettingImage expected;
        factoryReset(expected, DeviceText(localeFromLanguageId(language)));
        EXPECT_EQ(std::memcmp(bytes.constData(), &expected, sizeof expected), 0) << language;
    }
}

TEST(Queldctl, UnwritableOutputFailsAndLeavesNoFile) {
    QTemporaryDir dir;
    // The output path needs a folder "sub" inside this regular file, so creating the missing
    // folders fails as well as opening the file.
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder below a regular file can never be created, not even by root.
    const std::string out = (blocker + QStringLiteral("/sub/out.QDP70")).toStdString();
    const CtlResult r = queldctl({"factory", "-o", out});
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_NE(r.err.find("Unable to write!"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    // The one entry is the blocking file itself; the failed run has added nothing beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

// Gives an empty array when the file cannot be opened, so a missing output shows up as a mismatch
// against the expected bytes.
QByteArray readAll(const std::string& name) {
    QFile file(QString::fromStdString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failure ends only this function, and the calling
// test carries on. The file is closed on return, so the bytes are on disk before a command reads
// them.
void writeBytes(const std::string& name, const QByteArray& bytes) {
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds a new image on each call, so a test can alter its copy and still call this again for the
// untouched values.
SettingImage englishFactory() {
    SettingImage image;
    factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    return image;
}

// Copies the image's memory as it stands, which is also the layout of a setting file. Comparing
// against it covers each byte of the struct, and a test can cut or replace bytes to make a bad
// file. The array owns its copy, so it may outlive the image.
QByteArray bytesOf(const SettingImage& image) {
    return QByteArray(reinterpret_cast<const char*>(&image), sizeof image);
}

TEST(Queldctl, ConvertAppliesTheReadingRulesAndWritesTheCurrentVersion) {
    QTemporaryDir dir;
    SettingImage image = englishFactory();
    image.dispGroupPen[1][0] = 20; // names a disabled pen: cleared on reading
    // A valid change from the factory values that has to come through unaltered; it shows that the
    // output is made from the input and not from a new factory image.
    image.penColor[3] = 0x00112233;
    const std::string in = path(dir, "in.QDP70");
    const std::string out = path(dir, "out.QDP70");
    writeBytes(in, bytesOf(image));

    const CtlResult r = queldctl({"convert", in, "-o", out});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    // The expected image differs from the input in this one field, so the comparison also fails if
    // reading changes anything else.
    image.dispGroupPen[1][0] = 0;
    EXPECT_EQ(readAll(out), bytesOf(image));
}

TEST(Queldctl, ARefusedFileWritesNothing) {
    QTemporaryDir dir;
    // The first case has the full 40760 bytes but the wrong content. The second is a good file cut
    // to 40000 bytes, which is reported as unreadable. The third is short as well, yet is reported
    // as no setting file, so the message depends on the content and not on the length alone.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {QByteArray(40760, 'x'), "This is not QUELD setting file!"},
        {bytesOf(englishFactory()).left(40000), "Unable to read!"},
        {QByteArray(10, '\0'), "This is not QUELD setting file!"},
    };
    for (const auto& c : cases) {
        const std::string in = path(dir, "bad.QDP70");
        const std::string out = path(dir, "out.QDP70");
        writeBytes(in, c.bytes);
        // Both commands get the same bad input and have to refuse it with the same message, and
        // neither may leave an output file.
        for (const char* command : {"convert", "csv"}) {
            const CtlResult r = queldctl({command, in, "-o", out});
            EXPECT_EQ(r.status, queldctl::kExitFailed) << command;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
        }
    }
    // A name that is not text is named byte for byte.
    const std::string none = path(dir, "none") + "\xff.QDP70";
    const CtlResult missing = queldctl({"convert", none, "-o", path(dir, "o")});
    EXPECT_EQ(missing.status, queldctl::kExitFailed);
    // The byte 0xff cannot occur in UTF-8, so a name converted to QString and back would have it
    // replaced and this search would fail.
    EXPECT_NE(missing.err.find("Unable to read!: " + none), std::string::npos) << missing.err;
}

TEST(Queldctl, CsvWritesTheReportOfTheChosenSections) {
    QTemporaryDir dir;
    const SettingImage image = englishFactory();
    const std::string in = path(dir, "in.QDP70");
    writeBytes(in, bytesOf(image));
    const Locale english = localeFromLanguageId(kLangEnglishUs);

    const CsvSections all = kAllCsvSections;
    // The same choice as "1,7,9" on the command line: the option takes section numbers, while
    // buildCsvReport takes flags joined with a bitwise or.
    const CsvSections some = CsvBasic | CsvPens | CsvComments;
    const struct {
        std::vector<std::string> options;
        CsvSections sections;
    } cases[] = {{{}, all}, {{"--sections", "all"}, all}, {{"--sections", "1,7,9"}, some}};
    for (const auto& c : cases) {
        // Each round writes to the same name, so the comparison below also shows that an existing
        // report is replaced and not added to.
        const std::string out = path(dir, "report.csv");
        std::vector<std::string> args = {"csv", in, "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CtlResult r = queldctl(args);
        ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
        const std::string expected = buildCsvReport(image, c.sections, english);
        EXPECT_EQ(readAll(out).toStdString(), expected);
    }
    // --name=value, a value joined to -o, and options after "--" taken as arguments.
    const std::string joined = path(dir, "joined.csv");
    ASSERT_EQ(queldctl({"csv", "--sections=1,7,9", "-o" + joined, "--", in}).status,
              queldctl::kExitOk);
    EXPECT_EQ(readAll(joined).toStdString(), buildCsvReport(image, some, english));
    // 0 and 10 lie just outside the range 1 to 9. The others are an empty list, an empty item in
    // the middle or at the end, a wrong separator and a word that is neither a number nor "all".
    for (const char* bad : {"", "0", "10", "1,,2", "1;2", "x", "1,"}) {
        EXPECT_EQ(queldctl({"csv", in, "-o", path(dir, "r.csv"), "--sections", bad}).status,
                  queldctl::kExitUsage)
            << bad;
    }
}

// Several inputs, or an -o that is a folder: one output each, named by the input's base name; a
// refused input is reported on its line and the others are still done.
TEST(Queldctl, BatchWritesOneOutputPerInputIntoTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
    SettingImage second = englishFactory();
    second.penColor[0] = 0x00445566;
    // Only the last extension is dropped for the output name: plant.v2.QDP70 becomes plant.v2.csv.
    // The next input, "line", has no extension and becomes line.csv.
    const std::string first = path(dir, "plant.v2.QDP70");
    const std::string nested = path(dir, "sub/line");
    const std::string clash = path(dir, "other/plant.v2.QDP70");
    const std::string bad = path(dir, "bad.QDP70");
    const std::string missing = path(dir, "missing.QDP70");
    writeBytes(first, bytesOf(englishFactory()));
    writeBytes(nested, bytesOf(second));
    // Has the same base name as the first input but different content, so if it were written over
    // the first one's output, the byte comparison would show it.
    writeBytes(clash, bytesOf(second));
    writeBytes(bad, QByteArray(40760, 'x'));
    const Locale english = localeFromLanguageId(kLangEnglishUs);

    // The expected content comes from lambdas without captures, which convert to plain function
    // pointers; both take a locale so that the types match, though convert has no use for it.
    const struct {
        const char* command;
        const char* extension;
        QByteArray (*expected)(const SettingImage&, const Locale&);
    } cases[] = {
        {"convert", ".QDP70",
         [](const SettingImage& image, const Locale&) { return bytesOf(image); }},
        {"csv", ".csv",
         [](const SettingImage& image, const Locale& locale) {
             return QByteArray::fromStdString(buildCsvReport(image, kAllCsvSections, locale));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QDir out(dir.filePath(QString::fromUtf8(c.command)));
        // mkpath on "." creates the folder itself, so -o names a folder that exists when the
        // command runs.
        ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
        // Refused inputs stand between good ones: nested comes after bad, so its output exists
        // only if the run continued past the failure. The final status is still kExitFailed,
        // although two files were written.
        const CtlResult r = queldctl(
            {c.command, first, bad, nested, "-", missing, clash, "-o", out.path().toStdString()});
        EXPECT_EQ(r.status, queldctl::kExitFailed);
        EXPECT_EQ(r.out, "");
        // One line for each refused input, naming it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
        for (const std::string& refused : {bad, missing, clash, std::string("standard input")}) {
            EXPECT_NE(r.err.find(refused), std::string::npos) << refused;
        }
        const QString ext = QString::fromUtf8(c.extension);
        EXPECT_EQ(out.entryList(QDir::Files, QDir::Name),
                  QStringList({u"line"_qs + ext, u"plant.v2"_qs + ext}));
        // Still the content of the first input: the later one with the same base name was refused
        // and did not replace it.
        EXPECT_EQ(readAll(out.filePath(u"plant.v2"_qs + ext).toStdString()),
                  c.expected(englishFactory(), english));
        EXPECT_EQ(readAll(out.filePath(u"line"_qs + ext).toStdString()),
                  c.expected(second, english));

        // One input into a folder, and nothing refused: success.
        const CtlResult one = queldctl({c.command, nested, "-o", out.path().toStdString()});
        EXPECT_EQ(one.status, queldctl::kExitOk) << one.err;
    }
}

} // namespace

namespace {

TEST(Queldctl, OnlyTheReportCommandDraws) {
    // The answer depends on which word is the command, so the value of --language-id has to be
    // skipped: in {"--language-id", "report"} the word is that value and nothing draws. The
    // arguments need not be complete either; "report in" without -o still counts as drawing.
    const struct {
        std::vector<std::string> args;
        bool draws;
    } cases[] = {
        {{"report", "in", "-o", "out.pdf"}, true},
        {{"--language-id", "1041", "report", "in"}, true},
        {{"--language-id=1033", "report", "in"}, true},
        // A file named like the command is no reason for a Gui application.
        {{"convert", "report", "-o", "out"}, false},
        {{"csv", "in", "-o", "report"}, false},
        {{"--language-id", "report"}, false},
        {{"--version"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(queldctl::commandDraws(c.args), c.draws) << shown << " " << c.args.size();
    }
}

TEST(Queldctl, FingerprintIsPrintedPerFileAndAFileThatFailsIsReported) {
    QTemporaryDir dir;
    const Locale english = localeFromLanguageId(kLangEnglishUs);
    SettingImage a;
    factoryReset(a, DeviceText(english));
    SettingImage b = a;
    // Flips a single bit of one pen colour, a minimal difference that the fingerprint still has to
    // show.
    b.penColor[3] ^= 1;
    const std::string fileA = path(dir, "a.QDP70");
    const std::string fileB = path(dir, "b.QDP70");
    ASSERT_TRUE(writeSettingFile(QString::fromStdString(fileA), a).ok());
    ASSERT_TRUE(writeSettingFile(QString::fromStdString(fileB), b).ok());
    const std::string fa = settingsFingerprint(a).toStdString();
    const std::string fb = settingsFingerprint(b).toStdString();
    // Fatal, because with equal fingerprints the output checks below could not tell which file a
    // value belongs to.
    ASSERT_NE(fa, fb);

    CtlResult r = queldctl({"fingerprint", fileA, fileB});
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(r.out, fileA + ": " + fa + "\n" + fileB + ": " + fb + "\n");

    const std::string missing = path(dir, "missing.QDP70");
    // The missing file comes first, so the line for fileA shows that the run went on after the
    // failure. Standard output holds good results only; the failure is named on the error stream.
    r = queldctl({"fingerprint", missing, fileA});
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_EQ(r.out, fileA + ": " + fa + "\n");
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;

    EXPECT_EQ(queldctl({"fingerprint"}).status, queldctl::kExitUsage);

    // diff names both sides' fingerprints, beside the comparison.
    r = queldctl({"diff", fileA, fileB});
    EXPECT_EQ(r.status, queldctl::kExitDifferent);
    // The fingerprints go to the error stream, which leaves standard output to the comparison.
    // Files that differ have a status of their own, separate from failure.
    EXPECT_EQ(r.err, fileA + ": " + fa + "\n" + fileB + ": " + fb + "\n");
}

} // namespace

namespace {

TEST(Queldctl, CsvAsUtf8ShowsDeviceTextAsItsCharactersAndTheLocalReportKeepsItsBytes) {
    QTemporaryDir dir;
    const Locale english = localeFromLanguageId(kLangEnglishUs);
    SettingImage image;
    factoryReset(image, DeviceText(english));
    // The text is stored through the same DeviceText as the factory image, so the field holds
    // device bytes and not UTF-8. Reading it back as characters therefore needs a real conversion.
    DeviceText(english).writeUiField(image.penTag[0], QStringLiteral("温度計測点１２"));
    DeviceText(english).writeUiField(image.penUnit[0], QStringLiteral("°C"));
    const std::string in = path(dir, "in.QDP70");
    ASSERT_TRUE(writeSettingFile(QString::fromStdString(in), image).ok());

    const std::string local = path(dir, "local.csv");
    const std::string utf8 = path(dir, "utf8.csv");
    ASSERT_EQ(queldctl({"csv", in, "-o", local}).status, queldctl::kExitOk);
    ASSERT_EQ(queldctl({"csv", in, "-o", utf8, "--encoding", "utf-8"}).status, queldctl::kExitOk);
    const auto read = [](const std::string& file) {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const CsvSections all = kAllCsvSections;
    const std::string localReport = buildCsvReport(image, all, english);
    // Without --encoding the file holds exactly the bytes that buildCsvReport returns.
    EXPECT_EQ(read(local).toStdString(), localReport);

    const QByteArray u = read(utf8);
    // The UTF-8 report starts with a three-byte byte order mark. It is asserted fatally, since
    // mid(3) below would otherwise cut into the report's text.
    ASSERT_TRUE(u.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(u.mid(3));
    // The line breaks on both sides make this match a whole line, so a cut tag or extra characters
    // after it would fail.
    EXPECT_TRUE(text.contains(QStringLiteral("\nTag,温度計測点１２\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nUnit,°C\n")));
    // Line for line the same report: only the device text reads differently.
    EXPECT_EQ(text.count(u'\n'),
              qsizetype(std::count(localReport.begin(), localReport.end(), '\n')));

    // An unknown encoding name is a usage error and does not fall back to one of the known
    // encodings.
    EXPECT_EQ(queldctl({"csv", in, "-o", utf8, "--encoding", "latin-9"}).status,
              queldctl::kExitUsage);
}

} // namespace
