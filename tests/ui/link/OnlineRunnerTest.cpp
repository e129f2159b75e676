#include "ui/link/OnlineRunner.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "ui/link/PasswordDialog.h"

#include "support/KeyInput.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/StandIns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/ImagePatterns.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using testsupport::patterned;
using testsupport::sameBytes;
using testsupport::setAddress;

bool sameImage(const SettingImage& a, const SettingImage& b) {
    return sameBytes(a, b, 0, kSettingImageSize);
}

// Answers the password prompt: types `password` and presses OK, or presses Cancel.
testsupport::ScriptedPrompter::ModalScript promptAnswer(std::optional<QString> password,
                                                        bool* openedEmpty = nullptr) {
    // The script keeps the pointer openedEmpty and writes through it when the prompt opens, so the
    // flag it points to must outlive the run.
    return [password, openedEmpty](QDialog& dialog) {
        auto* prompt = qobject_cast<PasswordDialog*>(&dialog);
        if (prompt == nullptr) {
            // ADD_FAILURE with an explicit return is used because the script returns an int, and
            // the ASSERT macros only compile in functions that return void.
            ADD_FAILURE() << "not the password prompt";
            return int(QDialog::Rejected);
        }
        auto* edit = prompt->control<QLineEdit>(PasswordDialog::IdPassword);
        // Sampled before anything is typed, since typing would fill the field. The flag becomes
        // true only if the field is empty and also holds the focus.
        if (openedEmpty != nullptr) {
            *openedEmpty = edit->text().isEmpty() && dialog.focusWidget() == edit;
        }
        // No value means Cancel, which differs from an empty string: that would press OK with
        // nothing typed. Both paths click the real button and return the dialog's own result, so
        // the dialog's handling is exercised too.
        if (!password) {
            prompt->control<QPushButton>(PasswordDialog::IdCancel)->click();
            return dialog.result();
        }
        testsupport::typeText(edit, *password);
        prompt->control<QPushButton>(PasswordDialog::IdOk)->click();
        return dialog.result();
    };
}

class OnlineRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        local = patterned(7);
        setAddress(local.netIpAddress, {127, 0, 0, 1});
        onRecorder = patterned(13);
        setAddress(onRecorder.netIpAddress, {192, 168, 1, 10});
        setAddress(onRecorder.netSubnetMask, {255, 255, 0, 0});
        startRecorder({});
    }

    void startRecorder(RecorderSimOptions options) {
        recorder = testsupport::startStandIn(options, onRecorder);
        port = recorder->port();
    }

    using Observer = std::function<void(OnlineProgressDlg&, int done, int count)>;

    // Port and receive timeout are read from the fixture at the time of the call, so a test
    // changes them by assigning the fields first. The runner lives only for this call, and what
    // tests need from it is copied into the fixture before it goes.
    LinkOutcome run(LinkOperation operation, int uiLang = English, const Observer& also = {}) {
        LinkOptions options;
        options.port = port;
        options.receiveTimeoutMs = receiveTimeoutMs;
        OnlineRunner runner(nullptr, uiLang, codePage, options);
        // The recording is done before the test's own observer is called, so a block at which a
        // test presses Cancel is already in progress.
        runner.setProgressObserver([this, also](OnlineProgressDlg& window, int done, int count) {
            progress.emplace_back(done, count);
            lastBlockText = window.blockText();
            if (also) {
                also(window, done, count);
            }
        });
        // The reload callback notes how many messages had been shown when it ran. A value of 0
        // after a successful read proves the reload came before the success message; the message
        // count at the end could not show that order.
        LinkOutcome outcome = runner.run(operation, local, [this] {
            ++reloads;
            messagesAtReload = prompter.messages.size();
        });
        cancelled = runner.cancelled();
        return outcome;
    }

    // The requests after the password enquiry.
    QList<QByteArray> transfer() const { return recorder->requests().mid(1); }

    // Declared before scope, which is built with a reference to it. Members are destroyed in
    // reverse order, so the prompter outlives its registration.
    testsupport::ScriptedPrompter prompter;
    testsupport::PrompterScope scope{prompter};
    const LocalCodePage codePage{localeFromLanguageId(1033)};
    SettingImage local;
    SettingImage onRecorder;
    std::unique_ptr<RecorderSim> recorder;
    std::uint16_t port = 0;
    std::vector<std::pair<int, int>> progress;
    QString lastBlockText;
    int reloads = 0;
    std::size_t messagesAtReload = 0;
    bool cancelled = false;
    // Short, so that an exchange left without an answer ends soon. The test with the silent
    // recorder raises it to a minute.
    int receiveTimeoutMs = 500;
};

