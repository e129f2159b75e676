#include "ui/link/PasswordDialog.h"

#include "core/platform/LocalCodePage.h"
#include "ui/editors/common/EditFilters.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PasswordDialog::PasswordDialog(int uiLang, const LocalCodePage& codePage, QWidget* parent)
    : Dialog(uiLang, parent), m_codePage(codePage) {
    setWindowTitle(u"Enter Password"_s);
    setJapaneseTitle(u"ﾊﾟｽﾜｰﾄﾞ入力"_s);

    m_edit = reg(IdPassword, new QLineEdit(this));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(kPasswordBytes);
    connect(m_edit, &QLineEdit::textEdited, this, &PasswordDialog::onEditPassword);

    m_ok = makeButton(IdOk, {"", "OK"});
    m_cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    // Enter on a focused button presses that button, anywhere else OK.
    m_ok->setAutoDefault(true);
    m_cancel->setAutoDefault(true);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_edit);
    column->addLayout(buttons);
    setMinimumWidth(240);
}

std::string PasswordDialog::password() const {
    std::string bytes = m_codePage.fromUi(m_edit->text());
    // Text set from code bypasses the keystroke filter: never hand out more than six bytes.
    if (bytes.size() > kPasswordBytes) {
        bytes.resize(kPasswordBytes);
    }
    return bytes;
}

void PasswordDialog::clearPassword() {
    m_edit->clear();
}

void PasswordDialog::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // Every opening starts afresh, whatever was typed for an earlier exchange.
    m_edit->clear();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void PasswordDialog::onEditPassword() {
    // A two-byte character can make six characters more than six bytes.
    EditFilters::limitLocalBytes(m_edit, m_codePage, kPasswordBytes);
}
