#pragma once

// A colour swatch beside a "Change" button: a black frame one pixel wide around the colour.

#include <QWidget>

#include <cstdint>

class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    // A colour reference 0x00BBGGRR.
    std::uint32_t colour() const { return m_colour; }
    void setColour(std::uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_colour = 0;
};