QPushButton* cancelButton(const OnlineProgressDlg& window) {
    return window.control<QPushButton>(OnlineProgressDlg::IdCancel);
}

void expectOnlyMessage(const testsupport::ScriptedPrompter& prompter, const char* text,
                       MessageIcon icon) {
    // The assertion leaves only this helper and the calling test goes on, but it keeps messages[0]
    // from being read when the list is empty. The failure text joins all the messages, so an
    // unexpected one can be seen at once.
    ASSERT_EQ(prompter.messages.size(), 1u) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8(text));
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(prompter.messages[0].icon, icon);
}

TEST_F(OnlineRunnerTest, ReadReplacesTheImageKeepingItsAddressAndShowsProgress) {
    const LinkOutcome outcome = run(LinkOperation::Read);

    EXPECT_EQ(outcome.result, LinkResult::Success);
    EXPECT_FALSE(outcome.received);
    expectOnlyMessage(prompter, "Read successful!", MessageIcon::Information);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(messagesAtReload, 0u) << "the window is reloaded before the message";

    // The comparison is split around the address: everything before it and everything from 16
    // bytes after its start must equal the recorder's image, while the four address fields between
    // must still hold 127.0.0.1.
    const std::size_t ip = offsetof(SettingImage, netIpAddress);
    EXPECT_TRUE(sameBytes(local, onRecorder, 0, ip));
    EXPECT_TRUE(sameBytes(local, onRecorder, ip + 16, kSettingImageSize));
    EXPECT_EQ(std::vector<int>(std::begin(local.netIpAddress), std::end(local.netIpAddress)),
              (std::vector<int>{127, 0, 0, 1}));
    EXPECT_EQ(local.netSubnetMask[1], 255) << "the other network fields come from the recorder";

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_pair(0, 82));
    EXPECT_EQ(progress.back(), std::make_pair(82, 82));
    // The observer is called once with 0 before the first block and once for each block after
    // that, so 82 blocks give 83 entries, from (0, 82) to (82, 82).
    EXPECT_EQ(progress.size(), 83u);
    EXPECT_EQ(lastBlockText, u"Block 82 of 82"_s);
}

TEST_F(OnlineRunnerTest, FailedReadChangesNothing) {
    // The connection closes after 5 of the 82 blocks, when part of the image has already arrived.
    // Those blocks must not show up in local, so a read may replace the image only once it is
    // complete.
    recorder->setFaults({.closeAfterBlocks = 5});
    const SettingImage before = local;

    const LinkOutcome outcome = run(LinkOperation::Read);

    EXPECT_EQ(outcome.result, LinkResult::CommunicationError);
    expectOnlyMessage(prompter, "Communication error!", MessageIcon::Exclamation);
    EXPECT_TRUE(sameImage(local, before));
    EXPECT_EQ(reloads, 0);
}

