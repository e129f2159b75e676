/*
 * Measures, wraps and paints the report's text and simple marks at the output device's resolution,
 * and converts colours. Text is handled in two steps: wrap() or line() notes it in the shared
 * DrawnCharacters and lays it out, then draw() paints that stored layout, so the height used for
 * paging is the height painted. The painting methods save and restore the painter, leaving the
 * caller's pen, brush and clip as they were.
 */
#include "draw/report/ReportStyle.h"

#include "draw/report/PdfText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>
#include <QTextOption>

#include <algorithm>
#include <cmath>

// A point is 1/72 inch, so m_unit is device units per point: at 144 dpi pt(3) is 6 units. The
// device and drawn are held by reference and must outlive the style.
ReportStyle::ReportStyle(QPaintDevice& device, int uiLang, DrawnCharacters& drawn)
    : m_device(device), m_drawn(drawn), m_uiLang(uiLang), m_unit(device.logicalDpiY() / 72.0) {}

QString ReportStyle::text(Label label) const {
    const std::string_view picked = label.pick(m_uiLang);
    return QString::fromUtf8(picked.data(), qsizetype(picked.size()));
}

QFont ReportStyle::font(double points, bool bold) const {
    QFont f;
    if (m_uiLang == 0) {
        f.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic"),
                       QStringLiteral("Meiryo"), QStringLiteral("MS Gothic"),
                       QStringLiteral("IPAexGothic"), QStringLiteral("IPAGothic")});
    } else {
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"),
                       QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    }
    f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Nothing is noted in m_drawn here; the shortened text is noted once it goes through wrap() or
// line().
QString ReportStyle::elided(const QString& text, const QFont& font, double width) const {
    return QFontMetricsF(font, &m_device).elidedText(text, Qt::ElideMiddle, width);
}

namespace {

// A width of zero or less means a single unbounded line per paragraph. Lines are stacked from y =
// 0, so the final y is the total height.
WrappedText layOut(QPaintDevice& device, const QString& text, const QFont& font, double width,
                   QTextOption::WrapMode mode) {
    WrappedText wrapped;
    wrapped.layout = std::make_shared<QTextLayout>(text, font, &device);
    QTextOption option;
    option.setWrapMode(mode);
    wrapped.layout->setTextOption(option);
    wrapped.layout->setCacheEnabled(true);
    wrapped.layout->beginLayout();
    double y = 0;
    for (QTextLine line = wrapped.layout->createLine(); line.isValid();
         line = wrapped.layout->createLine()) {
        // An unwrapped line gets room to spare.
        line.setLineWidth(width > 0 ? width : 1.0e9);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The natural width is the extent of the text itself; the line width set above may be the
        // huge spare one.
        wrapped.width = std::max(wrapped.width, line.naturalTextWidth());
    }
    wrapped.layout->endLayout();
    wrapped.height = y;
    return wrapped;
}

} // namespace

WrappedText ReportStyle::wrap(const QString& text, const QFont& font, double width) const {
    m_drawn.add(text);
    // At least 1, because layOut would take zero or a negative width as a request not to wrap.
    return layOut(m_device, text, font, std::max(width, 1.0),
                  QTextOption::WrapAtWordBoundaryOrAnywhere);
}

WrappedText ReportStyle::line(const QString& text, const QFont& font) const {
    m_drawn.add(text);
    return layOut(m_device, text, font, -1, QTextOption::NoWrap);
}

void ReportStyle::draw(QPainter& painter, const WrappedText& text, QPointF topLeft,
                       const QColor& colour) {
    // A default-constructed WrappedText has no layout and draws nothing.
    if (!text.layout) {
        return;
    }
    painter.save();
    painter.setPen(colour);
    text.layout->draw(&painter, topLeft);
    painter.restore();
}

void ReportStyle::swatch(QPainter& painter, const QRectF& rect, const QColor& colour) const {
    painter.save();
    painter.setPen(QPen(Qt::black, pt(0.5)));
    painter.setBrush(colour);
    painter.drawRect(rect);
    painter.restore();
}

void ReportStyle::hatch(QPainter& painter, const QRectF& rect, int kind) const {
    if (kind <= 0 || rect.width() <= 0) {
        return;
    }
    painter.save();
    // The diagonals overrun the rectangle on both sides and are cut here; intersecting keeps a
    // clip the caller has set.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), pt(0.35)));
    const double step = pt(3);
    const double h = rect.height();
    if (kind == 3) {
        for (double y = rect.top() + step / 2; y < rect.bottom(); y += step) {
            painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
    }
    const auto diagonals = [&](bool rising) {
        // Each line moves h sideways over the height h, so starts begin h left of the rectangle to
        // fill its first corner. With left 0, h 10 and step 3 they are -10, -7, -4 and so on.
        for (double x = rect.left() - h; x < rect.right(); x += step) {
            if (rising) {
                painter.drawLine(QPointF(x, rect.bottom()), QPointF(x + h, rect.top()));
            } else {
                painter.drawLine(QPointF(x, rect.top()), QPointF(x + h, rect.bottom()));
            }
        }
    };
    if (kind == 1 || kind == 4) {
        diagonals(true);
    }
    if (kind == 2 || kind == 4) {
        diagonals(false);
    }
    painter.restore();
}

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor recordColour(unsigned colour) {
    return QColor(int(colour & 0xFFu), int((colour >> 8) & 0xFFu), int((colour >> 16) & 0xFFu));
}

QColor textOn(const QColor& background) {
    // Relative luminance of sRGB, weights as the usual formula has them.
    const double y =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    // Pure green weighs 0.7152 and gets black text, pure red 0.2126 and gets white.
    return y > 0.45 ? QColor(Qt::black) : QColor(Qt::white);
}

std::optional<QColor> reportColour(const QString& value) {
    static const QRegularExpression pattern(
        QStringLiteral("^RGB\\((\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\)$"));
    const QRegularExpressionMatch m = pattern.match(value);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const int r = m.captured(1).toInt();
    const int g = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    // The pattern admits up to 999, so "RGB(256.0.0)" matches but is turned down here.
    if (r > 255 || g > 255 || b > 255) {
        return std::nullopt;
    }
    return QColor(r, g, b);
}
