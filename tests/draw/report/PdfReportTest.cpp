/*
 * Builds settings reports as PDF bytes from small fixture records and checks them two ways: by
 * scanning the raw bytes for structure (page count, page size, fonts, images) and by reading the
 * text back page by page. Fixtures start from a factory-reset record that each test then alters.
 * The expected headings and tags are taken from the CSV rows of the same record, so the PDF is
 * held against that export and not against lists written out here. Other checks cover file names,
 * writing to disk with failures, fingerprints, document information and the as-found/as-left
 * comparison. The final block checks no report content; it writes sample PDFs when an environment
 * variable names a folder.
 */
#include "draw/report/PdfReport.h"

#include "core/platform/LocalCodePage.h"
#include "core/record/ChoiceLists.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "draw/report/PdfReadBack.h"
#include "support/FailingDevice.h"

#ifdef Q_OS_UNIX
#include "support/FileSizeLimit.h"
#endif

#include <set>

namespace {

// Tests that loop over both locales put uiLang in SCOPED_TRACE, so a failure names the language it
// happened in.
const Locale kEnglish = localeFromLanguageId(kLangEnglishUs);
const Locale kJapanese = localeFromLanguageId(kLangJapanese);

SettingImage factory(const Locale& locale) {
    SettingImage image;
    factoryReset(image, DeviceText(locale));
    return image;
}

// Every pen of the record in use, the function pens computing types first..first+11 (mod 16)
// on the pens before them, with coefficients, alarm setpoints and full display groups.
SettingImage everyPenInUse(const Locale& locale, int firstType) {
    // Starting from the factory record leaves the fields not set below at their defaults, for
    // example setpoints 1 and 2 of each pen alarm.
    SettingImage image = factory(locale);
    for (int p = 0; p < kPenCount; ++p) {
        image.penEnable[p] = 1;
    }
    for (int f = 0; f < kFunctionPenSlots; ++f) {
        // The modulo keeps the type in range: with firstType 12, slot 3 gets type 15 and slot 4
        // wraps round to type 0.
        image.fnCalcType[f] = (firstType + f) % kCalcTypeCount;
        // Inputs are zero-based pen indices, so slot 0 computes on pens 0 and 1. The picture test
        // relies on this when it expects the first tag in use after "X1 = ".
        image.fnInput1Pen[f] = f;
        image.fnInput2Pen[f] = f + 1;
        // Even slots get 0 and odd slots 1, so one record holds both values of the flag.
        image.fnInput2Prev[f] = std::uint8_t(f % 2);
        image.fnResetAnalog[f] = 1;
        setNumberText(image.fnK1Text[f], "1.5");
        setNumberText(image.fnK2Text[f], "-2");
        setNumberText(image.fnA1Text[f], "0.25");
    }
    for (int p = 0; p < kPenCount; ++p) {
        PenAlarm& alarm = image.penAlarm[p];
        setNumberText(alarm.setpointText[0], "10.0");
        setNumberText(alarm.setpointText[3], "90.0");
        alarm.alarmOutput = p % 2;
    }
    image.dispPenCount = 3;
    for (int g = 0; g < kDisplayGroups; ++g) {
        for (int s = 0; s < kDisplayGroupSlots; ++s) {
            // Pen numbers here count from 1, unlike the zero-based function inputs above. They run
            // on from group to group without repeats: group 0 starts at 1, group 1 at
            // kDisplayGroupSlots + 1.
            image.dispGroupPen[g][s] = g * kDisplayGroupSlots + s + 1;
        }
    }
    return image;
}

// A picture per calculation type that says which it is, and the types asked for.
struct GuideStub {
    // Held by shared pointer so that the callback and the test look at the same set, however often
    // the callback is copied. Being a set, it records which pairs were asked for, not how often.
    std::shared_ptr<std::set<std::pair<int, int>>> asked =
        std::make_shared<std::set<std::pair<int, int>>>();