TEST_F(OnlineRunnerTest, PasswordIsAskedOnTheUiThreadForEveryExchange) {
    startRecorder({.password = "abc"});

    prompter.modal(promptAnswer(u"abc"_s));
    ASSERT_EQ(run(LinkOperation::WriteRuntime).result, LinkResult::Success);
    // The length 14 is given explicitly because the text contains zero bytes: 8 for the prefix
    // 58QK:PW:, 3 for abc and 3 of padding. Without it the array would end after abc.
    EXPECT_EQ(recorder->requests().value(1), QByteArray("58QK:PW:abc\0\0\0", 14))
        << "three characters go as three bytes and three zero bytes";
    EXPECT_TRUE(sameBytes(recorder->image(), local, 0, kRuntimePartSize));

    // Nothing remembers the accepted password: the next exchange asks again, from an empty field.
    bool openedEmpty = false;
    // Drops the calls and messages of the first exchange, so the counts of one below speak of the
    // second exchange alone.
    prompter.reset();
    prompter.modal(promptAnswer(u"abc"_s, &openedEmpty));
    ASSERT_EQ(run(LinkOperation::RemoteStop).result, LinkResult::Success);
    ASSERT_EQ(prompter.modalCalls.size(), 1u);
    EXPECT_EQ(prompter.modalCalls[0].className, u"PasswordDialog"_s);
    EXPECT_EQ(prompter.modalCalls[0].title, u"Enter Password"_s);
    EXPECT_TRUE(openedEmpty);
    expectOnlyMessage(prompter, "Remote stop successful!", MessageIcon::Information);
}

TEST_F(OnlineRunnerTest, CancelledPromptEndsSilentlyAndChangesNothing) {
    startRecorder({.password = "abc"});
    // An empty optional makes the script press Cancel in the prompt. This is a different path from
    // Cancel in the progress window: the result is PasswordCancelled.
    prompter.modal(promptAnswer(std::nullopt));
    const SettingImage before = local;

    const LinkOutcome outcome = run(LinkOperation::Read);

    EXPECT_EQ(outcome.result, LinkResult::PasswordCancelled);
    EXPECT_EQ(prompter.modalCalls.size(), 1u);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(sameImage(local, before));
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(recorder->requests(), QList<QByteArray>{"58QK:PE:"}) << "no password, no block";
}

TEST_F(OnlineRunnerTest, WrongPasswordIsReported) {
    startRecorder({.password = "abc"});
    prompter.modal(promptAnswer(u"abd"_s));

    EXPECT_EQ(run(LinkOperation::WriteAll).result, LinkResult::PasswordFailed);
    // Exactly one message also shows that the question of WriteAll was not asked: the password is
    // settled before the user has to confirm anything.
    expectOnlyMessage(prompter, "Password failed!", MessageIcon::Exclamation);
    EXPECT_TRUE(sameImage(recorder->image(), onRecorder));
}

TEST_F(OnlineRunnerTest, WriteAllAsksFirstAndCancelSendsNoBlock) {
    // Answers the confirmation question, which is the first of the two messages; the notice that
    // follows is the second. The address in the question is the one in local.
    prompter.answer(Answer::Cancel);

    EXPECT_EQ(run(LinkOperation::WriteAll).result, LinkResult::WriteCancelled);

    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text,
              u"Are you sure you want to reset data file?\nQUELD at 127.0.0.1"_s);
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(prompter.messages[1].text, u"Cansel Write!"_s);
    EXPECT_EQ(prompter.messages[1].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(transfer().isEmpty());
    EXPECT_TRUE(sameImage(recorder->image(), onRecorder));
}

TEST_F(OnlineRunnerTest, WriteAllConfirmedSendsTheWholeImage) {
    prompter.answer(Answer::Ok);
    const SettingImage before = local;

    EXPECT_EQ(run(LinkOperation::WriteAll).result, LinkResult::Success);

    EXPECT_EQ(prompter.messageTexts(),
              (QStringList{u"Are you sure you want to reset data file?\nQUELD at 127.0.0.1"_s,
                           u"Write successful!"_s}));
    EXPECT_EQ(prompter.messages[1].icon, MessageIcon::Information);
    // Equality covers the whole image, network address included: unlike a read, a full write does
    // not leave the receiver's address alone.
    EXPECT_TRUE(sameImage(recorder->image(), local));
    EXPECT_TRUE(sameImage(local, before)) << "a write leaves the program's image alone";
    EXPECT_EQ(progress.back(), std::make_pair(82, 82));
    EXPECT_EQ(reloads, 0);
}

