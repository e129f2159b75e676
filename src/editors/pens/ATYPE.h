#pragma once

// The analog type picker of the input pen grid: one drop-down list of the types that the storing
// interval allows, in row order. It hands back the chosen row.

#include "image/SettingImage.h"
#include "platform/Dialog.h"

class QComboBox;
class QPushButton;

class ATYPE : public platform::Dialog {
    Q_OBJECT
public:
    enum : int { IdOk = 1, IdCancel = 2, IdList = 1001 };

    // `row` is the pen's current type row; a row beyond the offered ones selects nothing.
    ATYPE(const SettingImage& image, int row, int uiLang, QWidget* parent = nullptr);

    // After OK: the position of the selected entry, or the row given in when none is selected.
    int row() const { return m_row; }

    void done(int result) override;

private:
    QComboBox* m_list = nullptr;
    int m_row;
};
