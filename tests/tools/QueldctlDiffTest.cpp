/*
 * Runs the diff command in-process on pairs of setting files and checks its exit status and
 * printed report. A test builds images from factory(), changes fields, writes them with save() and
 * passes the paths to diff(), which keeps standard output in m_out and drops the error output. The
 * status tells three outcomes apart: kExitOk for equal files, kExitDifferent for a difference and
 * kExitUsage when a file cannot be read.
 */
#include "Commands.h"

#include "core/files/LegacyConversion.h"
#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

namespace {

class QueldctlDiff : public ::testing::Test {
protected:
    static SettingImage factory() {
        SettingImage image;
        factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        return image;
    }

    // Saving under a name used before in the same test replaces that file; the loop over the
    // changed settings relies on this with b.QDP70.
    std::string save(const char* name, const SettingImage& image) {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(writeSettingFile(path, image).ok());
        return path.toStdString();
    }

    int diff(const std::string& a, const std::string& b) {
        std::istringstream in;
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        const int status = queldctl::run({"diff", a, b}, io, kLangEnglishUs);
        m_out = out.str();
        return status;
    }

    QTemporaryDir m_dir;
    std::string m_out;
};

TEST_F(QueldctlDiff, AFileEqualsItself) {
    const std::string a = save("a.QDP70", factory());
    EXPECT_EQ(diff(a, a), queldctl::kExitOk);
    EXPECT_EQ(m_out, "Raw records: identical.\n");
}

TEST_F(QueldctlDiff, OneChangedSettingInEachSection) {
    // The memcpy sizes count bytes of UTF-16: FLOW with its four zeros and the terminator is 9
    // units or 18 bytes, which also overwrites the rest of INPUT03. Indexes start at 0 while the
    // report counts from 1, so penTag[2] is Input 3 and dispGroupPen[0][1] is Group 1 entry 02.
    // The value stored there is the pen number itself, 3 for [003].
    const struct {
        const char* line; // the whole line printed for it
        std::function<void(SettingImage&)> change;
    } cases[] = {
        {"# Basic information # / Input channel: 12 ch -> 6 ch",
         [](SettingImage& im) { im.sysInputChannels = 6; }},
        {"# System information # / IP address: 192.168.0.1 -> 10.0.0.7",
         [](SettingImage& im) {
             im.netIpAddress[0] = 10, im.netIpAddress[1] = 0, im.netIpAddress[3] = 7;
         }},
        {"# Data storing method information # / Sampling rate: 500msec -> 1sec.",
         [](SettingImage& im) { im.storeSamplingMs = 1000; }},
        {"# Display setting information # / Graph: Perpendicular -> Horizontal",
         [](SettingImage& im) { im.dispGraphDirection = 1; }},
        {"# Error output information # / Enable/Disable: Disable -> Enable",
         [](SettingImage& im) { im.errOutputEnable = 1; }},
        {"# Hardware configuration information # / ADC speed: Medium -> Slow",
         [](SettingImage& im) { im.hwAdcSpeed = 2; }},
        {"# Pen setting information # / *Input 3* / Tag: INPUT03 -> FLOW",
         [](SettingImage& im) { std::memcpy(im.penTag[2], u"FLOW\0\0\0\0", 18); }},
        {"# Display pen select information # / Group 1 / 02: [002]INPUT02 -> [003]INPUT03",
         [](SettingImage& im) { im.dispGroupPen[0][1] = 3; }},
        {"# Comment information # / Group 2 / Comment 3:  -> Hot",
         [](SettingImage& im) { std::memcpy(im.commentGroup[1].comment[2], u"Hot", 6); }},
    };
    const std::string a = save("a.QDP70", factory());
    for (const auto& c : cases) {
        SettingImage changed = factory();
        c.change(changed);
        const std::string b = save("b.QDP70", changed);
        EXPECT_EQ(diff(a, b), queldctl::kExitDifferent) << c.line;
        // The added newline makes the match fail if the printed line goes on after the expected
        // text.
        EXPECT_NE(m_out.find(std::string(c.line) + '\n'), std::string::npos) << m_out;
        // The number of differing bytes depends on the change, so just the start of that sentence
        // is checked.
        EXPECT_NE(m_out.find("Raw records: "), std::string::npos);
    }
}

TEST_F(QueldctlDiff, OnlyPensInUseAreCompared) {
    SettingImage changed = factory();
    changed.penColor[30 + 10] = 0x123456; // function pen 17: never offered
    const std::string a = save("a.QDP70", factory());
    const std::string b = save("b.QDP70", changed);
    EXPECT_EQ(diff(a, b), queldctl::kExitDifferent);
    // The colour 0x123456 has three nonzero bytes, which all differ from the factory colour, while
    // the top byte stays the same; that gives the 3. The report has no line for this pen, yet the
    // status is still kExitDifferent.
    EXPECT_EQ(m_out, "Raw records: 3 bytes differ in settings the report does not show.\n");
}

TEST_F(QueldctlDiff, ALegacyFileEqualsItsConversion) {
    QByteArray legacy(int(kSettingFileV2Size), '\0');
    // Fifteen UTF-16 units make the 30 header bytes; the terminator is left out.
    std::memcpy(legacy.data(), u"58QK2100PV2    ", 30);
    legacy[int(kSettingFileV2Size) - 2] = 0x40; // some setting of the old layout
    const QString legacyPath = m_dir.filePath(QStringLiteral("old.QDP70"));
    QFile file(legacyPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(legacy);
    file.close();

    SettingImage converted = factory();
    // The same bytes are converted here and saved as a current file, so diff has to convert the
    // legacy side itself to find the two equal.
    ASSERT_TRUE(
        readSettingFile(legacy, converted, DeviceText(localeFromLanguageId(kLangEnglishUs))).ok());
    const std::string current = save("new.QDP70", converted);
    EXPECT_EQ(diff(legacyPath.toStdString(), current), queldctl::kExitOk) << m_out;
    // Guards the check above: a diff that called any legacy file equal would fail here.
    EXPECT_EQ(diff(legacyPath.toStdString(), save("f.QDP70", factory())), queldctl::kExitDifferent);
}

TEST_F(QueldctlDiff, AnUnreadableFileIsNeitherEqualNorDifferent) {
    const std::string a = save("a.QDP70", factory());
    EXPECT_EQ(diff(a, m_dir.filePath(QStringLiteral("missing")).toStdString()),
              queldctl::kExitUsage);
}

} // namespace
