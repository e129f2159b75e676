#pragma once

// Every message box, question, file dialog, the colour dialog and every nested modal dialog goes
// through the one Prompter of the application, so that tests can script the answers.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;
class QDialog;
class QMessageBox;

enum class MessageIcon { None, Information, Exclamation, Question, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class Answer { Ok, Cancel, Yes, No, Save, Discard };

struct FileRequest {
    QString title;
    QString directory;     // folder to start in; empty: the current one
    QString fileName;      // proposed name (save) or empty
    QString filter;        // Qt filter text, e.g. "Setting file (*.QDP70)"
    QString defaultSuffix; // added by the dialog when the user types none
};

class Prompter {
public:
    virtual ~Prompter();

    virtual Answer message(QWidget* parent, const QString& text, MessageButtons buttons,
                           MessageIcon icon) = 0;
    virtual std::optional<QString> openFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const FileRequest& request) = 0;
    // Colours as colour references 0x00BBGGRR; nullopt when the user cancels.
    virtual std::optional<std::uint32_t> colour(QWidget* parent, std::uint32_t initial) = 0;
    // Runs a nested modal dialog and returns its result (QDialog::Accepted or Rejected).
    virtual int runModal(QDialog& dialog) = 0;
    // Shows a window that stays open beside the others, not modal; a window with
    // Qt::WA_DeleteOnClose goes when it is closed.
    virtual void showWindow(QDialog& dialog);

    // The application's prompter; a QtPrompter unless one was installed.
    static Prompter& instance();
    // Installs a prompter (not owned) in place of the default; nullptr restores the default.
    static void install(Prompter* prompter);

    // Shorthands for the common plain boxes.
    void info(QWidget* parent, const QString& text) {
        message(parent, text, MessageButtons::Ok, MessageIcon::Information);
    }
    void warn(QWidget* parent, const QString& text) {
        message(parent, text, MessageButtons::Ok, MessageIcon::Exclamation);
    }
    void plain(QWidget* parent, const QString& text) {
        message(parent, text, MessageButtons::Ok, MessageIcon::None);
    }
    bool confirm(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::Question) {
        return message(parent, text, MessageButtons::OkCancel, icon) == Answer::Ok;
    }
};

// The real dialogs of the toolkit.
class QtPrompter : public Prompter {
public:
    Answer message(QWidget* parent, const QString& text, MessageButtons buttons,
                   MessageIcon icon) override;
    std::optional<QString> openFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<std::uint32_t> colour(QWidget* parent, std::uint32_t initial) override;
    int runModal(QDialog& dialog) override;

    // The box that message() runs: an alert that assistive technology reads by its message.
    static std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const QString& text,
                                                   MessageButtons buttons, MessageIcon icon);
};
