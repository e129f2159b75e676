#include "ui/link/CompareDialog.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/platform/Profile.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "draw/report/PdfReadBack.h"
#include "support/CodePage.h"
#include "ui/export/ReportDetailsDialog.h"
#include "ui/link/PasswordDialog.h"

#include "support/KeyInput.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/StandIns.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

SettingImage factory(const Locale& locale) {
    SettingImage image;
    factoryReset(image, DeviceText(locale));
    const std::int32_t loopback[4] = {127, 0, 0, 1};
    std::copy(std::begin(loopback), std::end(loopback), std::begin(image.netIpAddress));
    return image;
}

// A cell without an item reads as an empty string, so expected rows can use QString() for a column
// that does not apply.
QStringList row(const QTableWidget& table, int r) {
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        cells.append(table.item(r, c) ? table.item(r, c)->text() : QString());
    }
    return cells;
}

// Every column needs a header item, as there is no null check here, unlike for the cells in row().
QStringList headings(const QTableWidget& table) {
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c) {
        texts.append(table.horizontalHeaderItem(c)->text());
    }
    return texts;
}

// What a scripted modal saw of a differences window.
struct Seen {
    QString title;
    QString summary;
    QString detail;
    QStringList headings;
    std::vector<QStringList> rows;
};

// The script keeps a reference, so the Seen object must live until the modal has run. Rows are
// appended and never cleared, so each run needs a fresh object. A dialog of another type is
// reported as a failure and rejected, which lets the test go on to its end.
testsupport::ScriptedPrompter::ModalScript look(Seen& seen) {
    return [&seen](QDialog& dialog) {
        auto* window = qobject_cast<CompareDialog*>(&dialog);
        if (window == nullptr) {
            ADD_FAILURE() << "not the differences window";
            return int(QDialog::Rejected);
        }
        seen.title = window->windowTitle();
        seen.summary = window->summary();
        seen.detail = window->detail();
        seen.headings = headings(*window->table());
        for (int r = 0; r < window->table()->rowCount(); ++r) {
            seen.rows.push_back(row(*window->table(), r));
        }
        // Closing through the window's own button lets the returned result be the one the window
        // sets itself.
        window->control<QPushButton>(CompareDialog::IdClose)->click();
        return dialog.result();
    };
}

// The password is copied into the script, since the script runs after this function has returned.
testsupport::ScriptedPrompter::ModalScript typePassword(const QString& password) {
    return [password](QDialog& dialog) {
        auto* prompt = qobject_cast<PasswordDialog*>(&dialog);
        if (prompt == nullptr) {
            ADD_FAILURE() << "not the password prompt";
            return int(QDialog::Rejected);
        }
        testsupport::typeText(prompt->control<QLineEdit>(PasswordDialog::IdPassword), password);
        prompt->control<QPushButton>(PasswordDialog::IdOk)->click();
        return dialog.result();
    };
}

class CompareDialogTest : public ::testing::Test {
protected:
    void startRecorder(RecorderSimOptions options,
                       std::function<void(const QString&)> events = {}) {
        // The recorder starts with the same factory image the tests use as their own side, so the
        // two are equal until one of them is changed.
        recorder = testsupport::startStandIn(options, factory(locale), std::move(events));
        link.port = recorder->port();
        link.receiveTimeoutMs = 1000;
    }

    // Declaration order matters here: codePage is built from locale, and scope refers to prompter,
    // so each must stay below the member it uses.
    Locale locale = localeFromLanguageId(kLangEnglishUs);
    LocalCodePage codePage{locale};
    testsupport::ScriptedPrompter prompter;
    testsupport::PrompterScope scope{prompter};
    std::unique_ptr<RecorderSim> recorder;
    LinkOptions link;
};

