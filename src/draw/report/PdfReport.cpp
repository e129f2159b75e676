/*
 * Turns a record's CSV report rows into a PDF held in memory. buildPdfReport sets up the writer
 * and runs ReportBuilder in two steps: build() lays out the cover, changes, sections and end mark
 * as one flow of pieces and paginates it, then paint() draws the placed pieces with a header and
 * footer on each page. A piece measures its height when made and carries a closure that draws it
 * later. Page numbers printed before they are known are read through shared pointers that build()
 * fills after pagination, so build() must run first. Afterwards the finished bytes get their text
 * maps corrected and their document information filled in.
 */
#include "draw/report/PdfReport.h"

#include "draw/pens/GuidePictures.h"

#include "draw/report/PdfText.h"
#include "draw/report/PenPictures.h"
#include "draw/report/ReportPages.h"
#include "draw/report/ReportStyle.h"

#include "core/platform/Label.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/WholeFile.h"
#include "core/record/ChoiceLists.h"
#include "core/record/Fingerprint.h"
#include "core/record/SettingImage.h"
#include "core/report/ReportDiff.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>

#ifndef QUELD_PROGRAM_VERSION
// Stands in when the build defines no version. A build that does define it must give a quoted
// string, because programVersion() passes the macro to QStringLiteral.
#define QUELD_PROGRAM_VERSION "0"
#endif

namespace {

using namespace CsvLabels;

// In these pairs the Japanese text comes first and the English second; swapping the two compiles
// but prints the wrong language.
constexpr Label kDocumentTitle{"設定レポート", "Settings report"};
constexpr Label kFileNameLabel{"ファイル名", "File name"};
constexpr Label kCreatedLabel{"作成日時", "Date and time"};
constexpr Label kVersionLabel{"プログラムバージョン", "Program version"};
constexpr Label kContents{"目次", "Contents"};
constexpr Label kPageHeading{"ページ", "Page"};
constexpr Label kCommissionedBy{"作業者", "Commissioned by"};
constexpr Label kAcceptedBy{"確認者", "Accepted by"};
constexpr Label kNameLine{"氏名", "Name"};
constexpr Label kSignatureLine{"署名", "Signature"};
constexpr Label kDateLine{"日付", "Date"};
constexpr Label kSettingHeading{"項目", "Setting"};
constexpr Label kValueHeading{"設定値", "Value"};
constexpr Label kContinued{"（続き）", "(continued)"};
constexpr Label kNotInUse{"未使用", "not in use"};
constexpr Label kNotToScale{"縮尺なし", "not to scale"};
// Both numbers are put in by one arg() call in paint(), so page 3 of a 12-page report reads "Page
// 3 of 12", or "3 / 12 ページ" in Japanese.
constexpr Label kPageOf{"%1 / %2 ページ", "Page %1 of %2"};
// These are QLocale format strings, not text for display. The Japanese one uses M and d, which
// print month and day without a leading zero, while the English one pads both to two digits.
constexpr Label kDateFormat{"yyyy年M月d日 HH:mm", "yyyy-MM-dd HH:mm"};
constexpr Label kSiteLabel{"サイト", "Site"};
constexpr Label kRecorderNameLabel{"レコーダ名", "Recorder name"};
constexpr Label kPreparedByLabel{"作成者", "Prepared by"};
constexpr Label kFingerprintLabel{"フィンガープリント", "Fingerprint"};
constexpr Label kAsFoundFingerprint{"フィンガープリント（作業前）", "Fingerprint as found"};
constexpr Label kAsLeftFingerprint{"フィンガープリント（作業後）", "Fingerprint as left"};
constexpr Label kAsFoundSource{"作業前の設定", "Settings as found"};
constexpr Label kScopeLabel{"範囲", "Scope"};
constexpr Label kCompleteReport{"全セクション", "Complete report"};
constexpr Label kPartialReport{"部分レポート", "Partial report"};
constexpr Label kChanges{"変更点", "Changes"};
constexpr Label kNoChanges{"変更なし", "No changes"};
constexpr Label kUnshownChanges{"変更なし（レポートに現れない設定の %1 バイトが異なります）",
                                "No changes in the settings reported (%1 bytes differ in settings "
                                "the report does not show)"};
constexpr Label kSectionColumn{"セクション", "Section"};
constexpr Label kPenOrGroupColumn{"ペン／グループ", "Pen or group"};
constexpr Label kAsFoundColumn{"作業前", "As found"};
constexpr Label kAsLeftColumn{"作業後", "As left"};
// Stands for a value that one side of the comparison does not have at all. A value that is present
// but empty is printed as an empty cell instead, so the two cases stay apart.
constexpr Label kAbsent{"（なし）", "(none)"};
constexpr Label kEndOfReport{"レポート終わり", "End of report"};
// Joined directly to kEndOfReport, so the English text brings its own leading space: "End of
// report (12 pages)". The Japanese brackets need none.
constexpr Label kTotalPages{"（全 %1 ページ）", " (%1 pages)"};
constexpr Label kNormalState{"正常状態", "Normal state"};
constexpr Label kOffColour{"オフ時表示色", "OFF color"};
constexpr Label kOnColour{"オン時表示色", "ON color"};

// Device units per inch: fine enough that text advances are not rounded to whole points.
constexpr int kResolution = 1200;
// Used on all four sides. At 1200 units per inch, 15 mm is about 709 device units, and the
// writer's width and height that the layout starts from already exclude it.
constexpr double kMarginMm = 15;

// The rows of one pen or group: its heading row and the rows below it.
struct RowBlock {
    // Both members point at rows owned by someone else, so that vector of rows must neither change
    // nor go away while a block is in use. blocksOf() sets the heading on each block it makes, so
    // the code using its result reads it without a null check.
    const CsvRow* heading = nullptr;
    std::vector<const CsvRow*> rows;

