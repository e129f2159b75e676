#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

struct CtlResult {
    int status;
    std::string out;
    std::string err;
};

CtlResult queldctl(const std::vector<std::string>& args, int languageId = 1033) {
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
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("factory -o OUT"), std::string::npos);
    EXPECT_NE(r.out.find("--language-id"), std::string::npos);
}

TEST(Queldctl, WrongUseIsStatusTwoWithAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"factory"},
        {"factory", "-o"},
        {"factory", "--bogus", "x"},
        {"factory", "-o", "a", "extra"},
        {"--language-id", "ja", "factory", "-o", "a"},
        {"--language-id"},
    };
    for (const auto& args : cases) {
        const CtlResult r = queldctl(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(Queldctl, FactoryWritesTheFactoryImageInTheChosenLanguage) {
    QTemporaryDir dir;
    for (int language : {1033, 1041}) {
        const std::string out = path(dir, language == 1041 ? "ja.QDP70" : "en.QDP70");
        const CtlResult r =
            queldctl({"--language-id", std::to_string(language), "factory", "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;

        QFile file(QString::fromStdString(out));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), 40760);
        SettingImage expected;
        factoryReset(expected, DeviceText(localeFromLanguageId(language)));
        EXPECT_EQ(std::memcmp(bytes.constData(), &expected, sizeof expected), 0) << language;
    }
}

TEST(Queldctl, UnwritableOutputFailsAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder below a regular file can never be created, not even by root.
    const std::string out = (blocker + QStringLiteral("/sub/out.QDP70")).toStdString();
    const CtlResult r = queldctl({"factory", "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to write!"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

QByteArray readAll(const std::string& name) {
    QFile file(QString::fromStdString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const std::string& name, const QByteArray& bytes) {
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

SettingImage englishFactory() {
    SettingImage image;
    factoryReset(image, DeviceText(localeFromLanguageId(1033)));
    return image;
}

QByteArray bytesOf(const SettingImage& image) {
    return QByteArray(reinterpret_cast<const char*>(&image), sizeof image);
}

TEST(Queldctl, ConvertAppliesTheReadingRulesAndWritesTheCurrentVersion) {
    QTemporaryDir dir;
    SettingImage image = englishFactory();
    image.dispGroupPen[1][0] = 20; // names a disabled pen: cleared on reading
    image.penColor[3] = 0x00112233;
    const std::string in = path(dir, "in.QDP70");
    const std::string out = path(dir, "out.QDP70");
    writeBytes(in, bytesOf(image));

    const CtlResult r = queldctl({"convert", in, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    image.dispGroupPen[1][0] = 0;
    EXPECT_EQ(readAll(out), bytesOf(image));
}

TEST(Queldctl, ARefusedFileWritesNothing) {
    QTemporaryDir dir;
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
        for (const char* command : {"convert", "csv"}) {
            const CtlResult r = queldctl({command, in, "-o", out});
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
        }
    }
    const CtlResult missing = queldctl({"convert", path(dir, "none.QDP70"), "-o", path(dir, "o")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Unable to read!"), std::string::npos);
}

TEST(Queldctl, CsvWritesTheReportOfTheChosenSections) {
    QTemporaryDir dir;
    const SettingImage image = englishFactory();
    const std::string in = path(dir, "in.QDP70");
    writeBytes(in, bytesOf(image));
    const Locale english = localeFromLanguageId(1033);

    CsvSections all;
    all.fill(true);
    CsvSections some{};
    some[0] = some[6] = some[8] = true;
    const struct {
        std::vector<std::string> options;
        CsvSections sections;
    } cases[] = {{{}, all}, {{"--sections", "all"}, all}, {{"--sections", "1,7,9"}, some}};
    for (const auto& c : cases) {
        const std::string out = path(dir, "report.csv");
        std::vector<std::string> args = {"csv", in, "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CtlResult r = queldctl(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string expected = buildCsvReport(image, c.sections, english);
        EXPECT_EQ(readAll(out).toStdString(), expected);
    }
    for (const char* bad : {"", "0", "10", "1,,2", "1;2", "x", "1,"}) {
        EXPECT_EQ(queldctl({"csv", in, "-o", path(dir, "r.csv"), "--sections", bad}).status, 2)
            << bad;
    }
}

} // namespace
