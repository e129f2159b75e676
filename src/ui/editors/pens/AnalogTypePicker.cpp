#include "ui/editors/pens/AnalogTypePicker.h"

#include "core/record/AnalogTypes.h"

#include <QComboBox>

AnalogTypePicker::AnalogTypePicker(const SettingImage& image, int row, int uiLang, QWidget* parent)
    : ListPicker(uiLang, "Analog type select", "ｱﾅﾛｸﾞﾀｲﾌﾟ選択", parent), m_row(row) {

    const int offered = AnalogTypes::offeredRowCount(image);
    for (int r = 0; r < offered; ++r) {
        const std::string_view name = AnalogTypes::typeName(r, uiLang);
        list()->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    list()->setCurrentIndex(row >= 0 && row < offered ? row : -1);
}

void AnalogTypePicker::done(int result) {
    if (result == QDialog::Accepted && list()->currentIndex() >= 0) {
        m_row = list()->currentIndex();
    }
    ListPicker::done(result);
}