// The question in a real message box, the rest scripted.
class RealQuestionPrompter : public testsupport::ScriptedPrompter {
public:
    Answer message(QWidget* parent, const QString& text, MessageButtons buttons,
                   MessageIcon icon) override {
        if (buttons != MessageButtons::OkCancel) {
            return ScriptedPrompter::message(parent, text, buttons, icon);
        }
        questions.append(text);
        return m_real.message(parent, text, buttons, icon);
    }

    QStringList questions;

private:
    QtPrompter m_real;
};

// The stand-in drops a silent client after its limit; the user answers the question later.
TEST_F(OnlineRunnerTest, WriteAllAnsweredAfterTheRecorderDroppedTheConnectionIsWritten) {
    for (const QByteArray& password : {QByteArray(), QByteArray("abc")}) {
        SCOPED_TRACE(password.toStdString());
        startRecorder({.password = password, .receiveLimitMs = 300});
        std::atomic<bool> dropped = false;
        recorder->setEventHandler([&](const QString& event) {
            if (event == u"connection ended"_s) {
                dropped = true;
            }
        });
        RealQuestionPrompter real;
        // Puts this prompter in place of the fixture's for one pass of the loop. It is declared
        // after real, so it is destroyed first.
        testsupport::PrompterScope realScope(real);
        if (!password.isEmpty()) {
            real.modal(promptAnswer(QString::fromLatin1(password)));
        }
        // OK is clicked only once the recorder has closed the connection.
        QTimer clicker;
        bool clicked = false;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Polled every 20 ms until the connection has ended and a message box is the active
            // modal widget. The clicked flag limits it to one click. Clicking before the drop
            // would test an ordinary write on the first connection.
            if (!dropped || box == nullptr || clicked) {
                return;
            }
            clicked = true;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        clicker.start(20);

        const LinkOutcome outcome = run(LinkOperation::WriteAll);

        EXPECT_TRUE(clicked);
        EXPECT_EQ(outcome.result, LinkResult::Success);
        EXPECT_EQ(real.questions,
                  QStringList{u"Are you sure you want to reset data file?\nQUELD at 127.0.0.1"_s});
        EXPECT_EQ(real.messageTexts(), QStringList{u"Write successful!"_s});
        // Without a password there is no prompt. With one there is a single prompt although two
        // connections are made, so the runner must reuse the password when it connects again.
        EXPECT_EQ(real.modalCalls.size(), password.isEmpty() ? 0u : 1u)
            << "the password given serves the new connection";
        // One connection is the one dropped during the question, the other carries the write.
        EXPECT_EQ(recorder->connectionCount(), 2);
        EXPECT_TRUE(sameImage(recorder->image(), local));
    }
}

TEST_F(OnlineRunnerTest, AnAddressThatWasNeverSetIsRefusedBeforeAnyWindowOrConnection) {
    // All four parts zero count as no address. The check has to come before the window opens and
    // before any connection, which the empty progress list and the connection count of 0 confirm.
    setAddress(local.netIpAddress, {0, 0, 0, 0});
    const SettingImage before = local;
    for (const auto& [operation, uiLang, text] :
         {std::tuple{LinkOperation::Read, English, "No IP address is set."},
          std::tuple{LinkOperation::WriteAll, Japanese, "IPアドレスが設定されていません！"}}) {
        SCOPED_TRACE(text);
        prompter.reset();
        const LinkOutcome outcome = run(operation, uiLang);
        EXPECT_EQ(outcome.result, LinkResult::NoAddress);
        expectOnlyMessage(prompter, text, MessageIcon::Exclamation);
    }
    EXPECT_TRUE(progress.empty()) << "no progress window";
    EXPECT_EQ(recorder->connectionCount(), 0);
    EXPECT_TRUE(sameImage(local, before));
    EXPECT_EQ(reloads, 0);
}

