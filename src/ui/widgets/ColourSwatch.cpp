#include "ui/widgets/ColourSwatch.h"

#include "ui/widgets/ColourRef.h"

#include <QPainter>

namespace {

constexpr int kFrameWidth = 1;

} // namespace

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourSwatch::setColour(std::uint32_t colour) {
    if (colour != m_colour) {
        m_colour = colour;
        update();
    }
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth),
                     colourFromRef(m_colour));
}
