/*
 * Runs the scripted prompter that answers message, file and colour requests in tests, then checks
 * the real Qt message box and the conversion between colour numbers and QColor. A test queues
 * answers first; each request then takes the next one and is recorded for the checks at the end.
 * With nothing queued, a message gets a default button and a file or colour request comes back
 * cancelled. One test depends on a ScriptedPrompter being installed as Prompter::instance() before
 * its body runs.
 */
#include "ui/widgets/Prompter.h"
#include "ui/widgets/ColourRef.h"

#include "support/ScriptedPrompter.h"

#include <QAccessible>
#include <QMessageBox>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedPrompter;

TEST(ScriptedPrompter, RecordsMessagesAndAnswersFromTheScriptThenDefaults) {
    ScriptedPrompter p;
    // Answers are used in the order queued: Cancel makes confirm() return false, then No comes
    // back from message() unchanged.
    p.answer(Answer::Cancel);
    p.answer(Answer::No);
    EXPECT_FALSE(p.confirm(nullptr, QStringLiteral("Sure?")));
    EXPECT_EQ(p.message(nullptr, QStringLiteral("Save?"), MessageButtons::YesNoCancel,
                        MessageIcon::Question),
              Answer::No);
    EXPECT_TRUE(p.scriptEmpty());
    // Script used up: Ok, or Yes where the box has no Ok.
    EXPECT_TRUE(p.confirm(nullptr, QStringLiteral("Again?"), MessageIcon::Exclamation));
    EXPECT_EQ(p.message(nullptr, QStringLiteral("Y/N"), MessageButtons::YesNo, MessageIcon::None),
              Answer::Yes);
    p.warn(nullptr, QStringLiteral("Communication error!"));

    // Two confirms, two messages and one warning, in call order, so index 2 is the confirm that
    // passed its own icon and index 0 the one that relied on the default.
    ASSERT_EQ(p.messages.size(), 5u);
    EXPECT_EQ(p.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(p.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(p.messages[2].icon, MessageIcon::Exclamation);
    EXPECT_EQ(p.lastMessage()->text, QStringLiteral("Communication error!"));
    EXPECT_EQ(p.lastMessage()->buttons, MessageButtons::Ok);
    EXPECT_EQ(p.lastMessage()->icon, MessageIcon::Exclamation);
    EXPECT_EQ(p.messageTexts().size(), 5);
}

TEST(ScriptedPrompter, AnswerThatTheBoxDoesNotOfferFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.answer(Answer::Yes);
            p.plain(nullptr, QStringLiteral("Already it is triggered!!"));
        },
        "not a button of the box");
}

TEST(ScriptedPrompter, FileAndColourRequestsAreRecordedAndCancelWhenUnscripted) {
    ScriptedPrompter p;
    FileRequest request;
    request.filter = QStringLiteral("Setting file (*.QDP70)");
    request.defaultSuffix = QStringLiteral("QDP70");
    p.file(QStringLiteral("/tmp/a.QDP70"));
    EXPECT_EQ(p.openFileName(nullptr, request), QStringLiteral("/tmp/a.QDP70"));
    // The single queued path went to the open request, so this one finds nothing and reports a
    // cancel as nullopt.
    EXPECT_EQ(p.saveFileName(nullptr, request), std::nullopt);
    ASSERT_EQ(p.fileCalls.size(), 2u);
    EXPECT_FALSE(p.fileCalls[0].save);
    EXPECT_TRUE(p.fileCalls[1].save);
    EXPECT_EQ(p.fileCalls[1].request.defaultSuffix, QStringLiteral("QDP70"));

    p.colourAnswer(0x00112233u);
    EXPECT_EQ(p.colour(nullptr, 0x000000FFu), 0x00112233u);
    EXPECT_EQ(p.colour(nullptr, 0x0000FF00u), std::nullopt);
    EXPECT_EQ(p.colourCalls, (std::vector<std::uint32_t>{0x000000FFu, 0x0000FF00u}));
}

TEST(ScriptedPrompter, MainInstallsAFreshOneForEveryTest) {
    auto* installed = dynamic_cast<ScriptedPrompter*>(&Prompter::instance());
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(installed->messages.empty());
    {
        ScriptedPrompter mine;
        // Declared after the prompter it installs, so it is destroyed first and the old instance
        // is back before "mine" goes away.
        testsupport::PrompterScope scope(mine);
        EXPECT_EQ(&Prompter::instance(), &mine);
    }
    EXPECT_EQ(&Prompter::instance(), installed);
    Prompter::instance().plain(nullptr, QStringLiteral("left behind"));
}

TEST(QtPrompter, MessageBoxIsAnAlertReadByItsMessage) {
    const QString text = QStringLiteral("Are you sure you want to rewrite?");
    const auto box =
        QtPrompter::messageBox(nullptr, text, MessageButtons::OkCancel, MessageIcon::Exclamation);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
    EXPECT_EQ(iface->text(QAccessible::Name), text);
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("QUELDBLD")) << "what is shown stays";
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
}

TEST(ColourRef, RedIsTheLowByte) {
    // 0x00336699 splits into red 0x99, green 0x66 and blue 0x33; the way back puts red 0x12
    // lowest, giving 0x00563412.
    const QColor c = colourFromRef(0x00336699u);
    EXPECT_EQ(c.red(), 0x99);
    EXPECT_EQ(c.green(), 0x66);
    EXPECT_EQ(c.blue(), 0x33);
    EXPECT_EQ(colourRef(QColor(0x12, 0x34, 0x56)), 0x00563412u);
}

} // namespace