TEST_F(OnlineRunnerTest, CancelEndsAReadWithoutAWordAndChangesNothing) {
    // By its button or by Escape, while the blocks come in.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "button");
        prompter.reset();
        progress.clear();
        const SettingImage before = local;
        bool wasEnabled = false;
        const LinkOutcome outcome =
            run(LinkOperation::Read, English, [&](OnlineProgressDlg& window, int done, int) {
                // Acts once, after the first block, when the read is under way and some data has
                // already arrived.
                if (done != 1) {
                    return;
                }
                // Noted before the key or click, because the button is disabled as soon as Cancel
                // has been asked for.
                wasEnabled = cancelButton(window)->isEnabled();
                if (escape) {
                    QTest::keyClick(&window, Qt::Key_Escape);
                } else {
                    cancelButton(window)->click();
                }
                EXPECT_FALSE(cancelButton(window)->isEnabled()) << "asked once";
            });
        EXPECT_TRUE(wasEnabled);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(outcome.message.kind, LinkMessageKind::None);
        EXPECT_TRUE(prompter.messages.empty())
            << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_TRUE(sameImage(local, before));
        EXPECT_EQ(reloads, 0);
    }
}

// A recorder that has gone silent: Cancel ends the exchange at once rather than after the receive
// limit (a minute here, so a Cancel that waited would run the test into its time limit).
TEST_F(OnlineRunnerTest, CancelEndsAnExchangeWaitingOnASilentRecorderAtOnce) {
    for (const LinkOperation operation :
         {LinkOperation::Read, LinkOperation::RemoteStart, LinkOperation::RemoteStop}) {
        SCOPED_TRACE(static_cast<int>(operation));
        prompter.reset();
        RecorderSimOptions options;
        // The enquiry is answered and the next request gets no reply, so the exchange hangs in a
        // receive. Both time limits are set to a minute, so that neither side ends the wait before
        // Cancel does.
        options.faults.silentAfterRequests = 1; // the enquiry only
        options.receiveLimitMs = 60000;
        startRecorder(options);
        receiveTimeoutMs = 60000;
        const SettingImage before = local;
        // Queued before run(), which does not return while the exchange waits. The progress window
        // is created inside run(), so the timer looks for it among the visible top-level widgets.
        QTimer::singleShot(200, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<OnlineProgressDlg*>(widget);
                    window != nullptr && window->isVisible()) {
                    cancelButton(*window)->click();
                }
            }
        });
        QElapsedTimer clock;
        clock.start();
        const LinkOutcome outcome = run(operation);
        // Not a speed figure: a Cancel that waited would take the whole minute.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_TRUE(cancelled);
        // Which failure is reported is left open; what counts is that there is no success, no
        // message and no change.
        EXPECT_NE(outcome.result, LinkResult::Success);
        EXPECT_TRUE(prompter.messages.empty())
            << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_TRUE(sameImage(local, before));
        EXPECT_EQ(reloads, 0);
    }
}

