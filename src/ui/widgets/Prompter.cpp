/*
 * Asks the user things through one replaceable object: message boxes, file names, a colour, nested
 * dialogs. Prompter::instance() hands out the installed prompter, or else a built-in QtPrompter
 * that uses the Qt dialogs. The QtPrompter questions block in a nested event loop until the user
 * is done, then turn the toolkit's result into an Answer or an optional, which is empty when
 * nothing was chosen. showWindow() alone returns at once, with its window still open.
 */
#include "ui/widgets/Prompter.h"

#include "ui/widgets/ColourRef.h"

#include <QColor>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// This pointer is not owned and nothing here deletes it, so an installed prompter has to stay
// alive until install() is called with another one or with nullptr.
Prompter* s_installed = nullptr;

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Serves both opening and saving; save adds the suffix handling and leaves out the toolkit's
// overwrite question. The result is the first selected file, or nothing when the user cancels.
std::optional<QString> runFileDialog(QWidget* parent, const FileRequest& request, bool save) {
    QFileDialog dialog(parent, request.title, request.directory, request.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The program asks its own overwrite question about the final name (after its extension).
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (save) {
        // A name typed without an extension gets the one of the filter the user picked.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& f) {
                             // Takes the extension out of a filter with a single pattern: in
                             // "Setting file (*.QDP70)" star is 13 and end is 21, so 5 characters
                             // from 16 on give "QDP70". A filter without "(*." gives star -1, and
                             // one with several patterns has a space between the brackets; both
                             // leave the suffix as it was.
                             const qsizetype star = f.indexOf(QStringLiteral("(*."));
                             const qsizetype end = f.indexOf(u')', star);
                             if (star >= 0 && end > star + 3 &&
                                 !f.mid(star + 3, end - star - 3).contains(u' ')) {
                                 dialog.setDefaultSuffix(f.mid(star + 3, end - star - 3));
                             }
                         });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) {
        return std::nullopt;
    }
    return files.front();
}

} // namespace

Prompter::~Prompter() = default;

// The toolkit prompter is built on the first call, even if another one is installed, and lives
// until the program ends. Ask again for each use rather than keep the reference, as install() may
// change the answer.
Prompter& Prompter::instance() {
    static QtPrompter toolkit;
    return s_installed != nullptr ? *s_installed : toolkit;
}

void Prompter::install(Prompter* prompter) {
    s_installed = prompter;
}

// Builds the box without running it, so that it can be looked at without blocking. The caller owns
// the box even when it has a parent.
std::unique_ptr<QMessageBox> QtPrompter::messageBox(QWidget* parent, const QString& text,
                                                    MessageButtons buttons, MessageIcon icon) {
    auto box = std::make_unique<QMessageBox>(boxIcon(icon), QStringLiteral("QUELDBLD"), text,
                                             QMessageBox::NoButton, parent);
    // The alert is announced by its name, which would otherwise be the program's title.
    box->setAccessibleName(text);
    // The default button, pressed by Enter, is the affirmative one in each set.
    switch (buttons) {
    case MessageButtons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        break;
    case MessageButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Yes);
        break;
    case MessageButtons::SaveDiscardCancel:
        // The toolkit's own buttons, which its translations name in the UI language.
        box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Save);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    }
    return box;
}

Answer QtPrompter::message(QWidget* parent, const QString& text, MessageButtons buttons,
                           MessageIcon icon) {
    const std::unique_ptr<QMessageBox> box = messageBox(parent, text, buttons, icon);
    switch (box->exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    // A box with OK alone has no way to refuse, so closing it counts as Ok; any other set falls
    // back to Cancel.
    default:
        // Closed without a button (a yes/no box cannot be closed that way).
        return buttons == MessageButtons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<QString> QtPrompter::openFileName(QWidget* parent, const FileRequest& request) {
    return runFileDialog(parent, request, false);
}

std::optional<QString> QtPrompter::saveFileName(QWidget* parent, const FileRequest& request) {
    return runFileDialog(parent, request, true);
}

std::optional<std::uint32_t> QtPrompter::colour(QWidget* parent, std::uint32_t initial) {
    const QColor chosen = QColorDialog::getColor(colourFromRef(initial), parent);
    // An invalid colour is how the toolkit reports a cancel. It must not become a number, because
    // 0 is a real colour reference, black.
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return colourRef(chosen);
}

// Returns while the window is still open, so the dialog must outlive the caller's scope. Modality
// is set before show() because a change has no effect on a visible window; raise() and
// activateWindow() bring forward a window that was already open behind others.
void Prompter::showWindow(QDialog& dialog) {
    dialog.setModal(false);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

int QtPrompter::runModal(QDialog& dialog) {
    return dialog.exec();
}