    GuidePictureSource source() const {
        // The capture copies the pointer rather than this, so the callback stays valid even if it
        // outlives the stub.
        return [asked = asked](int type, int uiLang) {
            asked->emplace(type, uiLang);
            QImage image(550, 75, QImage::Format_RGB32);
            // Hues lie 20 degrees apart: type 15 gives 300, still below QColor's limit of 359, so
            // no two types share a colour.
            image.fill(QColor::fromHsv(type * 20, 80, 250));
            return image;
        };
    }
};

// The file name, time and page size are fixed because the tests look for them literally in the
// output. guidePicture stays unset, which the factory test needs when it expects no image in the
// PDF.
PdfReportOptions options(const CsvSections& sections = kAllCsvSections) {
    PdfReportOptions o;
    o.sections = sections;
    o.fileName = QStringLiteral("line-3.QDP70");
    o.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    o.pageSize = QPageSize(QPageSize::A4);
    return o;
}

// CSV rows carry text in the locale's code page, so it has to be converted before it can be
// compared with text read from the PDF.
QString ui(const Locale& locale, const std::string& local) {
    return LocalCodePage(locale).toUi(local);
}

std::vector<QString> sectionHeadings(const SettingImage& image, const Locale& locale,
                                     const CsvSections& sections = kAllCsvSections) {
    // Headings are collected in csvRows order. Callers depend on that order, both to check the
    // sequence in the report and to match a heading to its section by position.
    std::vector<QString> headings;
    for (const CsvRow& row : csvRows(image, sections, locale)) {
        if (row.level == CsvLevel::Section) {
            headings.push_back(ui(locale, row.label));
        }
    }
    return headings;
}

// The tags of the pens the report shows in use.
std::vector<QString> tagsInUse(const SettingImage& image, const Locale& locale) {
    std::vector<QString> tags;
    for (const CsvRow& row : csvRows(image, kAllCsvSections, locale)) {
        // The key is compared by its English label, so the same test finds the tag rows in either
        // language.
        if (row.key.en == CsvLabels::kTag.en) {
            tags.push_back(ui(locale, row.values.front()));
        }
    }
    return tags;
}

// pdftotext marks each page's end with a form feed.
QStringList pagesOf(const QString& text) {
    QStringList pages = text.split(QChar(u'\f'));
    // Text ending in a form feed splits into one empty part too many: "a\fb\f" gives "a", "b" and
    // "". Only that last part is dropped; blank pages in between stay, so index n - 1 remains page
    // n.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

// The first arg() fills %1 with the page and the second fills %2 with the total, so page 2 of 6
// reads "Page 2 of 6".
QString pageFooter(const Locale& locale, int page, int pages) {
    return (locale.japanese() ? QString::fromUtf8("%1 / %2 ページ")
                              : QStringLiteral("Page %1 of %2"))
        .arg(page)
        .arg(pages);
}

// --- The document --------------------------------------------------------------------------------

TEST(PdfReport, FactoryReportIsAnA4DocumentWithItsFontsEmbedded) {
    for (const Locale& locale : {kEnglish, kJapanese}) {
        SCOPED_TRACE(locale.uiLang);
        const QByteArray pdf = buildPdfReport(factory(locale), locale, options());
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
        // The first page, the short sections, the pens and groups, the comments.
        EXPECT_GE(testsupport::pdfPageCount(pdf), 6);
        // PDF sizes are in points, 72 to the inch: A4 at 210 x 297 mm is 595.28 x 841.89, compared
        // here as whole points.
        EXPECT_EQ(testsupport::pdfPageSize(pdf), QSizeF(595, 842));
        // Without this line a PDF with no fonts at all would pass the next check as 0 == 0.
        EXPECT_GT(testsupport::pdfFonts(pdf), 0);
        EXPECT_EQ(testsupport::pdfEmbeddedFonts(pdf), testsupport::pdfFonts(pdf));
        // Without guide pictures nothing is drawn as an image.
        EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    }
    const QByteArray japanese = buildPdfReport(factory(kJapanese), kJapanese, options());
    // Which Japanese face gets embedded depends on the fonts installed on the machine, so a name
    // from any one of these families will do.
    EXPECT_TRUE(japanese.contains("NotoSansCJK") || japanese.contains("YuGothic") ||
                japanese.contains("Meiryo") || japanese.contains("IPA"))
        << "a Japanese face is embedded";
}

TEST(PdfReport, PageSizeByOptionAndLocale) {
    // No sections are chosen, since only the page dimensions matter here. Letter is 8.5 x 11
    // inches, which is 612 x 792 points.
    PdfReportOptions letter = options({});
    letter.pageSize = QPageSize(QPageSize::Letter);
    EXPECT_EQ(testsupport::pdfPageSize(buildPdfReport(factory(kEnglish), kEnglish, letter)),
              QSizeF(612, 792));

    // Language alone does not decide the size: en_US and en_CA give Letter while en_GB gives A4.
    // The "C" locale, which names no territory, gives A4.
    const struct {
        const char* locale;
        QPageSize::PageSizeId size;
    } cases[] = {{"en_US", QPageSize::Letter}, {"en_CA", QPageSize::Letter},
                 {"es_MX", QPageSize::Letter}, {"ja_JP", QPageSize::A4},
                 {"en_GB", QPageSize::A4},     {"de_DE", QPageSize::A4},
                 {"C", QPageSize::A4}};
    for (const auto& c : cases) {
        EXPECT_EQ(reportPageSize(QLocale(QString::fromLatin1(c.locale))), c.size) << c.locale;
    }
}

TEST(PdfReport, FactoryReportTextInBothLanguages) {
    for (const Locale& locale : {kEnglish, kJapanese}) {
        SCOPED_TRACE(locale.uiLang);
        const SettingImage image = factory(locale);
        const QByteArray pdf = buildPdfReport(image, locale, options());
        QUELD_PDF_TEXT_OR_SKIP(text, pdf);
        const QStringList pages = pagesOf(text);
        // The footers below are checked against pages.size(), so the split text must first agree
        // with the page count of the PDF itself; otherwise every later page number would be off.
        ASSERT_EQ(pages.size(), testsupport::pdfPageCount(pdf));

        // Every page: the file name at the top, "Page n of m" at the foot.
        for (int n = 1; n <= pages.size(); ++n) {
            EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("line-3.QDP70"))) << n;
            EXPECT_TRUE(pages[n - 1].contains(pageFooter(locale, n, int(pages.size())))) << n;
        }
        // The first page: program, time, the recorder's address and channel count.
        const QString& first = pages.front();
        EXPECT_TRUE(first.contains(QStringLiteral("QUELDBLD ") + programVersion()));
        EXPECT_TRUE(first.contains(locale.japanese() ? QString::fromUtf8("2024年5月6日 07:08")
                                                     : QStringLiteral("2024-05-06 07:08")));
        EXPECT_TRUE(first.contains(QStringLiteral("192.168.0.1")));
        EXPECT_TRUE(first.contains(QStringLiteral("12 ch")));

        // The sections in report order, each after the one before it; then the tags.
        qsizetype at = first.size();
        for (const QString& heading : sectionHeadings(image, locale)) {
            EXPECT_TRUE(first.contains(heading)) << "contents: " << heading.toStdString();
            const qsizetype found = text.indexOf(heading, at);
            // A missing heading gives -1 and fails here, as does one that appears only before the
            // previous heading.
            EXPECT_GT(found, at) << heading.toStdString();
            // After a missing heading the maximum keeps the last good position, so the headings
            // that follow are still searched from there and not from -1.
            at = std::max(at, found);
        }
        for (const QString& tag : tagsInUse(image, locale)) {
            EXPECT_TRUE(text.contains(tag)) << tag.toStdString();
        }
        // The comments run over more than one page, below their heading again.
        const QString comments = sectionHeadings(image, locale).back();
        const QString continued =
            locale.japanese() ? QString::fromUtf8("（続き）") : QStringLiteral("(continued)");
        EXPECT_TRUE(text.contains(comments + QLatin1Char(' ') + continued));
    }
}