TEST_F(OnlineRunnerTest, CancelBeforeTheCommandOrTheFirstBlockSendsNothing) {
    // The Cancel comes while the exchange waits for the password, before anything is sent.
    startRecorder({.password = "abc"});
    for (const LinkOperation operation : {LinkOperation::RemoteStart, LinkOperation::RemoteStop,
                                          LinkOperation::WriteRuntime, LinkOperation::WriteAll}) {
        SCOPED_TRACE(static_cast<int>(operation));
        prompter.reset();
        recorder->clearRequests();
        // RemoteStop starts from Recording and the others from Normal. The same choice is checked
        // after the run, so a command that got through and changed the state would be noticed.
        recorder->setState(operation == LinkOperation::RemoteStop ? RecorderState::Recording
                                                                  : RecorderState::Normal);
        prompter.modal([](QDialog& prompt) {
            // The prompt's parent is how the script reaches the progress window, whose Cancel must
            // work while the prompt is open.
            auto* window = qobject_cast<OnlineProgressDlg*>(prompt.parentWidget());
            if (window == nullptr) {
                ADD_FAILURE() << "the prompt belongs to the progress window";
                return int(QDialog::Rejected);
            }
            cancelButton(*window)->click();
            // Even a password given after it does not bring the exchange back.
            testsupport::typeText(prompt.findChild<QLineEdit*>(), u"abc"_s);
            return int(QDialog::Accepted);
        });
        const LinkOutcome outcome = run(operation);
        EXPECT_TRUE(cancelled);
        // For WriteAll this also means that the confirmation question was never asked.
        EXPECT_TRUE(prompter.messages.empty())
            << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_EQ(outcome.message.kind, LinkMessageKind::None);
        EXPECT_EQ(recorder->requests(), QList<QByteArray>{"58QK:PE:"}) << "no password, no more";
        EXPECT_EQ(recorder->state(), operation == LinkOperation::RemoteStop
                                         ? RecorderState::Recording
                                         : RecorderState::Normal);
        EXPECT_TRUE(sameImage(recorder->image(), onRecorder));
    }
}

TEST_F(OnlineRunnerTest, OnceAWriteHasBegunCancelIsOffAndTheWindowSaysSo) {
    for (const LinkOperation operation : {LinkOperation::WriteAll, LinkOperation::WriteRuntime}) {
        SCOPED_TRACE(static_cast<int>(operation));
        prompter.reset();
        progress.clear();
        // The WriteAll pass leaves the recorder holding local. Without restoring the image, the
        // WriteRuntime pass would find its bytes already in place and pass even if it wrote
        // nothing.
        recorder->setImage(onRecorder);
        prompter.answer(Answer::Ok); // the WriteAll question
        int checked = 0;
        const LinkOutcome outcome =
            run(operation, English, [&](OnlineProgressDlg& window, int done, int) {
                // Block 0 is the report before any block is written and block 1 the first after
                // it. Cancel must be off at both, so that there is no moment at which a write
                // could be stopped halfway.
                if (done != 0 && done != 1) {
                    return;
                }
                ++checked;
                EXPECT_FALSE(cancelButton(window)->isEnabled()) << "block " << done;
                EXPECT_EQ(window.control<QLabel>(OnlineProgressDlg::IdNoteLabel)->text(),
                          u"Writing has begun: it cannot be cancelled."_s);
                QTest::keyClick(&window, Qt::Key_Escape); // no way round it
            });
        // Guards against checks that never ran: one count for block 0 and one for block 1.
        EXPECT_EQ(checked, 2);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(outcome.result, LinkResult::Success);
        EXPECT_EQ(prompter.messages.back().text, u"Write successful!"_s);
        // WriteRuntime sends only the leading kRuntimePartSize bytes, so only these are compared.
        const std::size_t length =
            operation == LinkOperation::WriteAll ? kSettingImageSize : kRuntimePartSize;
        EXPECT_TRUE(sameBytes(recorder->image(), local, 0, length));
    }
}

