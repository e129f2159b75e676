#include "ui/editors/common/ListPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ListPicker::ListPicker(int uiLang, const char* englishTitle, const char* japaneseTitle,
                       QWidget* parent)
    : Dialog(uiLang, parent) {
    setWindowTitle(QString::fromUtf8(englishTitle));
    setJapaneseTitle(QString::fromUtf8(japaneseTitle));
    m_list = reg(IdList, new QComboBox(this));
    m_list->setMinimumWidth(180);
    auto* ok = reg(IdOk, new QPushButton(QStringLiteral("OK"), this));
    auto* cancel = reg(IdCancel, new QPushButton(QStringLiteral("Cancel"), this));
    setJapaneseText(cancel, QString::fromUtf8("ｷｬﾝｾﾙ"));
    ok->setDefault(true);
    cancel->setAutoDefault(false);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
