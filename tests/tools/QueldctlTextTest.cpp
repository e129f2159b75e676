/*
 * Runs queldctl commands inside the test process, on string streams instead of the real standard
 * streams, and checks exit status, messages and file bytes. The tests make their inputs from
 * factory settings, patterned images or short handwritten YAML in a temporary folder, then carry
 * them between the binary form and the text form. Most results are compared as whole files, so a
 * changed byte outside the expected fields fails the test too. The last test hands documents to a
 * Python validator and is skipped where Python or its modules are absent.
 */
#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/text/SettingsText.h"

#include "support/ImagePatterns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

struct CtlResult {
    int status;
    std::string out;
    std::string err;
};

// Keeps normal output and error output apart, so a test can compare one exactly while the other
// goes into the failure message.
CtlResult queldctl(const std::vector<std::string>& args, const std::string& input = {},
                   int languageId = kLangEnglishUs) {
    std::istringstream in(input);
    std::ostringstream out, err;
    queldctl::Io io{in, out, err};
    const int status = queldctl::run(args, io, languageId);
    return {status, out.str(), err.str()};
}

class QueldctlText : public ::testing::Test {
protected:
    std::string path(const char* name) const {
        return dir.filePath(QString::fromUtf8(name)).toStdString();
    }
    // A file that cannot be opened gives an empty array, the same as an empty file. Comparing two
    // files therefore means something only once the command's status has been checked.
    static QByteArray contents(const std::string& file) {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening with WriteOnly truncates an existing file, so a name can be used again. ASSERT_TRUE
    // needs a function returning void, and on failure it leaves put() but not the calling test.
    static void put(const std::string& file, const QByteArray& bytes) {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The expected file content is the memory of the image itself, with no header or trailer
    // around it. The array holds its own copy, so the image may go away afterwards.
    static QByteArray bytesOf(const SettingImage& image) {
        return QByteArray(reinterpret_cast<const char*>(&image), sizeof image);
    }
    // googletest builds a new fixture for each test, so files do not carry over, and the folder is
    // removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(QueldctlText, ExportThenImportGivesTheSameBytesForManyFilesInOneCall) {
    // A damaged record: display group slots that loading would clear stay as they are.
    SettingImage damaged = testsupport::patterned(5);
    // The first 16 bytes of fileId are replaced by the V3 id; the remaining bytes of the image
    // keep the pattern.
    std::copy_n(kFileIdV3, 16, damaged.fileId);
    put(path("damaged.QDP70"), bytesOf(damaged));
    ASSERT_EQ(queldctl({"factory", "-o", path("plain.QDP70")}).status, queldctl::kExitOk);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("text")));
    // Import names its results after the inputs, so damaged.yaml becomes damaged.QDP70 again.
    // Without a folder of its own it would write over the originals, and plain.QDP70 would then be
    // compared with itself.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("back")));

    CtlResult r =
        queldctl({"export", path("damaged.QDP70"), path("plain.QDP70"), "-o", path("text")});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    // The damaged record fails the checks: only --no-check keeps it.
    r = queldctl({"import", path("text/damaged.yaml"), path("text/plain.yaml"), "-o", path("back"),
                  "--no-check"});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(contents(path("back/damaged.QDP70")), bytesOf(damaged));
    EXPECT_EQ(contents(path("back/plain.QDP70")), contents(path("plain.QDP70")));

    // Standard input and output.
    r = queldctl({"export", "-", "-o", "-"}, bytesOf(damaged).toStdString());
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(QByteArray::fromStdString(r.out), contents(path("text/damaged.yaml")));
    // r.out is the input here while r takes the result. This works because the call has finished
    // reading its input before r is assigned.
    r = queldctl({"import", "-", "-o", "-", "--no-check"}, r.out);
    EXPECT_EQ(QByteArray::fromStdString(r.out), bytesOf(damaged));
}

