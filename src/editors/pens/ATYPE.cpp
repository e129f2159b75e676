/*
 * Fills the list with the rows offered for this image, from row 0 without gaps, so a list position
 * is also a table row.
 */
#include "editors/pens/ATYPE.h"

#include "editors/pens/AnalogTypeTable.h"

#include <QComboBox>

ATYPE::ATYPE(const SettingImage& image, int row, int uiLang, QWidget* parent)
    : ListPicker(uiLang, "Analog type select", "ｱﾅﾛｸﾞﾀｲﾌﾟ選択", parent), m_row(row) {

    const int offered = AnalogTypeTable::offeredRowCount(image);
    for (int r = 0; r < offered; ++r) {
        const std::string_view name = AnalogTypeTable::typeName(r, uiLang);
        list()->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    list()->setCurrentIndex(row >= 0 && row < offered ? row : -1);
}

void ATYPE::done(int result) {
    // Cancelling, or accepting with nothing selected, keeps the row given in, even one beyond the
    // offered rows.
    if (result == QDialog::Accepted && list()->currentIndex() >= 0) {
        m_row = list()->currentIndex();
    }
    ListPicker::done(result);
}