TEST_F(CompareDialogTest, TheWindowListsEachDifferenceInBothLanguages) {
    const struct {
        int languageId;
        QString title;
        QString summary;
        QStringList headings;
        QStringList ipRow;
        QStringList tagRow;
    } cases[] = {
        {kLangEnglishUs,
         u"Compare with QUELD at 127.0.0.1 - "_s,
         u"Differences from QUELD at 127.0.0.1"_s,
         {u"Section"_s, u"Pen or group"_s, u"Setting"_s, u"Value here"_s,
          u"Value in the recorder"_s},
         {u"System information"_s, QString(), u"IP address"_s, u"127.0.0.1"_s, u"10.0.0.7"_s},
         {u"Pen setting information"_s, u"Input 3"_s, u"Tag"_s, u"FLOW"_s, u"INPUT03"_s}},
        {kLangJapanese,
         u"QUELD (127.0.0.1) との比較 - "_s,
         u"QUELD (127.0.0.1) の設定との相違"_s,
         {u"セクション"_s, u"ペン/グループ"_s, u"設定"_s, u"この設定の値"_s, u"レコーダの値"_s},
         {u"システム設定情報"_s, QString(), u"IPアドレス"_s, u"127.0.0.1"_s, u"10.0.0.7"_s},
         {u"ペン設定情報"_s, u"入力 3"_s, u"タグ名"_s, u"FLOW"_s, u"入力ペン：０３"_s}},
    };
    // The comparison names sections, settings and tags in local text: the Japanese ones in 932.
    testsupport::CodePageCases shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageId);
        const Locale lang = localeFromLanguageId(c.languageId);
        // The Japanese case needs code page 932 and is left out where that is not available. The
        // English case still runs in full, and the macro after the loop reports what was left out.
        if (lang.japanese() && !shown.runs(lang, 932)) {
            continue;
        }
        const LocalCodePage page(lang);
        const SettingImage here = [&] {
            SettingImage image = factory(lang);
            // The literal has 4 letters, 4 written zeros and the closing zero, so 9 units of 2
            // bytes make the 18 bytes copied. Index 2 counts from zero and is shown as Input 3.
            std::memcpy(image.penTag[2], u"FLOW\0\0\0\0", 18);
            return image;
        }();
        SettingImage there = factory(lang);
        const std::int32_t other[4] = {10, 0, 0, 7};
        std::copy(std::begin(other), std::end(other), std::begin(there.netIpAddress));
        const SettingsComparison comparison = compareSettings(here, there, lang);

        CompareDialog window(lang.uiLang, page, comparison, CompareDialog::Kind::Compare,
                             u"127.0.0.1"_s);
        window.show();
        // What it compares, then when.
        EXPECT_TRUE(window.windowTitle().startsWith(c.title)) << window.windowTitle().toStdString();
        EXPECT_EQ(window.summary(), c.summary);
        EXPECT_EQ(headings(*window.table()), c.headings);
        ASSERT_EQ(window.table()->rowCount(), int(comparison.differences.size()));
        // At least two rows, not exactly two: a changed tag can also show up in the display pen
        // groups that name the pen. Only the first two rows are compared below.
        ASSERT_GE(window.table()->rowCount(), 2);
        EXPECT_EQ(row(*window.table(), 0), c.ipRow);
        EXPECT_EQ(row(*window.table(), 1), c.tagRow);
        EXPECT_EQ(window.detail(),
                  (lang.japanese() ? u"%1 バイト異なります。"_s : u"%1 bytes differ."_s)
                      .arg(comparison.bytes));
    }
    QUELD_SKIP_IF_CASES_LEFT_OUT(shown);
}

TEST_F(CompareDialogTest, CompareReadsTheRecorderOnceAndShowsTheDifferences) {
    startRecorder({.password = "abc"});
    SettingImage here = factory(locale);
    here.hwAdcSpeed = 2;
    Seen seen;
    // The order of the scripts is the order of the dialogs: the password is asked before the
    // settings can be read, and the differences window opens only after the read.
    prompter.modal(typePassword(u"abc"_s));
    prompter.modal(look(seen));

    EXPECT_EQ(compareWithRecorder(nullptr, here, locale, codePage, link).result,
              LinkResult::Success);
    EXPECT_TRUE(seen.title.startsWith(u"Compare with QUELD at 127.0.0.1 - "_s));
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0], (QStringList{u"Hardware configuration information"_s, QString(),
                                         u"ADC speed"_s, u"Slow"_s, u"Medium"_s}));
    EXPECT_TRUE(prompter.messages.empty()) << "no read message";
    EXPECT_EQ(recorder->completedWrites(), 0);

    // Equal: a message and no window.
    prompter.reset();
    prompter.modal(typePassword(u"abc"_s));
    compareWithRecorder(nullptr, factory(locale), locale, codePage, link);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, u"QUELD at 127.0.0.1 holds the same settings."_s);
    // The one modal call is the password prompt, which shows that no differences window opened for
    // equal settings.
    EXPECT_EQ(prompter.modalCalls.size(), 1u);

    // A failed read: the link's message.
    prompter.reset();
    link.port = 1;
    EXPECT_EQ(compareWithRecorder(nullptr, here, locale, codePage, link).result,
              LinkResult::SocketConnectError);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, u"Socket connect error!"_s);
}

