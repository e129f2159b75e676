/*
 * Draws the banner and the calculation pictures with QPainter and keeps the results in memory.
 * picture() settles the number, language and pixel ratio, looks in its cache and on a miss calls
 * drawBanner or drawCalculation. drawCalculation reads the inputs, the kind of content and the
 * formula lines from the guides() table by calculation type, then paints input labels and arrows,
 * the box, its content and the output. Formula text goes through parseLine into measured pieces,
 * which drawFormula lays out at shrinking font sizes until they fit. The drawing works in logical
 * pixels; the pixel ratio matters only to canvas() and the cache key.
 */
#include "draw/pens/GuidePictures.h"

#include "core/platform/Label.h"
#include "core/platform/Locale.h"
#include "core/record/ChoiceLists.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextDocument>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace GuidePictures {

namespace {

// Geometry of a calculation picture: input labels and arrows at the left, the box in the
// middle, the output arrow and Y at the right.
constexpr int kBoxLeft = 160;
constexpr int kBoxRight = 470;
constexpr int kBoxTop = 9;
constexpr int kBoxBottom = 71;
// Input labels end here, right aligned; their arrows start 4 further on, at 130, and run to the
// box at 160.
constexpr int kLabelRight = 126;
// (9 + 71) / 2 = 40: the height of the output arrow, and also where inputYs puts a single input or
// the middle one of three.
constexpr double kMidY = (kBoxTop + kBoxBottom) / 2.0;

// richText repeats this colour as #203050 in its style sheet, so the two have to change together.
const QColor kInk(0x20, 0x30, 0x50);
const QColor kBoxFill(0xEE, 0xF3, 0xFB);
const QColor kAccent(0x1F, 0x5F, 0xB0);

// Chooses the branch in drawCalculation: the four gates are drawn from the input heights alone,
// Accumulation and Compass set a drawing beside their formula lines, and Formula is text only.
enum class Content { Formula, And, Or, Not, Xor, Accumulation, Compass };

// One calculation type's picture. The table rows are aggregate initialised, so the order of the
// fields matters, and a row that leaves out the last one gets equally large lines.
struct Guide {
    // From top to bottom. With exactly two inputs both are set as operands; otherwise only the
    // first is, and the others are set smaller.
    std::vector<Label> inputs;
    Content content;
    // Formula lines as rich text; "{a|b}" draws the fraction a over b.
    std::vector<Label> lines;
    // Lines after the first explain it and are set smaller.
    bool explained = false;
};

// The first text of a Label is the Japanese one, the second the English one; these two read the
// same in both.
const Label X1{"X1", "X1"};
const Label X2{"X2", "X2"};

// The position in the table is the calculation type, so rows cannot be moved or left out without
// showing the wrong formula. The texts are HTML: a "<" or ">" in a formula is written as an
// entity, and braces and bars are kept for fractions. The table is built at the first call and
// lives until the program ends.
const std::vector<Guide>& guides() {
    static const std::vector<Guide> table = {
        // 0 Add / Subtract
        {{X1, X2}, Content::Formula, {{"Y = K1·X1 + K2·X2 + A1", "Y = K1·X1 + K2·X2 + A1"}}},
        // 1 Multiplication
        {{X1, X2},
         Content::Formula,
         {{"Y = (K1·X1 + A1)·(K2·X2 + A2) + A3", "Y = (K1·X1 + A1)·(K2·X2 + A2) + A3"}}},
        // 2 Division
        {{X1, X2},
         Content::Formula,
         {{"Y = {K1·X1 + A1|K2·X2 + A2} + A3", "Y = {K1·X1 + A1|K2·X2 + A2} + A3"}}},
        // 3 Moving average
        {{X1},
         Content::Formula,
         {{"Y = {X1<sub>n</sub> + X1<sub>n−1</sub> + … + X1<sub>n−N+1</sub>|N}",
           "Y = {X1<sub>n</sub> + X1<sub>n−1</sub> + … + X1<sub>n−N+1</sub>|N}"},
          {"N個のデータの移動平均", "Moving average of N data"}},
         true},
        // 4 First order lag
        {{X1},
         Content::Formula,
         {{"Y(s) = {X1(s)|1 + Ts}", "Y(s) = {X1(s)|1 + Ts}"}, {"T: 時定数", "T: Time constant"}},
         true},
        // 5 Square root
        {{X1},
         Content::Formula,
         {{"Y = K1·√<span style=\"text-decoration: overline\">X1</span>",
           "Y = K1·√<span style=\"text-decoration: overline\">X1</span>"}}},
        // 6 Peak hold (MAX)
        {{X1, {"ﾘｾｯﾄ(時間)", "Reset(Time)"}, {"ﾘｾｯﾄ X2(ﾄﾘｶﾞ)", "Reset X2(Trigg)"}},
         Content::Formula,
         {{"X1<sub>n</sub> &gt; Y<sub>n−1</sub> のとき Y = X1<sub>n</sub>",
           "When X1<sub>n</sub> &gt; Y<sub>n−1</sub>, Y = X1<sub>n</sub>"},
          {"X1<sub>n</sub> &lt; Y<sub>n−1</sub> のとき Y = Y<sub>n−1</sub>",
           "When X1<sub>n</sub> &lt; Y<sub>n−1</sub>, Y = Y<sub>n−1</sub>"},
          {"リセット時 Y = X1<sub>1</sub>", "On reset, Y = X1<sub>1</sub>"}}},
        // 7 Peak hold (MIN)
        {{X1, {"ﾘｾｯﾄ(時間)", "Reset(Time)"}, {"ﾘｾｯﾄ X2(ﾄﾘｶﾞ)", "Reset X2(Trigg)"}},
         Content::Formula,
         {{"X1<sub>n</sub> &lt; Y<sub>n−1</sub> のとき Y = X1<sub>n</sub>",
           "When X1<sub>n</sub> &lt; Y<sub>n−1</sub>, Y = X1<sub>n</sub>"},
          {"X1<sub>n</sub> &gt; Y<sub>n−1</sub> のとき Y = Y<sub>n−1</sub>",
           "When X1<sub>n</sub> &gt; Y<sub>n−1</sub>, Y = Y<sub>n−1</sub>"},
          {"リセット時 Y = X1<sub>1</sub>", "On reset, Y = X1<sub>1</sub>"}}},
        // 8 Power
        {{X1}, Content::Formula, {{"Y = X1<sup>A1</sup>", "Y = X1<sup>A1</sup>"}}},
        // 9 Analog accumulation
        {{X1},
         Content::Accumulation,
         {{"Y = ∫ X1 dt", "Y = ∫ X1 dt"}, {"ﾘｾｯﾄで 0 に戻る", "returns to 0 on reset"}},
         true},
        // 10 F value calculation
        {{X1, {"ﾘｾｯﾄ(ﾄﾘｶﾞ)", "Reset(Trigg)"}, {"ﾘｾｯﾄ X2(ｱﾅﾛｸﾞ)", "Reset X2(Analog)"}},
         Content::Formula,
         {{"Y = Σ 10<sup>(X1 − T0)/Z</sup> · ST/60", "Y = Σ 10<sup>(X1 − T0)/Z</sup> · ST/60"},
          {"T0:基準温度 Z:Ｚ値 ST:収録周期(秒)",
           "T0: Ref temp, Z: Z value, ST: Storing interval (s)"}},
         true},
        // 11 AND, 12 OR, 13 NOT, 14 XOR
        {{X1, X2}, Content::And, {}},
        {{X1, X2}, Content::Or, {}},
        {{X1}, Content::Not, {}},
        {{X1, X2}, Content::Xor, {}},
        // 15 Anemoscope: the directions are the recorder's English texts in both languages
        {{X1},
         Content::Compass,
         {{"Y = N, NNE, NE, ENE, E, ESE, SE, SSE,", "Y = N, NNE, NE, ENE, E, ESE, SE, SSE,"},
          {"S, SSW, SW, WSW, W, WNW, NW, NNW", "S, SSW, SW, WSW, W, WNW, NW, NNW"}}},
    };
    return table;
}

// The picked text is a string_view, which need not end in a zero byte, so its length goes along
// with the pointer.
QString pick(const Label& text, int uiLang) {
    const std::string_view picked = text.pick(uiLang);
    return QString::fromUtf8(picked.data(), static_cast<qsizetype>(picked.size()));
}

// Sizes are in pixels, not points, so the layout in the fixed canvas does not depend on the
// screen's DPI. The families are tried in order, which lets the same code find a font on Windows
// and on Linux.
QFont pictureFont(int uiLang, int pixelSize, bool bold = false) {
    QFont font;
    if (uiLang == Japanese) {
        font.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                          QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"),
                          QStringLiteral("IPAGothic")});
    } else {
        font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Arial"),
                          QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    }
    // Steers the choice to another sans serif font when none of the named families is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Draws an arrow that points to the right; the head's offsets are fixed, so `to` has to lie to the
