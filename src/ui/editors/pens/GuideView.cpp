#include "ui/editors/pens/GuideView.h"

#include <QPaintEngine>
#include <QPainter>

namespace GuidePictures {

View::View(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
}

void View::setPicture(int number, int uiLang) {
    if (number != m_number || uiLang != m_uiLang) {
        m_number = number;
        m_uiLang = uiLang;
        update();
    }
}

void View::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The device really painted on: the screen's backing store, or an image the widget is
    // rendered into.
    const QPaintDevice* target =
        p.paintEngine() != nullptr ? p.paintEngine()->paintDevice() : nullptr;
    const qreal ratio = target != nullptr ? target->devicePixelRatioF() : devicePixelRatioF();
    p.drawImage(QPointF(0, 0), picture(m_number, m_uiLang, ratio));
}

} // namespace GuidePictures
