/*
 * Fills a combo box from an option list, clearing it first so that refilling never duplicates
 * entries.
 */
#include "app/OptionListBox.h"

#include "app/OptionLists.h"
#include "platform/Dialog.h"

#include <QComboBox>

void fillOptionList(QComboBox* box, int list, int uiLang) {
    box->clear();
    for (const std::string_view entry : OptionLists::entries(list, uiLang)) {
        box->addItem(platform::utf8(entry));
    }
}
