/*
 * Paints a framed colour and keeps its accessible name in step with it. A new colour or language
 * goes through updateName(), which rebuilds the spoken text from the stored colour, while only a
 * changed colour also requests a repaint.
 */
#include "ui/widgets/ColourSwatch.h"

#include "ui/widgets/ColourRef.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <mutex>

namespace {

constexpr int kFrameWidth = 1;

// A swatch shows a colour and does nothing else: a graphic, not a generic pane.
QAccessibleInterface* swatchFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ColourSwatch") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    // Null passes the object on to the other accessibility factories.
    return nullptr;
}

} // namespace

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(swatchFactory); });
    // Qt skips erasing the background, so paintEvent must cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateName();
}

void ColourSwatch::setColour(std::uint32_t colour) {
    if (colour != m_colour) {
        m_colour = colour;
        updateName();
        update();
    }
}

void ColourSwatch::setUiLang(int uiLang) {
    m_uiLang = uiLang;
    updateName();
}

QString ColourSwatch::colourName(std::uint32_t colour, int uiLang) {
    const QColor c = colourFromRef(colour);
    const QString format = uiLang == Japanese ? QString::fromUtf8("赤 %1、緑 %2、青 %3")
                                              : QStringLiteral("Red %1, green %2, blue %3");
    // For example, 0x00C08040 reads as red 64, green 128, blue 192.
    return format.arg(c.red()).arg(c.green()).arg(c.blue());
}

void ColourSwatch::updateName() {
    setAccessibleName(colourName(m_colour, m_uiLang));
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The inset leaves the black fill visible as the frame: 20 by 10 pixels hold 18 by 8 of
    // colour.
    painter.fillRect(rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth),
                     colourFromRef(m_colour));
}
