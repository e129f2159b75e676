#pragma once

// The analog type picker of the input pen grid: one drop-down list of the types that the storing
// interval allows, in row order. It hands back the chosen row.

#include "core/record/SettingImage.h"
#include "ui/editors/common/ListPicker.h"

class AnalogTypePicker : public ListPicker {
    Q_OBJECT
public:
    // `row` is the pen's current type row; a row beyond the offered ones selects nothing.
    AnalogTypePicker(const SettingImage& image, int row, int uiLang, QWidget* parent = nullptr);

    // After OK: the position of the selected entry, or the row given in when none is selected.
    int row() const { return m_row; }

    void done(int result) override;

private:
    int m_row;
};