// right of `from` at the same height.
void arrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(kInk, 1.4));
    // The line ends 5 before the tip, inside the head of length 7, so that its blunt end does not
    // show beyond the point.
    p.drawLine(from, to - QPointF(5, 0));
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to + QPointF(-7, -3.5));
    head.lineTo(to + QPointF(-7, 3.5));
    head.closeSubpath();
    p.fillPath(head, kInk);
}

// A rich text block measured and drawn at a point.
struct Block {
    // A QTextDocument can be neither copied nor moved; holding it by pointer makes the block
    // movable, so that pieces can go into vectors.
    std::unique_ptr<QTextDocument> doc;
    QSizeF size;
};

// Lays out the text once, without margin or wrapping, and keeps its size, so that the callers can
// add up widths and heights before they draw anything.
Block richText(const QString& html, const QFont& font) {
    Block b{std::make_unique<QTextDocument>(), {}};
    b.doc->setDefaultFont(font);
    b.doc->setDocumentMargin(0);
    // Has to be set before setHtml: the style sheet is applied while the HTML is read and does not
    // change text already there.
    b.doc->setDefaultStyleSheet(QStringLiteral("body { color: #203050; }"));
    b.doc->setHtml(QStringLiteral("<body>") + html + QStringLiteral("</body>"));
    // A negative width means no wrapping; a formula piece stays on one line and idealWidth() gives
    // its real extent.
    b.doc->setTextWidth(-1);
    b.size = QSizeF(b.doc->idealWidth(), b.doc->size().height());
    return b;
}

