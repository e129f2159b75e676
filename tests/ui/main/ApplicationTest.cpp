/*
 * Drives the application object from outside: parsing its arguments, choosing its language, taking
 * the single-instance lock, running the main window and ending with an exit code. Tests that need
 * the window queue their timers before initInstance, because that call runs the event loop until
 * the window closes. Questions and messages go to a shared scripted prompter, which answers them
 * and records them for the checks. The results of initInstance and exitInstance are read together:
 * initInstance returns false for a normal end as well as for a refusal, and the exit code tells
 * the two apart.
 */
#include "ui/main/Application.h"
#include "ui/main/MainWindow.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "core/files/SettingFile.h"
#include "core/record/FactoryDefaults.h"
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;
using testsupport::defaultPrompter;

namespace {

// Sets just the language and the lock folder; the other options keep their defaults, and a test
// that needs a file to open, a grab path or the measurement adds it afterwards. Two applications
// compete for the lock only when they are given the same folder.
Application::Options optionsFor(int languageId, const QString& lockFolder) {
    Application::Options options;
    options.languageId = languageId;
    options.lockFolder = lockFolder;
    return options;
}

TEST(Application, CommandLine) {
    struct Case {
        QStringList args;
        bool ok;
        std::optional<int> languageId;
        bool measure;
        QString grab;
        QString open = {};
    };
    // The fields after ok matter only for rows that parse, since a refused command line gives no
    // options to compare. A row without a sixth entry expects an empty open path. One setting file
    // is accepted and two are refused.
    const Case cases[] = {
        {{}, true, std::nullopt, false, {}},
        {{u"--language-id"_s, u"1041"_s}, true, 1041, false, {}},
        {{u"--measure-startup"_s, u"--language-id"_s, u"2052"_s}, true, 2052, true, {}},
        {{u"--grab"_s, u"w.png"_s}, true, std::nullopt, false, u"w.png"_s},
        {{u"--language-id"_s}, false, std::nullopt, false, {}},
        {{u"--language-id"_s, u"ja"_s}, false, std::nullopt, false, {}},
        {{u"--grab"_s}, false, std::nullopt, false, {}},
        {{u"--verbose"_s}, false, std::nullopt, false, {}},
        {{u"a.QDP70"_s}, true, std::nullopt, false, {}, u"a.QDP70"_s},
        {{u"a.QDP70"_s, u"b.QDP70"_s}, false, std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QString error;
        // The program name goes in front, as in a real argument list, so a row's first entry is
        // read as an argument and not as the program.
        const auto options =
            Application::parseArguments(QStringList{u"queldbld"_s} + c.args, error);
        ASSERT_EQ(options.has_value(), c.ok);
        // The error text and the result must agree: a refused line comes with a reason, an
        // accepted one with none.
        EXPECT_EQ(error.isEmpty(), c.ok);
        if (options) {
            EXPECT_EQ(options->languageId, c.languageId);
            EXPECT_EQ(options->measureStartup, c.measure);
            EXPECT_EQ(options->grabPath, c.grab);
            EXPECT_EQ(options->openPath, c.open);
        }
    }
}

TEST(Application, LanguageComesFromTheSystemLanguageId) {
    struct Case {
        int id;
        int uiLang;
        bool korean, simplified, traditional;
    };
    // Only 1041 gives a Japanese UI. 1042, 2052 and 1028 keep English texts but set their own
    // locale flag, so the UI language and the locale have to be checked separately.
    const Case cases[] = {
        {1041, Japanese, false, false, false}, {1042, English, true, false, false},
        {2052, English, false, true, false},   {1028, English, false, false, true},
        {1033, English, false, false, false},  {1031, English, false, false, false},
    };
    QTemporaryDir locks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Made anew for each row and destroyed at the end of it, so a translation installed for
        // 1041 cannot reach the 1042 row that follows.
        Application app(optionsFor(c.id, locks.path()));
        app.chooseLanguage();
        EXPECT_EQ(app.uiLang(), c.uiLang);
        EXPECT_EQ(app.locale().korean, c.korean);
        EXPECT_EQ(app.locale().chineseSimplified, c.simplified);
        EXPECT_EQ(app.locale().chineseTraditional, c.traditional);
        // With a Japanese UI the toolkit's own buttons speak Japanese too.
        EXPECT_EQ(app.toolkitTranslated(), c.uiLang == Japanese);
        // With no translation installed, translate returns the source text. "Cancel" coming back
        // unchanged therefore means that the toolkit is not translated.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        EXPECT_EQ(cancel == u"Cancel"_s, c.uiLang != Japanese) << cancel.toStdString();
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s)
        << "the translation leaves with its application object";
}

TEST(Application, SecondInstanceIsTurnedAwayFirstIsUnaffected) {
    testsupport::ScriptedPrompter& prompter = defaultPrompter();
    QTemporaryDir locks;
    // Held by pointer so that the test can end this copy halfway through and see its lock
    // released, while the second copy still exists.
    auto first = std::make_unique<Application>(optionsFor(1033, locks.path()));
    ASSERT_TRUE(first->acquireSingleInstance());

    Application second(optionsFor(1033, locks.path()));
    EXPECT_FALSE(second.initInstance());
    // Exit code 1 marks a start that was refused; a window closed in the normal way ends with 0.
    EXPECT_EQ(second.exitInstance(), 1);
    // The count is exact, so the shared prompter must hold no messages from elsewhere when this
    // point is reached.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, u"Already it is triggered!!"_s);
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(MainWindow::mainWindow(), nullptr) << "no window for the second copy";
    EXPECT_TRUE(first->acquireSingleInstance()) << "the first still holds its lock";

    // Once the first has ended, a new start succeeds.
    first.reset();
    Application third(optionsFor(1033, locks.path()));
    EXPECT_TRUE(third.acquireSingleInstance());
}

// A lock that cannot be made is not a second start: its own message, in the UI language.
TEST(Application, NoLockIsToldApartFromASecondStart) {
    testsupport::ScriptedPrompter& prompter = defaultPrompter();
    QTemporaryDir dir;
    // An ordinary file stands where the lock folder should be, so no lock file can be created
    // inside it. This makes the failure without relying on folder permissions.
    QFile file(dir.filePath(u"not a folder"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const int languageId : {1041, 1033}) {
        // Both languages use the same prompter; without clearing, the second round would find two
        // messages instead of one.
        prompter.messages.clear();
        Application app(optionsFor(languageId, file.fileName()));
        EXPECT_FALSE(app.initInstance());
        EXPECT_EQ(app.exitInstance(), 1);
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_THAT(prompter.messages[0].text.toStdString(),
                    ::testing::HasSubstr(languageId == 1041 ? "ロックファイルを作れません"
                                                            : "Cannot make the lock file"));
        // The icon differs too: a second start shows none, a lock that cannot be made shows an
        // exclamation mark.
        EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Exclamation);
    }
}

TEST(Application, RunsTheMainWindowUntilItIsClosed) {
    testsupport::ScriptedPrompter& prompter = defaultPrompter();
    QTemporaryDir locks;
    Application app(optionsFor(1041, locks.path()));
    bool sawWindow = false;
    // Queued before initInstance and run by the event loop inside it, when the window already
    // exists. The click on Close is what lets initInstance return.
    QTimer::singleShot(0, [&] {
        MainWindow* dlg = MainWindow::mainWindow();
        ASSERT_NE(dlg, nullptr);
        sawWindow = dlg->isVisible();
        EXPECT_EQ(dlg->uiLang(), Japanese);
        dlg->control<QPushButton>(MainWindow::IdClose)->click(); // the question is answered OK
    });
    // False although the run went well; the exit code 0 below is what marks success.
    EXPECT_FALSE(app.initInstance());
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(app.exitInstance(), 0);
    EXPECT_EQ(prompter.messageTexts(), QStringList{QString::fromUtf8("終了してよろしいですか？")});
    EXPECT_EQ(MainWindow::mainWindow(), nullptr);
    // The window put the factory values into the program's record.
    EXPECT_EQ(app.images().setting.sysInputChannels, 12);
    EXPECT_EQ(app.images().setting.storeSamplingMs, 500);
}

TEST(Application, ASettingFileGivenAtStartIsReadAsTheWindowOpens) {
    testsupport::ScriptedPrompter& prompter = defaultPrompter();
    QTemporaryDir dir;
    SettingImage six;
    // Starts from the factory values and changes one field. Factory settings have 12 input
    // channels, so a 6 in the record can only have come from this file.
    factoryReset(six, DeviceText(localeFromLanguageId(1033)));
    six.sysInputChannels = 6;
    const QString good = dir.filePath(u"six.QDP70"_s);
    ASSERT_TRUE(writeSettingFile(good, six).ok());
    const QString bad = dir.filePath(u"bad.QDP70"_s);
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(40760, 'x'));
    }
    // Each row gives the path, the channel count expected afterwards and the message expected. The
    // good file brings its 6 channels and no message; the bad one leaves the factory 12 and is
    // named in the message.
    for (const auto& [path, channels, message] :
         {std::tuple{good, 6, QString()},
          {bad, 12, u"This is not QUELD setting file!\n"_s + QDir::toNativeSeparators(bad)}}) {
        prompter.reset();
        Application::Options options = optionsFor(1033, dir.path());
        options.openPath = path;
        // Both rounds use the same lock folder. This copy is destroyed at the end of its round,
        // which frees the lock for the next one.
        Application app(options);
        // Later than the file's own reading, which is queued as the window opens.
        QTimer::singleShot(100, [] {
            MainWindow::mainWindow()->control<QPushButton>(MainWindow::IdClose)->click();
        });
        app.initInstance();
        EXPECT_EQ(app.images().setting.sysInputChannels, channels) << path.toStdString();
        const QStringList shown = prompter.messageTexts();
        // The question asked on closing counts as one message. The good file therefore shows 1 and
        // the refused file 2.
        EXPECT_EQ(shown.size(), message.isEmpty() ? 1 : 2);
        EXPECT_EQ(shown.contains(message), !message.isEmpty());
    }
}

