/*
 * Drives the alarm window through its controls, looked up by id, and checks the record it writes.
 * A test prepares an Env, opens the window on a pen of its image, types and clicks, then reads the
 * PenAlarm fields back. Settings reach the image on OK and also when the window moves on to
 * another pen, so several tests compare whole records after navigation. Pen 12 stands for a
 * discrete input here and pens from 24 on are function pens. The scripted prompter is shared, and
 * its answers have to be set before the click that asks for them.
 */
#include "ui/editors/alarms/AlarmEditor.h"

#include "support/CodePage.h"
#include "support/ScriptedPrompter.h"
#include "ui/editors/pens/PenEditor.h"
#include "ui/editors/pens/PenEditorFixture.h"
#include "ui/widgets/ColourSwatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

using namespace pentest;
using namespace Qt::StringLiterals;
using A = AlarmEditor;
using testsupport::defaultPrompter;

namespace {

// The window stores into env.image, so the Env has to outlive it; callers declare the Env first.
std::unique_ptr<A> open(Env& env, int pen) {
    return std::make_unique<A>(env.image, pen, env.codec, env.codePage);
}

QLineEdit* edit(const A& dlg, int id) {
    return ctl<QLineEdit>(dlg, id);
}
// QAbstractButton covers push buttons, radio buttons and check boxes alike. click() does nothing
// on a disabled button, so a step that has no effect shows up only in the checks after it.
void click(const A& dlg, int id) {
    ctl<QAbstractButton>(dlg, id)->click();
}

// An alarm record whose texts and values agree, so that a load and a store give it back.
void fillAlarm(PenAlarm& alarm, const DeviceText& codec) {
    // One plain number, one negative fraction, one empty text and one with an exponent, where
    // "1e3" goes with the value 1000.
    const char* setpoints[4] = {"10", "-2.5", "", "1e3"};
    for (int k = 0; k < A::kSetpoints; ++k) {
        setNumberText(alarm.setpointText[k], setpoints[k]);
        // The empty text at index 2 is left out of the conversion, as std::stod throws on it. Its
        // value is 0, which is what the window stores for an empty text.
        alarm.setpoint[k] = k == 2 ? 0.0 : std::stod(setpoints[k]);
        setNumberText(alarm.deadbandText[k], k == 1 ? "0.5" : "");
        alarm.deadband[k] = k == 1 ? 0.5 : 0.0;
    }
    // A text filling all eight bytes, with no zero after it.
    std::memcpy(alarm.deadbandText[3], "-1.5e+03", 8);
    // The value has to match the text just copied: -1.5e+03 is -1500. A mismatch would make the
    // stored record differ from the loaded one.
    alarm.deadband[3] = -1500.0;
    alarm.normalZone = 3;
    for (int i = 0; i < A::kZones; ++i) {
        // The factor gives each zone its own colour, 0x010203 for the first and 0x020406 for the
        // second, so that swapped zones would be noticed.
        alarm.zoneColor[i] = 0x00010203u * static_cast<Colour>(i + 1);
    }
    alarm.alarmOutput = 1;
    // One bit for each zone, counted from the lowest: 0x0A is binary 1010, so the relay is on in
    // zones 1 and 3 and off in zone 0.
    alarm.zoneRelayMask = 0x0A;
    for (int k = 0; k < A::kMessages; ++k) {
        alarm.transitionOutput[k] = k % 3 == 0 ? 1 : 0;
        // Message 5 has 12 characters, more than the 10 that can be typed into the field. It
        // checks that loading and storing do not cut a longer text.
        codec.writeField(alarm.transitionMessage[k], k == 5 ? "TWELVE CHARS" : "msg");
    }
    alarm.discNormalState = 2;
    alarm.discAlarmOutput[0] = 1;
    // Both delays are equal because the window has one delay field and stores it into both; two
    // different values would not come back as they were.
    alarm.discDelaySec[0] = alarm.discDelaySec[1] = 45;
    alarm.discColor[0] = 0x000000FF;
    alarm.discColor[1] = 0x0000FF00;
    alarm.discMessageOutput[1] = 1;
    codec.writeField(alarm.discMessage[0], "off!");
    codec.writeField(alarm.discMessage[1], "on!");
}

// The face depends on the kind of pen and on whether it is enabled. A disabled pen shows neither
// group, a discrete input or a logic calculation shows the ON/OFF group, and other enabled pens
// show the analog one.
TEST(AlarmEditor, EachPenShowsItsFace) {
    struct Case {
        const char* name;
        int pen;
        int enable;
        int calcType;
        bool analog;
        bool onOff;
    };
    const int add = CalcAddSubtract;
    for (const Case& c : {Case{"disabled input pen", 0, 0, add, false, false},
                          Case{"analog input pen", 0, 1, add, true, false},
                          Case{"discrete input pen", 12, 1, add, false, true},
                          Case{"disabled discrete input", 12, 0, add, false, false},
                          Case{"numeric function pen", 24, 1, CalcDivide, true, false},
                          Case{"logic function pen", 24, 1, CalcXor, false, true}}) {
        SCOPED_TRACE(c.name);
        Env env;
        env.image.penEnable[c.pen] = c.enable;
        // Index 0 belongs to pen 24, the first function pen. For the input pens in the list the
        // calculation is set too but must not matter.
        env.image.fnCalcType[0] = c.calcType;
        auto dlg = open(env, c.pen);
        EXPECT_EQ(shown(*dlg, A::IdAnalogGroup), c.analog);
        EXPECT_EQ(shown(*dlg, A::IdSetpoint + 3), c.analog);
        EXPECT_EQ(shown(*dlg, A::IdZoneSwatch), c.analog);
        EXPECT_EQ(shown(*dlg, A::IdOnOffGroup), c.onOff);
        EXPECT_EQ(shown(*dlg, A::IdNormalState), c.onOff);
        EXPECT_EQ(shown(*dlg, A::IdDiscDelay), c.onOff);
        EXPECT_FALSE(shown(*dlg, A::IdDiscDelay + 1)); // one delay, in the OFF row
        // Navigation and OK stay on show for a disabled pen as well, so the user can still leave
        // it.
        EXPECT_TRUE(shown(*dlg, A::IdNext));
        EXPECT_TRUE(shown(*dlg, A::IdOk));
    }
}

TEST(AlarmEditor, LoadShowsTheRecordAndAStoreGivesItBack) {
    Env env;
    fillAlarm(env.image.penAlarm[2], env.codec);
    env.image.penEnable[2] = 0; // disabled: nothing shown, stored as loaded
    env.codec.writeField(env.image.penUnit[2], "degC");
    // The copy is taken after the record is complete, unit and enable flag aside, as those lie
    // outside PenAlarm.
    const PenAlarm before = env.image.penAlarm[2];
    auto dlg = open(env, 2);
    EXPECT_EQ(edit(*dlg, A::IdSetpoint + 1)->text(), u"-2.5"_s);
    // The text fills its field with no closing zero, so reading it must stop at the eighth byte.
    EXPECT_EQ(edit(*dlg, A::IdDeadband + 3)->text(), u"-1.5e+03"_s);
    EXPECT_EQ(ctl<QLabel>(*dlg, A::IdSetpointUnit)->text(), u"degC"_s);
    EXPECT_EQ(ctl<QLabel>(*dlg, A::IdDeadbandUnit)->text(), u"degC"_s);
    EXPECT_TRUE(ctl<QRadioButton>(*dlg, A::IdNormalZone + 3)->isChecked());
    // Follows from the relay mask 0x0A: bit 1 is set, so zone 1 shows on, and bit 0 is clear, so
    // zone 0 shows off.
    EXPECT_TRUE(ctl<QRadioButton>(*dlg, A::IdRelayOn + 1)->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(*dlg, A::IdRelayOff + 0)->isChecked());
    EXPECT_EQ(edit(*dlg, A::IdMessage + 5)->text(), u"TWELVE CHARS"_s);
    EXPECT_EQ(edit(*dlg, A::IdDiscDelay)->text(), u"45"_s);
    EXPECT_EQ(ctl<QComboBox>(*dlg, A::IdNormalState)->currentText(), u"Off"_s);
    // The ON/OFF colours are numbered after the zone colours, so index kZones is the first of
    // them.
    EXPECT_EQ(dlg->colour(A::kZones), 0x000000FFu) << "the colour at OFF";
    click(*dlg, A::IdNext); // stores pen 2
    EXPECT_EQ(dlg->currentPen(), 3);
    EXPECT_EQ(std::memcmp(&env.image.penAlarm[2], &before, sizeof(PenAlarm)), 0);

    // The second half repeats this for an enabled discrete pen and through OK, and compares the
    // whole image, so a write to any other field would fail it too.
    Env disc;
    fillAlarm(disc.image.penAlarm[12], disc.codec);
    disc.image.penEnable[12] = 1;
    const SettingImage discBefore = disc.image;
    auto d = open(disc, 12);
    click(*d, A::IdOk);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(sameBytes(disc.image, discBefore));
}

TEST(AlarmEditor, MessagesNotEditedKeepTheirUnitsAndEditedOnesAreStored) {
    // Japanese device text in an English UI: shown as code-page bytes that do not convert back.
    constexpr char16_t kKanji[] = u"一二三四五六七八九十";
    Env env(English);
    for (const int p : {0, 12}) {
        env.image.penEnable[p] = 1;
        PenAlarm& alarm = env.image.penAlarm[p];
        for (auto& message : alarm.transitionMessage) {
            // std::end lies past the closing zero of the literal, so 11 units are copied: ten
            // kanji and the zero.
            std::copy(std::begin(kKanji), std::end(kKanji), message);
        }
        for (auto& message : alarm.discMessage) {
            std::copy(std::begin(kKanji), std::end(kKanji), message);
        }
    }
    const SettingImage before = env.image;
    // Compares the raw units and not decoded text, since a message converted to the code page and
    // back could be damaged in ways that only the stored units show.
    const auto messagesKept = [&](int p) {
        const PenAlarm& now = env.image.penAlarm[p];
        const PenAlarm& was = before.penAlarm[p];
        return std::memcmp(now.transitionMessage, was.transitionMessage,
                           sizeof now.transitionMessage) == 0 &&
               std::memcmp(now.discMessage, was.discMessage, sizeof now.discMessage) == 0;
    };

    auto dlg = open(env, 0);
    // Moving away stores the pen that is left, so the messages of pen 0 are written here without
    // having been edited.
    click(*dlg, A::IdSwitch); // to function pen 1 and back
    click(*dlg, A::IdSwitch);
    // Twelve steps lead from pen 0 to pen 12, and the OK after them stores that pen too.
    for (int n = 0; n < 12; ++n) {
        click(*dlg, A::IdNext); // through the discrete input pen 13
    }
    click(*dlg, A::IdOk);
    EXPECT_TRUE(messagesKept(0));
    EXPECT_TRUE(messagesKept(12));

    auto again = open(env, 0);
    retype(edit(*again, A::IdMessage + 2), u"HIGH"_s);
    click(*again, A::IdOk);
    EXPECT_EQ(env.codec.readField(env.image.penAlarm[0].transitionMessage[2]), "HIGH");
    // Editing message 2 must not cause its neighbour to be rewritten. The size covers all 11
    // units, 22 bytes with the zero.
    EXPECT_EQ(std::memcmp(env.image.penAlarm[0].transitionMessage[3], kKanji, sizeof kKanji), 0);
}

// Walks through pens with different faces and units and checks after each step that nothing has
// moved. Otherwise a button could slip from under the cursor between two clicks.
TEST(AlarmEditor, EveryControlAndButtonKeepsItsPlaceWhateverThePenShows) {
    constexpr char16_t kKanjiUnit[] = u"一二三四";
    for (const int lang : {English, Japanese}) {
        SCOPED_TRACE(lang);
        Env env(lang);
        SettingImage& im = env.image;
        // Even pens get a logic calculation and odd ones a division, so each step between
        // neighbouring function pens switches the face.
        for (int p = kInputPenSlots; p < kInputPenSlots + kFunctionPensInUse; ++p) {
            im.penEnable[p] = 1;
            im.fnCalcType[p - kInputPenSlots] =
                p % 2 == 0 ? CalcAnd : CalcDivide; // ON/OFF pens too
        }
        im.penEnable[3] = 0;
        im.penEnable[12] = 1; // the discrete input
        // Four wide letters here and four kanji on the next pen load the unit labels with wide
        // texts, which could push the controls beside them.
        env.codec.writeField(im.penUnit[1], "WWWW");
        std::copy(std::begin(kKanjiUnit), std::end(kKanjiUnit), im.penUnit[2]);
        auto dlg = open(env, 0);
        dlg->show();
        PlaceKeeper keeper;
        // Events are handled first so that a pending layout is done before the places are read.
        // The pen number goes along to name the step that moved something.
        const auto look = [&] {
            QApplication::processEvents();
            keeper.check(placesOf(*dlg, {{A::IdOk, A::IdCancel},
                                         {A::IdPrev, A::IdOnOffGroup},
                                         {A::IdSetpointLabel, A::IdZoneSwatch + A::kZones},
                                         {A::IdHeading, A::IdDiscMessage + A::kDiscStates}}),
                         "pen " + std::to_string(dlg->currentPen()));
        };
        look();
        saveScreenshot(*dlg, "alarm-editor", lang);
        // The steps from pen 0 pass the disabled pen 3 and end on the discrete pen 12, so all
        // three faces are seen.
        for (int n = 0; n < 12; ++n) {
            click(*dlg, A::IdNext);
            look();
        }
        click(*dlg, A::IdSwitch);
        look();
        for (int n = 0; n < 11; ++n) {
            click(*dlg, A::IdPrev);
            look();
        }
    }
}

TEST(AlarmEditor, AnalogSettingsAreStoredAsTheirFields) {
    Env env;
    auto dlg = open(env, 0);
    retype(edit(*dlg, A::IdSetpoint + 0), u"80"_s);
    retype(edit(*dlg, A::IdSetpoint + 1), u"20"_s); // need not ascend
    retype(edit(*dlg, A::IdDeadband + 0), u"1.5"_s);
    click(*dlg, A::IdNormalZone + 1);
    click(*dlg, A::IdRelayOn + 0);
    // Together with zone 0 above this gives the mask 0x11: bit 0 is 1 and bit 4 is 16.
    click(*dlg, A::IdRelayOn + 4);
    click(*dlg, A::IdRelayOutput);
    click(*dlg, A::IdMessageOutput + 6);
    typeAtEnd(edit(*dlg, A::IdMessage + 6), u"falling"_s);
    // The answer is set before the click because the button asks for the colour at once.
    defaultPrompter().colourAnswer(0x00445566);
    click(*dlg, A::IdZoneChange + 2);
    // Exactly one question was asked, and it offered the zone's present colour, white, as the
    // starting point.
    EXPECT_EQ(defaultPrompter().colourCalls, std::vector<std::uint32_t>{0x00FFFFFFu});
    EXPECT_EQ(ctl<ColourSwatch>(*dlg, A::IdZoneSwatch + 2)->colour(), 0x00445566u);
    click(*dlg, A::IdOk);
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // No message came up, so setpoints of 80 and then 20 are accepted without a warning.
    EXPECT_TRUE(defaultPrompter().messages.empty());

    const PenAlarm& a = env.image.penAlarm[0];
    EXPECT_EQ(numberText(a.setpointText[0]), "80");
    EXPECT_EQ(a.setpoint[0], 80.0);
    EXPECT_EQ(a.setpoint[1], 20.0);
    // Empty setpoints and deadbands are stored with 0, not the factory's 1.0e10.
    EXPECT_EQ(numberText(a.setpointText[2]), "");
    EXPECT_EQ(a.setpoint[2], 0.0);
    EXPECT_EQ(a.deadband[0], 1.5);
    EXPECT_EQ(a.deadband[3], 0.0);
    EXPECT_EQ(a.normalZone, 1);
    EXPECT_EQ(a.zoneRelayMask, 0x11);
    EXPECT_EQ(a.alarmOutput, 1);
    EXPECT_EQ(a.transitionOutput[6], 1);
    EXPECT_EQ(a.transitionOutput[5], 0);
    EXPECT_EQ(env.codec.readField(a.transitionMessage[6]), "falling");
    EXPECT_EQ(a.zoneColor[2], 0x00445566u);
    // The neighbouring zone keeps its white, so the chosen colour went to zone 2 alone.
    EXPECT_EQ(a.zoneColor[1], 0x00FFFFFFu);
}

TEST(AlarmEditor, OneDelayGoesIntoBothFields) {
    Env env;
    env.image.penEnable[12] = 1;
    // The second field starts with a value of its own, so the check below shows that it is
    // overwritten and not just left equal.
    env.image.penAlarm[12].discDelaySec[1] = 7;
    auto dlg = open(env, 12);
    retype(edit(*dlg, A::IdDiscDelay), u"5"_s);
    // In the ON/OFF fields index 0 is the OFF state and 1 the ON state. Only ON is enabled here,
    // and the first flag has to stay 0.
    click(*dlg, A::IdDiscEnable + 1);
    click(*dlg, A::IdDiscMessageOutput);
    typeAtEnd(edit(*dlg, A::IdDiscMessage + 1), u"Door"_s);
    ctl<QComboBox>(*dlg, A::IdNormalState)->setCurrentIndex(1);
    click(*dlg, A::IdOk);
    const PenAlarm& a = env.image.penAlarm[12];
    EXPECT_EQ(a.discDelaySec[0], 5);
    EXPECT_EQ(a.discDelaySec[1], 5);
    EXPECT_EQ(a.discAlarmOutput[0], 0);
    EXPECT_EQ(a.discAlarmOutput[1], 1);
    EXPECT_EQ(a.discMessageOutput[0], 1);
    EXPECT_EQ(env.codec.readField(a.discMessage[1]), "Door");
    EXPECT_EQ(a.discNormalState, 1);
}

// Each case types a text into a field and gives what remains. Characters that do not belong are
// dropped and do not use up the length: "1x2.5e1" loses its x and the other six characters all
// fit.
TEST(AlarmEditor, KeystrokesAreFilteredAndMessagesCutToTenCharacters) {
    struct Case {
        const char* name;
        int uiLang;
        int pen;
        int field;
        const char* typed;
        const char* expected;
    };
    const int E = English;
    testsupport::CodePageCases shown;
    for (const Case& c : {
             Case{"setpoint", E, 0, A::IdSetpoint + 2, "1x2.5e1", "12.5e1"},
             Case{"setpoint of 7 characters", E, 0, A::IdSetpoint, "1234567", "123456"},
             Case{"deadband", E, 0, A::IdDeadband + 3, "+0,5", "+05"},
             Case{"delay keeps digits", E, 12, A::IdDiscDelay, "-12", "12"},
             Case{"delay of 3 digits", E, 12, A::IdDiscDelay, "123", "12"},
             Case{"upward message of 11 characters", E, 0, A::IdMessage, "ABCDEFGHIJK",
                  "ABCDEFGHIJ"},
             Case{"downward message", E, 0, A::IdMessage + 7, "abcdefghijkl", "abcdefghij"},
             Case{"message at ON", E, 12, A::IdDiscMessage + 1, "0123456789A", "0123456789"},
             Case{"ten kanji are 20 bytes", Japanese, 0, A::IdMessage + 1, "警報警報警報警報警報警",
                  "警報警報警報警報警報"},
         }) {
        SCOPED_TRACE(c.name);
        // The kanji case needs code page 932, where ten kanji take 20 bytes. If it cannot run
        // here, the other cases still do.
        if (c.uiLang == Japanese && !shown.runs(localeFromLanguageId(kLangJapanese), 932)) {
            continue;
        }
        Env env(c.uiLang);
        env.image.penEnable[12] = 1;
        auto dlg = open(env, c.pen);
        retype(edit(*dlg, c.field), q(c.typed));
        EXPECT_EQ(edit(*dlg, c.field)->text(), q(c.expected));
    }
    // Comes after the loop, so a case left out is reported only when the others have been checked.
    QUELD_SKIP_IF_CASES_LEFT_OUT(shown);
}

TEST(AlarmEditor, NavigationMovesWithinTheKindAndStopsAtTheEdges) {
    Env env;
    // Pen 35 is the last function pen that can be reached, so Next has nowhere to go from it.
    env.image.penEnable[35] = 1;
    auto dlg = open(env, 35);
    retype(edit(*dlg, A::IdSetpoint), u"9"_s);
    const SettingImage before = env.image;
    click(*dlg, A::IdNext);
    EXPECT_EQ(dlg->currentPen(), 35);
    // Storing goes with leaving a pen. Next at the edge leaves none, so the typed 9 is still only
    // in the window; Prev below then stores it.
    EXPECT_TRUE(sameBytes(env.image, before)); // nothing stored
    click(*dlg, A::IdPrev);
    EXPECT_EQ(dlg->currentPen(), 34);
    EXPECT_EQ(numberText(env.image.penAlarm[35].setpointText[0]), "9");
    // Function pens start at 24 and are counted from 1 in the caption: 34 - 24 + 1 is 11.
    EXPECT_EQ(ctl<QLabel>(*dlg, A::IdPenCaption)->text(), u"Function 11"_s);
    click(*dlg, A::IdSwitch);
    // Switch keeps the position within the kind: pen 34 is at 10 among the function pens, so it
    // leads to input pen 10. The button then names the kind it would lead back to.
    EXPECT_EQ(dlg->currentPen(), 10);
    EXPECT_EQ(ctl<QPushButton>(*dlg, A::IdSwitch)->text(), u"Function"_s);
}

TEST(AlarmEditor, CancelFromThePenEditorDropsOnlyThePenOnScreen) {
    Env env;
    PenEditor pens(env.image, 0, env.codec, env.codePage);
    // The script runs inside the click on the alarm button further down, while that window is
    // open, so it has to be set up before it.
    defaultPrompter().modal([](QDialog& d) {
        // The cast to a reference throws if another kind of dialog was opened, so the script
        // cannot go on with the wrong window.
        auto& alarms = dynamic_cast<AlarmEditor&>(d);
        EXPECT_EQ(alarms.currentPen(), 0);
        retype(edit(alarms, A::IdSetpoint), u"5"_s);
        click(alarms, A::IdNext); // pen 1: pen 0 is written into the pen editor's copy
        retype(edit(alarms, A::IdSetpoint), u"7"_s);
        click(alarms, A::IdCancel);
        return d.result();
    });
    ctl<QPushButton>(pens, PenEditor::IdAlarm)->click();
    EXPECT_EQ(numberText(env.image.penAlarm[0].setpointText[0]), "5");
    EXPECT_EQ(env.image.penAlarm[0].setpoint[0], 5.0);
    // Pen 1 was on screen at Cancel, so its 7 is dropped, and it keeps the empty text and the
    // factory value 1.0e10. Pen 0 had been stored by Next and keeps its 5.
    EXPECT_EQ(numberText(env.image.penAlarm[1].setpointText[0]), "");
    EXPECT_EQ(env.image.penAlarm[1].setpoint[0], 1.0e10);
    EXPECT_EQ(pens.currentPen(), 0);
}

TEST(AlarmEditor, OpensFromTheMainWindowAndSpeaksJapanese) {
    Env env(Japanese);
    defaultPrompter().modal([](QDialog& d) {
        auto& alarms = dynamic_cast<AlarmEditor&>(d);
        EXPECT_EQ(ctl<QLabel>(alarms, A::IdSetpointLabel)->text(), q("ﾘﾐｯﾄ値"));
        EXPECT_EQ(ctl<QPushButton>(alarms, A::IdZoneChange)->text(), q("色編集"));
        EXPECT_EQ(ctl<QPushButton>(alarms, A::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
        EXPECT_EQ(ctl<QAbstractButton>(alarms, A::IdRelayOutput)->text(), q("ｱﾗｰﾑ出力"));
        EXPECT_EQ(ctl<QLabel>(alarms, A::IdPenCaption)->text(), q("入力 1"));
        EXPECT_EQ(ctl<QComboBox>(alarms, A::IdNormalState)->itemText(0), q("オン／オフ"));
        retype(edit(alarms, A::IdDeadband), u"2"_s);
        click(alarms, A::IdOk);
        return d.result();
    });
    // openOn returns true when the window was accepted. The script above runs within this call, so
    // its deadband of 2 is in the record by the time of the checks.
    EXPECT_TRUE(AlarmEditor::openOn(env.image, 0, env.codec, env.codePage));
    ASSERT_EQ(defaultPrompter().modalCalls.size(), 1u);
    EXPECT_EQ(defaultPrompter().modalCalls[0].title, q("ｱﾗｰﾑ設定（個別）"));
    EXPECT_EQ(env.image.penAlarm[0].deadband[0], 2.0);
    // Unscripted: cancelled.
    EXPECT_FALSE(AlarmEditor::openOn(env.image, 0, env.codec, env.codePage));
}

TEST(AlarmEditor, AZoneTheBarDoesNotOfferIsKept) {
    Env env;
    // Neither value has a control to stand for it. The window must then show no choice and leave
    // the number alone; falling back to a first entry would change the record by merely opening it
    // and pressing OK.
    env.image.penAlarm[0].normalZone = 7;
    env.image.penAlarm[0].discNormalState = 9;
    auto dlg = open(env, 0);
    for (int i = 0; i < A::kZones; ++i) {
        // With no zone button checked there is nothing to store for the normal zone, so the 7
        // remains after OK.
        EXPECT_FALSE(ctl<QRadioButton>(*dlg, A::IdNormalZone + i)->isChecked());
    }
    click(*dlg, A::IdOk);
    EXPECT_EQ(env.image.penAlarm[0].normalZone, 7);
    EXPECT_EQ(env.image.penAlarm[0].discNormalState, 9);
}

} // namespace