void drawBlock(QPainter& p, const Block& b, QPointF topLeft) {
    // drawContents paints from the origin, so the origin is moved to the wanted corner and put
    // back afterwards.
    p.save();
    p.translate(topLeft);
    b.doc->drawContents(&p);
    p.restore();
}

// A fraction's bar reaches a little past its terms; the room beside it keeps the bar clear of
// the signs before and after it.
constexpr double kBarOverhang = 3;
constexpr double kFractionSpace = 5;

// One formula line: rich text pieces and fractions side by side, centred on `centerY`.
struct Piece {
    Block top;
    Block bottom; // empty doc for plain text
    bool fraction = false;
    // Terms 40 and 60 wide give 60 + 2 * 3 + 2 * 5 = 76: the bar takes 66 and 5 stay free on
    // either side. drawLine counts on the same sum when it places the bar and the next piece.
    double width() const {
        return fraction ? std::max(top.size.width(), bottom.size.width()) + 2 * kBarOverhang +
                              2 * kFractionSpace
                        : top.size.width();
    }
    // The 3 extra are the gap around the bar, 1.5 above it and 1.5 below, as drawLine sets them.
    double height() const {
        return fraction ? top.size.height() + bottom.size.height() + 3 : top.size.height();
    }
};

// Cuts a line at its braces: "Y = {a|b} + c" becomes the text "Y = ", the fraction a over b and
// the text " + c". Fractions cannot be nested, because the first closing brace ends one.
std::vector<Piece> parseLine(const QString& line, const QFont& font) {
    // Numerator and denominator are set a little smaller, as in print.
    QFont partFont = font;
    // A line at 14 pixels gets terms at 12; from 10 downwards the terms stay at 8.
    partFont.setPixelSize(std::max(8, font.pixelSize() - 2));
    std::vector<Piece> pieces;
    int i = 0;
    while (i < line.size()) {
        const int open = line.indexOf(u'{', i);
        // No further fraction: the rest of the line is one piece of text.
        if (open < 0) {
            pieces.push_back(Piece{richText(line.mid(i), font), {}, false});
            break;
        }
        // A line that begins with a fraction, or has two in a row, gets no empty text piece
        // between them.
        if (open > i) {
            pieces.push_back(Piece{richText(line.mid(i, open - i), font), {}, false});
        }
        // An opening brace in the table needs its closing one, since the scan goes on from there.
        const int close = line.indexOf(u'}', open);
        const QString inner = line.mid(open + 1, close - open - 1);
        const int bar = inner.indexOf(u'|');
        pieces.push_back(Piece{richText(inner.left(bar), partFont),
                               richText(inner.mid(bar + 1), partFont), true});
        i = close + 1;
    }
    return pieces;
}