// The titles of the progress windows that showed while `work` ran.
QStringList progressTitles(const std::function<void()>& work) {
    QStringList titles;
    // The timer fires only while `work` processes events, as a modal wait does, so it can look at
    // the windows from inside the call. If `work` never processes events, the list stays empty.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&titles] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The window class is matched by its name as text, so its header is not needed here. A
            // title already in the list is skipped, because the same window is seen at many ticks.
            if (widget->inherits("OnlineProgressDlg") && widget->isVisible() &&
                !titles.contains(widget->windowTitle())) {
                titles.append(widget->windowTitle());
            }
        }
    });
    // A window that is up for less than the 5 ms between ticks can be missed, so a test that
    // expects a title has to slow the link down.
    watch.start(5);
    work();
    return titles;
}

TEST_F(CompareDialogTest, CompareRunsBehindAWindowOfItsOwnNameInBothLanguages) {
    // A reply delay keeps the window up long enough to be seen.
    startRecorder({.faults = {.replyDelayMs = 2}});
    for (const auto& [languageId, title, detail] :
         {std::tuple{kLangEnglishUs, u"Compare"_s, u"1 byte differs."_s},
          std::tuple{kLangJapanese, u"比較"_s, u"1 バイト異なります。"_s}}) {
        SCOPED_TRACE(languageId);
        prompter.reset();
        const Locale lang = localeFromLanguageId(languageId);
        const LocalCodePage page(lang);
        // The factory texts depend on the language, so the recorder gets an image in the language
        // of this round. With the old one, the texts would add differences to the single byte
        // expected.
        recorder->setImage(factory(lang));
        SettingImage here = factory(lang);
        here.hwAdcSpeed = 2;
        Seen seen;
        prompter.modal(look(seen));

        const QStringList titles =
            progressTitles([&] { compareWithRecorder(nullptr, here, lang, page, link); });
        EXPECT_EQ(titles, QStringList{title});
        // The report's lines are local text: in another code page the difference hides in them.
        if (testsupport::codePageMismatch(lang, languageId == kLangJapanese ? 932 : 1252).empty()) {
            EXPECT_EQ(seen.detail, detail);
        }
    }
}

TEST_F(CompareDialogTest, AnAddressThatWasNeverSetIsRefusedBeforeAnyWindow) {
    startRecorder({});
    SettingImage here = factory(locale);
    // All zeros is how an address that was never set looks. Both entry points are tried, as
    // comparing and writing must each refuse it.
    std::fill(std::begin(here.netIpAddress), std::end(here.netIpAddress), 0);
    QStringList titles = progressTitles([&] {
        EXPECT_EQ(compareWithRecorder(nullptr, here, locale, codePage, link).result,
                  LinkResult::NoAddress);
        EXPECT_EQ(writeAndVerify(nullptr, LinkOperation::WriteAll, here, locale, codePage, link)
                      .write.result,
                  LinkResult::NoAddress);
    });
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_EQ(prompter.messageTexts(),
              (QStringList{u"No IP address is set."_s, u"No IP address is set."_s}));
    // No connection at all was made, so the refusal comes from looking at the image and not from a
    // failed attempt to connect.
    EXPECT_EQ(recorder->connectionCount(), 0);
}

TEST_F(CompareDialogTest, TheVerifiedLineSaysWhatTheRecorderHolds) {
    startRecorder({});
    for (const auto& [operation, languageId, message] :
         {std::tuple{LinkOperation::WriteRuntime, kLangEnglishUs,
                     u"Write successful!\nVerified: the recorder holds the runtime settings that "
                     u"were sent."_s},
          std::tuple{LinkOperation::WriteAll, kLangJapanese,
                     u"書き出し成功！\nベリファイ完了：書き込んだ設定を確認しました。"_s},
          std::tuple{LinkOperation::WriteRuntime, kLangJapanese,
                     u"書き出し成功！\nベリファイ完了：書き込んだ実行時設定を確認しました。"_s}}) {
        SCOPED_TRACE(message.toStdString());
        prompter.reset();
        const Locale lang = localeFromLanguageId(languageId);
        SettingImage sent = factory(lang);
        sent.penColor[1] = 0x00405060;

        const VerifiedWrite done =
            writeAndVerify(nullptr, operation, sent, lang, LocalCodePage(lang), link);
        EXPECT_EQ(done.verify, VerifyResult::Verified);
        ASSERT_FALSE(prompter.messages.empty());
        // The last message is taken because a WriteAll asks about resetting the data file first,
        // while a WriteRuntime shows only its result.
        EXPECT_EQ(prompter.messages.back().text, message);
        EXPECT_EQ(prompter.messages.back().icon, MessageIcon::Information);
    }
}