TEST(PdfReport, EveryCalculationTypeWithItsPictureInputsAndCoefficients) {
    struct Report {
        SettingImage image;
        Locale locale;
        QByteArray pdf;
    };
    // The reports are kept and their text is read in a second loop, so the picture checks run for
    // all four combinations before a text read-back can skip the test.
    std::vector<Report> reports;
    std::set<int> typesShown;
    // Twelve types from 0 cover 0 to 11; twelve from 12 cover 12 to 15 and wrap to 0 to 7.
    // Together they reach all sixteen, which the size check on typesShown confirms.
    for (const int firstType : {0, 12}) {
        for (const Locale& locale : {kEnglish, kJapanese}) {
            SCOPED_TRACE(testing::Message() << firstType << ' ' << locale.uiLang);
            const SettingImage image = everyPenInUse(locale, firstType);
            GuideStub guide;
            PdfReportOptions o = options();
            o.guidePicture = guide.source();
            const QByteArray pdf = buildPdfReport(image, locale, o);

            // One picture for each function pen the report shows, in the UI language.
            std::set<std::pair<int, int>> expected;
            for (int f = 0; f < kFunctionPensInUse; ++f) {
                expected.emplace(image.fnCalcType[f], locale.uiLang);
                typesShown.insert(image.fnCalcType[f]);
            }
            // Equality also rules out extra requests: no picture may be asked for a function pen
            // outside those in use, or in the other language.
            EXPECT_EQ(*guide.asked, expected);
            EXPECT_GE(pdf.count("/Subtype /Image"), qsizetype(kFunctionPensInUse));
            reports.push_back({image, locale, pdf});
        }
    }
    EXPECT_EQ(typesShown.size(), std::size_t(kCalcTypeCount));

    for (const Report& r : reports) {
        SCOPED_TRACE(testing::Message() << r.image.fnCalcType[0] << ' ' << r.locale.uiLang);
        QUELD_PDF_TEXT_OR_SKIP(text, r.pdf);
        for (const QString& tag : tagsInUse(r.image, r.locale)) {
            EXPECT_TRUE(text.contains(tag)) << tag.toStdString();
        }
        for (int f = 0; f < kFunctionPensInUse; ++f) {
            // A string_view need not end in a null character, so the conversion below passes its
            // length along.
            const std::string_view name =
                ChoiceLists::calcTypeName(r.image.fnCalcType[f], r.locale.uiLang);
            EXPECT_TRUE(text.contains(QString::fromUtf8(name.data(), qsizetype(name.size()))))
                << name;
        }
        // The inputs and coefficients written beside the pictures.
        const QString input1 = QStringLiteral("X1 = ") + tagsInUse(r.image, r.locale).front();
        EXPECT_TRUE(text.contains(input1)) << input1.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("K1 = 1.5")));
        EXPECT_TRUE(text.contains(QStringLiteral("K2 = -2")));
        for (const QString& heading : sectionHeadings(r.image, r.locale)) {
            EXPECT_TRUE(text.contains(heading)) << heading.toStdString();
        }
    }
}