    // Compares the English text of the key whatever the report's language, so a lookup works the
    // same for a Japanese report. The first match wins, an empty key matches nothing, and a
    // missing row gives null, which value() accepts.
    const CsvRow* find(Label key) const {
        for (const CsvRow* row : rows) {
            if (row->key.en == key.en && !key.en.empty()) {
                return row;
            }
        }
        return nullptr;
    }
};

// Splits a section's rows at its Block rows: each one opens a block and the rows after it go there
// until the next. Rows ahead of the first Block row are dropped, and a Block row directly followed
// by another yields a block without rows, which pen() prints as not in use.
std::vector<RowBlock> blocksOf(const std::vector<const CsvRow*>& rows) {
    std::vector<RowBlock> blocks;
    for (const CsvRow* row : rows) {
        if (row->level == CsvLevel::Block) {
            blocks.push_back({row, {}});
        } else if (!blocks.empty()) {
            blocks.back().rows.push_back(row);
        }
    }
    return blocks;
}

// The kind decides how row() draws a row. Setting alone has a label in normal weight; Block and
// ColumnHeading are shaded and kept with the next piece; ColumnHeading also has bold values; Block
// lets its label span the full width.
enum class RowKind { Setting, Item, Block, ColumnHeading, Info };

// The report's own spelling of labels that the CSV report, which other programs read, keeps as
// it always wrote them; and the zone colours numbered as the normal zone and the pictures count
// zones, from 0.
QString reportLabel(const QString& csvLabel) {
    // Matched against the whole label, so a longer label that merely contains one of these words
    // passes through unchanged.
    static const std::pair<QString, QString> kSpelling[] = {
        {QStringLiteral("Temperayure unit"), QStringLiteral("Temperature unit")},
        {QStringLiteral("Barnout type"), QStringLiteral("Burnout type")},
        {QStringLiteral("Relayoutput"), QStringLiteral("Relay output")},
    };
    for (const auto& [csv, report] : kSpelling) {
        if (csvLabel == csv) {
            return report;
        }
    }
    // Shifts the number down by one: "Zone color1" becomes "Zone color0" and "Zone color5" becomes
    // "Zone color4". The anchors and the range 1 to 5 leave a label such as "Zone color6" or "Zone
    // color12" as it is.
    static const QRegularExpression zoneColour(QStringLiteral("^(Zone color|エリア色)([1-5])$"));
    const QRegularExpressionMatch m = zoneColour.match(csvLabel);
    if (m.hasMatch()) {
        return m.captured(1) + QString::number(m.captured(2).toInt() - 1);
    }
    return csvLabel;
}

// A heading without the marks the CSV report puts around it ("# System information #", "*Input 3*",
// and the Japanese report's own).
QString withoutMarks(const QString& heading) {
    // The two escapes are the black star and the black square. Spaces are trimmed along with the
    // marks, but marks inside the text stay.
    static const QString marks = QStringLiteral("#*\u2605\u25A0");
    // The range closes in from both ends: "# System information #" ends as "System information".
    // Text made up of marks alone moves `from` up to the end, the second loop then stops at once,
    // and the result is an empty string.
    qsizetype from = 0;
    qsizetype to = heading.size();
    while (from < to && (marks.contains(heading.at(from)) || heading.at(from).isSpace())) {
        ++from;
    }
    while (to > from && (marks.contains(heading.at(to - 1)) || heading.at(to - 1).isSpace())) {
        --to;
    }
    return heading.mid(from, to - from);
}

QString utf8Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Holds the layout of one report from build() to paint(). The pieces' closures capture `this`, so
// a builder must stay at its address while they can still be called, and the writer, image and
// options are kept as references that must outlive it.
class ReportBuilder {
public:
    // Reads the writer's width here and its height below, so resolution, page size and margins
    // must be set before a builder is made. The cover's rows are taken from all sections, whatever
    // the options choose.
    ReportBuilder(QPdfWriter& writer, const SettingImage& image, const Locale& locale,
                  const PdfReportOptions& options)
        : m_writer(writer), m_image(image), m_locale(locale), m_options(options),
          m_style(writer, locale.uiLang, m_drawn), m_width(writer.width()),
          m_allRows(csvRows(image, kAllCsvSections, locale, CsvEncoding::Utf8)),
          m_fingerprint(settingsFingerprint(image)) {
        // Header and footer take 18 points each, which is 300 units at 1200 per inch. On A4 with
        // 15 mm margins the writer's height is about 12614 units, so about 12014 are left for the
        // flow.
        m_headerH = m_style.pt(18);
        m_footerH = m_style.pt(18);
        m_flowH = writer.height() - m_headerH - m_footerH;
    }

    void build();
    void paint();
    // Complete only after paint(), since text is still being laid out and drawn there, such as
    // page numbers and footers. The reference ends with the builder, so buildPdfReport copies it
    // first.
    const DrawnCharacters& drawn() const { return m_drawn; }

private:
    // The rows are UTF-8, device text as its characters.
    QString ui(const std::string& utf8) const { return utf8Text(utf8); }
    // Goes through the report's own spelling; section and block headings use ui() directly and
    // keep the CSV text.
    QString rowLabel(const CsvRow& row) const { return reportLabel(ui(row.label)); }
    QString text(Label label) const { return m_style.text(label); }
    // Gives an empty string for a null row or an index past the row's values, so callers can write
    // value(block.find(key)) without testing whether the row exists.
    QString value(const CsvRow* row, std::size_t i = 0) const {
        return row != nullptr && i < row->values.size() ? ui(row->values[i]) : QString();
    }
    QStringList values(const CsvRow& row) const {
        QStringList out;
        for (const std::string& v : row.values) {
            out << ui(v);
        }
        return out;
    }

    // Pieces of the flow.
    ReportPiece sectionHeading(const CsvRow& row, bool continued) const;
    ReportPiece heading(QString title, bool continued) const;
    ReportPiece changesColumnHeading() const;
    ReportPiece endOfReport() const;
    // The label column takes labelShare of the width; the values share the rest.
    ReportPiece row(const QString& label, const QStringList& values, RowKind kind,
                    double labelShare = 0.36) const;
    ReportPiece columnHeading() const;
    ReportPiece penHeading(const RowBlock& block, bool continued) const;
    ReportPiece notInUse(const RowBlock& block) const;
    ReportPiece vertical(double points) const;

    void cover();
    void signatures();
    void changes();
    void section(CsvSection s, const std::vector<const CsvRow*>& rows, bool first);
    void table(const std::vector<const CsvRow*>& rows, int sectionContinuation,
               const ReportPiece& heading);
    void pens(const std::vector<const CsvRow*>& rows, int sectionContinuation,
              const ReportPiece& heading);
    void pen(const RowBlock& block, int sectionContinuation, const ReportPiece& heading);
    void displayGroups(const std::vector<const CsvRow*>& rows, int sectionContinuation);

    // Appends to the flow, so the position a piece will get is the size of m_flow.pieces just
    // before the call; changes() and section() rely on this. The continuation is a number from
    // addContinuation(), naming the headings to repeat when the piece starts a new page, or -1 for
    // none.
    void add(ReportPiece piece, int continuation) {
        piece.continuation = continuation;
        m_flow.pieces.push_back(std::move(piece));
    }

