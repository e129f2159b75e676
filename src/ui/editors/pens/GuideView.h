#pragma once

// The pen editor's guide picture on screen.

#include "draw/pens/GuidePictures.h"

#include <QWidget>

namespace GuidePictures {

// Shows one picture, drawn for the pixel ratio of whatever it is painted on.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    void setPicture(int number, int uiLang);
    int number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number = kBanner;
    int m_uiLang = 0;
};

} // namespace GuidePictures