TEST(PdfReport, OnlyTheChosenSections) {
    const SettingImage image = factory(kEnglish);
    const CsvSections chosen = CsvSystem | CsvDisplayPenGroups;
    const QByteArray pdf = buildPdfReport(image, kEnglish, options(chosen));
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    const std::vector<QString> all = sectionHeadings(image, kEnglish);
    // Position s in the full heading list is taken as the section csvSectionAt(s), so both must
    // keep the same order.
    for (std::size_t s = 0; s < all.size(); ++s) {
        // Comparing the two booleans checks both directions: a chosen section must appear, and the
        // heading of one left out must appear nowhere, not even in the contents.
        EXPECT_EQ(text.contains(all[s]), chosen.testFlag(csvSectionAt(int(s))))
            << all[s].toStdString();
    }
    // The first page tells the address and channel count whatever the sections.
    EXPECT_TRUE(pagesOf(text).front().contains(QStringLiteral("12 ch")));
    // The groups' grid: the pens of the factory groups by number and tag.
    EXPECT_TRUE(text.contains(QStringLiteral("[001]")));
    EXPECT_TRUE(text.contains(QStringLiteral("INPUT04")));
}

// --- Files ---------------------------------------------------------------------------------------

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it; a failed ASSERT leaves only this helper, not the
// calling test. The file closes on return, which flushes the bytes before the caller goes on.
void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(PdfReport, EnsurePdfExtension) {
    EXPECT_EQ(kPdfInitialFileName, "temp.pdf");
    // An existing extension counts in any letter case and is left as typed. A different extension
    // is kept and added to, "report.csv" becoming "report.csv.pdf", and only the last path
    // component counts, so "dir.pdf/x" still gets one.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"report", "report.pdf"}, {"report.PDF", "report.PDF"},
                 {"a.Pdf", "a.Pdf"},       {"report.csv", "report.csv.pdf"},
                 {"pdf", "pdf.pdf"},       {"dir.pdf/x", "dir.pdf/x.pdf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ensurePdfExtension(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
    }
}

