/*
 * Builds the dialog frame that pickers derive from, with a list they fill and read through list(),
 * and filters combo box activations down to real changes for the editors.
 */
#include "ui/editors/common/ListPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

ListPicker::ListPicker(int uiLang, Label title, QWidget* parent) : Dialog(uiLang, parent) {
    setWindowTitle(utf8(title.en));
    setJapaneseTitle(utf8(title.ja));
    m_list = reg(IdList, new QComboBox(this));
    m_list->setMinimumWidth(180);
    auto* ok = reg(IdOk, new QPushButton(QStringLiteral("OK"), this));
    auto* cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    ok->setDefault(true);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void onNewChoice(QComboBox* box, QObject* context, std::function<void()> handler) {
    // Both lambdas outlive this call and must see the same index, so it is shared on the heap.
    const auto shown = std::make_shared<int>(box->currentIndex());
    // A user's pick changes the index and reports it at once, before this queued update runs.
    QObject::connect(
        box, &QComboBox::currentIndexChanged, box, [box, shown] { *shown = box->currentIndex(); },
        Qt::QueuedConnection);
    QObject::connect(box, &QComboBox::activated, context,
                     [box, shown, handler = std::move(handler)](int index) {
                         // With entry 2 shown, picking 2 again skips the handler and picking 0
                         // runs it. The index is read again afterwards because the handler may
                         // itself have moved the list.
                         const bool changed = index != *shown;
                         if (changed) {
                             handler();
                         }
                         *shown = box->currentIndex();
                     });
}