    QPdfWriter& m_writer;
    const SettingImage& m_image;
    Locale m_locale;
    const PdfReportOptions& m_options;
    // Must be declared before m_style: members are initialised in declaration order, and m_style's
    // constructor is handed this one.
    DrawnCharacters m_drawn;
    ReportStyle m_style;
    double m_width;
    double m_headerH = 0;
    double m_footerH = 0;
    double m_flowH = 0;
    // Every section's rows for the first page; the chosen sections' rows for the rest.
    std::vector<CsvRow> m_allRows;
    // Assigned once in build(), before the lists of row pointers are made from it. Assigning it
    // again while those lists are in use would leave them dangling.
    std::vector<CsvRow> m_rows;
    QString m_fingerprint;
    ReportFlow m_flow;
    std::vector<ReportPage> m_pages;
    // The flow's piece of each section's heading, and, once paginated, its page.
    std::array<int, kCsvSectionCount> m_headingPiece{};
    // Shared so that the closures made in cover() hold the same array that build() fills after
    // pagination. Copying the numbers into the closures would print the zeros they start with.
    std::shared_ptr<std::array<int, kCsvSectionCount>> m_sectionPage =
        std::make_shared<std::array<int, kCsvSectionCount>>();
    // The changes' heading and its page, and the page count, once paginated.
    int m_changesPiece = -1;
    // Zero until build() has paginated; the contents entry for the changes reads it only while
    // painting.
    std::shared_ptr<int> m_changesPage = std::make_shared<int>(0);
    std::shared_ptr<int> m_pageCount = std::make_shared<int>(0);
};

// --- Pieces ------------------------------------------------------------------------------------

ReportPiece ReportBuilder::sectionHeading(const CsvRow& row, bool continued) const {
    return heading(ui(row.label), continued);
}

// Makes both forms of a section title: 12 points at its first place and 9.5 points with
// "(continued)" when it is repeated on a later page.
ReportPiece ReportBuilder::heading(QString title, bool continued) const {
    if (continued) {
        title += QLatin1Char(' ') + text(kContinued);
    }
    const WrappedText t = m_style.wrap(title, m_style.font(continued ? 9.5 : 12, true), m_width);
    ReportPiece piece;
    // The 7 points extra hold the gaps and the rule: the text starts 1 point down, and the rule
    // runs 3.5 points below the text's height, so 2.5 points under the text and 3.5 above the
    // piece's end. Change these numbers together, or the rule leaves its piece.
    piece.height = t.height + m_style.pt(7);
    piece.spaceBefore = m_style.pt(12);
    // Keeps a title from standing alone at the foot of a page with its content on the next.
    piece.keepWithNext = true;
    // The wrapped text is captured by value because it is local to this call, while the closure
    // runs later, from paint().
    piece.paint = [this, t](QPainter& p, const QRectF& r) {
        ReportStyle::draw(p, t, r.topLeft() + QPointF(0, m_style.pt(1)), ReportStyle::ink());
        p.save();
        p.setPen(QPen(Qt::black, m_style.pt(1.2)));
        const double y = r.top() + t.height + m_style.pt(3.5);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.restore();
    };
    return piece;
}

// Wraps the label and each value into its column, then takes the tallest as the row's height. The
// values share what the label leaves: with a label share of 0.36 and four values, each column gets
// 0.16 of the width. Measuring happens here and drawing in the closure, so both must use the same
// paddings.
ReportPiece ReportBuilder::row(const QString& label, const QStringList& values, RowKind kind,
                               double labelShare) const {
    const double padH = m_style.pt(4);
    const double padV = m_style.pt(2.2);
    const double labelW = m_width * labelShare;
    const bool spanning = kind == RowKind::Block;
    // At least one column, so that a row without values does not divide by zero below.
    const qsizetype n = std::max<qsizetype>(values.size(), 1);
    const double valueW = (m_width - labelW) / double(n);
    const bool bold = kind != RowKind::Setting;
    const QFont labelFont = m_style.font(kind == RowKind::Block ? 9 : 8.5, bold);
    const QFont valueFont = m_style.font(8.5, kind == RowKind::ColumnHeading);
    const double swatchW = m_style.pt(9);

    struct Cell {
        WrappedText text;
        std::optional<QColor> colour;
    };
    const WrappedText labelText =
        m_style.wrap(label, labelFont, (spanning ? m_width : labelW) - 2 * padH);
    std::vector<Cell> cells;
    double height = labelText.height;
    for (const QString& v : values) {
        // A value that reads as a colour gets a swatch before its text, which costs 9 points for
        // the square and 3 for the gap. The text is wrapped to the narrower room so that it cannot
        // run into the next column.
        const std::optional<QColor> colour = reportColour(v);
        const double room = valueW - 2 * padH - (colour ? swatchW + m_style.pt(3) : 0);
        cells.push_back({m_style.wrap(v, valueFont, room), colour});
        height = std::max(height, cells.back().text.height);
    }

    ReportPiece piece;
    piece.height = height + 2 * padV;
    // A heading row must not be the last thing on a page, parted from the rows it heads.
    piece.keepWithNext = kind == RowKind::Block || kind == RowKind::ColumnHeading;
    piece.paint = [this, labelText, cells, kind, spanning, labelW, valueW, padH,
                   padV](QPainter& p, const QRectF& r) {
        if (kind == RowKind::Block) {
            p.fillRect(r, ReportStyle::shade());
        } else if (kind == RowKind::ColumnHeading) {
            p.fillRect(r, ReportStyle::headingShade());
        }
        ReportStyle::draw(p, labelText, r.topLeft() + QPointF(padH, padV), ReportStyle::ink());
        p.save();
        p.setPen(QPen(ReportStyle::rule(), m_style.pt(0.4)));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        // Draws one vertical rule to the left of each value. A row without values gets none, which
        // is why the contents entries in cover() draw their own.
        if (!spanning) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const double x = r.left() + labelW + double(i) * valueW;
                p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
            }
        }
        p.restore();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            double x = r.left() + labelW + double(i) * valueW + padH;
            if (cells[i].colour) {
                // Must equal swatchW above, and the 3-point gap below the one used for the room;
                // otherwise the text is drawn beside the place it was wrapped for.
                const double side = m_style.pt(9);
                m_style.swatch(p, QRectF(x, r.top() + padV + m_style.pt(1), side, side),
                               *cells[i].colour);
                x += side + m_style.pt(3);
            }
            ReportStyle::draw(p, cells[i].text, QPointF(x, r.top() + padV), ReportStyle::ink());
        }
    };
    return piece;
}

ReportPiece ReportBuilder::columnHeading() const {
    return row(text(kSettingHeading), {text(kValueHeading)}, RowKind::ColumnHeading);
}

ReportPiece ReportBuilder::penHeading(const RowBlock& block, bool continued) const {
    const int p = block.heading->pen;
    // The clamp keeps the array index valid whatever pen number the row carries. Calls from pen()
    // have already checked the range.
    const QColor colour = recordColour(m_image.penColor[std::clamp(p, 0, kPenCount - 1)]);
    QString title = ui(block.heading->label) + QStringLiteral("   ") + value(block.find(kTag));
    if (continued) {
        title += QLatin1Char(' ') + text(kContinued);
    }
    // The text begins 20 points in, after a 4-point margin, the 10-point swatch and a 6-point gap.
    // Taking off 24 leaves 4 points free on the right.
    const WrappedText t = m_style.wrap(title, m_style.font(10, true), m_width - m_style.pt(24));
    ReportPiece piece;
    piece.height = t.height + m_style.pt(6);
    piece.spaceBefore = m_style.pt(10);
    piece.keepWithNext = true;
    piece.paint = [this, t, colour](QPainter& painter, const QRectF& r) {
        painter.fillRect(r, ReportStyle::headingShade());
        const double side = m_style.pt(10);
        m_style.swatch(painter,
                       QRectF(r.left() + m_style.pt(4), r.center().y() - side / 2, side, side),
                       colour);
        ReportStyle::draw(painter, t, QPointF(r.left() + m_style.pt(20), r.top() + m_style.pt(3)),
                          ReportStyle::ink());
    };
    return piece;
}