TEST_F(CompareDialogTest, AVerifiedWriteShowsOnlyTheWritesMessageAfterOnePrompt) {
    startRecorder({.password = "abc"});
    SettingImage sent = factory(locale);
    sent.penColor[3] = 0x00102030;
    // Only one password script is queued although the write and the read-back are two connections.
    // The count of modal calls below would show a second prompt.
    prompter.modal(typePassword(u"abc"_s));

    const VerifiedWrite done =
        writeAndVerify(nullptr, LinkOperation::WriteAll, sent, locale, codePage, link);
    EXPECT_EQ(done.write.result, LinkResult::Success);
    EXPECT_EQ(done.verify, VerifyResult::Verified);
    EXPECT_EQ(prompter.modalCalls.size(), 1u) << "the read-back uses the password given";
    // The reset question has no queued answer, so the test relies on the prompter's default
    // letting the write go on.
    EXPECT_EQ(prompter.messageTexts(),
              (QStringList{u"Are you sure you want to reset data file?\nQUELD at 127.0.0.1"_s,
                           u"Write successful!\nVerified: the recorder holds what was sent."_s}));
    // Looks into the recorder itself, so the success does not rest on the verify result alone.
    EXPECT_EQ(recorder->image().penColor[3], 0x00102030u);
}

TEST_F(CompareDialogTest, ARecorderThatDropsTheWriteFailsVerificationInBothLanguages) {
    startRecorder({.faults = {.dropWrites = true}});
    for (const int languageId : {kLangEnglishUs, kLangJapanese}) {
        SCOPED_TRACE(languageId);
        prompter.reset();
        const Locale lang = localeFromLanguageId(languageId);
        const LocalCodePage page(lang);
        // Each round starts from defaults in its own language, so the changed pen colour stays the
        // only row in the window.
        recorder->setImage(factory(lang));
        SettingImage sent = factory(lang);
        sent.penColor[0] = 0x0000FF00;
        Seen seen;
        prompter.modal(look(seen));

        const VerifiedWrite done =
            writeAndVerify(nullptr, LinkOperation::WriteRuntime, sent, lang, page, link);
        EXPECT_EQ(done.verify, VerifyResult::Differ);
        EXPECT_TRUE(prompter.messages.empty()) << "no success message";
        const QString failed = lang.japanese() ? u"ベリファイエラー！"_s : u"Verify failed!"_s;
        EXPECT_TRUE(seen.title.startsWith(failed + u" QUELD"_s)) << seen.title.toStdString();
        EXPECT_EQ(seen.summary, failed);
        ASSERT_EQ(seen.rows.size(), 1u);
        // Skips the section, pen and setting columns and keeps the two values. The dropped write
        // leaves the recorder's old red, while 0x0000FF00 was sent and is shown as RGB(0.255.0).
        EXPECT_EQ(seen.rows[0].mid(3), (QStringList{u"RGB(0.255.0)"_s, u"RGB(255.0.0)"_s}));
        // The number is worked out from the two images, so the text is checked against what really
        // differs and not against a fixed count.
        const QString bytes = QString::number(differingBytes(sent, recorder->image()));
        EXPECT_EQ(
            seen.detail,
            lang.japanese()
                ? u"QUELD (127.0.0.1) の設定は書き出した設定と %1 バイト異なります。"_s.arg(bytes)
                : u"QUELD at 127.0.0.1 holds settings that differ from those written in %1 "
                  "bytes."_s.arg(bytes));
    }
}