double lineHeight(const std::vector<Piece>& pieces) {
    double h = 0;
    for (const Piece& piece : pieces) {
        h = std::max(h, piece.height());
    }
    return h;
}

double lineWidth(const std::vector<Piece>& pieces) {
    double w = 0;
    for (const Piece& piece : pieces) {
        w += piece.width();
    }
    return w;
}

// Sets the pieces side by side from `left`. Plain text is centred on centerY and a fraction has
// its bar there, so the bar stands level with the signs around it.
void drawLine(QPainter& p, const std::vector<Piece>& pieces, double left, double centerY) {
    double x = left;
    for (const Piece& piece : pieces) {
        if (!piece.fraction) {
            drawBlock(p, piece.top, QPointF(x, centerY - piece.top.size.height() / 2));
        } else {
            const double w = piece.width();
            // The narrower term is centred over or under the wider one, within the full width of
            // the piece.
            drawBlock(p, piece.top,
                      QPointF(x + (w - piece.top.size.width()) / 2,
                              centerY - 1.5 - piece.top.size.height()));
            p.setPen(QPen(kInk, 1));
            // Inset by the free space only, so the bar keeps its overhang of 3 beyond the wider
            // term.
            p.drawLine(QPointF(x + kFractionSpace, centerY),
                       QPointF(x + w - kFractionSpace, centerY));
            drawBlock(p, piece.bottom,
                      QPointF(x + (w - piece.bottom.size.width()) / 2, centerY + 1.5));
        }
        x += piece.width();
    }
}

