/*
 * Fills a drop-down list with type names so that list index equals type row, then hands the index
 * back as the chosen row after OK.
 */
#include "ui/editors/pens/AnalogTypePicker.h"

#include "core/record/AnalogTypes.h"

#include <QComboBox>

AnalogTypePicker::AnalogTypePicker(const SettingImage& image, int row, int uiLang, QWidget* parent)
    : ListPicker(uiLang, {"ｱﾅﾛｸﾞﾀｲﾌﾟ選択", "Analog type select"}, parent), m_row(row) {

    const int offered = AnalogTypes::offeredRowCount(image);
    for (int r = 0; r < offered; ++r) {
        list()->addItem(utf8(AnalogTypes::typeName(r, uiLang)));
    }
    // Index -1 clears the selection, so OK without a choice keeps the old row.
    list()->setCurrentIndex(row >= 0 && row < offered ? row : -1);
}

void AnalogTypePicker::done(int result) {
    if (result == QDialog::Accepted && list()->currentIndex() >= 0) {
        m_row = list()->currentIndex();
    }
    ListPicker::done(result);
}