TEST_F(CompareDialogTest, AFailedWriteOrReadBackSaysSo) {
    // Atomic, so the count holds whichever thread the recorder's events arrive on.
    std::atomic<int> connections = 0;
    // The callback needs the recorder before startRecorder has returned it. It captures this
    // pointer by reference and sees the value set further down, so no connection may be made
    // before that assignment.
    RecorderSim* sim = nullptr;
    startRecorder({}, [&](const QString& event) {
        // The second connection of each try, the read-back, is broken off.
        if (event.startsWith(u"connection from"_s)) {
            // The count goes up before the test: connection 1, the write, gives -1 and is left
            // alone, while connection 2, the read-back, gives 1 and is closed at its first
            // request.
            sim->setFaults({.closeAtRequest = ++connections % 2 == 0 ? 1 : -1});
        }
    });
    sim = recorder.get();

    VerifiedWrite done = writeAndVerify(nullptr, LinkOperation::WriteRuntime, factory(locale),
                                        locale, codePage, link);
    EXPECT_EQ(done.verify, VerifyResult::NotReadBack);
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"Write successful!\nWritten, but it could not be read back to verify: "
                          u"Communication error!"_s});

    prompter.reset();
    // A recorder that is recording refuses the write, so there is nothing to read back and
    // verification is not run. This is connection 3, an odd one, so it is not broken off.
    recorder->setState(RecorderState::Recording);
    done =
        writeAndVerify(nullptr, LinkOperation::WriteAll, factory(locale), locale, codePage, link);
    EXPECT_EQ(done.verify, VerifyResult::NotRun);
    // Entry 0 is the question about resetting the data file. value() gives an empty string when
    // the entry is absent, so a missing message fails the comparison and does not end in an index
    // out of range.
    EXPECT_EQ(prompter.messageTexts().value(1), u"QUELD is running!"_s);
}

TEST_F(CompareDialogTest, VerificationIsTurnedOffInTheProfile) {
    Profile profile;
    EXPECT_TRUE(verifyWritesEnabled());
    ASSERT_TRUE(profile.writeString(QString::fromUtf16(kVerifyWritesEntry), u"0"_s));
    EXPECT_FALSE(verifyWritesEnabled());
    // Besides checking the way back, this leaves verification switched on in the profile for the
    // tests that run later.
    ASSERT_TRUE(profile.writeString(QString::fromUtf16(kVerifyWritesEntry), u"1"_s));
    EXPECT_TRUE(verifyWritesEnabled());
}

} // namespace

