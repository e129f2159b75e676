#pragma once

// The online operations of the GUI: one link exchange at a time, run on a worker thread behind a
// modal progress window so that the program keeps painting. Everything the user sees (the
// password prompt, the WriteAll question, the outcome message) happens on the UI thread; the
// worker asks for it and waits.

#include "core/link/LinkExchange.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <QMutex>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class LocalCodePage;

// The command that has the password prompt shown on the UI thread.
constexpr int PasswordCommand = 110;
constexpr int kPasswordPollMs = 200;

enum class PasswordState : int {
    Idle = 0,    // no handshake running
    Pending = 1, // the exchange waits for the prompt
    Entered = 2, // the user gave a password (in LinkPassword)
    Cancelled = -1,
};

// The password handshake between the exchange (worker thread) and the prompt (UI thread).
class PasswordHandshake {
public:
    PasswordHandshake() = default;
    ~PasswordHandshake();
    PasswordHandshake(const PasswordHandshake&) = delete;
    PasswordHandshake& operator=(const PasswordHandshake&) = delete;

    // Exchange side: the state becomes pending before the command is sent.
    void begin();
    // Waits in steps of kPasswordPollMs while the state is pending, then reads it and sets it back
    // to idle: the password when one was entered. LinkPassword is cleared once handed over.
    std::optional<QByteArray> await();

    // UI side: the password typed (local-text bytes, at most six are kept), or the prompt
    // cancelled.
    void enter(const std::string& local);
    void cancel();

    PasswordState state() const;
    // Zero-fills LinkPassword.
    void clear();

private:
    void settle(PasswordState state);

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    PasswordState m_passwordState = PasswordState::Idle;
    static constexpr std::size_t kPasswordBytes = 6;
    // LinkPassword: the password zero-padded to six bytes, plus a zero byte.
    std::array<char, kPasswordBytes + 1> m_linkPassword{};
};

// Whether the user may still end an exchange: until a write sends its first block. Both threads
// move it on: the window's Cancel asks, the write's start commits, and only the first of them
// counts, so a write is never cancelled half way nor started after a Cancel was granted.
class LinkCancel {
public:
    // Open -> Requested; false once the write has begun.
    bool request();
    // Open -> Committed; false when a Cancel came first.
    bool commit();
    bool requested() const { return m_state.load() == Requested; }
    bool committed() const { return m_state.load() == Committed; }

private:
    enum State : int { Open, Requested, Committed };
    std::atomic<int> m_state{Open};
};

// The modal window shown while an exchange runs: what is being done, "Block n of m", and Cancel
// until a write has begun. It also handles the commands the exchange sends to the UI thread.
class OnlineProgressDlg : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdCancel = 2,
        IdActionLabel = 1001,
        IdBlockLabel = 1002,
        IdProgressBar = 1003,
        IdNoteLabel = 1004,
    };

    OnlineProgressDlg(int uiLang, const LocalCodePage& codePage, PasswordHandshake& handshake,
                      LinkCancel& cancel, LinkOperation operation, const QString& address,
                      QWidget* parent = nullptr);

    // A title other than the operation's, for work that is not one operation (Compare).
    void setTitle(Label title);

    // Commands from the exchange; PasswordCommand runs the prompt and settles the handshake.
    void onCommand(int id);
    void onPasswordCommand();
    // The WriteAll question, with the recorder's address on a second line: true on OK.
    bool askWriteAll(const QString& question);
    void showProgress(int done, int count);
    // The exchange is over: the window closes.
    void finish();
    // Cancel: the exchange is asked to end without changing anything, unless a write has begun.
    void onCancel();

    QString blockText() const;
    void setProgressObserver(std::function<void(OnlineProgressDlg&, int, int)> observer) {
        m_progressObserver = std::move(observer);
    }

public slots:
    // Escape is Cancel; the window itself closes only when the exchange is over.
    void reject() override;

private:
    // Once a write has begun: Cancel is off, and the window says why.
    void showCommitted();

    const LocalCodePage& m_codePage;
    PasswordHandshake& m_handshake;
    LinkCancel& m_cancel;
    QString m_address;
    QLabel* m_action = nullptr;
    QLabel* m_blocks = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_cancelButton = nullptr;
    std::function<void(OnlineProgressDlg&, int, int)> m_progressObserver;
    bool m_running = true;
};

class OnlineRunner {
public:
    // `parent` is the window the progress window and the outcome message belong to.
    OnlineRunner(QWidget* parent, int uiLang, const LocalCodePage& codePage,
                 LinkOptions options = {});

    // Runs one operation with `image` (the address and, for writes, the bytes to send) and shows
    // its outcome. A successful Read replaces `image` with the received record (which keeps the
    // address it was read from) and calls `reload` before the success message; any other outcome
    // leaves `image` unchanged. Returns the outcome without the received record.
    // After the window's Cancel nothing is shown and a Read changes nothing; only an operation
    // that the recorder carried out all the same (it could not be stopped in time) is reported.
    LinkOutcome run(LinkOperation operation, SettingImage& image,
                    const std::function<void()>& reload = {});
    // Whether the last run was cancelled in its window.
    bool cancelled() const { return m_cancelled; }

    // Called on the UI thread after the window showed a progress step.
    void
    setProgressObserver(std::function<void(OnlineProgressDlg&, int done, int count)> observer) {
        m_progressObserver = std::move(observer);
    }

private:
    QWidget* m_parent;
    int m_uiLang;
    const LocalCodePage& m_codePage;
    LinkOptions m_options;
    std::function<void(OnlineProgressDlg&, int, int)> m_progressObserver;
    bool m_cancelled = false;
};

// How work behind the progress window ended.
enum class ProgressEnd {
    Done,
    Cancelled, // the user cancelled in the window
    NoAddress, // the address is 0.0.0.0: "No IP address is set." was shown, nothing was run
};

// Runs `work` on a worker thread behind the progress window titled for `operation` (or `title`),
// with the password prompt, the write question, progress and Cancel as for the online buttons,
// and shows no outcome (the caller reports). A password given serves every exchange of `work`.
// `address` is the recorder's, as the window names it; 0.0.0.0 is refused before anything runs.
ProgressEnd runBehindProgress(QWidget* parent, int uiLang, const LocalCodePage& codePage,
                              LinkOperation operation, const std::array<std::int32_t, 4>& address,
                              const std::function<void(LinkCallbacks&)>& work,
                              std::optional<Label> title = std::nullopt);

// The message of an outcome, with its icon; nothing for an outcome that has none to show.
void showLinkMessage(QWidget* parent, const LinkMessage& message);

// The one-call form for the online buttons.
LinkOutcome runOnline(QWidget* parent, LinkOperation operation, SettingImage& image, int uiLang,
                      const LocalCodePage& codePage, const LinkOptions& options = {},
                      const std::function<void()>& reload = {});