// One compact line in place of a pen's pictures and table. The note starts 8 points after the
// measured end of the name, so notes do not line up in a column.
ReportPiece ReportBuilder::notInUse(const RowBlock& block) const {
    const WrappedText name = m_style.line(ui(block.heading->label), m_style.font(8.5, true));
    const WrappedText note = m_style.line(text(kNotInUse), m_style.font(8.5));
    ReportPiece piece;
    piece.height = std::max(name.height, note.height) + m_style.pt(3);
    piece.spaceBefore = m_style.pt(2);
    piece.paint = [this, name, note](QPainter& p, const QRectF& r) {
        ReportStyle::draw(p, name, r.topLeft() + QPointF(m_style.pt(4), m_style.pt(1.5)),
                          ReportStyle::ink());
        ReportStyle::draw(p, note,
                          r.topLeft() +
                              QPointF(m_style.pt(4) + name.width + m_style.pt(8), m_style.pt(1.5)),
                          ReportStyle::muted());
    };
    return piece;
}

ReportPiece ReportBuilder::vertical(double points) const {
    ReportPiece piece;
    piece.height = m_style.pt(points);
    // Draws nothing but must exist, because paint() calls the closure of each placed piece without
    // testing it.
    piece.paint = [](QPainter&, const QRectF&) {};
    return piece;
}

// --- The first page ----------------------------------------------------------------------------

const CsvRow* findRow(const std::vector<CsvRow>& rows, Label key) {
    // First row with that English key, or null. The pointer leads into the vector passed in, so it
    // holds only as long as that vector is unchanged.
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const CsvRow& r) { return r.key.en == key.en; });
    return it == rows.end() ? nullptr : &*it;
}

// Adds the first page's pieces: titles, facts about the file, fingerprints, contents and signature
// boxes. It runs before anything else is in the flow, so the contents can only refer to page
// numbers that come later. The pieces take continuation -1, so none of them brings a repeated
// heading with it.
void ReportBuilder::cover() {
    const WrappedText title = m_style.wrap(text(kDocumentTitle), m_style.font(22, true), m_width);
    const WrappedText subtitle = m_style.wrap(text(kTitle), m_style.font(11), m_width);
    ReportPiece head;
    head.height = title.height + m_style.pt(4) + subtitle.height + m_style.pt(14);
    head.paint = [this, title, subtitle](QPainter& p, const QRectF& r) {
        ReportStyle::draw(p, title, r.topLeft(), ReportStyle::ink());
        ReportStyle::draw(p, subtitle, r.topLeft() + QPointF(0, title.height + m_style.pt(4)),
                          ReportStyle::muted());
    };
    add(std::move(head), -1);

    const QLocale dateLocale(m_locale.japanese() ? QLocale::Japanese : QLocale::English);
    // A long name wraps here; the page headers shorten it.
    add(row(text(kFileNameLabel), {m_options.fileName}, RowKind::Info), -1);
    add(row(text(kSiteLabel), {m_options.site}, RowKind::Info), -1);
    add(row(text(kRecorderNameLabel), {m_options.recorderName}, RowKind::Info), -1);
    add(row(text(kPreparedByLabel), {m_options.preparedBy}, RowKind::Info), -1);
    add(row(text(kCreatedLabel), {dateLocale.toString(m_options.created, text(kDateFormat))},
            RowKind::Info),
        -1);
    add(row(text(kVersionLabel), {QStringLiteral("QUELDBLD ") + programVersion()}, RowKind::Info),
        -1);
    // With an earlier record to compare, the cover shows two fingerprints, as found and as left;
    // without one, a single fingerprint under the plain label. m_fingerprint belongs to the
    // reported record in both cases.
    if (m_options.asFound) {
        add(row(text(kAsFoundSource), {m_options.asFoundSource}, RowKind::Info), -1);
        add(row(text(kAsFoundFingerprint), {settingsFingerprint(*m_options.asFound)},
                RowKind::Info),
            -1);
        add(row(text(kAsLeftFingerprint), {m_fingerprint}, RowKind::Info), -1);
    } else {
        add(row(text(kFingerprintLabel), {m_fingerprint}, RowKind::Info), -1);
    }
    // Looked up among the rows of all sections, so a partial report shows them even when their own
    // section is left out. A key without a row is skipped.
    for (const Label key : {kIpAddress, kInputChannel}) {
        if (const CsvRow* r = findRow(m_allRows, key)) {
            add(row(ui(r->label), values(*r), RowKind::Info), -1);
        }
    }

    // The contents: the chosen sections and the page each starts on, known once paginated.
    static constexpr double kContentsShare = 0.85;
    add(vertical(16), -1);
    add(row(text(kContents), {text(kPageHeading)}, RowKind::ColumnHeading, kContentsShare), -1);
    // The contents list the sections the report holds; a report without some says so.
    const bool partial = m_options.sections != kAllCsvSections;
    // The share is turned round here: the label gets 0.15 of the width and the text 0.85, the
    // reverse of the contents entries below.
    add(row(text(kScopeLabel), {text(partial ? kPartialReport : kCompleteReport)}, RowKind::Info,
            1 - kContentsShare),
        -1);
    // Takes a function instead of a number, because the page is asked for only when the entry is
    // painted, after pagination.
    const auto contentsEntry = [&](const QString& title, std::function<int()> page) {
        // Laid out with a stand-in page number; the number is drawn once known.
        ReportPiece entry = row(title, {QStringLiteral("000")}, RowKind::Info, kContentsShare);
        const ReportPiece filled = row(title, {}, RowKind::Info, kContentsShare);
        entry.paint = [this, filled, page](QPainter& p, const QRectF& r) {
            filled.paint(p, r);
            const WrappedText number = m_style.line(QString::number(page()), m_style.font(8.5));
            ReportStyle::draw(p, number,
                              QPointF(r.left() + m_width * kContentsShare + m_style.pt(4),
                                      r.top() + m_style.pt(2.2)),
                              ReportStyle::ink());
            // The row drawn above has no values and therefore no column rule, so it is added here
            // at the same 0.85 of the width.
            p.save();
            p.setPen(QPen(ReportStyle::rule(), m_style.pt(0.4)));
            const double x = r.left() + m_width * kContentsShare;
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
            p.restore();
        };
        add(std::move(entry), -1);
    };
    if (m_options.asFound) {
        const auto page = m_changesPage;
        contentsEntry(text(kChanges), [page] { return *page; });
    }
    for (int s = 0; s < kCsvSectionCount; ++s) {
        const auto heading = std::find_if(m_allRows.begin(), m_allRows.end(), [&](const CsvRow& r) {
            return r.section == csvSectionAt(s) && r.level == CsvLevel::Section;
        });
        // An entry needs both a chosen section and a heading row for it among all the rows;
        // without the second there would be no title to print.
        if (!m_options.sections.testFlag(csvSectionAt(s)) || heading == m_allRows.end()) {
            continue;
        }
        const auto pages = m_sectionPage;
        // Captures the section number by value, since the loop moves on long before the closure is
        // called, and the pointer by value, so that it reads what build() stores later.
        contentsEntry(ui(heading->label), [pages, s] { return (*pages)[std::size_t(s)]; });
    }
    signatures();
}