// Formula lines centred in an area; the font shrinks until they fit.
void drawFormula(QPainter& p, const std::vector<Label>& lines, bool explained, const QRectF& area,
                 int uiLang) {
    // Each round parses and measures all lines anew, because the widths of text do not shrink in
    // step with the font size. The first size that fits is drawn.
    for (int size = 14; size >= 8; --size) {
        std::vector<std::vector<Piece>> parsed;
        double total = 0;
        double widest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The explaining lines are 2 smaller than the formula but not below 8: 14 goes with
            // 12, and 9 with 8.
            const int px = i == 0 || !explained ? size : std::max(8, size - 2);
            parsed.push_back(parseLine(pick(lines[i], uiLang), pictureFont(uiLang, px)));
            total += lineHeight(parsed.back());
            widest = std::max(widest, lineWidth(parsed.back()));
        }
        const double gap = 1;
        // There is one gap fewer than there are lines. The count is unsigned, so the list must
        // have at least one line; the gates, which have none, do not come here.
        total += gap * static_cast<double>(lines.size() - 1);
        // At size 8 the lines are drawn even when they do not fit, so a picture is not left
        // without its formula.
        if ((total > area.height() || widest > area.width()) && size > 8) {
            continue;
        }
        // The whole stack is centred vertically; each line is then centred by its own width and
        // height.
        double y = area.center().y() - total / 2;
        for (const auto& line : parsed) {
            const double h = lineHeight(line);
            drawLine(p, line, area.center().x() - lineWidth(line) / 2, y + h / 2);
            y += h + gap;
        }
        return;
    }
}

// Spreads the inputs evenly over the height of the box, with the same space at both ends. One
// input comes to 40, two to about 29.7 and 50.3, three to 24.5, 40 and 55.5.
std::vector<double> inputYs(std::size_t count) {
    std::vector<double> ys;
    const double height = kBoxBottom - kBoxTop;
    for (std::size_t i = 0; i < count; ++i) {
        ys.push_back(kBoxTop +
                     height * static_cast<double>(i + 1) / static_cast<double>(count + 1));
    }
    return ys;
}

// Draws a gate symbol 56 wide and 40 high, right of the middle of the box, x from 327 to 383 and y
// from 20 to 60. The heights in `ys` are those of the input arrows, so the lines inside the box
// carry them on.
void drawGate(QPainter& p, Content gate, const std::vector<double>& ys) {
    const double w = 56;
    const double h = 40;
    const double cx = (kBoxLeft + kBoxRight) / 2.0 + 40;
    const double x = cx - w / 2;
    const double y = kMidY - h / 2;
    QPainterPath body;
    double backX = x; // where the input lines meet the gate
    double tipX = x + w;
    switch (gate) {
    case Content::And:
        body.moveTo(x, y);
        body.lineTo(x + w - h / 2, y);
        // From the top of a circle of the gate's height, 180 degrees clockwise to its bottom; in
        // Qt a negative sweep runs clockwise.
        body.arcTo(QRectF(x + w - h, y, h, h), 90, -180);
        body.lineTo(x, y + h);
        body.closeSubpath();
        break;
    case Content::Or:
    case Content::Xor:
        // Two curves meet at the tip on the right, and a third one bends the back inwards.
        body.moveTo(x, y);
        body.quadTo(x + w * 0.62, y, x + w, kMidY);
        body.quadTo(x + w * 0.62, y + h, x, y + h);
        body.quadTo(x + w * 0.28, kMidY, x, y);
        // The lines reach a little into the curved body; the white fill painted after them hides
        // what is too long.
        backX = x + w * 0.16;
        break;
    case Content::Not:
        body.moveTo(x, y);
        // The triangle ends 10 short of the full width to leave room for the circle, which spans
        // 373 to 381; the output line starts at 381.
        body.lineTo(x + w - 10, kMidY);
        body.lineTo(x, y + h);
        body.closeSubpath();
        tipX = x + w - 2;
        break;
    default:
        break;
    }
    p.setPen(QPen(kInk, 1.4));
    // The input lines come before the body is filled, so that their ends lie under it.
    for (const double yi : ys) {
        p.drawLine(QPointF(kBoxLeft, yi), QPointF(backX - (gate == Content::Xor ? 8 : 0), yi));
    }
    p.fillPath(body, Qt::white);
    p.setPen(QPen(kAccent, 2));
    p.drawPath(body);
    // The second back line, the same curve moved 7 to the left. The input lines stop 8 sooner for
    // this gate.
    if (gate == Content::Xor) {
        QPainterPath extra;
        extra.moveTo(x - 7, y);
        extra.quadTo(x + w * 0.28 - 7, kMidY, x - 7, y + h);
        p.drawPath(extra);
    }
    if (gate == Content::Not) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x + w - 6, kMidY), 4, 4);
        // The brush stays with the painter, so it is cleared for what is drawn later.
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QPen(kInk, 1.4));
    p.drawLine(QPointF(tipX, kMidY), QPointF(kBoxRight, kMidY));
}

