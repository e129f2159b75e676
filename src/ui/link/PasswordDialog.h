#pragma once

// The password prompt of the recorder link: one masked edit of at most six bytes in the local
// code page, opened empty and focused every time.

#include "ui/widgets/Dialog.h"

#include <string>

class QLineEdit;
class QPushButton;

class LocalCodePage;

class PasswordDialog : public Dialog {
    Q_OBJECT
public:
    enum : int { IdOk = 1, IdCancel = 2, IdPassword = 1015 };
    static constexpr int kPasswordBytes = 6;

    PasswordDialog(int uiLang, const LocalCodePage& codePage, QWidget* parent = nullptr);

    // The typed password as local-text bytes (at most kPasswordBytes).
    std::string password() const;
    void clearPassword();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Refuses what was just typed or pasted once the text no longer fits in six bytes.
    void onEditPassword();

    const LocalCodePage& m_codePage;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
