/*
 * Fills drop-down lists and names calculation types from the shared option texts, converted from
 * UTF-8.
 */
#include "ui/widgets/ChoiceListBox.h"

#include "core/platform/Locale.h"
#include "core/record/ChoiceLists.h"
#include "ui/widgets/Dialog.h"

#include <QComboBox>

void fillOptionList(QComboBox* box, ChoiceList list, int uiLang) {
    // Clearing loses the selection, so the stored value has to be selected again after filling.
    box->clear();
    for (const std::string_view entry : ChoiceLists::entries(list, uiLang)) {
        box->addItem(utf8(entry));
    }
}

QString calcTypeName(int type, int uiLang) {
    const std::string_view name =
        ChoiceLists::calcTypeName(type, uiLang == Japanese ? Japanese : English);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}
