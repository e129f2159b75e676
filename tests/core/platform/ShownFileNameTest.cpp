#include "core/platform/WholeFile.h"

#include <gtest/gtest.h>

namespace {

// What does not print is escaped as ls -b does; everything else, also Japanese and a Windows
// path's backslashes, is shown as it is.
TEST(ShownFileName, EscapesWhatDoesNotPrint) {
    const struct {
        QString name;
        const char* shown;
    } cases[] = {
        {QStringLiteral("/plant/Halle 3.QDP70"), "/plant/Halle 3.QDP70"},
        {QString::fromUtf8("設定 ü.QDP70"), "設定 ü.QDP70"},
        {QStringLiteral("C:\\Users\\a b\\x.QDP70"), "C:\\Users\\a b\\x.QDP70"},
        {QStringLiteral("a\nb.QDP70"), "a\\nb.QDP70"},
        {QStringLiteral("tab\there\rcr"), "tab\\there\\rcr"},
        {QStringLiteral("esc\x1b[31mred"), "esc\\033[31mred"},
        {QStringLiteral("del\x7f"), "del\\177"},
        {QString(QChar(0x0085)) + QStringLiteral("next line"), "\\302\\205next line"},
        {QStringLiteral("line") + QChar(0x2028) + QStringLiteral("sep"), "line\\342\\200\\250sep"},
        {QStringLiteral("rtl") + QChar(0x202E) + QStringLiteral("gpj.exe"),
         "rtl\\342\\200\\256gpj.exe"},
        {QString::fromUtf8("emoji 😀"), "emoji 😀"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownFileName(c.name).toStdString(), c.shown) << c.name.toStdString();
    }
}

// A name as the system gives it may hold bytes that are not UTF-8: they stay as they are, the
// characters around them are judged as above.
TEST(ShownFileName, BytesThatAreNotUtf8StayAsTheyAre) {
    EXPECT_EQ(shownFileName(std::string_view("none\xff.QDP70")), "none\xff.QDP70");
    EXPECT_EQ(shownFileName(std::string_view("\xe3\x81\n\xc2\x85")), "\xe3\x81\\n\\302\\205");
    EXPECT_EQ(shownFileName(std::string_view("\xc0\x8a")), "\xc0\x8a") << "an overlong newline";
}

} // namespace