// --- As found / as left ------------------------------------------------------------------------

ReportPiece ReportBuilder::changesColumnHeading() const {
    // A label share of 0.2 leaves 0.8 for four values, so all five columns are equally wide. The
    // rows in changes() must pass the same share to line up.
    return row(
        text(kSectionColumn),
        {text(kPenOrGroupColumn), text(kSettingHeading), text(kAsFoundColumn), text(kAsLeftColumn)},
        RowKind::ColumnHeading, 0.2);
}

// Compares the two records as report lines and lists what differs. It dereferences asFound, so
// build() calls it only when that is set. All sections are compared even in a partial report, so a
// change in a section left out is still listed.
void ReportBuilder::changes() {
    ReportPiece title = heading(text(kChanges), false);
    title.pageBreakBefore = true;
    // Noted before the piece is added, while the size is still its future index; build() looks for
    // this index on the pages.
    m_changesPiece = int(m_flow.pieces.size());
    add(std::move(title), -1);
    // Both sides as the report shows them, device text as its characters.
    const std::vector<SettingDifference> differences = diffReports(
        csvReportLines(*m_options.asFound, kAllCsvSections, m_locale, CsvEncoding::Utf8),
        csvReportLines(m_image, kAllCsvSections, m_locale, CsvEncoding::Utf8));
    if (differences.empty()) {
        // Equal report lines do not prove equal records. The byte count tells the two cases apart:
        // 0 gives "No changes", while 3 differing bytes give the longer sentence with the number
        // 3.
        const std::size_t bytes = differingBytes(*m_options.asFound, m_image);
        const QString verdict =
            bytes == 0 ? text(kNoChanges) : text(kUnshownChanges).arg(QString::number(bytes));
        add(row(verdict, {}, RowKind::Info, 1.0), -1);
        return;
    }
    add(changesColumnHeading(), -1);
    // Registered after the first column heading, which needs no repeat of itself. A page that
    // begins with a difference gets the "(continued)" title and the column heading above it.
    const int continuation =
        m_flow.addContinuation({heading(text(kChanges), true), changesColumnHeading()});
    const auto shown = [this](const std::optional<std::string>& v) {
        return v ? ui(*v) : text(kAbsent);
    };
    for (const SettingDifference& d : differences) {
        // The spelling is corrected before the item's name is put in front; reportLabel() matches
        // whole labels and would no longer recognise the joined form "item / setting".
        QString setting = reportLabel(ui(d.label));
        if (!d.item.empty()) {
            setting = ui(d.item) + QStringLiteral(" / ") + setting;
        }
        add(row(withoutMarks(ui(d.section)),
                {withoutMarks(ui(d.block)), setting, shown(d.a), shown(d.b)}, RowKind::Setting,
                0.2),
            continuation);
    }
}

// --- The end -----------------------------------------------------------------------------------

ReportPiece ReportBuilder::endOfReport() const {
    const QFont font = m_style.font(8.5, true);
    // Laid out with a stand-in count; the count is drawn once known.
    const WrappedText measure =
        m_style.line(text(kEndOfReport) + text(kTotalPages).arg(QStringLiteral("000")), font);
    ReportPiece piece;
    piece.height = measure.height + m_style.pt(6);
    piece.spaceBefore = m_style.pt(14);
    const auto total = m_pageCount;
    piece.paint = [this, font, total](QPainter& p, const QRectF& r) {
        const WrappedText t =
            m_style.line(text(kEndOfReport) + text(kTotalPages).arg(QString::number(*total)), font);
        p.save();
        p.setPen(QPen(Qt::black, m_style.pt(0.8)));
        p.drawLine(r.topLeft(), r.topRight());
        p.restore();
        // Centred by the width of the text actually drawn, not of the measured one, since a count
        // of one or two digits is narrower than "000".
        ReportStyle::draw(p, t, QPointF(r.center().x() - t.width / 2, r.top() + m_style.pt(4)),
                          ReportStyle::ink());
    };
    return piece;
}

void ReportBuilder::signatures() {
    add(vertical(28), -1);
    const QFont headFont = m_style.font(9, true);
    const QFont lineFont = m_style.font(8);
    ReportPiece piece;
    // A fixed height that the offsets below depend on: the three lines lie 36, 56 and 76 points
    // down, which leaves 20 points under the last.
    piece.height = m_style.pt(96);
    piece.paint = [this, headFont, lineFont](QPainter& p, const QRectF& r) {
        const double gap = m_style.pt(16);
        // Two boxes with a 16-point gap fill the width exactly. A third signatory would need this
        // division and the gap changed, not just another label in the loop.
        const double boxW = (r.width() - gap) / 2;
        int i = 0;
        for (const Label who : {kCommissionedBy, kAcceptedBy}) {
            const QRectF box(r.left() + i * (boxW + gap), r.top(), boxW, r.height());
            p.save();
            p.setPen(QPen(Qt::black, m_style.pt(0.6)));
            p.drawRect(box);
            p.restore();
            const WrappedText head = m_style.line(text(who), headFont);
            ReportStyle::draw(p, head, box.topLeft() + QPointF(m_style.pt(6), m_style.pt(5)),
                              ReportStyle::ink());
            double y = box.top() + m_style.pt(36);
            for (const Label line : {kNameLine, kSignatureLine, kDateLine}) {
                const WrappedText caption = m_style.line(text(line), lineFont);
                // The caption is raised by its own height so that it stands on the line; the line
                // itself starts at 62 points, clear of the captions.
                ReportStyle::draw(p, caption,
                                  QPointF(box.left() + m_style.pt(6), y - caption.height),
                                  ReportStyle::muted());
                p.save();
                p.setPen(QPen(ReportStyle::rule(), m_style.pt(0.5)));
                p.drawLine(QPointF(box.left() + m_style.pt(62), y),
                           QPointF(box.right() - m_style.pt(8), y));
                p.restore();
                y += m_style.pt(20);
            }
            ++i;
        }
    };
    add(std::move(piece), -1);
}

// --- Sections ----------------------------------------------------------------------------------