TEST_F(QueldctlText, ApplyChangesWhatTheDocumentsNameInTheirOrder) {
    ASSERT_EQ(queldctl({"factory", "-o", path("base.QDP70")}).status, queldctl::kExitOk);
    put(path("site.yaml"), "queld-settings: 1\nsystem:\n  ip_address: 10.0.0.5\n"
                           "pens:\n  - pen: 1\n    tag: SITE\n");
    put(path("later.yaml"), "queld-settings: 1\nsystem:\n  ip_address: 10.0.0.6\n");
    CtlResult r = queldctl({"apply", path("base.QDP70"), path("site.yaml"), path("later.yaml"),
                            "-o", path("out.QDP70")});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    // The expected image starts as a copy of the base and gets just the named changes, so the
    // comparison also shows that apply left the other fields alone.
    auto expected = std::make_unique<SettingImage>();
    std::memcpy(expected.get(), contents(path("base.QDP70")).constData(), sizeof *expected);
    testsupport::setAddress(expected->netIpAddress, {10, 0, 0, 6});
    // Pen 1 of the text is index 0 here. The tag is cleared first, because copying four characters
    // would leave the end of a longer factory tag behind them.
    std::fill(std::begin(expected->penTag[0]), std::end(expected->penTag[0]), u'\0');
    std::copy_n(u"SITE", 4, expected->penTag[0]);
    EXPECT_EQ(contents(path("out.QDP70")), bytesOf(*expected));

    // A .yaml output is written as text.
    r = queldctl({"apply", path("base.QDP70"), path("site.yaml"), "-o", path("out.yaml")});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_TRUE(contents(path("out.yaml")).startsWith("queld-settings: 1"));
    EXPECT_NE(contents(path("out.yaml")).indexOf("ip_address: 10.0.0.5"), -1);
}

TEST_F(QueldctlText, ImportAndApplyRefuseSettingsThatFailTheChecksUnlessNoCheck) {
    ASSERT_EQ(queldctl({"factory", "-o", path("base.QDP70")}).status, queldctl::kExitOk);
    // -101 is one below the lowest shift the message allows, -100. Pen 2 of the text appears as
    // Input 2 in that message.
    put(path("shift.yaml"), "queld-settings: 1\npens:\n  - pen: 2\n    scale_shift: -101\n");
    CtlResult r =
        queldctl({"apply", path("base.QDP70"), path("shift.yaml"), "-o", path("a.QDP70")});
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_NE(r.err.find("Input 2 / Scale shift: Scale shift is -100-100!"), std::string::npos)
        << r.err;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("a.QDP70"))));

    // The same settings as a whole document, then kept on purpose.
    r = queldctl(
        {"apply", path("base.QDP70"), path("shift.yaml"), "-o", path("a.yaml"), "--no-check"});
    ASSERT_EQ(r.status, queldctl::kExitOk) << r.err;
    // Even on success the error output mentions the option, so the skipped checks do not pass
    // silently.
    EXPECT_NE(r.err.find("--no-check"), std::string::npos) << r.err;
    r = queldctl({"import", path("a.yaml"), "-o", path("b.QDP70")});
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("b.QDP70"))));
    r = queldctl({"import", path("a.yaml"), "-o", path("b.QDP70"), "--no-check"});
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("b.QDP70"))));
}

TEST_F(QueldctlText, ProblemsAreToldWithTheirPlaceAndNothingIsWritten) {
    ASSERT_EQ(queldctl({"factory", "-o", path("base.QDP70")}).status, queldctl::kExitOk);
    // A recognisable earlier file stands at the output path, so a refused command that truncated
    // or replaced it would be noticed.
    put(path("out.QDP70"), "earlier output");
    put(path("bad.yaml"), "queld-settings: 1\nstoring:\n  pretrigger: 5000\n"
                          "display:\n  chart_color: pink\n");
    // The second case repeats the document in Japanese: the sentences change, while the path, the
    // place, the key and the allowed words stay as they are. The third gives import a binary
    // setting file, which is not a settings text.
    const struct {
        std::vector<std::string> args;
        int languageId;
        std::string err;
    } cases[] = {
        {{"import", path("bad.yaml"), "-o", path("out.QDP70")},
         kLangEnglishUs,
         path("bad.yaml") + ":3:15: storing.pretrigger: Out of range; allowed: 0 .. 1200\n" +
             path("bad.yaml") +
             ":5:16: display.chart_color: Not a word of its list; allowed: gradation-1, "
             "gradation-2, plain(light), plain(dark), plain(white)\n"},
        {{"apply", path("base.QDP70"), path("bad.yaml"), "-o", path("out.QDP70")},
         kLangJapanese,
         path("bad.yaml") + ":3:15: storing.pretrigger: 範囲外です。範囲: 0 .. 1200\n" +
             path("bad.yaml") +
             ":5:16: display.chart_color: リストにない語です。使える語: gradation-1, "
             "gradation-2, plain(light), plain(dark), plain(white)\n"},
        {{"import", path("base.QDP70"), "-o", path("out.QDP70")},
         kLangEnglishUs,
         "Not a settings text (its first key must be queld-settings: 1): " + path("base.QDP70") +
             "\n"},
    };
    for (const auto& c : cases) {
        const CtlResult r = queldctl(c.args, {}, c.languageId);
        EXPECT_EQ(r.status, queldctl::kExitFailed);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(contents(path("out.QDP70")), "earlier output");
    }
}

