#include "ui/link/OnlineRunner.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Secrets.h"
#include "ui/link/PasswordDialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

MessageIcon messageIcon(LinkMessageKind kind) {
    switch (kind) {
    case LinkMessageKind::Information:
        return MessageIcon::Information;
    case LinkMessageKind::Exclamation:
        return MessageIcon::Exclamation;
    case LinkMessageKind::None:
    case LinkMessageKind::Plain:
        break;
    }
    return MessageIcon::None;
}

// Stores through a volatile pointer so that clearing a secret is not dropped as a dead store.
void wipe(char* data, std::size_t size) {
    volatile char* p = data;
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

void wipe(std::string& bytes) {
    wipe(bytes.data(), bytes.size());
    bytes.clear();
}

// The normal arrow over a prompt that comes up while the wait cursor is shown.
class ArrowCursor {
public:
    ArrowCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~ArrowCursor() { QGuiApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

// The operation's name as its button shows it.
Label operationTitle(LinkOperation operation) {
    switch (operation) {
    case LinkOperation::Read:
        return {"読み込み", "Read"};
    case LinkOperation::WriteAll:
        return {"書き出し（全て）", "Write (All)"};
    case LinkOperation::WriteRuntime:
        return {"書き出し（実行時）", "Write(Runtime)"};
    case LinkOperation::RemoteStart:
        return {"ﾘﾓｰﾄｽﾀｰﾄ", "Remote start"};
    case LinkOperation::RemoteStop:
        return {"ﾘﾓｰﾄｽﾄｯﾌﾟ", "Remote stop"};
    }
    return {};
}

// %1 is the recorder's address.
constexpr Label kCommunicating{"QUELD (%1) と通信中...", "Communicating with QUELD at %1 ..."};
// %1 the block on its way, %2 the number of blocks.
constexpr Label kBlockOf{"ブロック %1 / %2", "Block %1 of %2"};
constexpr Label kCancelling{"キャンセルしています...", "Cancelling..."};
constexpr Label kWriteBegun{"書き込みを開始したため、キャンセルできません。",
                            "Writing has begun: it cannot be cancelled."};

bool isWrite(LinkOperation operation) {
    return operation == LinkOperation::WriteAll || operation == LinkOperation::WriteRuntime;
}

// %1 is the recorder's address: the second line of the WriteAll question.
constexpr Label kRecorderLine{"QUELD (%1)", "QUELD at %1"};

// The exchange's requests, handed from its worker thread to the window on the UI thread.
// Every question goes the same way (ask): it runs on the UI thread over the window while the
// worker waits for the answer. After a Cancel nothing is asked, so that the exchange ends at its
// next question without sending anything more. With `keepPassword` the password given serves
// the exchanges that follow on the same recorder: held in one copy with core dumps off, cleared
// at the end.
class UiLinkCallbacks : public LinkCallbacks {
public:
    UiLinkCallbacks(OnlineProgressDlg& window, PasswordHandshake& handshake, LinkCancel& cancel,
                    LinkOperation operation, bool keepPassword)
        : m_window(window), m_handshake(handshake), m_cancel(cancel), m_operation(operation),
          m_keepPassword(keepPassword) {}
    ~UiLinkCallbacks() override {
        if (m_password && !m_password->isEmpty()) {
            wipeBytes(m_password->data(), std::size_t(m_password->size()));
        }
    }
    UiLinkCallbacks(const UiLinkCallbacks&) = delete;
    UiLinkCallbacks& operator=(const UiLinkCallbacks&) = delete;

    std::optional<QByteArray> password() override {
        if (m_password) {
            return *m_password; // shared: the copy stays ours to clear
        }
        // The prompt settles the handshake before the question returns; one not asked is
        // settled here.
        m_handshake.begin();
        const bool asked = ask(false, [](OnlineProgressDlg& window) {
            window.onCommand(PasswordCommand);
            return true;
        });
        if (!asked) {
            m_handshake.cancel();
        }
        std::optional<QByteArray> typed = m_handshake.await();
        if (typed && m_keepPassword) {
            m_noCoreDumps.emplace();
            m_password = std::move(typed);
            return *m_password;
        }
        return typed;
    }

    bool confirmWriteAll(const QString& question) override {
        return ask(false,
                   [&question](OnlineProgressDlg& window) { return window.askWriteAll(question); });
    }

    bool cancelled() const override { return m_cancel.requested(); }

    void progress(int done, int count) override {
        // The first block of a write goes out next: from here on the write is not cancelled.
        if (done == 0 && isWrite(m_operation)) {
            m_cancel.commit();
        }
        // Not a question: the worker goes on at once.
        OnlineProgressDlg* window = &m_window;
        QMetaObject::invokeMethod(
            window, [window, done, count] { window->showProgress(done, count); },
            Qt::QueuedConnection);
    }

private:
    // Runs `question` on the UI thread and waits for its answer; `declined` after a Cancel.
    template <class Answer, class Question> Answer ask(Answer declined, Question question) {
        if (m_cancel.requested()) {
            return declined;
        }
        Answer answer = declined;
        OnlineProgressDlg* window = &m_window;
        QMetaObject::invokeMethod(
            window, [window, &question, &answer] { answer = question(*window); },
            Qt::BlockingQueuedConnection);
        return answer;
    }

    OnlineProgressDlg& m_window;
    PasswordHandshake& m_handshake;
    LinkCancel& m_cancel;
    LinkOperation m_operation;
    bool m_keepPassword;
    std::optional<NoCoreDumps> m_noCoreDumps;
    std::optional<QByteArray> m_password;
};

// How the worker is run behind the progress window, for one operation and for the work of
// Compare and of a verified write alike.
struct WorkerSetUp {
    LinkOperation operation;
    std::array<std::int32_t, 4> address;
    std::optional<Label> title;
    bool keepPassword = false;
    std::function<void(OnlineProgressDlg&, int, int)> observer;
};

ProgressEnd runWorker(QWidget* parent, int uiLang, const LocalCodePage& codePage,
                      const WorkerSetUp& setUp, const std::function<void(LinkCallbacks&)>& work) {
    // Refused before any window opens or any connection is tried.
    if (!linkAddressIsSet(setUp.address)) {
        showLinkMessage(parent, linkMessage(LinkResult::NoAddress, setUp.operation, uiLang));
        return ProgressEnd::NoAddress;
    }
    PasswordHandshake handshake;
    LinkCancel cancel;
    {
        WaitCursor wait;
        OnlineProgressDlg window(uiLang, codePage, handshake, cancel, setUp.operation,
                                 linkAddressText(setUp.address), parent);
        if (setUp.title) {
            window.setTitle(*setUp.title);
        }
        window.setProgressObserver(setUp.observer);
        UiLinkCallbacks callbacks(window, handshake, cancel, setUp.operation, setUp.keepPassword);
        const std::unique_ptr<QThread> worker(QThread::create([&] { work(callbacks); }));
        // Queued: the window closes on the UI thread once the work is over.
        QObject::connect(worker.get(), &QThread::finished, &window, &OnlineProgressDlg::finish);
        worker->start();
        // Not a prompt: the window needs no answer and closes itself, so it runs its own loop.
        window.exec();
        worker->wait();
    }
    handshake.clear();
    return cancel.requested() ? ProgressEnd::Cancelled : ProgressEnd::Done;
}

} // namespace

// --- PasswordHandshake --------------------------------------------------------------------------

PasswordHandshake::~PasswordHandshake() {
    clear();
}

void PasswordHandshake::begin() {
    QMutexLocker lock(&m_mutex);
    m_passwordState = PasswordState::Pending;
}

std::optional<QByteArray> PasswordHandshake::await() {
    QMutexLocker lock(&m_mutex);
    while (m_passwordState == PasswordState::Pending) {
        m_changed.wait(&m_mutex, QDeadlineTimer(kPasswordPollMs));
    }
    const PasswordState final = m_passwordState;
    m_passwordState = PasswordState::Idle;
    if (final != PasswordState::Entered) {
        return std::nullopt;
    }
    QByteArray password(m_linkPassword.data(),
                        static_cast<qsizetype>(qstrnlen(m_linkPassword.data(), kPasswordBytes)));
    // The exchange clears the copy it is given; this one is not needed any more.
    wipe(m_linkPassword.data(), m_linkPassword.size());
    return password;
}

void PasswordHandshake::enter(const std::string& local) {
    QMutexLocker lock(&m_mutex);
    wipe(m_linkPassword.data(), m_linkPassword.size());
    std::memcpy(m_linkPassword.data(), local.data(), std::min(local.size(), kPasswordBytes));
    settle(PasswordState::Entered);
}

void PasswordHandshake::cancel() {
    QMutexLocker lock(&m_mutex);
    settle(PasswordState::Cancelled);
}

PasswordState PasswordHandshake::state() const {
    QMutexLocker lock(&m_mutex);
    return m_passwordState;
}

void PasswordHandshake::clear() {
    QMutexLocker lock(&m_mutex);
    wipe(m_linkPassword.data(), m_linkPassword.size());
}

void PasswordHandshake::settle(PasswordState state) {
    m_passwordState = state;
    m_changed.wakeAll();
}

// --- LinkCancel ---------------------------------------------------------------------------------

bool LinkCancel::request() {
    int expected = Open;
    return m_state.compare_exchange_strong(expected, Requested) || expected == Requested;
}

bool LinkCancel::commit() {
    int expected = Open;
    return m_state.compare_exchange_strong(expected, Committed) || expected == Committed;
}

// --- OnlineProgressDlg --------------------------------------------------------------------------

OnlineProgressDlg::OnlineProgressDlg(int uiLang, const LocalCodePage& codePage,
                                     PasswordHandshake& handshake, LinkCancel& cancel,
                                     LinkOperation operation, const QString& address,
                                     QWidget* parent)
    : Dialog(uiLang, parent), m_codePage(codePage), m_handshake(handshake), m_cancel(cancel),
      m_address(address) {
    setTitle(operationTitle(operation));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_action = makeLabel(IdActionLabel, {});
    m_action->setText(utf8(kCommunicating.en).arg(address));
    setJapaneseText(m_action, utf8(kCommunicating.ja).arg(address));
    m_blocks = makeLabel(IdBlockLabel, {});
    m_bar = reg(IdProgressBar, new QProgressBar(this));
    m_bar->setRange(0, 0); // busy until the first block
    m_bar->setTextVisible(false);

    m_note = makeLabel(IdNoteLabel, {});
    m_note->setWordWrap(true);
    m_cancelButton = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_action);
    column->addWidget(m_blocks);
    column->addWidget(m_bar);
    column->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    column->addLayout(buttons);
    setMinimumWidth(320);
    // The note's room is there from the start, so the window does not grow when it appears.
    m_note->setMinimumHeight(m_note->fontMetrics().lineSpacing() * 2);

    connect(m_cancelButton, &QPushButton::clicked, this, &OnlineProgressDlg::onCancel);
}

void OnlineProgressDlg::setTitle(Label title) {
    setWindowTitle(utf8(title.en));
    setJapaneseTitle(utf8(title.ja));
}

void OnlineProgressDlg::onCancel() {
    if (!m_running || !m_cancel.request()) {
        return;
    }
    m_cancelButton->setEnabled(false);
    m_action->setText(text(kCancelling));
}

void OnlineProgressDlg::showCommitted() {
    m_cancelButton->setEnabled(false);
    m_note->setText(text(kWriteBegun));
}

void OnlineProgressDlg::onCommand(int id) {
    if (id == PasswordCommand) {
        onPasswordCommand();
    }
}

void OnlineProgressDlg::onPasswordCommand() {
    if (m_cancel.requested()) {
        m_handshake.cancel();
        return;
    }
    ArrowCursor arrow;
    PasswordDialog prompt(uiLang(), m_codePage, this);
    // A Cancel in this window while the prompt is up is a Cancel of the prompt too.
    if (prompt.runModal() == QDialog::Accepted && !m_cancel.requested()) {
        std::string typed = prompt.password();
        m_handshake.enter(typed);
        wipe(typed);
    } else {
        m_handshake.cancel();
    }
    prompt.clearPassword();
}

bool OnlineProgressDlg::askWriteAll(const QString& question) {
    if (m_cancel.requested()) {
        return false;
    }
    ArrowCursor arrow;
    const QString asked = question + u'\n' + text(kRecorderLine).arg(m_address);
    const bool confirmed = Prompter::instance().message(this, asked, MessageButtons::OkCancel,
                                                        MessageIcon::Information) == Answer::Ok;
    // The blocks follow at once: a write confirmed is a write begun.
    if (!confirmed || !m_cancel.commit()) {
        return false;
    }
    showCommitted();
    return true;
}

void OnlineProgressDlg::showProgress(int done, int count) {
    if (m_cancel.committed()) {
        showCommitted();
    }
    m_bar->setRange(0, count);
    m_bar->setValue(done);
    // The block on its way; the last one once all have arrived.
    const int block = std::min(done + 1, count);
    m_blocks->setText(text(kBlockOf).arg(block).arg(count));
    if (m_progressObserver) {
        m_progressObserver(*this, done, count);
    }
}

QString OnlineProgressDlg::blockText() const {
    return m_blocks->text();
}

void OnlineProgressDlg::finish() {
    m_running = false;
    done(QDialog::Accepted);
}

void OnlineProgressDlg::reject() {
    if (m_running) {
        onCancel();
    } else {
        Dialog::reject();
    }
}

// --- OnlineRunner -------------------------------------------------------------------------------

OnlineRunner::OnlineRunner(QWidget* parent, int uiLang, const LocalCodePage& codePage,
                           LinkOptions options)
    : m_parent(parent), m_uiLang(uiLang), m_codePage(codePage), m_options(options) {}

LinkOutcome OnlineRunner::run(LinkOperation operation, SettingImage& image,
                              const std::function<void()>& reload) {
    // The worker sends from a copy of its own, out of reach of anything on the UI thread.
    const auto source = std::make_unique<SettingImage>(image);
    WorkerSetUp setUp{operation, linkTargetAddress(image, m_options), std::nullopt, false,
                      m_progressObserver};
    LinkOutcome outcome;
    const ProgressEnd end =
        runWorker(m_parent, m_uiLang, m_codePage, setUp, [&](LinkCallbacks& callbacks) {
            outcome = LinkExchange(callbacks, m_uiLang, m_options).run(operation, *source);
        });
    m_cancelled = end == ProgressEnd::Cancelled;
    if (end == ProgressEnd::NoAddress) {
        outcome.result = LinkResult::NoAddress;
        outcome.message = linkMessage(LinkResult::NoAddress, operation, m_uiLang);
        return outcome;
    }

    // A cancelled exchange says nothing and a cancelled read takes nothing over; an operation the
    // recorder carried out before the Cancel could stop it is reported as done.
    if (m_cancelled &&
        (outcome.result != LinkResult::Success || operation == LinkOperation::Read)) {
        outcome.received.reset();
        outcome.message = {};
    }

    if (outcome.result == LinkResult::Success && outcome.received) {
        image = *outcome.received;
        if (reload) {
            reload();
        }
    }
    outcome.received.reset();

    showLinkMessage(m_parent, outcome.message);
    return outcome;
}

void showLinkMessage(QWidget* parent, const LinkMessage& message) {
    if (message.kind != LinkMessageKind::None) {
        Prompter::instance().message(parent, message.text, MessageButtons::Ok,
                                     messageIcon(message.kind));
    }
}

LinkOutcome runOnline(QWidget* parent, LinkOperation operation, SettingImage& image, int uiLang,
                      const LocalCodePage& codePage, const LinkOptions& options,
                      const std::function<void()>& reload) {
    return OnlineRunner(parent, uiLang, codePage, options).run(operation, image, reload);
}

ProgressEnd runBehindProgress(QWidget* parent, int uiLang, const LocalCodePage& codePage,
                              LinkOperation operation, const std::array<std::int32_t, 4>& address,
                              const std::function<void(LinkCallbacks&)>& work,
                              std::optional<Label> title) {
    return runWorker(parent, uiLang, codePage, {operation, address, title, true, {}}, work);
}