void ReportBuilder::build() {
    // The array starts as zeros, and 0 is the index of the cover's title. Without the -1 a section
    // left out of the report would match that piece and be given page 1.
    m_headingPiece.fill(-1);
    cover();
    if (m_options.asFound) {
        changes();
    }
    // Only the chosen sections this time. The pointers collected below lead into this vector, so
    // it has to be complete before the loop starts.
    m_rows = csvRows(m_image, m_options.sections, m_locale, CsvEncoding::Utf8);
    bool firstSection = true;
    for (int s = 0; s < kCsvSectionCount; ++s) {
        std::vector<const CsvRow*> sectionRows;
        for (const CsvRow& r : m_rows) {
            if (r.section == csvSectionAt(s)) {
                sectionRows.push_back(&r);
            }
        }
        // A section without rows adds nothing and leaves firstSection set, so the page break goes
        // to the first section that really appears.
        if (!sectionRows.empty()) {
            section(csvSectionAt(s), sectionRows, firstSection);
            firstSection = false;
        }
    }
    add(endOfReport(), -1);
    // Needs the whole flow, the end mark included. From here on the number of pages is fixed, and
    // the loops below store the page of each heading, counted from 1, where the closures will read
    // it.
    m_pages = paginate(m_flow, m_flowH);
    *m_pageCount = int(m_pages.size());
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        for (const PlacedPiece& placed : m_pages[page]) {
            if (placed.index >= 0 && placed.index == m_changesPiece) {
                *m_changesPage = int(page) + 1;
            }
            for (int s = 0; s < kCsvSectionCount; ++s) {
                // An index below 0 must be ruled out first: sections that were left out hold -1
                // and would otherwise match any placed piece with that index.
                if (placed.index >= 0 && placed.index == m_headingPiece[std::size_t(s)]) {
                    (*m_sectionPage)[std::size_t(s)] = int(page) + 1;
                }
            }
        }
    }
}

// Adds one section's heading and hands the rest of its rows to the layout that suits it. The first
// row is taken as the section's heading, so the list must not be empty; build() makes sure of
// that.
void ReportBuilder::section(CsvSection s, const std::vector<const CsvRow*>& rows, bool first) {
    const CsvRow& headingRow = *rows.front();
    const ReportPiece continued = sectionHeading(headingRow, true);
    const int sectionContinuation = m_flow.addContinuation({continued});
    ReportPiece heading = sectionHeading(headingRow, false);
    // Only the first section starts a new page, which sets it apart from the cover or the changes.
    // Later ones follow on the same page if there is room.
    heading.pageBreakBefore = first;
    // Must come before add(), as the size is the index the heading is about to get. It is stored
    // by the section's position, the same order build() and the contents loop through.
    m_headingPiece[std::size_t(csvSectionPosition(s))] = int(m_flow.pieces.size());
    add(std::move(heading), -1);
    const std::vector<const CsvRow*> body(rows.begin() + 1, rows.end());
    if (s == CsvPens) {
        pens(body, sectionContinuation, continued);
    } else if (s == CsvDisplayPenGroups) {
        displayGroups(body, sectionContinuation);
    } else {
        table(body, sectionContinuation, continued);
    }
}

// Lays out a plain two-column section. `continuation` changes as the rows go by: it starts as
// section and column headings, and after each Block row also repeats that block's name, so a page
// that begins in the middle of a group still says which group it is.
void ReportBuilder::table(const std::vector<const CsvRow*>& rows, int sectionContinuation,
                          const ReportPiece& heading) {
    add(columnHeading(), sectionContinuation);
    int continuation = m_flow.addContinuation({heading, columnHeading()});
    for (const CsvRow* r : rows) {
        if (r->level == CsvLevel::Block) {
            // A group's rows continue below their group's heading.
            add(row(ui(r->label), {}, RowKind::Block), continuation);
            ReportPiece again =
                row(ui(r->label) + QLatin1Char(' ') + text(kContinued), {}, RowKind::Block);
            // row() marks Block rows as kept with the next piece; the copy repeated at the top of
            // a page drops that mark.
            again.keepWithNext = false;
            // Takes effect from the next row on. The Block row itself was added with the earlier
            // continuation, so a page that begins with it does not show its name twice.
            continuation = m_flow.addContinuation({heading, columnHeading(), again});
            continue;
        }
        add(row(rowLabel(*r), values(*r),
                r->level == CsvLevel::Item ? RowKind::Item : RowKind::Setting),
            continuation);
    }
}

void ReportBuilder::pens(const std::vector<const CsvRow*>& rows, int sectionContinuation,
                         const ReportPiece& heading) {
    for (const RowBlock& block : blocksOf(rows)) {
        pen(block, sectionContinuation, heading);
    }
}