TEST_F(OnlineRunnerTest, JapaneseCancelAndNote) {
    prompter.answer(Answer::Ok);
    QString cancelText;
    QString note;
    // The texts are copied inside the observer, since the window is handed to the test only there.
    run(LinkOperation::WriteAll, Japanese, [&](OnlineProgressDlg& window, int done, int) {
        if (done == 1) {
            cancelText = cancelButton(window)->text();
            note = window.control<QLabel>(OnlineProgressDlg::IdNoteLabel)->text();
        }
    });
    EXPECT_EQ(cancelText, u"ｷｬﾝｾﾙ"_s);
    EXPECT_EQ(note, u"書き込みを開始したため、キャンセルできません。"_s);
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits. The message is UTF-8, as expectOnlyMessage decodes it that way.
struct OutcomeCase {
    const char* name;
    LinkOperation operation;
    RecorderState state;
    int uiLang;
    const char* message;
    MessageIcon icon;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutcomeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second Test base class.
class OnlineOutcomeTest : public OnlineRunnerTest,
                          public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OnlineOutcomeTest, ShowsTheOutcomesMessageWithItsIcon) {
    const OutcomeCase& c = GetParam();
    recorder->setState(c.state);
    const SettingImage before = local;

    run(c.operation, c.uiLang);

    expectOnlyMessage(prompter, c.message, c.icon);
    // A successful read replaces the image, so only the other operations must leave it as it was.
    if (c.operation != LinkOperation::Read) {
        EXPECT_TRUE(sameImage(local, before));
    }
}

// A WriteAll row would not fit here: its question is a message of its own, and the test expects
// exactly one message and queues no answer.
INSTANTIATE_TEST_SUITE_P(
    Messages, OnlineOutcomeTest,
    ::testing::Values(OutcomeCase{"RemoteStart", LinkOperation::RemoteStart, RecorderState::Normal,
                                  English, "Remote start successful!", MessageIcon::Information},
                      OutcomeCase{"RemoteStopJapanese", LinkOperation::RemoteStop,
                                  RecorderState::Normal, Japanese, "ﾘﾓｰﾄｽﾄｯﾌﾟ成功！",
                                  MessageIcon::Information},
                      OutcomeCase{"ReadJapanese", LinkOperation::Read, RecorderState::Normal,
                                  Japanese, "読み込み成功！！", MessageIcon::Information},
                      OutcomeCase{"WriteRuntimeInInitialSetting", LinkOperation::WriteRuntime,
                                  RecorderState::InitialSetting, English,
                                  "QUELD is now initial setting!", MessageIcon::Exclamation},
                      OutcomeCase{"RemoteStartInInitialSetting", LinkOperation::RemoteStart,
                                  RecorderState::InitialSetting, English,
                                  "QUELD is now initial setting!", MessageIcon::Exclamation}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineRunnerTest, RecordingRecorderRefusesWriteAll) {
    recorder->setState(RecorderState::Recording);
    prompter.answer(Answer::Ok);

    EXPECT_EQ(run(LinkOperation::WriteAll).result, LinkResult::Running);
    // The last message is checked, since the confirmation question may stand before it.
    EXPECT_EQ(prompter.messages.back().text, u"QUELD is running!"_s);
    EXPECT_EQ(prompter.messages.back().icon, MessageIcon::Exclamation);
}

TEST_F(OnlineRunnerTest, NoRecorderGivesThePlainConnectError) {
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    // The system picks a free port for the listener. The number has to be read before close(),
    // because a server that is not listening reports port 0.
    port = unused.serverPort();
    unused.close(); // nothing listens there any more: the connection is refused

    EXPECT_EQ(run(LinkOperation::RemoteStart).result, LinkResult::SocketConnectError);
    expectOnlyMessage(prompter, "Socket connect error!", MessageIcon::None);
}

TEST_F(OnlineRunnerTest, JapaneseProgressWindow) {
    run(LinkOperation::Read, Japanese);

    EXPECT_EQ(lastBlockText, u"ブロック 82 / 82"_s);
}

// Both sides run in one thread here, so the answer or the cancel is given before await() is
// called. Seven characters go in, secret!, and six come out, secret. A cancel gives no value,
// which is distinct from an empty password, and either way the state returns to Idle so that
// begin() can start again.
TEST(PasswordHandshake, KeepsSixBytesAndReturnsToIdle) {
    PasswordHandshake handshake;
    handshake.begin();
    EXPECT_EQ(handshake.state(), PasswordState::Pending);
    handshake.enter("secret!");
    EXPECT_EQ(handshake.state(), PasswordState::Entered);
    EXPECT_EQ(handshake.await(), QByteArray("secret"));
    EXPECT_EQ(handshake.state(), PasswordState::Idle);

    handshake.begin();
    handshake.cancel();
    EXPECT_EQ(handshake.await(), std::nullopt);
    EXPECT_EQ(handshake.state(), PasswordState::Idle);
}

} // namespace