// A curve that climbs, falls straight to zero at the reset and climbs again to 60 percent of the
// height.
void drawAccumulationChart(QPainter& p, const QRectF& area, int uiLang) {
    const double x0 = area.left() + 6;
    // The 12 below the time axis hold the labels "Reset" and "t".
    const double y0 = area.bottom() - 12;
    const double top = area.top() + 4;
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(x0, y0), QPointF(area.right() - 4, y0)); // time axis
    p.drawLine(QPointF(x0, y0), QPointF(x0, top));              // value axis
    p.setPen(QPen(kAccent, 2));
    // The reset lies at 55 percent of the room for the curve; the label below is centred on the
    // same x.
    const double dropX = x0 + (area.width() - 14) * 0.55;
    QPainterPath ramp;
    ramp.moveTo(x0, y0);
    ramp.quadTo(QPointF(x0 + (dropX - x0) * 0.5, y0 - (y0 - top) * 0.35), QPointF(dropX, top + 3));
    ramp.lineTo(dropX, y0);
    ramp.quadTo(QPointF(dropX + (area.right() - dropX) * 0.4, y0 - (y0 - top) * 0.3),
                QPointF(area.right() - 8, y0 - (y0 - top) * 0.6));
    // The path is only stroked as long as the painter has no brush; with one, the area under the
    // curve would be filled too.
    p.drawPath(ramp);
    p.setFont(pictureFont(uiLang, 10));
    p.setPen(kInk);
    const QString reset = pick({"ﾘｾｯﾄ", "Reset"}, uiLang);
    p.drawText(QRectF(dropX - 30, y0 + 1, 60, 12), Qt::AlignCenter, reset);
    p.drawText(QRectF(area.right() - 16, y0 - 1, 16, 12), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("t"));
}

// Angles run clockwise from north: x takes the sine and y the negative cosine, as y grows
// downwards.
void drawCompass(QPainter& p, QPointF c, double r) {
    p.setPen(QPen(kAccent, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 0.8));
    for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8;
        // Sixteen marks, 22.5 degrees apart: 6 long at the four main directions, 4 at the
        // diagonals and 2.5 in between.
        const double inner = i % 4 == 0 ? r - 6 : (i % 2 == 0 ? r - 4 : r - 2.5);
        p.drawLine(QPointF(c.x() + inner * std::sin(a), c.y() - inner * std::cos(a)),
                   QPointF(c.x() + r * std::sin(a), c.y() - r * std::cos(a)));
    }
    // The letters are Latin in both languages, so the English font serves for both.
    p.setFont(pictureFont(English, 9, true));
    const QString letters[4] = {QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("S"),
                                QStringLiteral("W")};
    for (int i = 0; i < 4; ++i) {
        const double a = i * std::numbers::pi / 2;
        const QPointF at(c.x() + (r - 12) * std::sin(a), c.y() - (r - 12) * std::cos(a));
        p.drawText(QRectF(at.x() - 6, at.y() - 6, 12, 12), Qt::AlignCenter, letters[i]);
    }
    // The needle points NNE.
    const double a = std::numbers::pi / 8;
    QPainterPath needle;
    needle.moveTo(c.x() + (r - 3) * std::sin(a), c.y() - (r - 3) * std::cos(a));
    // The two base points lie 3 to either side of the centre, at right angles to the needle's
    // direction.
    needle.lineTo(c.x() + 3 * std::cos(a), c.y() + 3 * std::sin(a));
    needle.lineTo(c.x() - 3 * std::cos(a), c.y() - 3 * std::sin(a));
    needle.closeSubpath();
    p.fillPath(needle, QColor(0xC0, 0x30, 0x30));
}

