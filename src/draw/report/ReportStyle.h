#pragma once

// Fonts, colours and wrapped text of the printed report, measured at the resolution of the device
// the report is drawn on. Lengths are in device units; pt() converts from points.

#include "core/platform/Label.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <string_view>

class QPaintDevice;
class QPainter;
class QRectF;

// A text broken into lines for a width; kept so that measuring and drawing lay it out once.
struct WrappedText {
    std::shared_ptr<QTextLayout> layout;
    double width = 0; // of the widest line
    double height = 0;
};

class DrawnCharacters;

class ReportStyle {
public:
    // Every text laid out is noted in drawn.
    ReportStyle(QPaintDevice& device, int uiLang, DrawnCharacters& drawn);

    int uiLang() const { return m_uiLang; }
    double pt(double points) const { return points * m_unit; }
    QString text(Label label) const;

    // The UI language's sans-serif face; shaping is off so that the PDF's text map names every
    // glyph by the character drawn (no ligatures, no substituted digits).
    QFont font(double points, bool bold = false) const;

    // Wraps at word boundaries, or anywhere inside a word longer than the width.
    WrappedText wrap(const QString& text, const QFont& font, double width) const;
    // One line, not wrapped.
    WrappedText line(const QString& text, const QFont& font) const;
    // The text shortened in its middle with an ellipsis to fit the width.
    QString elided(const QString& text, const QFont& font, double width) const;
    static void draw(QPainter& painter, const WrappedText& text, QPointF topLeft,
                     const QColor& colour);

    // A colour swatch with a thin black frame.
    void swatch(QPainter& painter, const QRectF& rect, const QColor& colour) const;
    // Hatching lines across a rectangle: kind 0 none, 1 rising, 2 falling, 3 level, 4 crossed.
    void hatch(QPainter& painter, const QRectF& rect, int kind) const;

    static QColor ink() { return {0x10, 0x10, 0x10}; }
    static QColor muted() { return {0x60, 0x60, 0x60}; }
    static QColor rule() { return {0xA0, 0xA0, 0xA0}; }
    static QColor shade() { return {0xEC, 0xEC, 0xEC}; }
    static QColor headingShade() { return {0xD8, 0xD8, 0xD8}; }

private:
    QPaintDevice& m_device;
    DrawnCharacters& m_drawn;
    int m_uiLang;
    double m_unit;
};

// The record's 0x00BBGGRR colour.
QColor recordColour(unsigned colour);
// Black or white, whichever reads better on the colour.
QColor textOn(const QColor& background);
// The colour of a report value "RGB(r.g.b)".
std::optional<QColor> reportColour(const QString& value);