TEST(Application, ASecondStartHandsItsFileToTheRunningCopy) {
    testsupport::ScriptedPrompter& prompter = defaultPrompter();
    QTemporaryDir dir;
    SettingImage six;
    factoryReset(six, DeviceText(localeFromLanguageId(1033)));
    six.sysInputChannels = 6;
    ASSERT_TRUE(writeSettingFile(dir.filePath(u"six.QDP70"_s), six).ok());
    {
        QFile bad(dir.filePath(u"bad.QDP70"_s));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(64, 'x'));
    }
    const QString home = QDir::currentPath();
    // A later start from the file manager, whose folder is not the running copy's. It is another
    // process, so it runs while the first copy goes on: on Windows the local socket is a named
    // pipe, which takes the path only as the running copy reads it.
    const auto secondStart = [&](const QString& relativePath) {
        std::atomic<bool> ended = false;
        std::thread later([&] {
            // The current folder belongs to the whole process, not to the thread. It is changed
            // just for the second start, whose relative path must be taken from there, and put
            // back as soon as initInstance returns.
            QDir::setCurrent(dir.path());
            Application::Options options = optionsFor(1033, dir.path());
            options.openPath = relativePath;
            Application second(options);
            const bool ran = second.initInstance();
            QDir::setCurrent(home);
            EXPECT_FALSE(ran);
            // With a file to hand over, a second start ends with 0; without one it is refused with
            // 1, as in the test of the second instance above.
            EXPECT_EQ(second.exitInstance(), 0) << "it handed its file over";
            ended = true;
        });
        // The wait keeps this thread's events running. A plain join here would stop the running
        // copy from answering, and the second start needs that answer to finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
        later.join();
    };

    Application first(optionsFor(1033, dir.path()));
    QTimer::singleShot(0, [&] {
        MainWindow* dlg = MainWindow::mainWindow();
        ASSERT_NE(dlg, nullptr);
        // Takes the activation away from the main window first; otherwise the later check that it
        // came to the front would pass without anything having happened.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        ASSERT_TRUE(first.listening());

        secondStart(u"six.QDP70"_s);
        EXPECT_TRUE(prompter.messages.empty()) << "a start that handed its file over ends quietly";
        // The handover and the reading are separate: the second start may have ended before the
        // running copy has read the file, so the record is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.images().setting.sysInputChannels == 6; }));
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg)) << "it came to the front";
        EXPECT_EQ(dlg->windowHandle()->title(), u"QUELDBLD V1.00.03 - six.QDP70"_s);

        // The usual rules: a file that is not a setting file is refused by the running copy.
        prompter.reset();
        // The second start still ends with 0 for this file, since it only passes the path on.
        // Judging the contents is left to the running copy.
        secondStart(u"bad.QDP70"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.messages.size() == 1; }));
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{u"This is not QUELD setting file!\n"_s +
                              QDir::toNativeSeparators(dir.filePath(u"bad.QDP70"_s))});
        EXPECT_EQ(first.images().setting.sysInputChannels, 6);
        dlg->control<QPushButton>(MainWindow::IdClose)->click();
    });
    EXPECT_FALSE(first.initInstance());
    EXPECT_EQ(first.exitInstance(), 0);
}

TEST(Application, MeasuresAndPicturesTheWindow) {
    QTemporaryDir dir;
    Application::Options options = optionsFor(1033, dir.path());
    options.measureStartup = true;
    {
        // Nothing clicks Close in this test: with the measurement or a grab path set, initInstance
        // returns by itself. The inner scope destroys this copy before the next one asks for the
        // same lock.
        Application app(options);
        app.initInstance();
        ASSERT_TRUE(app.startupMs().has_value());
        EXPECT_GT(*app.startupMs(), 0.0);
    }
    options.measureStartup = false;
    options.grabPath = dir.filePath(u"window.png"_s);
    Application app(options);
    app.initInstance();
    EXPECT_EQ(app.exitInstance(), 0);
    // An image that cannot be loaded has width and height 0, so the size checks also fail when no
    // picture was written.
    const QImage picture(options.grabPath);
    EXPECT_GT(picture.width(), 400);
    EXPECT_GT(picture.height(), 300);
}

} // namespace