TEST_F(QueldctlText, EveryCommandThatReadsASettingFileTakesATextByItsContent) {
    ASSERT_EQ(queldctl({"factory", "-o", path("base.QDP70")}).status, queldctl::kExitOk);
    // The .txt ending says nothing about the format, so the commands below have to recognise the
    // text by its content.
    ASSERT_EQ(queldctl({"export", path("base.QDP70"), "-o", path("base.txt")}).status,
              queldctl::kExitOk);
    CtlResult r = queldctl({"diff", path("base.QDP70"), path("base.txt")});
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.out << r.err;
    r = queldctl({"csv", path("base.txt"), "-o", "-"});
    EXPECT_EQ(r.status, queldctl::kExitOk);
    const CtlResult fromFile = queldctl({"csv", path("base.QDP70"), "-o", "-"});
    EXPECT_EQ(r.out, fromFile.out);
    // Standard input has no file name at all, which leaves the content as the sole clue to the
    // format.
    r = queldctl({"convert", "-", "-o", path("again.QDP70")},
                 contents(path("base.txt")).toStdString());
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.err;
    EXPECT_EQ(contents(path("again.QDP70")), contents(path("base.QDP70")));
}

// Exported documents are valid by the schema installed for editors.
TEST_F(QueldctlText, ExportedDocumentsMatchTheSchema) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    QProcess probe;
    // Importing both modules in a trial run turns a missing one into a skipped test; otherwise
    // each validation below would fail for that reason.
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema, yaml")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        GTEST_SKIP() << "python3-jsonschema (with python3-yaml) is not installed";
    }
    put(path("schema.json"), settingsTextSchema());
    std::vector<std::string> documents;
    auto image = std::make_unique<SettingImage>();
    for (const int id : {kLangEnglishUs, kLangJapanese}) {
        factoryReset(*image, DeviceText(localeFromLanguageId(id)));
        documents.push_back(exportSettingsText(*image, "1"));
    }
    documents.push_back(exportSettingsText(testsupport::patterned(3), "1"));
    // Not an export but a short document naming one setting of one pen. The schema must accept
    // partial documents as well.
    documents.push_back("queld-settings: 1\npens:\n  - pen: 30\n    calculation: xor\n");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::string doc = path("doc.yaml");
        put(doc, QByteArray::fromStdString(documents[i]));
        QProcess check;
        // The schema itself is checked first, then the document. A failed check raises a Python
        // exception, which ends the interpreter with a nonzero exit code. The encoding is given
        // because Python's default depends on the system and the documents may hold Japanese text.
        check.start(python,
                    {QStringLiteral("-c"),
                     QStringLiteral("import json, sys, yaml, jsonschema\n"
                                    "schema = json.load(open(sys.argv[1]))\n"
                                    "jsonschema.Draft202012Validator.check_schema(schema)\n"
                                    "jsonschema.validate(yaml.safe_load(open(sys.argv[2],"
                                    " encoding='utf-8')), schema)\n"),
                     QString::fromStdString(path("schema.json")), QString::fromStdString(doc)});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << i << ": " << check.readAllStandardError().toStdString();
    }
    // And a document with a wrong key is not.
    put(path("doc.yaml"), "queld-settings: 1\nsystem:\n  ip_adress: 1.2.3.4\n");
    QProcess check;
    check.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import json, sys, yaml, jsonschema\n"
                                        "jsonschema.validate(yaml.safe_load(open(sys.argv[2])),"
                                        " json.load(open(sys.argv[1])))\n"),
                         QString::fromStdString(path("schema.json")),
                         QString::fromStdString(path("doc.yaml"))});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_NE(check.exitCode(), 0);
}

} // namespace
