#include "Commands.h"

#include "image/FactoryDefaults.h"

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
        const CtlResult r = queldctl({"--language-id", std::to_string(language), "factory", "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;

        QFile file(QString::fromStdString(out));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), 40760);
        SettingImage expected;
        factoryReset(expected, DeviceText(platform::localeFromLanguageId(language)));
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

} // namespace
