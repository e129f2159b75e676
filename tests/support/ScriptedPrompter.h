#pragma once

// A Prompter for tests: records every message, file and colour request and nested dialog, and
// answers from a script. An empty script answers Ok (Yes for a yes/no box, Discard for the
// question about changed settings), cancel for files and colours, and Rejected for dialogs, so
// no test ever waits on a window.

#include "support/QtPrinters.h"
#include "ui/widgets/Prompter.h"

#include <QDialog>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

// The folder a file dialog opens in while the profile remembers none: on Windows the user's
// documents, elsewhere the dialog's own choice (empty).
inline QString unrememberedFolder() {
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    return {};
#endif
}

class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString text;
        MessageButtons buttons;
        MessageIcon icon;
    };
    struct FileCall {
        bool save;
        FileRequest request;
    };
    struct ModalCall {
        QString className; // the dialog's class, e.g. "PenEditor" (needs Q_OBJECT)
        QString title;     // its title once open (after the language was applied)
    };
    using ModalScript = std::function<int(QDialog&)>;

    // Script: each call takes the next answer of its kind.
    void answer(Answer a) { m_answers.push_back(a); }
    void file(std::optional<QString> name) { m_files.push_back(std::move(name)); }
    void colourAnswer(std::optional<std::uint32_t> colour) { m_colours.push_back(colour); }
    // Drives the open dialog (fill fields, click buttons) and returns its result. A dialog the
    // script leaves open is closed with that result.
    void modal(ModalScript script) { m_modals.push_back(std::move(script)); }

    // What was asked, in order.
    std::vector<Message> messages;
    std::vector<FileCall> fileCalls;
    std::vector<std::uint32_t> colourCalls; // the initial colours
    std::vector<ModalCall> modalCalls;

    QStringList messageTexts() const;
    const Message* lastMessage() const { return messages.empty() ? nullptr : &messages.back(); }
    // Answers not yet used.
    bool scriptEmpty() const;
    // Forgets the records and the script.
    void reset();

    Answer message(QWidget* parent, const QString& text, MessageButtons buttons,
                   MessageIcon icon) override;
    std::optional<QString> openFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<std::uint32_t> colour(QWidget* parent, std::uint32_t initial) override;
    int runModal(QDialog& dialog) override;
    // A window that is not modal runs the next modal script as a modal dialog would, so a test
    // sees it the same way; the window then goes as closing it would make it go.
    void showWindow(QDialog& dialog) override;

private:
    std::optional<QString> nextFile();

    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_files;
    std::deque<std::optional<std::uint32_t>> m_colours;
    std::deque<ModalScript> m_modals;
    // A later start of the program may run on a thread of its own and show its message there.
    std::mutex m_messageMutex;
};

// Installs a prompter for the scope and puts the previous one back.
class PrompterScope {
public:
    explicit PrompterScope(Prompter& prompter);
    ~PrompterScope();
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

private:
    Prompter* m_previous;
};

// The prompter that the UI tests' main installs for tests that install none of their own; it is
// reset before each test.
ScriptedPrompter& defaultPrompter();

// The UI tests' main once the application exists: runs every test with the default prompter
// installed and reset before each.
int runUiTests(int& argc, char** argv);

} // namespace testsupport