TEST(PdfReport, WriteReplacesTheFileAndFailuresSaySo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray pdf = buildPdfReport(factory(kEnglish), kEnglish, options({}));
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    putFile(path, QByteArrayLiteral("an older report, longer than nothing"));
    ASSERT_TRUE(writePdfReport(path, pdf));
    EXPECT_EQ(contents(path), pdf);

    // A folder that is a file: nothing is created, the file stays.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    putFile(plain, QByteArrayLiteral("x"));
    EXPECT_FALSE(writePdfReport(plain + QStringLiteral("/report.pdf"), pdf));
    EXPECT_EQ(contents(plain), QByteArrayLiteral("x"));

    // The device takes 100 bytes and then fails: the writer must report that, and what did get
    // through must be the unaltered start of the PDF.
    testsupport::FailingDevice failing(100);
    EXPECT_FALSE(writePdfReport(failing, pdf));
    EXPECT_EQ(failing.written(), pdf.left(100));
    // The boundary case: room for exactly the size of the PDF must be enough.
    testsupport::FailingDevice roomy(pdf.size());
    EXPECT_TRUE(writePdfReport(roomy, pdf));
    EXPECT_EQ(roomy.written(), pdf);
}

#ifdef Q_OS_UNIX
TEST(PdfReport, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const QByteArray old = QByteArrayLiteral("the previous report\n");
    putFile(path, old);
    const QByteArray pdf = buildPdfReport(factory(kEnglish), kEnglish, options());
    // Starts as true so that the EXPECT_FALSE below can pass only through the result of
    // writePdfReport.
    bool written = true;
    {
        // The inner block ends the life of the limit before the results are checked. The limit
        // must stay below the size of the report, or the write would succeed and the test fail.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        written = writePdfReport(path, pdf);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(contents(path), old);
    // The folder must hold the old report and nothing else, so a failed write may not leave a
    // partial or temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
}
#endif

} // namespace

// --- Matching a printout to its recorder ---------------------------------------------------------

