#pragma once

// A colour swatch beside a "Change" button: a black frame one pixel wide around the colour. For
// assistive technology it is a picture named by its colour's components.

#include "core/platform/Locale.h"

#include <QWidget>

#include <cstdint>

class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    // A colour reference 0x00BBGGRR.
    std::uint32_t colour() const { return m_colour; }
    void setColour(std::uint32_t colour);

    // The language of the accessible name (a dialog sets it as it registers the swatch).
    void setUiLang(int uiLang);

    // "Red 255, green 0, blue 0" in the UI language.
    static QString colourName(std::uint32_t colour, int uiLang);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateName();

    std::uint32_t m_colour = 0;
    int m_uiLang = English;
};
