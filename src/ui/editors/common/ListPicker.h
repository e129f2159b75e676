#pragma once

// The pickers of the grid editors: one drop-down list above OK and Cancel. Also the one way the
// editors connect a list's choices to a change handler.

#include "core/platform/Label.h"
#include "ui/widgets/Dialog.h"

#include <functional>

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

// Runs `handler` when the user chooses an entry other than the one the list showed: activated()
// fires also when the shown entry is picked again, and that must change nothing. The entry shown
// is the one the list holds when control is back in the event loop (where every pick of a user
// starts), so a change made from code, in a handler or a load, counts as shown.
void onNewChoice(QComboBox* box, QObject* context, std::function<void()> handler);