namespace {

// Whitespace is removed altogether, not collapsed, because a narrow column can break a line inside
// a word. The text searched for must go through the same step: "Normal state On" is looked up as
// "NormalstateOn".
QString oneLine(const QString& text) {
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    return out;
}

// The document information as pdfinfo reads it; empty without pdfinfo.
QString pdfInfo(const QByteArray& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    QTemporaryFile file;
    // The steps run left to right and stop at the first failure. The flush matters because another
    // process reads the file, and bytes still in Qt's buffer would be missing for it.
    if (tool.isEmpty() || !file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        return {};
    }
    QProcess process;
    process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file.fileName()});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PdfReport, AnEnglishReportShowsJapaneseDeviceTextAsItsCharacters) {
    SettingImage image = factory(kEnglish);
    // The Japanese text is written through the English codec, so the record itself is an English
    // one; it is then reported in both languages.
    const DeviceText english(kEnglish);
    english.writeUiField(image.penTag[0], QStringLiteral("温度計測点１２"));
    english.writeUiField(image.penUnit[0], QStringLiteral("°C"));
    english.writeUiField(image.penTag[1], QStringLiteral("長西青麦黄歯亀／"));
    // The escaped pair in the source is a single backslash. Yen sign and backslash stand side by
    // side because Japanese code pages and fonts often show one as the other, and here both must
    // survive as themselves.
    english.writeUiField(image.commentGroup[0].comment[0], QStringLiteral("ﾀﾝｸ液面 ¥\\"));
    for (const Locale& locale : {kEnglish, kJapanese}) {
        SCOPED_TRACE(locale.uiLang);
        const QByteArray pdf = buildPdfReport(image, locale, options());
        QUELD_PDF_TEXT_OR_SKIP(text, pdf);
        for (const char* shown : {"温度計測点１２", "°C", "長西青麦黄歯亀／", "ﾀﾝｸ液面"}) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
        }
        EXPECT_TRUE(text.contains(QString::fromUtf8("¥\\"))) << "yen sign and backslash";
    }
}

TEST(PdfReport, EveryPageCarriesTheFingerprintAndTheLastOneTheEnd) {
    const SettingImage image = factory(kEnglish);
    const QString fingerprint = settingsFingerprint(image);
    const QByteArray pdf = buildPdfReport(image, kEnglish, options());
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    const QStringList pages = pagesOf(text);
    // More than two pages means there is a page that is neither first nor last, so the fingerprint
    // check covers an ordinary inner page as well.
    ASSERT_GT(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(fingerprint));
    }
    EXPECT_TRUE(pages.front().contains(QStringLiteral("Complete report")));
    const QString end = QStringLiteral("End of report (%1 pages)").arg(pages.size());
    EXPECT_TRUE(pages.back().contains(end)) << pages.back().toStdString();
    // Together with the check on the last page, a count of one shows that no earlier page carries
    // the end mark.
    EXPECT_EQ(text.count(QStringLiteral("End of report")), 1);

    QUELD_PDF_TEXT_OR_SKIP(partial, buildPdfReport(image, kEnglish, options(CsvSystem)));
    EXPECT_TRUE(pagesOf(partial).front().contains(QStringLiteral("Partial report")));
}

TEST(PdfReport, SiteRecorderAndAuthorOnTheFirstPageAndInTheDocumentInformation) {
    const SettingImage image = factory(kJapanese);
    PdfReportOptions o = options();
    o.site = QString::fromUtf8("第二工場 (東)");
    o.recorderName = QStringLiteral("Line 3 recorder");
    o.preparedBy = QString::fromUtf8("山田 太郎");
    const QByteArray pdf = buildPdfReport(image, kJapanese, o);
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    const QString first = pagesOf(text).front();
    for (const QString& shown : {o.site, o.recorderName, o.preparedBy}) {
        EXPECT_TRUE(first.contains(shown)) << shown.toStdString();
    }
    // Read only after the page checks, since a missing tool skips the rest of the test.
    const QString info = pdfInfo(pdf);
    if (info.isEmpty()) {
        GTEST_SKIP() << "pdfinfo is not installed (Debian: apt-get install poppler-utils)";
    }
    // pdfinfo pads its labels so that values start in one column, and the spaces in these strings
    // must match that padding exactly. The title joins the report name and the recorder name with
    // " - "; the subject joins site and recorder with " / ".
    EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           設定レポート - Line 3 recorder")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Author:          山田 太郎")));
    EXPECT_TRUE(
        info.contains(QString::fromUtf8("Subject:         第二工場 (東) / Line 3 recorder")));
    EXPECT_TRUE(info.contains(QStringLiteral("Keywords:        ") + settingsFingerprint(image)));
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         QUELDBLD ") + programVersion()));
}

