#include "ui/link/OnlineRunner.h"

#include "core/platform/LocalCodePage.h"
#include "ui/link/PasswordDialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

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

// The exchange's requests, handed from its worker thread to the window on the UI thread.
class UiLinkCallbacks : public LinkCallbacks {
public:
    UiLinkCallbacks(OnlineProgressDlg& window, PasswordHandshake& handshake)
        : m_window(window), m_handshake(handshake) {}

    std::optional<QByteArray> password() override {
        m_handshake.begin();
        OnlineProgressDlg* window = &m_window;
        QMetaObject::invokeMethod(
            window, [window] { window->OnCommand(PasswordCommand); }, Qt::QueuedConnection);
        return m_handshake.await();
    }

    bool confirmWriteAll(const QString& question) override {
        bool confirmed = false;
        OnlineProgressDlg* window = &m_window;
        QMetaObject::invokeMethod(
            window, [window, &question] { return window->askWriteAll(question); },
            Qt::BlockingQueuedConnection, &confirmed);
        return confirmed;
    }

    void progress(int done, int count) override {
        OnlineProgressDlg* window = &m_window;
        QMetaObject::invokeMethod(
            window, [window, done, count] { window->showProgress(done, count); },
            Qt::QueuedConnection);
    }

private:
    OnlineProgressDlg& m_window;
    PasswordHandshake& m_handshake;
};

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

// --- OnlineProgressDlg --------------------------------------------------------------------------

OnlineProgressDlg::OnlineProgressDlg(int uiLang, const LocalCodePage& codePage,
                                     PasswordHandshake& handshake, LinkOperation operation,
                                     const QString& address, QWidget* parent)
    : Dialog(uiLang, parent), m_codePage(codePage), m_handshake(handshake) {
    const Label title = operationTitle(operation);
    setWindowTitle(utf8(title.en));
    setJapaneseTitle(utf8(title.ja));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_action = makeLabel(IdActionLabel, {});
    m_action->setText(utf8(kCommunicating.en).arg(address));
    setJapaneseText(m_action, utf8(kCommunicating.ja).arg(address));
    m_blocks = makeLabel(IdBlockLabel, {});
    m_bar = reg(IdProgressBar, new QProgressBar(this));
    m_bar->setRange(0, 0); // busy until the first block
    m_bar->setTextVisible(false);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_action);
    column->addWidget(m_blocks);
    column->addWidget(m_bar);
    setMinimumWidth(320);
}

void OnlineProgressDlg::OnCommand(int id) {
    if (id == PasswordCommand) {
        OnPasswordCommand();
    }
}

void OnlineProgressDlg::OnPasswordCommand() {
    ArrowCursor arrow;
    PasswordDialog prompt(uiLang(), m_codePage, this);
    if (prompt.runModal() == QDialog::Accepted) {
        std::string typed = prompt.password();
        m_handshake.enter(typed);
        wipe(typed);
    } else {
        m_handshake.cancel();
    }
    prompt.clearPassword();
}

bool OnlineProgressDlg::askWriteAll(const QString& question) {
    ArrowCursor arrow;
    return Prompter::instance().message(this, question, MessageButtons::OkCancel,
                                        MessageIcon::Information) == Answer::Ok;
}

void OnlineProgressDlg::showProgress(int done, int count) {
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
    if (!m_running) {
        Dialog::reject();
    }
}

// --- OnlineRunner -------------------------------------------------------------------------------

OnlineRunner::OnlineRunner(QWidget* parent, int uiLang, const LocalCodePage& codePage,
                           LinkOptions options)
    : m_parent(parent), m_uiLang(uiLang), m_codePage(codePage), m_options(std::move(options)) {}

LinkOutcome OnlineRunner::run(LinkOperation operation, SettingImage& image,
                              const std::function<void()>& reload) {
    // The worker sends from a copy of its own, out of reach of anything on the UI thread.
    const auto source = std::make_unique<SettingImage>(image);
    std::array<std::int32_t, 4> octets{};
    std::copy(std::begin(image.netIpAddress), std::end(image.netIpAddress), octets.begin());
    if (m_options.address) {
        octets = *m_options.address;
    }

    PasswordHandshake handshake;
    LinkOutcome outcome;
    {
        WaitCursor wait;
        OnlineProgressDlg window(m_uiLang, m_codePage, handshake, operation,
                                 linkAddressText(octets), m_parent);
        window.setProgressObserver(m_progressObserver);
        UiLinkCallbacks callbacks(window, handshake);
        const std::unique_ptr<QThread> worker(QThread::create([&] {
            outcome = LinkExchange(callbacks, m_uiLang, m_options).run(operation, *source);
        }));
        // Queued: the window closes on the UI thread once the exchange is over.
        QObject::connect(worker.get(), &QThread::finished, &window, &OnlineProgressDlg::finish);
        worker->start();
        // Not a prompt: the window needs no answer and closes itself, so it runs its own loop.
        window.exec();
        worker->wait();
        handshake.clear();
    }

    if (outcome.result == LinkResult::Success && outcome.received) {
        image = *outcome.received;
        if (reload) {
            reload();
        }
    }
    outcome.received.reset();

    if (outcome.message.kind != LinkMessageKind::None) {
        Prompter::instance().message(m_parent, outcome.message.text, MessageButtons::Ok,
                                     messageIcon(outcome.message.kind));
    }
    return outcome;
}

LinkOutcome runOnline(QWidget* parent, LinkOperation operation, SettingImage& image, int uiLang,
                      const LocalCodePage& codePage, const LinkOptions& options,
                      const std::function<void()>& reload) {
    return OnlineRunner(parent, uiLang, codePage, options).run(operation, image, reload);
}
