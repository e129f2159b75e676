#include "draw/report/PdfReport.h"

#include "draw/pens/GuidePictures.h"

#include "draw/report/PdfText.h"
#include "draw/report/PenPictures.h"
#include "draw/report/ReportPages.h"
#include "draw/report/ReportStyle.h"

#include "core/platform/Label.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/WholeFile.h"
#include "core/record/SettingImage.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>

#ifndef QUELD_PROGRAM_VERSION
#define QUELD_PROGRAM_VERSION "0"
#endif

namespace {

using namespace CsvLabels;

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
constexpr Label kPageOf{"%1 / %2 ページ", "Page %1 of %2"};
constexpr Label kDateFormat{"yyyy年M月d日 HH:mm", "yyyy-MM-dd HH:mm"};

// Device units per inch: fine enough that text advances are not rounded to whole points.
constexpr int kResolution = 1200;
constexpr double kMarginMm = 15;

// The rows of one pen or group: its heading row and the rows below it.
struct RowBlock {
    const CsvRow* heading = nullptr;
    std::vector<const CsvRow*> rows;

    const CsvRow* find(Label key) const {
        for (const CsvRow* row : rows) {
            if (row->key.en == key.en && !key.en.empty()) {
                return row;
            }
        }
        return nullptr;
    }
};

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

enum class RowKind { Setting, Item, Block, ColumnHeading, Info };

class ReportBuilder {
public:
    ReportBuilder(QPdfWriter& writer, const SettingImage& image, const Locale& locale,
                  const PdfReportOptions& options)
        : m_writer(writer), m_image(image), m_locale(locale), m_options(options),
          m_codePage(locale), m_style(writer, locale.uiLang, m_drawn), m_width(writer.width()),
          m_allRows(csvRows(image, kAllCsvSections, locale)) {
        m_headerH = m_style.pt(18);
        m_footerH = m_style.pt(18);
        m_flowH = writer.height() - m_headerH - m_footerH;
    }

    void build();
    void paint();
    const DrawnCharacters& drawn() const { return m_drawn; }

private:
    QString ui(const std::string& local) const { return m_codePage.toUi(local); }
    QString text(Label label) const { return m_style.text(label); }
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
    // The label column takes labelShare of the width; the values share the rest.
    ReportPiece row(const QString& label, const QStringList& values, RowKind kind,
                    double labelShare = 0.36) const;
    ReportPiece columnHeading() const;
    ReportPiece penHeading(const RowBlock& block, bool continued) const;
    ReportPiece notInUse(const RowBlock& block) const;
    ReportPiece vertical(double points) const;

    void cover();
    void signatures();
    void section(CsvSection s, const std::vector<const CsvRow*>& rows, bool first);
    void table(const std::vector<const CsvRow*>& rows, int sectionContinuation,
               const ReportPiece& heading);
    void pens(const std::vector<const CsvRow*>& rows, int sectionContinuation,
              const ReportPiece& heading);
    void pen(const RowBlock& block, int sectionContinuation, const ReportPiece& heading);
    void displayGroups(const std::vector<const CsvRow*>& rows, int sectionContinuation);

    void add(ReportPiece piece, int continuation) {
        piece.continuation = continuation;
        m_flow.pieces.push_back(std::move(piece));
    }

