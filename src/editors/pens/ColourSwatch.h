#pragma once

// A colour swatch beside a "Change" button: a black frame one pixel wide around the colour.

#include "image/SettingImage.h"

#include <QWidget>

class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    Colour colour() const { return m_colour; }
    void setColour(Colour colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour = 0;
};