TEST(PdfReport, TheChangesFromTheSettingsAsFound) {
    const SettingImage found = factory(kEnglish);
    SettingImage left = found;
    // Two settings differ: the tag of the third pen, INPUT03 from the factory, and the ADC speed.
    // The old and the new value of each are looked for below.
    DeviceText(kEnglish).writeUiField(left.penTag[2], QStringLiteral("流量"));
    left.hwAdcSpeed = 2;
    PdfReportOptions o = options();
    o.asFound = std::make_shared<const SettingImage>(found);
    o.asFoundSource = QStringLiteral("127.0.0.5");
    const QByteArray pdf = buildPdfReport(left, kEnglish, o);
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    const QStringList pages = pagesOf(text);
    ASSERT_GT(pages.size(), 2);
    const QString first = pages.front();
    EXPECT_TRUE(first.contains(QStringLiteral("127.0.0.5")));
    EXPECT_TRUE(first.contains(settingsFingerprint(found)));
    EXPECT_TRUE(first.contains(settingsFingerprint(left)));
    EXPECT_TRUE(first.contains(QStringLiteral("Changes")));
    // After the first page, one row per differing setting.
    const QString changes = oneLine(pages[1]);
    // The heading may open the page or follow the page header; in the second case it is recognised
    // by the column title "Section" right behind it.
    EXPECT_TRUE(changes.startsWith(oneLine(QStringLiteral("Changes"))) ||
                changes.contains(oneLine(QStringLiteral("Changes Section"))))
        << changes.toStdString();
    for (const char* shown : {"Tag", "INPUT03", "流量", "ADC speed", "Medium", "Slow"}) {
        EXPECT_TRUE(changes.contains(oneLine(QString::fromUtf8(shown)))) << shown;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("No changes")));

    // With the same record on both sides the page stays but says that nothing changed.
    o.asFound = std::make_shared<const SettingImage>(left);
    QUELD_PDF_TEXT_OR_SKIP(same, buildPdfReport(left, kEnglish, o));
    EXPECT_TRUE(pagesOf(same)[1].contains(QStringLiteral("No changes")));
}

TEST(PdfReport, ALongFileNameIsShortenedInTheHeaderAndWrappedOnTheFirstPage) {
    PdfReportOptions o = options();
    o.fileName = QString(120, u'x') + QStringLiteral("_end.QDP70");
    const QByteArray pdf = buildPdfReport(factory(kEnglish), kEnglish, o);
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    const QStringList pages = pagesOf(text);
    // The name contains no whitespace itself, so it can be compared as it is with the stripped
    // page.
    EXPECT_TRUE(oneLine(pages.front()).contains(o.fileName)) << "the whole name, wrapped";
    // The first three lines of the second page stand for its header. The ellipsis, U+2026, shows
    // that the name was cut, and the ending with its extension must survive the cut.
    const QString header = pages[1].section(u'\n', 0, 2);
    EXPECT_TRUE(header.contains(QChar(0x2026))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("_end.QDP70")));
    EXPECT_TRUE(pages[1].contains(settingsFingerprint(factory(kEnglish))));
}