    QPdfWriter& m_writer;
    const SettingImage& m_image;
    Locale m_locale;
    const PdfReportOptions& m_options;
    LocalCodePage m_codePage;
    DrawnCharacters m_drawn;
    ReportStyle m_style;
    double m_width;
    double m_headerH = 0;
    double m_footerH = 0;
    double m_flowH = 0;
    // Every section's rows for the first page; the chosen sections' rows for the rest.
    std::vector<CsvRow> m_allRows;
    std::vector<CsvRow> m_rows;
    ReportFlow m_flow;
    std::vector<ReportPage> m_pages;
    // The flow's piece of each section's heading, and, once paginated, its page.
    std::array<int, kCsvSectionCount> m_headingPiece{};
    std::shared_ptr<std::array<int, kCsvSectionCount>> m_sectionPage =
        std::make_shared<std::array<int, kCsvSectionCount>>();
};

// --- Pieces ------------------------------------------------------------------------------------

ReportPiece ReportBuilder::sectionHeading(const CsvRow& row, bool continued) const {
    QString title = ui(row.label);
    if (continued) {
        title += QLatin1Char(' ') + text(kContinued);
    }
    const WrappedText t = m_style.wrap(title, m_style.font(continued ? 9.5 : 12, true), m_width);
    ReportPiece piece;
    piece.height = t.height + m_style.pt(7);
    piece.spaceBefore = m_style.pt(12);
    piece.keepWithNext = true;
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

ReportPiece ReportBuilder::row(const QString& label, const QStringList& values, RowKind kind,
                               double labelShare) const {
    const double padH = m_style.pt(4);
    const double padV = m_style.pt(2.2);
    const double labelW = m_width * labelShare;
    const bool spanning = kind == RowKind::Block;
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
        const std::optional<QColor> colour = reportColour(v);
        const double room = valueW - 2 * padH - (colour ? swatchW + m_style.pt(3) : 0);
        cells.push_back({m_style.wrap(v, valueFont, room), colour});
        height = std::max(height, cells.back().text.height);
    }

    ReportPiece piece;
    piece.height = height + 2 * padV;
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
    const QColor colour = recordColour(m_image.penColor[std::clamp(p, 0, kPenCount - 1)]);
    QString title = ui(block.heading->label) + QStringLiteral("   ") + value(block.find(kTag));
    if (continued) {
        title += QLatin1Char(' ') + text(kContinued);
    }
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
    piece.paint = [](QPainter&, const QRectF&) {};
    return piece;
}

// --- The first page ----------------------------------------------------------------------------

const CsvRow* findRow(const std::vector<CsvRow>& rows, Label key) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const CsvRow& r) { return r.key.en == key.en; });
    return it == rows.end() ? nullptr : &*it;
}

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
    add(row(text(kFileNameLabel), {m_options.fileName}, RowKind::Info), -1);
    add(row(text(kCreatedLabel), {dateLocale.toString(m_options.created, text(kDateFormat))},
            RowKind::Info),
        -1);
    add(row(text(kVersionLabel), {QStringLiteral("QUELDBLD ") + programVersion()}, RowKind::Info),
        -1);
    for (const Label key : {kIpAddress, kInputChannel}) {
        if (const CsvRow* r = findRow(m_allRows, key)) {
            add(row(ui(r->label), values(*r), RowKind::Info), -1);
        }
    }

    // The contents: the chosen sections and the page each starts on, known once paginated.
    constexpr double kContentsShare = 0.85;
    add(vertical(16), -1);
    add(row(text(kContents), {text(kPageHeading)}, RowKind::ColumnHeading, kContentsShare), -1);
    for (int s = 0; s < kCsvSectionCount; ++s) {
        const auto heading = std::find_if(m_allRows.begin(), m_allRows.end(), [&](const CsvRow& r) {
            return r.section == s && r.level == CsvLevel::Section;
        });
        if (!m_options.sections[std::size_t(s)] || heading == m_allRows.end()) {
            continue;
        }
        // Laid out with a stand-in page number; the number is drawn once known.
        ReportPiece entry =
            row(ui(heading->label), {QStringLiteral("000")}, RowKind::Info, kContentsShare);
        const ReportPiece filled = row(ui(heading->label), {}, RowKind::Info, kContentsShare);
        const auto pages = m_sectionPage;
        entry.paint = [this, filled, pages, s](QPainter& p, const QRectF& r) {
            filled.paint(p, r);
            const WrappedText page =
                m_style.line(QString::number((*pages)[std::size_t(s)]), m_style.font(8.5));
            ReportStyle::draw(p, page,
                              QPointF(r.left() + m_width * kContentsShare + m_style.pt(4),
                                      r.top() + m_style.pt(2.2)),
                              ReportStyle::ink());
            p.save();
            p.setPen(QPen(ReportStyle::rule(), m_style.pt(0.4)));
            const double x = r.left() + m_width * kContentsShare;
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
            p.restore();
        };
        add(std::move(entry), -1);
    }
    signatures();
}

void ReportBuilder::signatures() {
    add(vertical(28), -1);
    const QFont headFont = m_style.font(9, true);
    const QFont lineFont = m_style.font(8);
    ReportPiece piece;
    piece.height = m_style.pt(96);
    piece.paint = [this, headFont, lineFont](QPainter& p, const QRectF& r) {
        const double gap = m_style.pt(16);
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
    m_headingPiece.fill(-1);
    cover();
    m_rows = csvRows(m_image, m_options.sections, m_locale);
    bool firstSection = true;
    for (int s = 0; s < kCsvSectionCount; ++s) {
        std::vector<const CsvRow*> sectionRows;
        for (const CsvRow& r : m_rows) {
            if (r.section == s) {
                sectionRows.push_back(&r);
            }
        }
        if (!sectionRows.empty()) {
            section(CsvSection(s), sectionRows, firstSection);
            firstSection = false;
        }
    }
    m_pages = paginate(m_flow, m_flowH);
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        for (const PlacedPiece& placed : m_pages[page]) {
            for (int s = 0; s < kCsvSectionCount; ++s) {
                if (placed.index >= 0 && placed.index == m_headingPiece[std::size_t(s)]) {
                    (*m_sectionPage)[std::size_t(s)] = int(page) + 1;
                }
            }
        }
    }
}