// Lays out one pen: heading, calculation picture if it is a calculation pen, then an on/off
// picture or a scale bar, then the table of values. A block without rows, or with a pen number
// outside the record, becomes a single "not in use" line; that check also guards the array
// accesses by pen below.
void ReportBuilder::pen(const RowBlock& block, int sectionContinuation,
                        const ReportPiece& heading) {
    const int p = block.heading->pen;
    if (block.rows.empty() || p < 0 || p >= kPenCount) {
        add(notInUse(block), sectionContinuation);
        return;
    }
    add(penHeading(block, false), sectionContinuation);
    // Two continuations are needed: pictures and the column heading repeat the pen's name only,
    // while table rows repeat the column heading as well. Giving the column heading the second one
    // would print it twice at the top of a page.
    const int withPen = m_flow.addContinuation({heading, penHeading(block, true)});
    const int withColumns =
        m_flow.addContinuation({heading, penHeading(block, true), columnHeading()});

    const PenLabel label{value(block.find(kTag)), recordColour(m_image.penColor[p])};
    const PenAlarm& alarm = m_image.penAlarm[p];
    // Pens from kInputPenSlots on are calculated. Their settings are indexed from 0, so the first
    // of them, pen kInputPenSlots, reads element 0 of fnCalcType.
    if (p >= kInputPenSlots) {
        CalculationContent calculation;
        calculation.pen = label;
        const int type = m_image.fnCalcType[p - kInputPenSlots];
        // The picture comes from a function in the options, which may be unset, and the type comes
        // from the record, which may hold a code outside the list. In either case the calculation
        // is shown without a picture.
        if (m_options.guidePicture && type >= 0 && type < kCalcTypeCount) {
            calculation.picture = m_options.guidePicture(type, m_locale.uiLang);
        }
        calculation.name = value(block.find(kCalculation));
        for (const Operand& operand : kOperands) {
            // An operand is shown only when the pen has a row for it, so the list follows what the
            // CSV report gives for this calculation. The output Y is added after the loop and
            // carries the pen's own tag.
            if (const CsvRow* r = block.find(operand.label)) {
                calculation.operands.emplace_back(QString::fromLatin1(operand.name), value(r));
            }
        }
        calculation.operands.emplace_back(QStringLiteral("Y"), label.tag);
        add(calculationPiece(m_style, m_width, calculation), withPen);
    }
    if (isOnOffPen(m_image, p)) {
        // Element 0 of discColor belongs to OFF and element 1 to ON; the rows at the end of the
        // table use the same order.
        add(onOffPiece(m_style, m_width, label,
                       {OnOffState{text(kOff), value(block.find(kOffDescription)),
                                   recordColour(alarm.discColor[0])},
                        OnOffState{text(kOn), value(block.find(kOnDescription)),
                                   recordColour(alarm.discColor[1])}}),
            withPen);
    } else {
        ScaleBarContent bar;
        bar.pen = label;
        bar.unit = value(block.find(kUnit));
        if (const CsvRow* r = block.find(kAlarmSetpoint)) {
            bar.setpointCaption = ui(r->label);
            // Four setpoints are read from one row, and value() leaves an empty string for those
            // the row does not have.
            for (std::size_t k = 0; k < 4; ++k) {
                bar.setpoints[k] = value(r, k);
            }
        }
        // The plot range is preferred. Only when the pen has no such row is the scale mode shown
        // as text in its place; with neither, both stay unset.
        if (const CsvRow* r = block.find(kPlotRange)) {
            bar.plotCaption = ui(r->label);
            bar.plot = std::make_pair(value(r, 0), value(r, 1));
        } else if (const CsvRow* mode = block.find(kScaleMode)) {
            bar.scaleText = ui(mode->label) + QStringLiteral(": ") + value(mode);
        }
        // The order matters: when a pen has both rows, the usable range is read second and
        // replaces the engineering range.
        for (const Label key : {kEngRange, kUsableRange}) {
            if (const CsvRow* r = block.find(key)) {
                bar.rangeCaption = ui(r->label);
                bar.range = std::make_pair(value(r, 0), value(r, 1));
            }
        }
        if (const CsvRow* r = block.find(kNormalZone)) {
            // Zones are counted from 0 here, as in the corrected zone colour labels. Text that is
            // not a number is read as 0.
            bar.normalZone = value(r).toInt();
            bar.normalCaption = ui(r->label);
        }
        for (std::size_t z = 0; z < 5; ++z) {
            bar.zoneColours[z] = recordColour(alarm.zoneColor[z]);
        }
        bar.notToScale = text(kNotToScale);
        add(scaleBarPiece(m_style, m_width, bar), withPen);
    }
    add(columnHeading(), withPen);
    for (const CsvRow* r : block.rows) {
        add(row(rowLabel(*r), values(*r), RowKind::Setting), withColumns);
    }
    if (isOnOffPen(m_image, p)) {
        // What the picture shows by its fills, as values too.
        const auto rgb = [](Colour c) {
            // The red part is in the lowest byte, then green, then blue: 0x336699 gives
            // RGB(153.102.51). Reading it in the usual web order would swap red and blue.
            return QStringLiteral("RGB(%1.%2.%3)")
                .arg(c & 0xFFu)
                .arg((c >> 8) & 0xFFu)
                .arg((c >> 16) & 0xFFu);
        };
        const std::string_view state =
            ChoiceLists::text(ChoiceList::DiscNormalState, alarm.discNormalState, m_locale.uiLang);
        add(row(text(kNormalState), {QString::fromUtf8(state.data(), qsizetype(state.size()))},
                RowKind::Setting),
            withColumns);
        add(row(text(kOffColour), {rgb(alarm.discColor[0])}, RowKind::Setting), withColumns);
        add(row(text(kOnColour), {rgb(alarm.discColor[1])}, RowKind::Setting), withColumns);
    }
}

// Shows the groups as one grid instead of a table, one line per group and one cell per slot. The
// grid is a single piece, so it is placed as a whole. A slot whose pen number is outside the
// record keeps its text but gets no colour.
void ReportBuilder::displayGroups(const std::vector<const CsvRow*>& rows, int sectionContinuation) {
    std::vector<GroupRow> grid;
    for (const RowBlock& block : blocksOf(rows)) {
        GroupRow g{ui(block.heading->label), {}};
        for (const CsvRow* slot : block.rows) {
            std::optional<QColor> colour;
            if (slot->pen >= 0 && slot->pen < kPenCount) {
                colour = recordColour(m_image.penColor[slot->pen]);
            }
            g.cells.push_back({value(slot), colour});
        }
        grid.push_back(std::move(g));
    }
    // The space is the grid's own, so that the section's heading keeps with the grid itself.
    ReportPiece gridPiece = groupGridPiece(m_style, m_width, grid, kDisplayGroupSlots);
    // Raises the grid's own spacing to at least 4 points without reducing a larger one.
    gridPiece.spaceBefore = std::max(gridPiece.spaceBefore, m_style.pt(4));
    add(std::move(gridPiece), sectionContinuation);
}

// --- Pages -------------------------------------------------------------------------------------

void ReportBuilder::paint() {
    // One painter serves the whole document; it ends when this function returns, which completes
    // the PDF's pages. The closures get this painter, so each saves and restores what it changes,
    // and the next piece starts from a known state.
    QPainter painter(&m_writer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString total = QString::number(m_pages.size());
    // Every page names the settings by their fingerprint; a long file name is shortened to
    // leave it room.
    const QFont headerFont = m_style.font(8);
    const WrappedText title =
        m_style.line(text(kDocumentTitle) + QStringLiteral("   ") + text(kFingerprintLabel) +
                         QStringLiteral(" ") + m_fingerprint,
                     headerFont);
    // The file name gets what the title on the right leaves, less a 12-point gap, and is shortened
    // to fit, so the two cannot overlap.
    const WrappedText fileName = m_style.line(
        m_style.elided(m_options.fileName, headerFont, m_width - title.width - m_style.pt(12)),
        headerFont);
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        // The writer opens with its first page ready; a new page there would leave a blank one in
        // front.
        if (page > 0) {
            m_writer.newPage();
        }
        ReportStyle::draw(painter, fileName, QPointF(0, 0), ReportStyle::muted());
        ReportStyle::draw(painter, title, QPointF(m_width - title.width, 0), ReportStyle::muted());
        painter.save();
        painter.setPen(QPen(ReportStyle::rule(), m_style.pt(0.5)));
        const double rule = std::max(fileName.height, title.height) + m_style.pt(2);
        painter.drawLine(QPointF(0, rule), QPointF(m_width, rule));
        painter.restore();

        for (const PlacedPiece& placed : m_pages[page]) {
            // The placed top is measured from the start of the flow, so the header's height is
            // added. The height must be the one used in pagination, or pieces would overlap.
            const QRectF rect(0, m_headerH + placed.top, m_width, placed.piece->height);
            placed.piece->paint(painter, rect);
        }

        const WrappedText footer =
            m_style.line(text(kPageOf).arg(QString::number(page + 1), total), m_style.font(8));
        // Stands at the bottom edge of the printable area, inside the 18 points the constructor
        // kept out of the flow.
        ReportStyle::draw(painter, footer,
                          QPointF((m_width - footer.width) / 2, m_writer.height() - footer.height),
                          ReportStyle::muted());
    }
}

} // namespace