TEST(PdfReport, TheReportsOwnLabelsZonesAndOnOffValues) {
    SettingImage image = factory(kEnglish);
    image.penAlarm[0].normalZone = 1;
    // The first element spells out std::pair, which fixes the type for the bare braces after it.
    // The setpoints rise from 20 to 80.
    for (const auto& [k, value] : {std::pair{0, "20"}, {1, "60"}, {2, "70"}, {3, "80"}}) {
        setNumberText(image.penAlarm[0].setpointText[k], value);
    }
    // The discrete input, normal when ON, with colours of its own.
    const int d = image.sysInputChannels;
    image.penEnable[d] = 1;
    image.penAlarm[d].discNormalState = 1;
    // The lowest byte is red: 0x0000FF must print as RGB(255.0.0) and 0x00FF00 as RGB(0.255.0).
    // Index 0 is the OFF colour and index 1 the ON colour, as the checks below expect.
    image.penAlarm[d].discColor[0] = 0x0000FF; // red
    image.penAlarm[d].discColor[1] = 0x00FF00; // green
    const QByteArray pdf = buildPdfReport(image, kEnglish, options());
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    for (const char* right : {"Temperature unit", "Burnout type"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(right))) << right;
    }
    for (const char* wrong : {"Temperayure", "Barnout", "Relayoutput"}) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(wrong))) << wrong;
    }
    // Zone 1 is the normal zone in the table and in the picture alike.
    EXPECT_TRUE(text.contains(QStringLiteral("1 Normal Zone")));
    // Zones are shown with their stored number, counted from 0; a shift to counting from 1 would
    // print 2 here.
    EXPECT_FALSE(text.contains(QStringLiteral("2 Normal Zone")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zone color0")));
    // Four setpoints divide the range into five zones, 0 to 4, so there is no colour 5.
    EXPECT_FALSE(text.contains(QStringLiteral("Zone color5")));
    // The ON/OFF rows are expected only for such a pen. If the fixture stops providing one, the
    // else branch fails the test instead of letting it pass with these checks left out.
    if (isOnOffPen(image, d)) {
        EXPECT_TRUE(oneLine(text).contains(oneLine(QStringLiteral("Normal state On"))));
        EXPECT_TRUE(oneLine(text).contains(oneLine(QStringLiteral("OFF color RGB(255.0.0)"))));
        EXPECT_TRUE(oneLine(text).contains(oneLine(QStringLiteral("ON color RGB(0.255.0)"))));
    } else {
        ADD_FAILURE() << "the fixture's discrete input is no ON/OFF pen";
    }
}

} // namespace

namespace {

// Not a check: with QUELD_SCREENSHOT_DIR set, writes the reports the documentation's pictures are
// made of (pdftoppm -png -r 80): a record with Japanese tags in both languages, and its
// as-found/as-left report.
TEST(PdfReportPictures, JapaneseTagsInBothLanguagesAndTheChanges) {
    const QString dir = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "QUELD_SCREENSHOT_DIR is not set";
    }
    SettingImage image = everyPenInUse(kEnglish, 0);
    const DeviceText codec(kEnglish);
    const char* tags[] = {"温度計測点１２", "流量計ＦＴ１", "圧力ＰＴ３", "液面ＬＴ４", "蒸気温度"};
    // The bound must match the number of tags above. Pens 0 and 4 have temperature tags and so get
    // °C, the others kPa.
    for (int p = 0; p < 5; ++p) {
        codec.writeUiField(image.penTag[p], QString::fromUtf8(tags[p]));
        codec.writeUiField(image.penUnit[p],
                           p == 0 || p == 4 ? QStringLiteral("°C") : QStringLiteral("kPa"));
    }
    PdfReportOptions o = options();
    o.site = QString::fromUtf8("第二工場");
    o.recorderName = QStringLiteral("Line 3");
    o.preparedBy = QStringLiteral("A. Engineer");
    // A failed ASSERT leaves only this lambda, so the remaining reports are still written. The
    // folder must already exist, as QFile does not create it.
    const auto save = [&](const QString& name, const QByteArray& pdf) {
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
    };
    save(QStringLiteral("report-japanese-tags-en.pdf"), buildPdfReport(image, kEnglish, o));
    save(QStringLiteral("report-japanese-tags-ja.pdf"), buildPdfReport(image, kJapanese, o));
    // The earlier state is derived backwards from the finished record: image stays as left, while
    // the copy gets another tag, 85.0 in place of the fixture's 90.0, and another ADC speed.
    SettingImage found = image;
    codec.writeUiField(found.penTag[1], QStringLiteral("FT-1"));
    setNumberText(found.penAlarm[0].setpointText[3], "85.0");
    found.hwAdcSpeed = 2;
    o.asFound = std::make_shared<const SettingImage>(found);
    o.asFoundSource = QStringLiteral("127.0.7.9");
    save(QStringLiteral("report-as-found-as-left-en.pdf"), buildPdfReport(image, kEnglish, o));
}

} // namespace