void ReportBuilder::section(CsvSection s, const std::vector<const CsvRow*>& rows, bool first) {
    const CsvRow& headingRow = *rows.front();
    const ReportPiece continued = sectionHeading(headingRow, true);
    const int sectionContinuation = m_flow.addContinuation({continued});
    ReportPiece heading = sectionHeading(headingRow, false);
    heading.pageBreakBefore = first;
    m_headingPiece[std::size_t(s)] = int(m_flow.pieces.size());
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
            again.keepWithNext = false;
            continuation = m_flow.addContinuation({heading, columnHeading(), again});
            continue;
        }
        add(row(ui(r->label), values(*r),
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

void ReportBuilder::pen(const RowBlock& block, int sectionContinuation,
                        const ReportPiece& heading) {
    const int p = block.heading->pen;
    if (block.rows.empty() || p < 0 || p >= kPenCount) {
        add(notInUse(block), sectionContinuation);
        return;
    }
    add(penHeading(block, false), sectionContinuation);
    const int withPen = m_flow.addContinuation({heading, penHeading(block, true)});
    const int withColumns =
        m_flow.addContinuation({heading, penHeading(block, true), columnHeading()});

    const PenLabel label{value(block.find(kTag)), recordColour(m_image.penColor[p])};
    const PenAlarm& alarm = m_image.penAlarm[p];
    if (p >= kInputPenSlots) {
        CalculationContent calculation;
        calculation.pen = label;
        const int type = m_image.fnCalcType[p - kInputPenSlots];
        if (m_options.guidePicture && type >= 0 && type < kCalcTypeCount) {
            calculation.picture = m_options.guidePicture(type, m_locale.uiLang);
        }
        calculation.name = value(block.find(kCalculation));
        for (const Operand& operand : kOperands) {
            if (const CsvRow* r = block.find(operand.label)) {
                calculation.operands.emplace_back(QString::fromLatin1(operand.name), value(r));
            }
        }
        calculation.operands.emplace_back(QStringLiteral("Y"), label.tag);
        add(calculationPiece(m_style, m_width, calculation), withPen);
    }
    if (isOnOffPen(m_image, p)) {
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
            for (std::size_t k = 0; k < 4; ++k) {
                bar.setpoints[k] = value(r, k);
            }
        }
        if (const CsvRow* r = block.find(kPlotRange)) {
            bar.plotCaption = ui(r->label);
            bar.plot = std::make_pair(value(r, 0), value(r, 1));
        } else if (const CsvRow* mode = block.find(kScaleMode)) {
            bar.scaleText = ui(mode->label) + QStringLiteral(": ") + value(mode);
        }
        for (const Label key : {kEngRange, kUsableRange}) {
            if (const CsvRow* r = block.find(key)) {
                bar.rangeCaption = ui(r->label);
                bar.range = std::make_pair(value(r, 0), value(r, 1));
            }
        }
        if (const CsvRow* r = block.find(kNormalZone)) {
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
        add(row(ui(r->label), values(*r), RowKind::Setting), withColumns);
    }
}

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
    add(vertical(4), sectionContinuation);
    add(groupGridPiece(m_style, m_width, grid, kDisplayGroupSlots), sectionContinuation);
}

// --- Pages -------------------------------------------------------------------------------------

void ReportBuilder::paint() {
    QPainter painter(&m_writer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString total = QString::number(m_pages.size());
    const WrappedText fileName = m_style.line(m_options.fileName, m_style.font(8));
    const WrappedText title = m_style.line(text(kDocumentTitle), m_style.font(8));
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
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
            const QRectF rect(0, m_headerH + placed.top, m_width, placed.piece->height);
            placed.piece->paint(painter, rect);
        }

        const WrappedText footer =
            m_style.line(text(kPageOf).arg(QString::number(page + 1), total), m_style.font(8));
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
    return std::find(std::begin(kLetter), std::end(kLetter), territory) != std::end(kLetter)
               ? QPageSize::Letter
               : QPageSize::A4;
}

QImage calculationGuidePicture(int calcType, int uiLang) {
    return GuidePictures::picture(GuidePictures::calculationPicture(calcType), uiLang);
}

QByteArray buildPdfReport(const SettingImage& image, const Locale& locale,
                          const PdfReportOptions& options) {
    QByteArray pdf;
    DrawnCharacters drawn;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(options.pageSize, QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        const std::string_view title = kDocumentTitle.pick(locale.uiLang);
        writer.setTitle(QString::fromUtf8(title.data(), qsizetype(title.size())) +
                        QStringLiteral(" - ") + options.fileName);
        writer.setCreator(QStringLiteral("QUELDBLD ") + programVersion());
        ReportBuilder builder(writer, image, locale, options);
        builder.build();
        builder.paint();
        drawn = builder.drawn();
    }
    fixTextMaps(pdf, drawn);
    return pdf;
}

QString EnsurePdfExtension(const QString& path) {
    return withExtension(path, QStringLiteral(".pdf"));
}

bool writePdfReport(QIODevice& device, const QByteArray& pdf) {
    return writeAll(device, QByteArrayView(pdf));
}

bool writePdfReport(const QString& path, const QByteArray& pdf, FileProblem* problem) {
    return saveWholeFile(path, QByteArrayView(pdf), problem);
}

std::string_view pdfOutputFileError(int uiLang) {
    constexpr Label kText{"PDFファイルを書き込めませんでした。", "The PDF report could not be written."};
    return kText.pick(uiLang);
}

QString programVersion() {
    return QStringLiteral(QUELD_PROGRAM_VERSION);
}
