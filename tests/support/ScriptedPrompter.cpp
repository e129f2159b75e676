/*
 * Each request is recorded first and then takes the front of the queue of its kind; when that
 * queue is empty a fixed default answers. Nested dialogs run their script directly on the shown
 * dialog, with no event loop, and windows that are not modal take the same path. The program
 * reaches a prompter through one installed pointer, which PrompterScope swaps for a scope and the
 * test listener sets back before each test.
 */
#include "support/ScriptedPrompter.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

bool offers(MessageButtons buttons, Answer a) {
    switch (buttons) {
    case MessageButtons::Ok:
        return a == Answer::Ok;
    case MessageButtons::OkCancel:
        return a == Answer::Ok || a == Answer::Cancel;
    case MessageButtons::YesNo:
        return a == Answer::Yes || a == Answer::No;
    case MessageButtons::YesNoCancel:
        return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    case MessageButtons::SaveDiscardCancel:
        return a == Answer::Save || a == Answer::Discard || a == Answer::Cancel;
    }
    return false;
}

} // namespace

QStringList ScriptedPrompter::messageTexts() const {
    QStringList texts;
    for (const Message& m : messages) {
        texts << m.text;
    }
    return texts;
}

bool ScriptedPrompter::scriptEmpty() const {
    return m_answers.empty() && m_files.empty() && m_colours.empty() && m_modals.empty();
}

// Takes no lock, so a thread that can still call message() must have ended first.
void ScriptedPrompter::reset() {
    messages.clear();
    fileCalls.clear();
    colourCalls.clear();
    modalCalls.clear();
    m_answers.clear();
    m_files.clear();
    m_colours.clear();
    m_modals.clear();
}

Answer ScriptedPrompter::message(QWidget*, const QString& text, MessageButtons buttons,
                                 MessageIcon icon) {
    // Held over both the record and the answer, so that with two threads the nth message still
    // gets the nth answer.
    const std::lock_guard lock(m_messageMutex);
    messages.push_back({text, buttons, icon});
    if (m_answers.empty()) {
        // Changed settings are let go without writing a file the test did not ask for.
        if (buttons == MessageButtons::SaveDiscardCancel) {
            return Answer::Discard;
        }
        const bool yesNo =
            buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
        return yesNo ? Answer::Yes : Answer::Ok;
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    // A scripted answer the box does not offer means the code showed the wrong buttons.
    if (!offers(buttons, a)) {
        // Not fatal: the answer is used up and returned all the same, and the test runs on.
        ADD_FAILURE() << "scripted answer " << static_cast<int>(a)
                      << " is not a button of the box: " << text.toStdString();
    }
    return a;
}

// No script left and a scripted nullopt both come back as a cancel, but the second uses up its
// entry. The name is moved out before pop_front() destroys it.
std::optional<QString> ScriptedPrompter::nextFile() {
    if (m_files.empty()) {
        return std::nullopt;
    }
    // Taken apart by hand: GCC 12 at -O3 misreads a moved optional<QString> as uninitialised.
    const bool chosen = m_files.front().has_value();
    QString name = chosen ? std::move(*m_files.front()) : QString();
    m_files.pop_front();
    if (!chosen) {
        return std::nullopt;
    }
    return name;
}

std::optional<QString> ScriptedPrompter::openFileName(QWidget*, const FileRequest& request) {
    fileCalls.push_back({false, request});
    return nextFile();
}

std::optional<QString> ScriptedPrompter::saveFileName(QWidget*, const FileRequest& request) {
    fileCalls.push_back({true, request});
    return nextFile();
}

std::optional<std::uint32_t> ScriptedPrompter::colour(QWidget*, std::uint32_t initial) {
    colourCalls.push_back(initial);
    if (m_colours.empty()) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> c = m_colours.front();
    m_colours.pop_front();
    return c;
}

int ScriptedPrompter::runModal(QDialog& dialog) {
    ModalScript script;
    if (!m_modals.empty()) {
        // Taken off the queue before it runs, so a dialog opened from inside this script gets the
        // next one: with A and B queued, B runs while A is still on its way.
        script = std::move(m_modals.front());
        m_modals.pop_front();
    }
    // Shown as exec() would show it (the dialog initialises as it opens), but without a loop.
    dialog.show();
    // Recorded before the script runs, so an outer dialog comes ahead of those nested in it.
    modalCalls.push_back(
        {QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle()});
    const int result = script ? script(dialog) : QDialog::Rejected;
    // A script that clicked the dialog's own button has closed it already. The caller still gets
    // the script's return value, not the dialog's result(), so the two should agree.
    if (dialog.isVisible()) {
        dialog.done(result);
    }
    return result;
}

void ScriptedPrompter::showWindow(QDialog& dialog) {
    const QPointer<QDialog> guard(&dialog);
    runModal(dialog);
    // Deletion waits for the event loop, so the caller's reference outlives this call. Without the
    // attribute the dialog stays its owner's.
    if (guard && guard->testAttribute(Qt::WA_DeleteOnClose)) {
        guard->deleteLater();
    }
}

PrompterScope::PrompterScope(Prompter& prompter) : m_previous(&Prompter::instance()) {
    Prompter::install(&prompter);
}

// Scopes must end in the reverse order of their start, and the prompter must outlive its scope.
PrompterScope::~PrompterScope() {
    Prompter::install(m_previous);
}

ScriptedPrompter& defaultPrompter() {
    static ScriptedPrompter prompter;
    return prompter;
}

namespace {

// OnTestStart comes before the fixture is constructed, so a fixture's constructor can already
// queue answers.
class ResetPrompter : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        defaultPrompter().reset();
        Prompter::install(&defaultPrompter());
    }
};

} // namespace

int runUiTests(int& argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Suite-wide set-up runs before the first OnTestStart and needs a prompter too.
    Prompter::install(&defaultPrompter());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetPrompter);
    return RUN_ALL_TESTS();
}

} // namespace testsupport