namespace {

// The Compare window writes the report of the recorder's settings (as found) against those of the
// window (as left), after the details asked first.
TEST_F(CompareDialogTest, TheCompareWindowExportsTheAsFoundAsLeftReport) {
    startRecorder({.password = "abc"});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdfPath = dir.filePath(u"handover.pdf"_s);
    SettingImage here = factory(locale);
    here.hwAdcSpeed = 2;
    const SettingImage found = factory(locale);

    prompter.modal(typePassword(u"abc"_s));
    bool offered = false;
    // This script stays active while the next ones run: its click on the export button opens the
    // details dialog and then asks for the file, all before click() returns.
    prompter.modal([&](QDialog& dialog) {
        // The button is looked up by its object name, the text id followed by the control's
        // number. A missing button leaves `offered` false and is not clicked.
        auto* button = dialog.findChild<QPushButton*>(u"id%1"_s.arg(CompareDialog::IdExportReport));
        offered =
            button != nullptr && button->isVisible() && button->text() == u"Export report (PDF)"_s;
        if (button != nullptr) {
            button->click();
        }
        return int(QDialog::Accepted);
    });
    prompter.modal([](QDialog& dialog) {
        auto* details = qobject_cast<ReportDetailsDialog*>(&dialog);
        if (details == nullptr) {
            ADD_FAILURE() << "not the report details";
            return int(QDialog::Rejected);
        }
        details->control<QLineEdit>(ReportDetailsDialog::IdSite)->setText(u"North plant"_s);
        details->control<QPushButton>(ReportDetailsDialog::IdOk)->click();
        return dialog.result();
    });
    prompter.file(pdfPath);
    // The setting file's name is passed for the report and also selects the details to remember,
    // as the checks at the end show.
    compareWithRecorder(nullptr, here, locale, codePage, link, u"line-3.QDP70"_s);
    EXPECT_TRUE(offered);

    QFile file(pdfPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // Declares `text` with what can be read back from the PDF, or skips the rest of the test where
    // reading back is not possible.
    QUELD_PDF_TEXT_OR_SKIP(text, pdf);
    // Both fingerprints must be present, one for the settings as found and one for those as left.
    // The two images differ in the ADC speed, so one print cannot stand for both.
    for (const QString& shown :
         {u"line-3.QDP70"_s, u"North plant"_s, u"127.0.0.1"_s, settingsFingerprint(found),
          settingsFingerprint(here), u"Changes"_s, u"ADC speed"_s}) {
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
    }
    // The details are offered again for the same setting file.
    EXPECT_EQ(rememberedReportDetails(u"/elsewhere/line-3.QDP70"_s).site, u"North plant"_s);
    EXPECT_EQ(rememberedReportDetails(u"other.QDP70"_s).site, QString());
    // Removes the stored details again, because they outlive the test and would be offered to a
    // later one using this name.
    rememberReportDetails(u"line-3.QDP70"_s, {});
}

} // namespace

namespace {

TEST_F(CompareDialogTest, RowsSortByAnyColumnAndCopyWithTheirHeadings) {
    SettingImage here = factory(locale);
    here.hwAdcSpeed = 2;
    // A tag the English code page cannot hold: shown as its characters all the same.
    std::memcpy(here.penTag[2], u"\u6D41\u91CF\0\0\0\0\0\0", 18);
    SettingImage there = factory(locale);
    const std::int32_t other[4] = {10, 0, 0, 7};
    std::copy(std::begin(other), std::end(other), std::begin(there.netIpAddress));
    // The encoding is passed explicitly here. It is what lets the two characters appear in the
    // rows although the locale's code page has no place for them.
    const SettingsComparison comparison =
        compareSettings(here, there, locale, kSettingImageSize, shownEncoding(locale));
    CompareDialog window(locale.uiLang, codePage, comparison, CompareDialog::Kind::Compare,
                         u"127.0.0.1"_s);
    window.show();
    // The key press below needs the table to have the focus in an active window, so the test waits
    // for activation first.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableWidget& table = *window.table();
    // Three changes give four rows, because the tag of input 3 is also shown in the display group
    // slot that holds pen 003.
    ASSERT_EQ(table.rowCount(), 4) << window.copiedText().toStdString();
    const QString headings =
        u"Section\tPen or group\tSetting\tValue here\tValue in the recorder\n"_s;
    const QString ip = u"System information\t\tIP address\t127.0.0.1\t10.0.0.7\n"_s;
    const QString adc = u"Hardware configuration information\t\tADC speed\tSlow\tMedium\n"_s;
    const QString tag = u"Pen setting information\tInput 3\tTag\t\u6D41\u91CF\tINPUT03\n"_s;
    const QString slot =
        u"Display pen select information\tGroup 1\t03\t[003]\u6D41\u91CF\t[003]INPUT03\n"_s;

    // Nothing selected: Ctrl+C copies every row, in report order.
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), headings + ip + adc + tag + slot);

    // A click on a heading sorts by it, a second the other way.
    const auto clickHeading = [&table](int column) {
        QHeaderView* header = table.horizontalHeader();
        // The click goes to the header's viewport, which receives the mouse events. The point lies
        // 4 pixels inside the section, so it hits the heading at any column width.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, 4));
    };
    clickHeading(CompareDialog::ColumnSetting);
    // Sorted by the setting's name as text, the order is 03, ADC speed, IP address, Tag. The
    // second click turns this round, and copiedText() follows the order on screen.
    EXPECT_EQ(window.copiedText(), headings + slot + adc + ip + tag);
    clickHeading(CompareDialog::ColumnSetting);
    EXPECT_EQ(window.copiedText(), headings + tag + ip + adc + slot);

    // Rows picked with Ctrl+click, copied from the table's menu in the order shown.
    const auto clickRow = [&table](int r, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers,
                          table.visualRect(table.model()->index(r, 0)).center());
    };
    // After the second sort, row 0 is the tag and row 2 is the ADC speed. Ctrl adds the second row
    // to the selection, and the copy must hold these two and skip the address between them.
    clickRow(0, Qt::NoModifier);
    clickRow(2, Qt::ControlModifier);
    // With this policy Qt builds the context menu from the table's own actions, so triggering the
    // action does the same as picking the menu entry, without opening a menu.
    ASSERT_EQ(table.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(table.actions().size(), 1);
    EXPECT_EQ(table.actions()[0]->text(), u"Copy"_s);
    // Emptied first, so that the text found afterwards can only come from the menu action and not
    // from the earlier Ctrl+C.
    QGuiApplication::clipboard()->clear();
    table.actions()[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), headings + tag + adc);
}

} // namespace
