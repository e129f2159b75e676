#include "core/platform/Profile.h"

#include "support/IsolatedProfile.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The profile of these tests lives in Qt's test folders, never the user's.
class TestPaths : public ::testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::isolateProfile()); }
};
[[maybe_unused]] auto* const s_testPaths = ::testing::AddGlobalTestEnvironment(new TestPaths);

QSettings store() {
#ifdef Q_OS_WIN
    const QSettings::Format format = QSettings::NativeFormat;
#else
    const QSettings::Format format = QSettings::IniFormat;
#endif
    return {format, QSettings::UserScope, QStringLiteral("QUELDBLD"), QStringLiteral("QUELDBLD")};
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { store().clear(); }
    void TearDown() override { store().clear(); }
};

TEST_F(ProfileTest, EntryRoundTripsThroughANewProfileObject) {
    EXPECT_EQ(Profile().readString(QStringLiteral("DRIVE"), QStringLiteral("D")),
              QStringLiteral("D"));
    ASSERT_TRUE(Profile().writeString(QStringLiteral("DRIVE"), QStringLiteral("F")));
    EXPECT_EQ(Profile().readString(QStringLiteral("DRIVE"), QStringLiteral("D")),
              QStringLiteral("F"));
    ASSERT_TRUE(Profile().writeString(QStringLiteral("DRIVE"), QString()));
    EXPECT_EQ(Profile().readString(QStringLiteral("DRIVE"), QStringLiteral("D")), QString());
}

TEST_F(ProfileTest, EntryIsInSectionQueldbldOfTheProgramsStore) {
    ASSERT_TRUE(Profile().writeString(QStringLiteral("DRIVE"), QStringLiteral("E")));
    const QSettings settings = store();
    EXPECT_EQ(settings.value(QStringLiteral("QUELDBLD/DRIVE")).toString(), QStringLiteral("E"));
#ifndef Q_OS_WIN
    // An INI file named after the key, and never the user's own.
    EXPECT_TRUE(settings.fileName().endsWith(QStringLiteral("/QUELDBLD/QUELDBLD.ini")))
        << settings.fileName().toStdString();
    EXPECT_FALSE(settings.fileName().startsWith(QDir::homePath() + QStringLiteral("/.config")));
#else
    // The registry, under the key of the program; here in the test process's own stand-in for
    // the user's part of it.
    EXPECT_EQ(settings.fileName(), u"\\HKEY_CURRENT_USER\\Software\\QUELDBLD\\QUELDBLD"_s);
    wchar_t value[8] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(RegGetValueW(testsupport::scratchUserKey().key(),
                           L"Software\\QUELDBLD\\QUELDBLD\\QUELDBLD", L"DRIVE", RRF_RT_REG_SZ,
                           nullptr, value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(QString::fromWCharArray(value), u"E"_s);
#endif
}

TEST_F(ProfileTest, EachKindOfFileRemembersItsOwnFolderUntilTheFolderGoes) {
    EXPECT_EQ(Profile().lastFolder(FileKind::Setting), QString());
    QTemporaryDir settings;
    QTemporaryDir reports;
    ASSERT_TRUE(Profile().rememberFolderOf(FileKind::Setting, settings.filePath(u"a.QDP70"_s)));
    ASSERT_TRUE(Profile().rememberFolderOf(FileKind::Csv, reports.filePath(u"r.csv"_s)));
    // A new profile object reads what the last one wrote, as a new start of the program does.
    EXPECT_EQ(Profile().lastFolder(FileKind::Setting), settings.path());
    EXPECT_EQ(Profile().lastFolder(FileKind::Csv), reports.path());

    const QString gone = reports.path();
    reports.remove();
    EXPECT_EQ(Profile().lastFolder(FileKind::Csv), QString()) << gone.toStdString();
    EXPECT_EQ(Profile().lastFolder(FileKind::Setting), settings.path());
}

} // namespace
