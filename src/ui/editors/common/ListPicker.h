#pragma once

// The pickers of the grid editors: one drop-down list above OK and Cancel.

#include "core/platform/Label.h"
#include "ui/widgets/Dialog.h"

class QComboBox;

class ListPicker : public Dialog {
    Q_OBJECT
public:
    enum : int { IdOk = 1, IdCancel = 2, IdList = 1001 };

protected:
    ListPicker(int uiLang, Label title, QWidget* parent);

    QComboBox* list() const { return m_list; }

private:
    QComboBox* m_list = nullptr;
};