QPageSize::PageSizeId reportPageSize(const QLocale& locale) {
    // The territories whose common paper is Letter, as the common locale data lists them.
    static constexpr QLocale::Territory kLetter[] = {
        QLocale::UnitedStates, QLocale::Canada,    QLocale::Mexico,    QLocale::PuertoRico,
        QLocale::Philippines,  QLocale::Belize,    QLocale::Chile,     QLocale::Colombia,
        QLocale::CostaRica,    QLocale::Guatemala, QLocale::Nicaragua, QLocale::Panama,
        QLocale::ElSalvador,   QLocale::Venezuela,
    };
    const QLocale::Territory territory = locale.territory();
    // Any territory not in the list gets A4, and so does a locale that names none.
    return std::find(std::begin(kLetter), std::end(kLetter), territory) != std::end(kLetter)
               ? QPageSize::Letter
               : QPageSize::A4;
}

// Type 0 is picture 1 and type 15 is picture 16, as picture 0 is the banner. A type of -1 or 16
// comes out as number 0 or 17, and both give the banner. The pixel ratio stays at 1, so the image
// is 550 by 75 pixels.
QImage calculationGuidePicture(int calcType, int uiLang) {
    return GuidePictures::picture(GuidePictures::calculationPicture(calcType), uiLang);
}

namespace {

// A text string of the document information as Qt writes one: UTF-16BE behind a byte-order mark,
// with the delimiters escaped.
QByteArray pdfTextString(const QString& text) {
    // An empty text gets no byte-order mark.
    if (text.isEmpty()) {
        return QByteArrayLiteral("()");
    }
    QByteArray out("(\xFE\xFF");
    for (const QChar c : text) {
        for (const char byte : {char(c.unicode() >> 8), char(c.unicode() & 0xFF)}) {
            // The test is made on bytes, not characters, because either half of a code unit can
            // equal a delimiter. The character 小, U+5C0F, has the high byte 5C, a backslash, and
            // is written as 5C 5C 0F.
            if (byte == '(' || byte == ')' || byte == '\\') {
                out += '\\';
            }
            out += byte;
        }
    }
    out += ')';
    return out;
}

// Qt 6.4's writer sets only the Title and the Creator of the document information. The Creator is
// first written as a placeholder as long as the Creator, Author, Subject and Keywords entries
// together, which then take its place: no byte of the file moves.
class DocumentInfo {
public:
    // Builds the final entries first, since their length decides how long the placeholder must be.
    // The Creator is always written; an empty author or subject is left out. The keywords hold the
    // record's fingerprint, followed by the as-found one when there is an earlier record.
    DocumentInfo(const SettingImage& image, const PdfReportOptions& options) {
        m_entries = QByteArrayLiteral("/Creator ") +
                    pdfTextString(QStringLiteral("QUELDBLD ") + programVersion());
        const auto add = [this](const char* key, const QString& value) {
            if (!value.isEmpty()) {
                m_entries += QByteArrayLiteral("\n/") + key + ' ' + pdfTextString(value);
            }
        };
        add("Author", options.preparedBy);
        QStringList subject;
        for (const QString& part : {options.site, options.recorderName}) {
            if (!part.isEmpty()) {
                subject << part;
            }
        }
        add("Subject", subject.join(QStringLiteral(" / ")));
        QString keywords = settingsFingerprint(image);
        if (options.asFound) {
            keywords += QStringLiteral(", ") + settingsFingerprint(*options.asFound);
        }
        add("Keywords", keywords);
        // "/Creator (" FE FF, two bytes a unit, ")".
        m_units = std::max<qsizetype>(1, (m_entries.size() - 13) / 2 + 1);
    }

    QString placeholder() const { return QString(m_units, QChar(kPlaceholder)); }

    // Looks for the exact bytes the writer produced for the placeholder. If they are not there,
    // the PDF is left as it is, still valid but with the placeholder as its Creator.
    void fillIn(QByteArray& pdf) const {
        const QByteArray written = QByteArrayLiteral("/Creator ") + pdfTextString(placeholder());
        const qsizetype at = pdf.indexOf(written);
        if (at < 0) {
            return;
        }
        QByteArray entries = m_entries;
        // The placeholder is one or two bytes longer than the entries: 113 bytes need 51 units,
        // and 13 + 102 = 115 bytes leave two spaces, while 114 bytes leave one. Spaces between
        // entries mean nothing in a PDF, and the equal length keeps the file's cross-reference
        // offsets right.
        entries.append(written.size() - entries.size(), ' ');
        pdf.replace(at, written.size(), entries);
    }

private:
    // A private-use character: nothing in its UTF-16 needs escaping.
    static constexpr char16_t kPlaceholder = 0xE000;
    QByteArray m_entries;
    qsizetype m_units = 1;
};

} // namespace

// Makes the whole report in memory, so nothing reaches a file until one of the writePdfReport
// functions is called. The inner block ends the builder, writer and buffer before the bytes are
// edited, as none of them may still be using the array by then.
QByteArray buildPdfReport(const SettingImage& image, const Locale& locale,
                          const PdfReportOptions& options) {
    const DocumentInfo info(image, options);
    QByteArray pdf;
    DrawnCharacters drawn;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Resolution and page layout come before the builder, whose constructor measures the page
        // with them.
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(options.pageSize, QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        const std::string_view title = kDocumentTitle.pick(locale.uiLang);
        const QString name =
            options.recorderName.isEmpty() ? options.fileName : options.recorderName;
        // The title names the recorder, or the file when the recorder has no name.
        writer.setTitle(QString::fromUtf8(title.data(), qsizetype(title.size())) +
                        QStringLiteral(" - ") + name);
        writer.setCreator(info.placeholder());
        ReportBuilder builder(writer, image, locale, options);
        builder.build();
        builder.paint();
        // Copied out because the builder is gone at the closing brace, while fixTextMaps() needs
        // the characters afterwards.
        drawn = builder.drawn();
    }
    fixTextMaps(pdf, drawn);
    // Runs last without disturbing the text maps, since it replaces bytes by the same number of
    // bytes.
    info.fillIn(pdf);
    return pdf;
}

QString ensurePdfExtension(const QString& path) {
    return withExtension(path, QStringLiteral(".pdf"));
}

bool writePdfReport(QIODevice& device, const QByteArray& pdf) {
    return writeAll(device, QByteArrayView(pdf));
}

// Writes to a path; the overload above takes a device the caller has already opened. Details of a
// failure go to `problem` through saveWholeFile().
bool writePdfReport(const QString& path, const QByteArray& pdf, FileProblem* problem) {
    return saveWholeFile(path, QByteArrayView(pdf), problem);
}

std::string_view pdfOutputFileError(int uiLang) {
    constexpr Label kText{"PDFファイルを書き込めませんでした。",
                          "The PDF report could not be written."};
    // The label is local, but its texts are string literals, so the returned view stays valid
    // after the call.
    return kText.pick(uiLang);
}

// The one source of the version for both the cover and the document's Creator entry, so the two
// agree.
QString programVersion() {
    return QStringLiteral(QUELD_PROGRAM_VERSION);
}