// A picture's canvas: kWidth x kHeight logical pixels at the pixel ratio.
QImage canvas(qreal ratio) {
    // Rounded up, so that a fractional ratio loses no edge: 1.25 gives 688 x 94 device pixels for
    // 550 x 75. The pixels are not initialised; the caller has to paint the whole area first.
    QImage image(static_cast<int>(std::ceil(kWidth * ratio)),
                 static_cast<int>(std::ceil(kHeight * ratio)), QImage::Format_RGB32);
    // Has to be set before a QPainter starts on the image; from then on the painter takes logical
    // coordinates.
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage drawBanner(qreal ratio) {
    QImage image = canvas(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, kWidth, kHeight);
    background.setColorAt(0, QColor(0xE4, 0xEC, 0xF6));
    background.setColorAt(1, QColor(0xF8, 0xFB, 0xFF));
    p.fillRect(QRectF(0, 0, kWidth, kHeight), background);
    // A faint chart: grid and two traces.
    p.setPen(QPen(QColor(0xC8, 0xD4, 0xE4), 1));
    for (int x = 0; x < kWidth; x += 25) {
        p.drawLine(x, 0, x, kHeight);
    }
    for (int y = 0; y < kHeight; y += 15) {
        p.drawLine(0, y, kWidth, y);
    }
    const auto trace = [&](QColor colour, double base, double amplitude, double period,
                           double phase) {
        QPainterPath path;
        for (int x = 0; x <= kWidth; x += 3) {
            // A second, faster wave of 35 percent of the amplitude makes the trace look measured.
            // The first trace thus stays within 30 ± 12.15 and the second within 48 ± 9.45, both
            // inside the height of 75.
            const double y = base + amplitude * std::sin(x / period + phase) +
                             amplitude * 0.35 * std::sin(x / (period * 0.37) + phase * 2);
            if (x == 0) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        p.setPen(QPen(colour, 1.6));
        p.drawPath(path);
    };
    trace(QColor(0xD0, 0x70, 0x70, 0xB0), 30, 9, 45, 0.3);
    trace(QColor(0x50, 0x80, 0xC0, 0xB0), 48, 7, 60, 1.7);
    p.setPen(QPen(QColor(0x9A, 0xAC, 0xC4), 1));
    // Moved by half a pixel, so that the line of width 1 covers whole pixels at ratio 1.
    p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
    return image;
}

// The type indexes the table directly and has to be 0..15; picture() sees to that.
QImage drawCalculation(int type, int uiLang, qreal ratio) {
    const Guide& guide = guides()[static_cast<std::size_t>(type)];
    QImage image = canvas(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Inputs
    const std::vector<double> ys = inputYs(guide.inputs.size());
    for (std::size_t i = 0; i < guide.inputs.size(); ++i) {
        // X1, and X2 where it is the only other input, are set large and bold. The reset inputs of
        // a picture with three are captions and get the smaller face.
        const bool operand = i == 0 || (guide.inputs.size() == 2);
        p.setFont(pictureFont(uiLang, operand ? 13 : 11, operand));
        p.setPen(kInk);
        p.drawText(QRectF(2, ys[i] - 9, kLabelRight - 2, 18), Qt::AlignRight | Qt::AlignVCenter,
                   pick(guide.inputs[i], uiLang));
        arrow(p, QPointF(kLabelRight + 4, ys[i]), QPointF(kBoxLeft, ys[i]));
    }

    // The box with the calculation's name on its frame
    const QRectF box(kBoxLeft, kBoxTop, kBoxRight - kBoxLeft, kBoxBottom - kBoxTop);
    p.setPen(QPen(kAccent, 1.5));
    p.setBrush(kBoxFill);
    p.drawRoundedRect(box, 5, 5);
    // Without this the outlines of the gate, the curve and the compass marks would be painted with
    // the box colour still in the painter.
    p.setBrush(Qt::NoBrush);
    const QFont nameFont = pictureFont(uiLang, 10, true);
    p.setFont(nameFont);
    const std::string_view typeName =
        ChoiceLists::calcTypeName(type, uiLang == Japanese ? Japanese : English);
    const QString name = QString::fromUtf8(typeName.data(), qsizetype(typeName.size()));
    const QFontMetricsF metrics(nameFont);
    // Centred on the upper edge of the box, so the white fill below interrupts the frame behind
    // the name.
    const QRectF nameRect(kBoxLeft + 10, kBoxTop - metrics.height() / 2,
                          metrics.horizontalAdvance(name) + 8, metrics.height());
    p.fillRect(nameRect, Qt::white);
    p.setPen(kAccent);
    p.drawText(nameRect, Qt::AlignCenter, name);

    // The content starts below the lower half of the name and keeps clear of the frame.
    const QRectF inner = box.adjusted(8, metrics.height() / 2 + 1, -8, -3);
    switch (guide.content) {
    case Content::Formula:
        drawFormula(p, guide.lines, guide.explained, inner, uiLang);
        break;
    case Content::And:
    case Content::Or:
    case Content::Not:
    case Content::Xor:
        drawGate(p, guide.content, ys);
        break;
    case Content::Accumulation: {
        // The formula gets the left half and the chart 48 percent, with 2 percent between them.
        const QRectF left(inner.left(), inner.top(), inner.width() * 0.5, inner.height());
        const QRectF right(inner.left() + inner.width() * 0.52, inner.top(), inner.width() * 0.48,
                           inner.height());
        drawFormula(p, guide.lines, guide.explained, left, uiLang);
        drawAccumulationChart(p, right, uiLang);
        break;
    }
    case Content::Compass: {
        // The radius is at most 24, and the formula area begins 2r + 10 from the left so that it
        // clears the circle.
        const double r = std::min(inner.height() / 2, 24.0);
        drawCompass(p, QPointF(inner.left() + r + 2, inner.center().y()), r);
        drawFormula(p, guide.lines, guide.explained, inner.adjusted(2 * r + 10, 0, 0, 0), uiLang);
        break;
    }
    }

    // Output
    arrow(p, QPointF(kBoxRight, kMidY), QPointF(kBoxRight + 38, kMidY));
    p.setFont(pictureFont(uiLang, 16, true));
    p.setPen(kInk);
    p.drawText(QRectF(kBoxRight + 42, kMidY - 12, kWidth - kBoxRight - 44, 24),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Y"));
    return image;
}

} // namespace

// A cached image is returned by value at little cost, as QImage shares its pixels until one copy
// is changed. The cache has no lock and drops nothing, so calls belong on one thread, and the
// number of different ratios decides how much it holds.
QImage picture(int number, int uiLang, qreal devicePixelRatio) {
    static QHash<QString, QImage> cache;
    // The banner's own number takes this path as well, so that after it the number is either 0 or
    // that of a calculation.
    if (number <= kBanner || number >= kPictureCount) {
        number = kBanner;
    }
    // A ratio of zero or less would give an image without pixels, so it counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The banner is the same in both languages.
    const int lang = number == kBanner || uiLang != Japanese ? English : Japanese;
    // The ratio belongs to the key: a window moved to a screen with another scale gets its own
    // sharp image.
    const QString key = QStringLiteral("%1/%2/%3").arg(number).arg(lang).arg(ratio);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    // The number is one more than the calculation type, the reverse of calculationPicture().
    QImage image = number == kBanner ? drawBanner(ratio) : drawCalculation(number - 1, lang, ratio);
    cache.insert(key, image);
    return image;
}

} // namespace GuidePictures
