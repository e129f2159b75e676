/*
 * Drives the main settings window through its controls and checks what reaches the setting record,
 * setting files, the title and the messages. Each test builds a window on a record of its own;
 * helpers act on the controls as a user would, and reload() carries a record changed by the test
 * back into them. storeSettings goes the other way: with false it checks the entries first and a
 * fault stops it, with true it stores without the checks. Messages and file dialogs go to a
 * scripted prompter, apart from one test of the real box, so answers and file names are queued
 * before the step that asks. Editors, link exchanges and exports are stood in for by EditorHooks
 * callbacks passed to the window.
 */
#include "ui/main/MainWindow.h"

#include "core/files/SettingFile.h"
#include "core/platform/Profile.h"
#include "core/record/FactoryDefaults.h"
#include "core/text/SettingsText.h"
#include "support/CodePage.h"
#include "support/KeyInput.h"
#include "support/MainWindowHarness.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "ui/widgets/IpAddressEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;
using testsupport::defaultPrompter;

namespace {

// Ids of the controls that come and go in the storing method group.
const std::set<int> kStoringRowControls = {
    MainWindow::IdTrigSignal, MainWindow::IdRepeat,          MainWindow::IdThreshold,
    MainWindow::IdDate,       MainWindow::IdAnalogCondition, MainWindow::IdDiscreteCondition,
    MainWindow::IdTime,       MainWindow::IdTrigPen,         MainWindow::IdHours,
    MainWindow::IdPretrigger, MainWindow::IdMinutes,         MainWindow::IdPosttrigger};
// Index i stands for row i + 2, so the first entry is row 2 and the last row 7. The layout tables
// below list their label texts in the same order.
constexpr int kRowLabelIds[6] = {MainWindow::IdRow2Label, MainWindow::IdRow3Label,
                                 MainWindow::IdRow4Label, MainWindow::IdRow5Label,
                                 MainWindow::IdRow6Label, MainWindow::IdRow7Label};

// The case tables hold their texts as UTF-8 literals. Going through fromUtf8 keeps the Japanese
// ones intact whatever the local code page is.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Compares the whole record, with any padding and the bytes behind a text's terminator. That is
// stricter than a comparison by fields: a store that rewrites even one unused byte makes two
// records differ. Copies taken for a later comparison must therefore be whole copies of the
// struct.
bool sameBytes(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof(SettingImage)) == 0;
}

// A file message: its text, then the file on a second line, with the system's reason after it
// when `reason` is set.
void expectFileMessage(const QString& shown, const QString& message, const QString& file,
                       bool reason) {
    // The tests build paths with '/', while messages show the platform's own separator. Converting
    // here lets one expectation serve on every platform.
    const QString second = QDir::toNativeSeparators(file);
    if (reason) {
        // The system's reason differs between platforms and languages, so its wording is left out
        // of the comparison: the start must match exactly, up to the colon and blank.
        EXPECT_TRUE(shown.startsWith(message + u'\n' + second + u": "_s)) << shown.toStdString();
        // The 3 counts the newline, the colon and the blank. Being strictly longer than that means
        // that at least one character of a reason follows.
        EXPECT_GT(shown.size(), message.size() + second.size() + 3) << shown.toStdString();
    } else {
        // Compared in full, so a reason added where the system reported no failure would be
        // noticed.
        EXPECT_EQ(shown, message + u'\n' + second);
    }
}

// One main window on its own record, shown and active so that focus can be checked.
class Window : public testsupport::MainWindowHarness {
public:
    using MainWindowHarness::MainWindowHarness;

    // Returns the texts in list order, so comparing the result with a QStringList checks the
    // number and order of the entries as well as their wording.
    QStringList items(int id) {
        QStringList texts;
        for (int i = 0; i < list(id)->count(); ++i) {
            texts << list(id)->itemText(i);
        }
        return texts;
    }

    // A user's choice in a drop-down list.
    void choose(int id, int index) {
        // setCurrentIndex signals a change of index only if the index really differs, and it does
        // not emit activated, which Qt keeps for choices made by the user.
        QComboBox* box = list(id);
        box->setCurrentIndex(index);
        // Emitted by hand to complete the imitation of a user. It is sent even when the index was
        // already shown, which is what picking the same entry again does and what
        // PickingTheShownEntryAgainChangesNothing relies on.
        emit box->activated(index);
    }
    // A user's typing into an edit, replacing what it held.
    void type(int id, const QString& text) {
        // Works with key events rather than setText, because QLineEdit emits textEdited for a
        // user's editing but not for setText. Handlers and limits that act on typing therefore
        // take part.
        QLineEdit* e = edit(id);
        e->setFocus();
        e->selectAll();
        // Deleting the selection by key empties the edit. With an empty `text` the next call sends
        // no keys, so type(id, QString()) is the way the tests leave an edit blank.
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // isHidden tells whether the control itself was hidden. isVisible would also depend on whether
    // its parents are on the screen.
    bool shown(int id) { return !ctl(id)->isHidden(); }
    bool enabled(int id) { return ctl(id)->isEnabled(); }
    bool focused(int id) { return QApplication::focusWidget() == ctl(id); }
    // Needed after a test has written to image() directly. The layout comes second because the
    // rows to show depend on the list choices that loading has just set.
    void reload() {
        dlg().loadSettings();
        dlg().updateLayout();
    }
};

// Common base of the tests here. GoogleTest builds a new fixture object for each test, so members
// declared in it or in a derived fixture start afresh every time.
class MainWindowTest : public ::testing::Test {
protected:
    // A reference to a prompter that lives outside the fixture. Its queues and recorded calls span
    // the windows of one test, so tests that look at several steps call reset() between them and
    // then count from zero.
    testsupport::ScriptedPrompter& prompter = defaultPrompter();
};

// --- Loading ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, FactoryWindowShowsTheFactorySettings) {
    Window w;
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03"_s);
    EXPECT_FALSE(w.dlg().windowIcon().isNull());
    EXPECT_EQ(w.list(MainWindow::IdInputChannel)->currentText(), u"12 ch"_s);
    EXPECT_EQ(w.items(MainWindow::IdInputChannel), (QStringList{u"2 ch"_s, u"6 ch"_s, u"12 ch"_s}));
    EXPECT_EQ(w.list(MainWindow::IdInterval)->currentText(), u"500msec"_s);
    // Seven speeds belong to the 500 ms interval of the factory settings. At 100 ms the list
    // shrinks to four, as the tests of the 100 ms rules show.
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->count(), 7);
    // The trigger pens are exactly the enabled analog inputs.
    QStringList tags;
    for (int i = 1; i <= 12; ++i) {
        // Field width 2, base 10 and '0' as filler give two digits: 1 becomes INPUT01 and 12
        // becomes INPUT12.
        tags << QStringLiteral("INPUT%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(w.items(MainWindow::IdTrigPen), tags);
    EXPECT_EQ(w.edit(MainWindow::IdScreenSaver)->text(), u"0"_s);
    EXPECT_EQ(w.edit(MainWindow::IdThreshold)->text(), u"100.0"_s);
    EXPECT_EQ(w.edit(MainWindow::IdPretrigger)->text(), u"1200"_s);
    EXPECT_EQ(w.ctl<IpAddressEdit>(MainWindow::IdIpAddress)->address(),
              (std::array<int, 4>{192, 168, 0, 1}));
    EXPECT_EQ(w.ctl<IpAddressEdit>(MainWindow::IdSubnetMask)->address(),
              (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_TRUE(w.ctl<IpAddressEdit>(MainWindow::IdGateway)->isBlank());
    for (int id : {MainWindow::IdSubnetMaskLabel, MainWindow::IdSubnetMask,
                   MainWindow::IdGatewayLabel, MainWindow::IdGateway}) {
        // Subnet mask and gateway can be seen but not edited. EveryFieldMakesTheRoundTrip checks
        // the other half of this rule, that a store leaves both as they were.
        EXPECT_FALSE(w.enabled(id)) << id;
    }
    EXPECT_EQ(w.ctl<QDateEdit>(MainWindow::IdDate)->date(), QDate(2006, 1, 1));
    EXPECT_EQ(w.ctl<QTimeEdit>(MainWindow::IdTime)->time(), QTime(0, 0, 0));
    EXPECT_EQ(w.ctl<QTimeEdit>(MainWindow::IdTime)->displayFormat(), u"HH:mm:ss"_s);
    // Typed text is never accepted by the lists; the numbers are right-aligned.
    EXPECT_FALSE(w.list(MainWindow::IdOperationMode)->isEditable());
    // alignment() returns a set of flags that also holds the vertical alignment, so the one bit is
    // tested instead of comparing the whole value.
    EXPECT_TRUE(w.edit(MainWindow::IdPretrigger)->alignment() & Qt::AlignRight);
}

// A record may hold values that no list offers, and loading must cope with each in its own way:
// interval and channel count fall back to the first entry, the graph direction is left unselected,
// and the chart speed is moved to the last entry of the list.
TEST_F(MainWindowTest, ValuesOutsideTheirListsAreMappedOrLeftUnselected) {
    Window w;
    SettingImage& s = w.image();
    s.storeSamplingMs = 250;  // not a storing period: the first
    s.sysInputChannels = 7;   // not a channel count: the first
    s.dispGraphDirection = 9; // past the end: nothing selected
    s.dispChartSpeed = 5;     // at 100 ms shown as the fastest four's last
    // The enable flag decides what the gateway field shows, not the address: with the flag at 0
    // the 10 in the first byte is ignored and the field stays blank.
    s.netGatewayEnable = 0;
    s.netGateway[0] = 10;
    w.reload();
    EXPECT_EQ(w.list(MainWindow::IdInterval)->currentText(), u"100msec."_s);
    EXPECT_EQ(w.list(MainWindow::IdInputChannel)->currentIndex(), 0);
    EXPECT_EQ(w.list(MainWindow::IdGraphDirection)->currentIndex(), -1);
    // The unknown period 250 has fallen back to 100 ms, so the speed list holds just four entries.
    // The stored position 5 lies behind them and is drawn back to position 3, "1/32".
    EXPECT_EQ(w.items(MainWindow::IdChartSpeed),
              (QStringList{u"4"_s, u"1"_s, u"1/5"_s, u"1/32"_s}));
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->currentText(), u"1/32"_s);
    EXPECT_TRUE(w.ctl<IpAddressEdit>(MainWindow::IdGateway)->isBlank());

    s.netGatewayEnable = 1;
    s.netGateway[0] = 10;
    s.netGateway[1] = 0;
    s.netGateway[2] = 0;
    s.netGateway[3] = 254;
    w.reload();
    EXPECT_EQ(w.ctl<IpAddressEdit>(MainWindow::IdGateway)->address(),
              (std::array<int, 4>{10, 0, 0, 254}));
}

// An unselected list has index -1, and that is what a store writes: a 32-bit field keeps -1, a
// byte field keeps its low eight bits, 0xFF. The values 9 and 200 that could not be shown are lost
// by the store.
TEST_F(MainWindowTest, UnselectedListsStoreMinusOneOrItsLowByte) {
    Window w;
    SettingImage& s = w.image();
    s.dispGraphDirection = 9; // a 32-bit field
    s.errOutputEnable = 9;    // byte fields
    s.sysOperationMode = 200;
    w.reload();
    EXPECT_EQ(w.list(MainWindow::IdErrEnable)->currentIndex(), -1);
    // Unselected lists do not stop a store. Passing true leaves out the checks of the edits, which
    // are not the subject here.
    ASSERT_TRUE(w.dlg().storeSettings(true));
    EXPECT_EQ(s.dispGraphDirection, -1);
    EXPECT_EQ(s.errOutputEnable, 0xFF);
    EXPECT_EQ(s.sysOperationMode, 0xFF);
}

// Pens 0 to 23 are inputs and pens from 24 on are function pens, where function pen 24 + i has its
// calculation in fnCalcType[i]. A pen is listed if it is enabled and numeric, and an input must
// also lie below the channel count.
TEST_F(MainWindowTest, TriggerPenListHoldsOnlyNumericPensInUse) {
    Window w;
    SettingImage& s = w.image();
    s.sysInputChannels = 6;
    for (int p = 0; p < kPenCount; ++p) {
        s.penEnable[p] = 1;
    }
    s.penEnable[2] = 0;      // disabled input
    s.fnCalcType[0] = 10;    // F value: numeric
    s.fnCalcType[1] = 11;    // AND: logic
    s.fnCalcType[2] = 15;    // anemoscope
    s.penEnable[24 + 3] = 0; // disabled function pen
    s.trigPenIndex = 24;
    w.reload();
    // With 6 channels the inputs 0 to 5 remain, less the disabled 2. Of the function pens 24 is an
    // F value and stays, 25 is logic, 26 an anemoscope and 27 disabled, so the list goes on at 28.
    std::vector<int> expected = {0, 1, 3, 4, 5, 24};
    for (int p = 24 + 4; p < kPenCount; ++p) {
        expected.push_back(p);
    }
    EXPECT_EQ(w.dlg().triggerPenMap(), expected);
    // The list position is not the pen number: pens 0, 1, 3, 4 and 5 stand before pen 24, which
    // puts it at position 5. triggerPenMap() turns a position back into a pen.
    EXPECT_EQ(w.list(MainWindow::IdTrigPen)->currentIndex(), 5);
    EXPECT_EQ(w.list(MainWindow::IdTrigPen)->currentText(), u"FUNC01"_s);

    // A trigger pen that is not listed leaves the first entry selected and is stored as it.
    s.trigPenIndex = 2;
    w.reload();
    EXPECT_EQ(w.list(MainWindow::IdTrigPen)->currentIndex(), 0);
    // The store writes the pen behind the selected position, here pen 0 at position 0, so loading
    // and storing such a record replaces the unlisted trigger pen 2.
    ASSERT_TRUE(w.dlg().storeSettings(true));
    EXPECT_EQ(s.trigPenIndex, 0);

    // With no pen to list, the stored trigger pen is 0.
    for (int p = 0; p < kPenCount; ++p) {
        s.penEnable[p] = 0;
    }
    s.trigPenIndex = 30;
    // An empty list has index -1, which has no entry in the map. The store has to write 0 instead,
    // and neither -1 nor the old 30 may remain in the record.
    w.reload();
    EXPECT_EQ(w.list(MainWindow::IdTrigPen)->count(), 0);
    ASSERT_TRUE(w.dlg().storeSettings(true));
    EXPECT_EQ(s.trigPenIndex, 0);
}

TEST_F(MainWindowTest, StartTimeBeforeNineteenHundredShowsTimeZero) {
    Window w;
    w.image().timedYear = 1899;
    w.reload();
    // Converted in local time, so the expected date depends on the machine's time zone: west of
    // Greenwich it is 31 December 1969. Fixed literals for date and time would fail there.
    const QDateTime zero = QDateTime::fromSecsSinceEpoch(0);
    EXPECT_EQ(w.ctl<QDateEdit>(MainWindow::IdDate)->date(), zero.date());
    EXPECT_EQ(w.ctl<QTimeEdit>(MainWindow::IdTime)->time(), zero.time());

    // Out-of-range fields are normalised as the runtime does (the 32nd of January).
    SettingImage& s = w.image();
    s.timedYear = 2024;
    s.timedMonth = 1;
    s.timedDay = 32;
    s.timedHour = 23;
    s.timedMinute = 59;
    s.timedSecond = 58;
    w.reload();
    // The day beyond the month's end carries over: 32 January 2024 is one day after the 31st, so 1
    // February, while the time of day is untouched.
    EXPECT_EQ(w.ctl<QDateEdit>(MainWindow::IdDate)->date(), QDate(2024, 2, 1));
    EXPECT_EQ(w.ctl<QTimeEdit>(MainWindow::IdTime)->time(), QTime(23, 59, 58));
}

// --- Layout of the storing method group -------------------------------------------------------

struct LayoutCase {
    // One row of the table: the storing method and sub-choice to make, and what rows 2 to 7 must
    // then show.
    int storeMode;
    int signalOrRepeat; // trigger signal for modes 2 and 3, repeat for mode 4
    // Label texts for rows 2 to 7 in order. An empty string means that the row's label must be
    // hidden, not that it shows an empty text.
    std::array<const char*, 6> labels;
    // The members of kStoringRowControls that must be showing. Every other member of that set must
    // be hidden, so a control added to the group has to be entered in that set as well to be
    // covered.
    std::set<int> shown;
};

// The cases run one after another in the same window. Each one therefore also checks that the
// controls of the case before it have gone, for instance when method 3 with all six rows is
// followed by method 4.
TEST_F(MainWindowTest, StoringMethodShowsItsRowsAndControls) {
    const LayoutCase cases[] = {
        {0, 0, {"", "", "", "", "", ""}, {}},
        {1, 0, {"", "", "", "", "", ""}, {}},
        {2,
         1,
         {"Discrete/Analog", "", "Condition", "", "", ""},
         {MainWindow::IdTrigSignal, MainWindow::IdDiscreteCondition}},
        {2,
         0,
         {"Discrete/Analog", "Threshold", "Condition", "Pen number", "", ""},
         {MainWindow::IdTrigSignal, MainWindow::IdThreshold, MainWindow::IdAnalogCondition,
          MainWindow::IdTrigPen}},
        {3,
         1,
         {"Discrete/Analog", "", "Condition", "", "Pretrigger", "Posttrigger"},
         {MainWindow::IdTrigSignal, MainWindow::IdDiscreteCondition, MainWindow::IdPretrigger,
          MainWindow::IdPosttrigger}},
        {3,
         0,
         {"Discrete/Analog", "Threshold", "Condition", "Pen number", "Pretrigger", "Posttrigger"},
         {MainWindow::IdTrigSignal, MainWindow::IdThreshold, MainWindow::IdAnalogCondition,
          MainWindow::IdTrigPen, MainWindow::IdPretrigger, MainWindow::IdPosttrigger}},
        {4,
         0,
         {"Condition", "Date", "Time", "Storing hours", "Storing minutes", ""},
         {MainWindow::IdRepeat, MainWindow::IdDate, MainWindow::IdTime, MainWindow::IdHours,
          MainWindow::IdMinutes}},
        {4,
         1,
         {"Condition", "", "Time", "Storing hours", "Storing minutes", ""},
         {MainWindow::IdRepeat, MainWindow::IdTime, MainWindow::IdHours, MainWindow::IdMinutes}},
    };
    Window w;
    // Taken before the first choice. Showing and hiding rows must leave the window's size alone,
    // so every case is compared with this one value.
    const QSize size = w.dlg().size();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "storeMode " << c.storeMode << " / " << c.signalOrRepeat);
        w.choose(MainWindow::IdStoreMode, c.storeMode);
        // The signal list belongs to methods 2 and 3 and the repeat list to method 4. The method
        // has to be chosen first, because it decides which of the two is in use.
        if (c.storeMode == 2 || c.storeMode == 3) {
            w.choose(MainWindow::IdTrigSignal, c.signalOrRepeat);
        } else if (c.storeMode == 4) {
            w.choose(MainWindow::IdRepeat, c.signalOrRepeat);
        }
        for (int i = 0; i < 6; ++i) {
            const QString text = q(c.labels[i]);
            QLabel* label = w.ctl<QLabel>(kRowLabelIds[i]);
            EXPECT_EQ(!label->isHidden(), !text.isEmpty()) << "row " << i + 2;
            if (!text.isEmpty()) {
                EXPECT_EQ(label->text(), text) << "row " << i + 2;
            }
        }
        for (int id : kStoringRowControls) {
            EXPECT_EQ(w.shown(id), c.shown.count(id) == 1) << "control " << id;
        }
        // Qt recalculates layouts through posted events. Without handling them here, the size
        // would be compared before a changed layout could have had an effect on it.
        QApplication::processEvents();
        EXPECT_EQ(w.dlg().size(), size) << "the window keeps its size and arrangement";
    }
}

// Method 2 watches a state, so its list offers ON and OFF; method 3 watches an edge and offers Up
// and Down. Method 4 does not show this list, and its entries are then those of the edge.
TEST_F(MainWindowTest, DiscreteConditionsFollowTheStoringMethod) {
    Window w;
    w.choose(MainWindow::IdStoreMode, 2);
    EXPECT_EQ(w.items(MainWindow::IdDiscreteCondition), (QStringList{u"ON"_s, u"OFF"_s}));
    w.choose(MainWindow::IdStoreMode, 3);
    EXPECT_EQ(w.items(MainWindow::IdDiscreteCondition), (QStringList{u"Up"_s, u"Down"_s}));
    w.choose(MainWindow::IdStoreMode, 4);
    EXPECT_EQ(w.items(MainWindow::IdDiscreteCondition), (QStringList{u"Up"_s, u"Down"_s}));
}

TEST_F(MainWindowTest, PretriggerIsGreyedAboveOneSecond) {
    Window w;
    w.choose(MainWindow::IdStoreMode, 3);
    // Position 2 is 1 s, the longest period that still allows a pretrigger, and position 3 is 2 s.
    // Going back to position 0 between two greyed cases checks that the edit is released again. It
    // stays visible all the while.
    const std::pair<int, bool> intervals[] = {{2, true}, {3, false}, {0, true}, {7, false}};
    for (const auto& [position, editable] : intervals) {
        w.choose(MainWindow::IdInterval, position);
        EXPECT_TRUE(w.shown(MainWindow::IdPretrigger)) << position;
        EXPECT_EQ(w.enabled(MainWindow::IdPretrigger), editable) << position;
        EXPECT_EQ(w.enabled(MainWindow::IdRow6Label), editable) << position;
    }
}

TEST_F(MainWindowTest, ListsThatOnlyRenewTheLayout) {
    Window w;
    // Horizontal charts always show their digital values.
    w.choose(MainWindow::IdDigitalMode, 0);
    // The change of direction writes the digital mode into the record and the list at once; no
    // store is called between this choice and the checks below.
    w.choose(MainWindow::IdGraphDirection, 1);
    EXPECT_FALSE(w.enabled(MainWindow::IdDigitalMode));
    EXPECT_FALSE(w.enabled(MainWindow::IdDigitalModeLabel));
    EXPECT_EQ(w.image().dispDigitalMode, 1);
    EXPECT_EQ(w.list(MainWindow::IdDigitalMode)->currentIndex(), 1);
    w.choose(MainWindow::IdGraphDirection, 0);
    EXPECT_TRUE(w.enabled(MainWindow::IdDigitalMode));

    // The contact logic has a meaning only while the error output is on, so the list and its label
    // appear with it instead of being greyed.
    EXPECT_FALSE(w.shown(MainWindow::IdContactLogic));
    EXPECT_FALSE(w.shown(MainWindow::IdContactLogicLabel));
    w.choose(MainWindow::IdErrEnable, 1);
    EXPECT_TRUE(w.shown(MainWindow::IdContactLogic));
    EXPECT_TRUE(w.shown(MainWindow::IdContactLogicLabel));
    EXPECT_EQ(w.image().errOutputEnable, 1);
}

// --- The 100 ms rules -------------------------------------------------------------------------

TEST_F(MainWindowTest, HundredMillisecondsAllowsVoltagesAndNoFValue) {
    Window w;
    SettingImage& s = w.image();
    // A temperature unit other than 0, so that the unit's list has something to show before the
    // 100 ms interval greys it.
    s.sysTempUnit = 1;
    s.inAnalogType[0] = 9;  // K thermocouple
    s.inAnalogType[1] = 21; // Pt100
    s.inAnalogType[2] = 3;  // a voltage type stays
    s.inAnalogType[3] = -1; // compared unsigned: replaced
    s.inAnalogType[12] = 9; // the ON/OFF input of 12 channels is no analog input
    setNumberText(s.inInputLowText[0], "-270");
    // A limit is kept twice, as text and as number. Both are given an old thermocouple value here,
    // so a replacement that renewed only one of them would fail below.
    s.inInputLow[0] = -270;
    s.fnCalcType[0] = 10;
    s.fnCalcType[23] = 10;
    s.fnCalcType[1] = 3;
    s.dispChartSpeed = 6;
    w.reload();
    EXPECT_TRUE(w.enabled(MainWindow::IdTempUnit));

    // Position 0 is 100 ms. The choice alone rewrites the pens in the record: there is no
    // storeSettings call before the checks.
    w.choose(MainWindow::IdInterval, 0);
    // Pens 0 and 1 had temperature types and pen 3 the type -1, which is the largest value when
    // read as unsigned. All three become type 0 with input and engineering limits of 0.0 to 12.0,
    // in the texts as well as in the numbers.
    for (int p : {0, 1, 3}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(s.inAnalogType[p], 0);
        EXPECT_EQ(numberText(s.inInputLowText[p]), "0.0");
        EXPECT_EQ(numberText(s.inEngLowText[p]), "0.0");
        EXPECT_EQ(numberText(s.inInputHighText[p]), "12.0");
        EXPECT_EQ(numberText(s.inEngHighText[p]), "12.0");
        EXPECT_EQ(s.inInputLow[p], 0.0);
        EXPECT_EQ(s.inEngLow[p], 0.0);
        EXPECT_EQ(s.inInputHigh[p], 12.0);
        EXPECT_EQ(s.inEngHigh[p], 12.0);
    }
    EXPECT_EQ(s.inAnalogType[2], 3);
    // With 12 channels the analog inputs are pens 0 to 11, so the conversion stops before pen 12.
    EXPECT_EQ(s.inAnalogType[12], 9);
    EXPECT_EQ(s.fnCalcType[0], 0);
    EXPECT_EQ(s.fnCalcType[23], 0);
    EXPECT_EQ(s.fnCalcType[1], 3);
    EXPECT_EQ(s.storeSamplingMs, 100);
    // Four chart speeds remain; the stored speed follows what is shown.
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->count(), 4);
    // The speed stood at position 6 of seven entries. Four are left, so the last one, position 3,
    // is selected, and the record has to follow or it would name a speed that the list cannot
    // show.
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->currentIndex(), 3);
    EXPECT_EQ(s.dispChartSpeed, 3);
    for (int id :
         {MainWindow::IdAdcSpeedLabel, MainWindow::IdAdcSpeed, MainWindow::IdLineFilterLabel,
          MainWindow::IdLineFilter, MainWindow::IdTempUnitLabel, MainWindow::IdTempUnit}) {
        EXPECT_FALSE(w.enabled(id)) << id;
    }

    // One position further, at 500 ms, the restrictions are lifted: the list is filled with its
    // seven speeds again and the greyed controls are released.
    w.choose(MainWindow::IdInterval, 1);
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->count(), 7);
    for (int id :
         {MainWindow::IdAdcSpeedLabel, MainWindow::IdAdcSpeed, MainWindow::IdLineFilterLabel,
          MainWindow::IdLineFilter, MainWindow::IdTempUnitLabel, MainWindow::IdTempUnit}) {
        EXPECT_TRUE(w.enabled(id)) << id;
    }
}

// The choice of a speed reaches the record without a store and is still selected afterwards, here
// the last of the seven entries, position 6.
TEST_F(MainWindowTest, ChartSpeedChoiceIsKept) {
    Window w;
    w.choose(MainWindow::IdChartSpeed, 6);
    EXPECT_EQ(w.image().dispChartSpeed, 6);
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->currentText(), u"1/960"_s);
}

// --- Channel switch ---------------------------------------------------------------------------

TEST_F(MainWindowTest, DisplayPenNumberFollowsTheChannelCount) {
    struct Case {
        int fromChannel; // list positions: 0 = 2 ch, 1 = 6 ch, 2 = 12 ch
        int toChannel;
        int before;
        // The pen count list's position after the switch, expected both in the list and in the
        // record.
        int after;
    };
    // The entries offered differ with the channel count, so the position shifts: 2 at 12 channels
    // becomes 1 at 2 channels, and 1 at 2 channels becomes 0 at 12. A switch there and back can
    // therefore turn position 2 into 0. Between 12 and 6 channels the position 2 stays.
    const Case cases[] = {
        {2, 0, 2, 1}, {2, 0, 0, 1}, {2, 0, 1, 1}, {2, 0, 3, 3}, {0, 2, 1, 0}, {0, 2, 2, 1},
        {0, 2, 3, 2}, {0, 1, 0, 0}, {2, 1, 2, 2}, {1, 0, 2, 1}, {1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromChannel << " -> " << c.toChannel << ", pens " << c.before);
        // A new window for each case, since a channel switch changes more than the pen count and
        // would leave its traces for the next case.
        Window w;
        // The starting channel count has to be set before the pen count: this choice may itself
        // move the pen count, and would then spoil the `before` position.
        w.choose(MainWindow::IdInputChannel, c.fromChannel);
        w.choose(MainWindow::IdPenCount, c.before);
        w.choose(MainWindow::IdInputChannel, c.toChannel);
        EXPECT_EQ(w.list(MainWindow::IdPenCount)->currentIndex(), c.after);
        EXPECT_EQ(w.image().dispPenCount, c.after);
        // The list position is translated into a real count: 0, 1 and 2 stand for 2, 6 and 12
        // channels.
        EXPECT_EQ(w.image().sysInputChannels, channelsForIndex(c.toChannel));
    }
}

// Picking the entry a list already shows runs no change handler: nothing changes.
TEST_F(MainWindowTest, PickingTheShownEntryAgainChangesNothing) {
    for (const int id : {MainWindow::IdInputChannel, MainWindow::IdInterval,
                         MainWindow::IdStoreMode, MainWindow::IdGraphDirection}) {
        SCOPED_TRACE(id);
        Window w;
        w.choose(MainWindow::IdPenCount, 2);
        // Lets work that the choice above may have queued finish before the record is copied.
        // Otherwise a late write would look like an effect of the second choice.
        QApplication::processEvents();
        const SettingImage before = w.image();
        const int shown = w.list(id)->currentIndex();
        // The index does not change, yet the helper still emits activated. A handler that ran its
        // conversion on that signal alone would show up in the comparison of the record.
        w.choose(id, shown);
        QApplication::processEvents();
        EXPECT_EQ(w.list(MainWindow::IdPenCount)->currentIndex(), 2);
        EXPECT_EQ(std::memcmp(&before, &w.image(), sizeof before), 0);
    }
}

// The wheel passing over a list on the way down the window: without the focus the list keeps its
// value, so its handler cannot rewrite the pens, and the window scrolls instead.
TEST_F(MainWindowTest, APassingWheelChangesNoSettingAndScrollsTheWindow) {
    Window w;
    SettingImage& s = w.image();
    s.inAnalogType[0] = 9; // K thermocouple: 100 ms would make it a voltage pen
    s.fnCalcType[0] = 10;  // F value: 100 ms would make it Add/Subtract
    s.storeMode = 4;       // time specified, one time only: the date and time edits show
    s.timedRepeat = 0;
    w.reload();
    // Stored once before the copy is taken, so the record already has the form a store gives it.
    // Without this the store at the end could differ from the copy for reasons that have nothing
    // to do with the wheel.
    w.dlg().storeSettings(true);
    const SettingImage before = s;
    QScrollArea* scroll = w.dlg().contentScroller();
    ASSERT_NE(scroll, nullptr);
    // A window lower than its settings, as on a small screen.
    scroll->resize(scroll->width(), scroll->height() / 2);
    QScrollBar* bar = scroll->verticalScrollBar();
    // The test needs room to scroll. With a range of 0 the window could not move and the checks
    // below would say nothing about the wheel.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    // Lists and date or time edits have no common way to read their text. QDateEdit and QTimeEdit
    // both derive from QDateTimeEdit, so one cast covers the two.
    const auto shownText = [](QWidget* c) {
        auto* box = qobject_cast<QComboBox*>(c);
        return box != nullptr ? box->currentText() : qobject_cast<QDateTimeEdit*>(c)->text();
    };
    // The focus is parked on a control that is not in the list below, so each control meets the
    // wheel without having it.
    w.edit(MainWindow::IdScreenSaver)->setFocus();
    for (int id : {MainWindow::IdInterval, MainWindow::IdInputChannel, MainWindow::IdChartSpeed,
                   MainWindow::IdDate, MainWindow::IdTime}) {
        SCOPED_TRACE(id);
        QWidget* c = w.ctl(id);
        const QString shown = shownText(c);
        const int scrolled = bar->value();
        // Both directions are tried, because a list standing at its first or last entry would
        // ignore one of them anyway. The bar starts at 0, where turning up has no effect, so the
        // notches downwards must leave it at a higher value.
        testsupport::turnWheel(c, 3);
        testsupport::turnWheel(c, -4);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownText(c), shown);
        EXPECT_FALSE(c->hasFocus());
        EXPECT_GT(bar->value(), scrolled) << "the window scrolls down";
        // Back to the top, which gives every control the same scroll range below it.
        bar->setValue(0);
    }
    w.dlg().storeSettings(true);
    EXPECT_TRUE(sameBytes(before, s));

    // A list that has the focus takes the wheel, with its handler.
    QComboBox* interval = w.list(MainWindow::IdInterval);
    interval->setFocus();
    const int at = interval->currentIndex();
    // The list must stand below its first entry, or turning upwards would leave it where it is and
    // the handler would have no cause to run.
    ASSERT_GT(at, 0);
    // One notch moves the list by one entry, so `at` notches upwards end exactly at entry 0, which
    // is 100 ms.
    testsupport::turnWheel(interval, at);
    EXPECT_EQ(interval->currentIndex(), 0);
    // Proof that the handler ran: the thermocouple pen has become a voltage pen and the F value
    // was replaced, just as after a choice by mouse.
    EXPECT_EQ(s.inAnalogType[0], 0);
    EXPECT_EQ(s.fnCalcType[0], 0);
}

// The pen whose index equals the channel count is the ON/OFF input. With 6 channels pens 0 to 5
// are analog and pen 6 is ON/OFF, so pens from 7 on are switched off while function pen 24 is left
// alone.
TEST_F(MainWindowTest, FewerChannelsDisableUnusedInputsButKeepTheOnOffInput) {
    Window w;
    SettingImage& s = w.image();
    for (int p = 0; p < kInputPenSlots; ++p) {
        s.penEnable[p] = 1;
    }
    s.penEnable[24] = 1;
    w.reload();
    w.choose(MainWindow::IdInputChannel, 1);
    EXPECT_EQ(s.sysInputChannels, 6);
    for (int p = 0; p <= 6; ++p) {
        EXPECT_EQ(s.penEnable[p], 1) << p;
    }
    for (int p = 7; p < kInputPenSlots; ++p) {
        EXPECT_EQ(s.penEnable[p], 0) << p;
    }
    EXPECT_EQ(s.penEnable[24], 1);
    // The ON/OFF input is no trigger pen.
    EXPECT_EQ(w.dlg().triggerPenMap(), (std::vector<int>{0, 1, 2, 3, 4, 5, 24}));

    // A disabled ON/OFF input stays disabled.
    s.penEnable[2] = 0;
    w.reload();
    // With 2 channels pen 2 becomes the ON/OFF input. It was switched off beforehand and must stay
    // off: the switch clears unused inputs but enables none. Pen 3, until now an analog input, is
    // cleared.
    w.choose(MainWindow::IdInputChannel, 0);
    EXPECT_EQ(s.penEnable[2], 0);
    EXPECT_EQ(s.penEnable[1], 1);
    EXPECT_EQ(s.penEnable[3], 0);
}

// --- Keystroke filters ------------------------------------------------------------------------

TEST_F(MainWindowTest, NumericEditsKeepOnlyTheirCharacters) {
    struct Case {
        int id;
        // The keys as typed, and in the next field what the edit holds after them.
        const char* typed;
        const char* kept;
    };
    // The screen saver takes two digits, the trigger lengths four, and the threshold six
    // characters out of digits, signs, point and e or E. A refused character is dropped and the
    // rest goes in, so "-7x8" leaves 78. Only the characters are judged, not their order: "1+2.5E"
    // stays although it is no number.
    const Case cases[] = {
        {MainWindow::IdScreenSaver, "1a2", "12"},
        {MainWindow::IdScreenSaver, "123", "12"},
        {MainWindow::IdPretrigger, "1a2", "12"},
        {MainWindow::IdPretrigger, "12345", "1234"},
        {MainWindow::IdPosttrigger, "-7x8", "78"},
        {MainWindow::IdThreshold, "-1.5e3", "-1.5e3"},
        {MainWindow::IdThreshold, "1x+2.5E", "1+2.5E"},
        {MainWindow::IdThreshold, "1234567", "123456"},
        {MainWindow::IdHours, "2h4", "24"},
        {MainWindow::IdMinutes, "5 9", "59"},
    };
    Window w;
    w.choose(MainWindow::IdStoreMode, 3);
    for (const Case& c : cases) {
        // Hours and minutes show with method 4 only. They stand last in the table, so the method
        // need not be changed back for the other edits.
        if (c.id == MainWindow::IdHours || c.id == MainWindow::IdMinutes) {
            w.choose(MainWindow::IdStoreMode, 4);
        }
        w.type(c.id, q(c.typed));
        EXPECT_EQ(w.edit(c.id)->text(), q(c.kept)) << c.id << " " << c.typed;
    }
}

TEST_F(MainWindowTest, FilterKeepsTheCursorWhereTheUserTyped) {
    Window w;
    w.choose(MainWindow::IdStoreMode, 3);
    QLineEdit* pre = w.edit(MainWindow::IdPretrigger);
    w.type(MainWindow::IdPretrigger, u"12"_s);
    pre->setCursorPosition(1);
    // The cursor stands between 1 and 2. The x is dropped without moving it, then the 9 goes in at
    // the same place, which gives 192 with the cursor behind the 9 at position 2.
    QTest::keyClicks(pre, u"x9"_s);
    EXPECT_EQ(pre->text(), u"192"_s);
    EXPECT_EQ(pre->cursorPosition(), 2);
}

TEST_F(MainWindowTest, LoadedTextLongerThanItsLimitIsShownWhole) {
    Window w;
    // Five digits in an edit that takes four when typed into. Cutting the text on loading would
    // change the setting without the user having touched it.
    w.image().trigPretrigger = 12345;
    // A threshold filling all eight bytes, with no zero after it.
    std::memcpy(w.image().trigThresholdText, "-1.5e+03", 8);
    w.reload();
    EXPECT_EQ(w.edit(MainWindow::IdPretrigger)->text(), u"12345"_s);
    EXPECT_EQ(w.edit(MainWindow::IdThreshold)->text(), u"-1.5e+03"_s);
    // Stored without checks, because 12345 is above the permitted 1200 and would be refused.
    ASSERT_TRUE(w.dlg().storeSettings(true));
    EXPECT_EQ(w.image().trigPretrigger, 12345);
    // The text fills its field to the last byte, so a fixed-length comparison is used. A
    // terminating zero written by the store would have cost the final 3.
    EXPECT_EQ(std::memcmp(w.image().trigThresholdText, "-1.5e+03", 8), 0);
    EXPECT_EQ(w.image().trigThreshold, -1500.0);
}

// Seven digits are loaded into an edit limited to four. Each deletion is accepted although the
// result is still too long, while insertion is blocked until the text has become shorter than the
// limit.
TEST_F(MainWindowTest, ALongLoadedNumberShrinksBackToItsLimit) {
    Window w;
    w.choose(MainWindow::IdStoreMode, 3);
    w.image().trigPretrigger = 1234567;
    w.reload();
    QLineEdit* pre = w.edit(MainWindow::IdPretrigger);
    pre->setFocus();
    pre->setCursorPosition(3);
    // Deletes the 3 in front of the cursor: 1234567 becomes 124567, and the cursor moves from 3 to
    // 2. The text must not be cut to four digits on this occasion.
    QTest::keyClick(pre, Qt::Key_Backspace);
    EXPECT_EQ(pre->text(), u"124567"_s);
    EXPECT_EQ(pre->cursorPosition(), 2);
    QTest::keyClick(pre, Qt::Key_5); // no room for more
    EXPECT_EQ(pre->text(), u"124567"_s);
    // The cursor stays at 2 while 4, 5 and 6 are removed behind it, which leaves 127.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(pre, Qt::Key_Delete);
    }
    EXPECT_EQ(pre->text(), u"127"_s);
    EXPECT_EQ(pre->cursorPosition(), 2);
    // Below the limit the edit takes the limit's length again, and no more.
    QTest::keyClicks(pre, u"x98"_s);
    // The x is dropped, the 9 fills the fourth and last place, and the 8 finds no room. Hence 1297
    // with the cursor behind the 9.
    EXPECT_EQ(pre->text(), u"1297"_s);
    EXPECT_EQ(pre->cursorPosition(), 3);
}

// --- Checks -----------------------------------------------------------------------------------

struct CheckCase {
    // Printed through SCOPED_TRACE, so a failure in the loop below can be traced to its case.
    const char* name;
    int storeMode;
    int signal;
    int editId; // the edit to fill with `text` (0: none)
    const char* text;
    const char* english;
    // The control that must have the focus after the message, so the user can correct the entry at
    // once.
    int focus;
};

TEST_F(MainWindowTest, ChecksReportTheFirstFaultAndStoreNothing) {
    // Each case spoils one entry of an otherwise valid window. The range cases include the first
    // value past the end, 1201, 24 and 60. The threshold cases use signal 0, analog, because a
    // discrete trigger does without a threshold.
    const CheckCase cases[] = {
        {"screen saver", 1, 0, MainWindow::IdScreenSaver, "", "The Screen saver is not set.",
         MainWindow::IdScreenSaver},
        {"remote trigger threshold", 2, 0, MainWindow::IdThreshold, "", "The Threshold is not set.",
         MainWindow::IdThreshold},
        {"event threshold", 3, 0, MainWindow::IdThreshold, "", "The Threshold is not set.",
         MainWindow::IdThreshold},
        {"pretrigger empty", 3, 1, MainWindow::IdPretrigger, "", "The Pretrigger is not set.",
         MainWindow::IdPretrigger},
        {"pretrigger range", 3, 1, MainWindow::IdPretrigger, "1201",
         "available to use from 0 to 1200.", MainWindow::IdPretrigger},
        {"posttrigger empty", 3, 1, MainWindow::IdPosttrigger, "", "The Posttrigger is not set.",
         MainWindow::IdPosttrigger},
        {"posttrigger range", 3, 1, MainWindow::IdPosttrigger, "9999",
         "available to use from 0 to 1200.", MainWindow::IdPosttrigger},
        {"hours empty", 4, 0, MainWindow::IdHours, "", "The Storing hours is not set.",
         MainWindow::IdHours},
        {"hours range", 4, 0, MainWindow::IdHours, "24", "Hour are available to use from 0 to 23.",
         MainWindow::IdHours},
        {"minutes empty", 4, 0, MainWindow::IdMinutes, "", "The Storing minutes is not set.",
         MainWindow::IdMinutes},
        {"minutes range", 4, 0, MainWindow::IdMinutes, "60",
         "Minute are available to use from 0 to 59.", MainWindow::IdMinutes},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the messages of the case before, so that message 0 belongs to this one.
        prompter.reset();
        Window w;
        w.choose(MainWindow::IdStoreMode, c.storeMode);
        if (c.storeMode == 2 || c.storeMode == 3) {
            w.choose(MainWindow::IdTrigSignal, c.signal);
        }
        w.type(c.editId, q(c.text));
        w.list(MainWindow::IdOperationMode)
            ->setCurrentIndex(1); // a change the failed store must not take
        // Copied after the choices above, so whatever their handlers wrote counts as the starting
        // state and only the refused store is judged.
        const SettingImage before = w.image();
        // The focus is moved to a control that no case expects. Otherwise it would still sit in
        // the edit just typed into, and the check of the focus would prove nothing.
        w.ctl(MainWindow::IdInputChannel)->setFocus();

        EXPECT_FALSE(w.dlg().storeSettings(false));
        // Asserted rather than expected, since the lines below read the first message and need it
        // to exist.
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, q(c.english));
        EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(prompter.messages[0].icon, MessageIcon::None);
        EXPECT_TRUE(w.focused(c.focus));
        EXPECT_TRUE(sameBytes(before, w.image()));
    }
}

// Uses the outer ends of the permitted ranges: 0 and 1200 for the trigger lengths, 23 and 59 for
// the duration. Together with the failing cases above this pins the limits to the exact value.
TEST_F(MainWindowTest, ValuesInsideTheirRangesPass) {
    Window w;
    w.choose(MainWindow::IdStoreMode, 3);
    w.choose(MainWindow::IdTrigSignal, 1);
    w.type(MainWindow::IdThreshold, QString()); // a discrete trigger needs no threshold
    w.type(MainWindow::IdPretrigger, u"0"_s);
    w.type(MainWindow::IdPosttrigger, u"1200"_s);
    EXPECT_TRUE(w.dlg().storeSettings(false));
    // The empty threshold stays behind when the method changes. With method 4 it is not asked for,
    // so only hours and minutes matter here.
    w.choose(MainWindow::IdStoreMode, 4);
    w.type(MainWindow::IdHours, u"23"_s);
    w.type(MainWindow::IdMinutes, u"59"_s);
    EXPECT_TRUE(w.dlg().storeSettings(false));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(w.image().timedDurationHours, 23);
    EXPECT_EQ(w.image().timedDurationMinutes, 59);
}

TEST_F(MainWindowTest, GreyedPretriggerIsStillChecked) {
    Window w;
    w.choose(MainWindow::IdInterval, 3); // 2 s
    w.choose(MainWindow::IdStoreMode, 3);
    ASSERT_FALSE(w.enabled(MainWindow::IdPretrigger));
    ASSERT_TRUE(w.shown(MainWindow::IdPretrigger));
    // Every reload writes a number into it, so only code can leave it empty while greyed.
    w.edit(MainWindow::IdPretrigger)->clear();
    // The check goes by the storing method and the text, not by whether the edit is enabled, so a
    // store with method 3 needs a pretrigger even at intervals where the user cannot enter one.
    EXPECT_FALSE(w.dlg().storeSettings(false));
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"The Pretrigger is not set."_s});
}

// The check is the same as in the English window; the language passed to the window selects the
// message.
TEST_F(MainWindowTest, ChecksSpeakJapanese) {
    Window w(Japanese);
    w.type(MainWindow::IdScreenSaver, QString());
    EXPECT_FALSE(w.dlg().storeSettings(false));
    EXPECT_EQ(prompter.messageTexts(), QStringList{q("ｽｸﾘｰﾝｾｰﾊﾞｰが設定されていません。")});
}

// --- Store and load ---------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryFieldMakesTheRoundTrip) {
    Window w;
    // Through the window, as a user sets it.
    w.choose(MainWindow::IdInputChannel, 1); // 6 ch
    // Channel count, interval and method are chosen early because their handlers rewrite or refill
    // other lists, such as pen count, chart speed and discrete condition. Chosen later, they could
    // undo the values set below.
    w.choose(MainWindow::IdInterval, 2);     // 1 s
    w.choose(MainWindow::IdStoreMode, 3);    // Event recording
    w.choose(MainWindow::IdTrigSignal, 0);   // Analog
    w.choose(MainWindow::IdChartSpeed, 5);
    w.choose(MainWindow::IdErrEnable, 1);
    w.choose(MainWindow::IdRepeat, 1);
    // These are set without the activated signal, so no user handler runs for them. The store
    // further down has to collect them from the controls.
    const std::pair<int, int> choices[] = {
        {MainWindow::IdOperationMode, 1},     {MainWindow::IdTempUnit, 1},
        {MainWindow::IdStartMode, 1},         {MainWindow::IdDataForm, 1},
        {MainWindow::IdOverwrite, 0},         {MainWindow::IdDigitalType, 2},
        {MainWindow::IdDigitalMode, 1},       {MainWindow::IdFileUsage, 1},
        {MainWindow::IdTouchBeep, 0},         {MainWindow::IdPenCount, 3},
        {MainWindow::IdPenCountOv, 4},        {MainWindow::IdAutoPenSwitch, 1},
        {MainWindow::IdChartColor, 4},        {MainWindow::IdAnalogCondition, 2},
        {MainWindow::IdDiscreteCondition, 1}, {MainWindow::IdTrigPen, 3},
        {MainWindow::IdContactLogic, 1},      {MainWindow::IdAdcSpeed, 2},
        {MainWindow::IdLineFilter, 2}};
    for (const auto& [id, index] : choices) {
        w.list(id)->setCurrentIndex(index);
    }
    w.type(MainWindow::IdScreenSaver, u"15"_s);
    w.type(MainWindow::IdThreshold, u"-2.5"_s);
    w.type(MainWindow::IdPretrigger, u"300"_s);
    w.type(MainWindow::IdPosttrigger, u"450"_s);
    // A leap day, which would come out as 1 March if the parts of the date were stored or read
    // with a wrong year or month.
    w.ctl<QDateEdit>(MainWindow::IdDate)->setDate(QDate(2024, 2, 29));
    w.ctl<QTimeEdit>(MainWindow::IdTime)->setTime(QTime(13, 45, 30));
    w.list(MainWindow::IdStoreMode)
        ->setCurrentIndex(4); // show the duration edits without reloading
    w.dlg().updateLayout();
    auto* ip = w.ctl<IpAddressEdit>(MainWindow::IdIpAddress);
    const char* octets[] = {"10", "1", "2", "3"};
    // Each of the four fields is filled by itself. Selecting its content first makes the typed
    // digits replace the old octet instead of extending it.
    for (int i = 0; i < 4; ++i) {
        ip->field(i)->selectAll();
        QTest::keyClicks(ip->field(i), q(octets[i]));
    }
    w.list(MainWindow::IdStoreMode)->setCurrentIndex(3);
    w.edit(MainWindow::IdHours)->setText(u"7"_s);
    w.edit(MainWindow::IdMinutes)->setText(u"30"_s);

    // The subnet mask and gateway are shown only, never stored.
    const SettingImage shownOnly = w.image();
    // Stored with the checks on, so the values for method 3 have to be valid as well: 300 and 450
    // both lie within 0 to 1200.
    ASSERT_TRUE(w.dlg().storeSettings(false));
    const SettingImage& s = w.image();
    EXPECT_EQ(s.sysInputChannels, 6);
    EXPECT_EQ(s.sysOperationMode, 1);
    EXPECT_EQ(s.storeSamplingMs, 1000);
    EXPECT_EQ(s.sysTempUnit, 1);
    EXPECT_EQ(s.sysStartMode, 1);
    EXPECT_EQ(s.storeDataForm, 1);
    EXPECT_EQ(s.storeOverwrite, 0);
    EXPECT_EQ(s.dispScreenSaverMin, 15);
    EXPECT_EQ(s.netIpAddress[0], 10);
    EXPECT_EQ(s.netIpAddress[1], 1);
    EXPECT_EQ(s.netIpAddress[2], 2);
    EXPECT_EQ(s.netIpAddress[3], 3);
    EXPECT_EQ(std::memcmp(s.netSubnetMask, shownOnly.netSubnetMask, sizeof s.netSubnetMask), 0);
    EXPECT_EQ(std::memcmp(s.netGateway, shownOnly.netGateway, sizeof s.netGateway), 0);
    EXPECT_EQ(s.netGatewayEnable, shownOnly.netGatewayEnable);
    EXPECT_EQ(s.dispChartSpeed, 5);
    EXPECT_EQ(s.dispGraphDirection, 0);
    EXPECT_EQ(s.dispDigitalType, 2);
    EXPECT_EQ(s.dispDigitalMode, 1);
    EXPECT_EQ(s.dispDataFileUsage, 1);
    EXPECT_EQ(s.dispTouchBeep, 0);
    EXPECT_EQ(s.dispPenCount, 3);
    EXPECT_EQ(s.dispPenCountOv, 4);
    EXPECT_EQ(s.dispAutoPenSwitch, 1);
    EXPECT_EQ(s.dispChartColor, 4);
    EXPECT_EQ(s.storeMode, 3);
    EXPECT_EQ(s.trigSignalKind, 0);
    EXPECT_EQ(s.trigAnalogCondition, 2);
    EXPECT_EQ(s.trigDiscreteCondition, 1);
    // Position 3 equals pen 3 here because the first four inputs are all enabled, so no gap shifts
    // the list.
    EXPECT_EQ(s.trigPenIndex, 3);
    // All eight bytes are compared. The factory text 100.0 is one character longer than -2.5, so a
    // store that did not fill the rest of the field with zeros would leave its last character
    // behind.
    EXPECT_EQ(std::memcmp(s.trigThresholdText, "-2.5\0\0\0\0", 8), 0);
    EXPECT_EQ(s.trigThreshold, -2.5);
    EXPECT_EQ(s.trigPretrigger, 300);
    EXPECT_EQ(s.trigPosttrigger, 450);
    EXPECT_EQ(s.timedRepeat, 1);
    EXPECT_EQ(s.timedYear, 2024);
    EXPECT_EQ(s.timedMonth, 2);
    EXPECT_EQ(s.timedDay, 29);
    EXPECT_EQ(s.timedHour, 13);
    EXPECT_EQ(s.timedMinute, 45);
    EXPECT_EQ(s.timedSecond, 30);
    EXPECT_EQ(s.timedDurationHours, 7);
    EXPECT_EQ(s.timedDurationMinutes, 30);
    EXPECT_EQ(s.errOutputEnable, 1);
    EXPECT_EQ(s.errContactLogic, 1);
    EXPECT_EQ(s.hwAdcSpeed, 2);
    EXPECT_EQ(s.hwLineFilter, 2);

    // A fresh window loads exactly what was stored and stores it back unchanged.
    const SettingImage stored = s;
    Window other;
    other.image() = stored;
    // Loading and storing again must be free of side effects. This holds for values the lists can
    // show; others are changed by a store, as the tests on unselected lists demonstrate.
    other.reload();
    ASSERT_TRUE(other.dlg().storeSettings(false));
    EXPECT_TRUE(sameBytes(stored, other.image()));
    EXPECT_EQ(other.list(MainWindow::IdTrigPen)->currentText(), u"INPUT04"_s);
}

TEST_F(MainWindowTest, EmptyNumbersStoreAsZero) {
    Window w;
    w.type(MainWindow::IdScreenSaver, QString());
    w.choose(MainWindow::IdStoreMode, 3);
    w.type(MainWindow::IdThreshold, QString());
    // The checks would refuse both blanks, so this store leaves them out. An empty number counts
    // as 0, and the threshold's text stays empty instead of becoming "0".
    ASSERT_TRUE(w.dlg().storeSettings(true));
    EXPECT_EQ(w.image().dispScreenSaverMin, 0);
    EXPECT_EQ(w.image().trigThreshold, 0.0);
    EXPECT_EQ(std::memcmp(w.image().trigThresholdText, "\0\0\0\0\0\0\0\0", 8), 0);
}

// --- Closing ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, CloseAsksBeforeEnding) {
    Window w;
    prompter.answer(Answer::Cancel);
    // Nothing has been changed in this window, so the plain closing question appears. With unsaved
    // changes the question whether to save takes its place.
    w.click(MainWindow::IdClose);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, u"Are you sure you want to stop?"_s);
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(w.dlg().isVisible());

    prompter.answer(Answer::Ok);
    w.click(MainWindow::IdClose);
    EXPECT_FALSE(w.dlg().isVisible());
    // The Close button ends the dialog with Accepted, whereas Escape ends it with Rejected, as the
    // next test checks.
    EXPECT_EQ(w.dlg().result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, EscapeAsksAndEnterDoesNothing) {
    Window w;
    w.edit(MainWindow::IdScreenSaver)->setFocus();
    // In a QDialog Enter normally presses the default button. Here it must neither close the
    // window nor start a file dialog, whether an edit or a list receives the key.
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_Return);
    QTest::keyClick(w.list(MainWindow::IdOperationMode), Qt::Key_Enter);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(prompter.fileCalls.empty());
    EXPECT_TRUE(w.dlg().isVisible());

    prompter.answer(Answer::Cancel);
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_Escape);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Are you sure you want to stop?"_s});
    EXPECT_TRUE(w.dlg().isVisible());

    // The close box asks the same.
    prompter.answer(Answer::Cancel);
    // close() returns false when the close event was refused. The message count below is 2 because
    // the prompter still holds the question that Escape raised.
    EXPECT_FALSE(w.dlg().close());
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_TRUE(w.dlg().isVisible());

    prompter.answer(Answer::Ok);
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_Escape);
    EXPECT_FALSE(w.dlg().isVisible());
    // The calling code can tell the two ways of closing apart by this result.
    EXPECT_EQ(w.dlg().result(), QDialog::Rejected);
}

TEST_F(MainWindowTest, ClosingQuestionInJapanese) {
    Window w(Japanese);
    prompter.answer(Answer::Cancel);
    w.click(MainWindow::IdClose);
    EXPECT_EQ(prompter.messageTexts(), QStringList{q("終了してよろしいですか？")});
}

// --- Languages --------------------------------------------------------------------------------

TEST_F(MainWindowTest, TextsInBothLanguages) {
    struct Case {
        int id;
        const char* english;
        const char* japanese;
    };
    // The doubled && in "Pen && Alarm" is how Qt writes a literal ampersand in a title, where a
    // single one would mark a shortcut key; title() returns the text with both.
    const Case cases[] = {
        {MainWindow::IdBasicGroup, "Basic setting", "基本情報"},
        {MainWindow::IdSystemGroup, "System", "ｼｽﾃﾑ設定"},
        {MainWindow::IdPenAlarmGroup, "Pen && Alarm", "設定操作ﾎﾞﾀﾝ群"},
        {MainWindow::IdHardwareGroup, "Hardware configuration", "ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ"},
        {MainWindow::IdInputChannelLabel, "Input channel", "入力ﾁｬﾈﾙ数"},
        {MainWindow::IdScreenSaverUnit, "Min.", "分"},
        {MainWindow::IdPenCountOvLabel, "                         (OV)", "         (OV)"},
        {MainWindow::IdAutoPenSwitchLabel, "Auto pen switching", "１ペン表示の自動切替"},
        {MainWindow::IdContactLogicLabel, "Contact logic", "異常時出力信号"},
        {MainWindow::IdFunctionPenIndividual, "Function pen setting (Individual)",
         "演算ﾍﾟﾝ設定（個別）"},
        {MainWindow::IdExportCsv, "Export setting to CSV", "設定ﾌｧｲﾙ CSV出力"},
        {MainWindow::IdRemoteStop, "Remote stop", "ﾘﾓｰﾄｽﾄｯﾌﾟ"},
        {MainWindow::IdClose, "Close", "閉じる"},
    };
    // Group boxes carry a title, labels and buttons a text. The last cast takes whatever is left
    // for a push button, so the table above may list only these three kinds of control.
    const auto textOf = [](QWidget* widget) {
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            return box->title();
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        return qobject_cast<QPushButton*>(widget)->text();
    };
    // Both windows exist at the same time, so the language has to belong to each window and cannot
    // be one setting for the whole program.
    Window en;
    Window ja(Japanese);
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(en.ctl(c.id)), q(c.english)) << c.id;
        EXPECT_EQ(textOf(ja.ctl(c.id)), q(c.japanese)) << c.id;
    }
    EXPECT_EQ(ja.shownTitle(), u"QUELDBLD V1.00.03"_s);
    EXPECT_EQ(ja.items(MainWindow::IdOperationMode), (QStringList{q("デモ"), q("通常")}));
    EXPECT_EQ(ja.items(MainWindow::IdInputChannel),
              (QStringList{u"2 ch"_s, u"6 ch"_s, u"12 ch"_s}));
    EXPECT_EQ(ja.list(MainWindow::IdInterval)->currentText(), q("500ミリ秒"));
    // A tag is local text, and this one is Japanese.
    testsupport::CodePageCases shown;
    // Only the tag depends on the code page. The fixed texts before and after it are compared on
    // every machine.
    if (shown.runs(localeFromLanguageId(kLangJapanese), 932)) {
        EXPECT_EQ(ja.list(MainWindow::IdTrigPen)->itemText(0), q("入力ペン：０１"));
    }

    // Method 3 with an analog trigger is the layout that uses all six rows, so one pass covers six
    // label texts.
    ja.choose(MainWindow::IdStoreMode, 3);
    ja.choose(MainWindow::IdTrigSignal, 0);
    const char* rows[] = {"検出信号", "条件", "比較", "対象ﾍﾟﾝ番号", "プレトリガ", "ポストトリガ"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ja.ctl<QLabel>(kRowLabelIds[i])->text(), q(rows[i]));
    }
    EXPECT_EQ(ja.items(MainWindow::IdDiscreteCondition), (QStringList{q("立上り"), q("立下り")}));
    // Method 4 without repetition uses five rows, among them the date, which repetition would
    // hide. That is why the loop below ends at 5.
    ja.choose(MainWindow::IdStoreMode, 4);
    ja.choose(MainWindow::IdRepeat, 0);
    const char* timed[] = {"方法", "指定日", "指定時間", "収録時間", "収録分"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ja.ctl<QLabel>(kRowLabelIds[i])->text(), q(timed[i]));
    }
    QUELD_SKIP_IF_CASES_LEFT_OUT(shown);
}

// --- Setting files ----------------------------------------------------------------------------

class MainWindowFileTest : public MainWindowTest {
protected:
    // Files live in the fixture's temporary folder, which QTemporaryDir removes together with its
    // content when the test ends.
    QString path(const char* name) const { return QDir(dir.path()).filePath(q(name)); }
    // A file that cannot be opened gives an empty array, the same as an empty file. Comparisons
    // with expected bytes therefore fail for a missing file without a separate check.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Creates the file or replaces its content; it is closed on return, so the window can read it
    // at once. A failed assertion leaves this function but not the calling test.
    static void put(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A setting file is the record exactly as it lies in memory, with no header or conversion.
    // These bytes therefore serve both to make input files and to check written ones.
    static QByteArray bytesOf(const SettingImage& image) {
        return QByteArray(reinterpret_cast<const char*>(&image), sizeof image);
    }

    QTemporaryDir dir;
};

TEST_F(MainWindowFileTest, ReadingReloadsTheWindow) {
    Window w;
    SettingImage file = w.image();
    file.sysInputChannels = 6;
    file.storeMode = 4;
    file.timedRepeat = 1;
    file.dispScreenSaverMin = 30;
    // The altered copy goes only into the file. The window's own record keeps the factory values
    // until the file has been read, so the checks below cannot pass by accident.
    put(path("site.QDP70"), bytesOf(file));

    prompter.file(path("site.QDP70"));
    w.click(MainWindow::IdReadFile);
    ASSERT_EQ(prompter.fileCalls.size(), 1u);
    EXPECT_FALSE(prompter.fileCalls[0].save);
    EXPECT_EQ(prompter.fileCalls[0].request.fileName, u"*.QDP70"_s);
    EXPECT_EQ(prompter.fileCalls[0].request.filter,
              u"Parameter Files (*.QDP70);;Settings as text (*.yaml)"_s);
    EXPECT_TRUE(prompter.messages.empty());
    // The whole record comes from the file, fields without a control included.
    EXPECT_TRUE(sameBytes(w.image(), file));
    EXPECT_EQ(w.list(MainWindow::IdInputChannel)->currentText(), u"6 ch"_s);
    EXPECT_EQ(w.edit(MainWindow::IdScreenSaver)->text(), u"30"_s);
    // The file asks for method 4 with repetition, so showing the repeat list and hiding the date
    // proves that the layout was renewed after the read and not just the values.
    EXPECT_TRUE(w.shown(MainWindow::IdRepeat));
    EXPECT_FALSE(w.shown(MainWindow::IdDate));
    EXPECT_EQ(w.ctl<QLabel>(MainWindow::IdRow2Label)->text(), u"Condition"_s);
}

TEST_F(MainWindowFileTest, SettingsTextIsReadAndWrittenAsASettingFileIs) {
    Window w;
    SettingImage file = w.image();
    file.sysInputChannels = 6;
    file.dispScreenSaverMin = 30;
    // Recognised by its content, whatever its name.
    put(path("site.txt"), QByteArray::fromStdString(exportSettingsText(file)));
    prompter.file(path("site.txt"));
    w.click(MainWindow::IdReadFile);
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(sameBytes(w.image(), file));
    EXPECT_EQ(w.edit(MainWindow::IdScreenSaver)->text(), u"30"_s);

    prompter.reset();
    prompter.file(path("out.yaml"));
    w.click(MainWindow::IdWriteFile);
    EXPECT_TRUE(prompter.messages.empty());
    const QByteArray written = contents(path("out.yaml"));
    auto back = std::make_unique<SettingImage>();
    std::vector<TextProblem> problems;
    // The written text is read back by the importer and compared as a record, so the test does not
    // depend on the exact wording or order of the text.
    ASSERT_TRUE(importSettingsText(written.toStdString(), *back, English, problems));
    EXPECT_TRUE(sameBytes(*back, w.image()));
    // The name already ends in an extension offered by the dialog, so the one for binary files
    // must not be added to it.
    EXPECT_FALSE(QFileInfo::exists(path("out.yaml.QDP70")));

    // A text with a problem: the message names the place and changes nothing.
    const SettingImage before = w.image();
    put(path("bad.yaml"), "queld-settings: 1\nsystem:\n  input_channels: 7\n");
    prompter.reset();
    prompter.file(path("bad.yaml"));
    w.click(MainWindow::IdReadFile);
    // As every file message, it names the file on a line of its own.
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"The settings text cannot be read:\n3:19: system.input_channels: "
                          u"Not an allowed value; allowed: 2, 6, 12\n"_s +
                          QDir::toNativeSeparators(path("bad.yaml"))});
    EXPECT_TRUE(sameBytes(before, w.image()));
}

TEST_F(MainWindowFileTest, ReadFailuresChangeNothing) {
    Window w;
    // The right length with the wrong content, so the file must be recognised as foreign by what
    // it holds and not by its size.
    put(path("other.QDP70"), QByteArray(kSettingImageSize, 'x'));
    const SettingImage before = w.image();

    prompter.file(path("other.QDP70"));
    w.click(MainWindow::IdReadFile);
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The file could be read, so there is no system error to add; the missing file below does have
    // one.
    expectFileMessage(prompter.messages[0].text, u"This is not QUELD setting file!"_s,
                      path("other.QDP70"), false);
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::Ok);

    prompter.reset();
    prompter.file(path("missing.QDP70"));
    w.click(MainWindow::IdReadFile);
    ASSERT_EQ(prompter.messages.size(), 1u);
    expectFileMessage(prompter.messages[0].text, u"Unable to read!"_s, path("missing.QDP70"), true);

    prompter.reset();
    // A file answer of nullopt is a cancelled dialog. It must end the read without a message and
    // without touching the record.
    prompter.file(std::nullopt);
    w.click(MainWindow::IdReadFile);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(sameBytes(before, w.image()));
}

TEST_F(MainWindowFileTest, WritingAddsTheExtensionAndAsksOnlyAboutTheFinalName) {
    Window w;
    w.type(MainWindow::IdScreenSaver, u"12"_s);
    // A file with the bare name is placed here on purpose: the window writes plant.QDP70, so it
    // must neither ask about this one nor touch it.
    put(path("plant"), "bare name, not replaced");

    prompter.file(path("plant"));
    w.click(MainWindow::IdWriteFile);
    ASSERT_EQ(prompter.fileCalls.size(), 1u);
    EXPECT_TRUE(prompter.fileCalls[0].save);
    EXPECT_EQ(prompter.fileCalls[0].request.fileName, u"temp.QDP70"_s);
    EXPECT_EQ(prompter.fileCalls[0].request.filter,
              u"Parameter Files (*.QDP70);;Settings as text (*.yaml)"_s);
    // With no default suffix the dialog hands over the name as typed. The window adds the
    // extension itself and can then ask about the name it will really write.
    EXPECT_TRUE(prompter.fileCalls[0].request.defaultSuffix.isEmpty());
    EXPECT_TRUE(prompter.messages.empty()); // the bare name's file is not the one written
    EXPECT_EQ(contents(path("plant")), "bare name, not replaced");
    const QByteArray written = contents(path("plant.QDP70"));
    // The length is checked first, which tells a truncated file apart from one with wrong values.
    // The cast matches the signed type of size().
    ASSERT_EQ(written.size(), qsizetype(kSettingImageSize));
    EXPECT_EQ(written, bytesOf(w.image()));
    EXPECT_EQ(w.image().dispScreenSaverMin, 12); // stored before writing

    // Writing again asks about plant.QDP70; Cancel keeps the file, OK replaces it.
    put(path("plant.QDP70"), "older");
    prompter.reset();
    prompter.file(path("plant"));
    // Queued before the click, since the question is asked and answered within it.
    prompter.answer(Answer::Cancel);
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Are you sure you want to rewrite?"_s});
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(contents(path("plant.QDP70")), "older");

    prompter.reset();
    // The extension is recognised in lower case too, so no second one is added. Where file names
    // ignore case this is the file from above; elsewhere it is a new one, which is why it is
    // filled with old content first.
    prompter.file(path("plant.qdp70"));
    put(path("plant.qdp70"), "older");
    prompter.answer(Answer::Ok);
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(contents(path("plant.qdp70")), bytesOf(w.image()));
}

TEST_F(MainWindowFileTest, WritingStopsAtAFailedCheckOrCancel) {
    Window w;
    w.type(MainWindow::IdScreenSaver, QString());
    // The check comes before the dialog, so the user is not asked for a name when the entries
    // cannot be stored anyway. No file call may be recorded.
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"The Screen saver is not set."_s});
    EXPECT_TRUE(prompter.fileCalls.empty());

    prompter.reset();
    w.type(MainWindow::IdScreenSaver, u"1"_s);
    prompter.file(std::nullopt);
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(prompter.fileCalls.size(), 1u);
    EXPECT_TRUE(prompter.messages.empty());
    // Nothing has been created in the folder, not even an empty file under the proposed name.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(MainWindowFileTest, AFailedWriteIsReported) {
    Window w;
    prompter.file(path("no-such-folder/plant"));
    w.click(MainWindow::IdWriteFile);
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The message names the file with its added extension, that is the path that was tried and not
    // the one that was entered.
    expectFileMessage(prompter.messages[0].text, u"Unable to write!"_s,
                      path("no-such-folder/plant.QDP70"), true);
}

TEST_F(MainWindowFileTest, FileMessagesInJapanese) {
    Window w(Japanese);
    // Just 64 bytes long. The message is the same as for a foreign file of full length, and again
    // it carries no system reason.
    put(path("other.QDP70"), QByteArray(64, 'x'));
    prompter.file(path("other.QDP70"));
    w.click(MainWindow::IdReadFile);
    ASSERT_EQ(prompter.messages.size(), 1u);
    expectFileMessage(prompter.messages[0].text, q("QUELD設定ファイルではありません！"),
                      path("other.QDP70"), false);

    prompter.reset();
    put(path("plant.QDP70"), "older");
    prompter.file(path("plant.QDP70"));
    prompter.answer(Answer::Cancel);
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(prompter.messageTexts(), QStringList{q("上書きしてよろしいですか？")});
}

TEST_F(MainWindowFileTest, TitleNamesTheFileAndMarksChangesToTheRecord) {
    EditorHooks hooks;
    hooks.comment = [](MainWindow&, EditImage& edit) {
        // Flipping the lowest bit changes the value whatever it was, so the record is certain to
        // differ. Returning true stands for the editor's OK.
        edit.commentGroup[0].autoWrite[0] ^= 1;
        return true;
    };
    Window w(English, hooks);
    EXPECT_FALSE(w.dlg().isWindowModified());

    // A typed value counts before it is stored; typing the old value back clears the mark.
    w.type(MainWindow::IdScreenSaver, u"15"_s);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03*"_s);
    w.type(MainWindow::IdScreenSaver, u"0"_s);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03"_s);

    // Only the channel count is altered. The record keeps its other values, so the window has
    // nothing unsaved when the read below begins.
    SettingImage file = w.image();
    file.sysInputChannels = 6;
    put(path("site.QDP70"), bytesOf(file));
    prompter.file(path("site.QDP70"));
    w.click(MainWindow::IdReadFile);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70"_s);

    // A list without a handler of its own, and an editor working on the record only.
    w.choose(MainWindow::IdOperationMode, 1);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);
    // Choosing the file's own value again removes the mark. It follows from a comparison with the
    // saved state and does not merely remember that something was touched.
    w.choose(MainWindow::IdOperationMode, file.sysOperationMode);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70"_s);
    // The hook changes a field that this window has no control for, so the mark must also take the
    // record into account and not just the controls.
    w.click(MainWindow::IdComment);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);

    // A refused read keeps name and mark; a write names the file written, after its extension.
    prompter.file(path("missing.QDP70"));
    w.click(MainWindow::IdReadFile);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);
#ifdef Q_OS_WIN
    // No file name holds a '*' there, so the toolkit's mark cannot come from one.
    prompter.file(path("copy [1]"));
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - copy [1].QDP70"_s);
#else
    // Qt replaces [*] in a window title by the mark for unsaved changes. A file name that holds
    // these characters has to be escaped, or they would vanish from the title.
    prompter.file(path("copy [*]"));
    w.click(MainWindow::IdWriteFile);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - copy [*].QDP70"_s);
    // A name with a newline or an escape is shown escaped, never raw.
    put(path("two\nlines\x1b.QDP70"), bytesOf(file));
    // The newline is shown as \n and the escape character as the octal \033, so the name stays on
    // one line and puts no control characters into the title or the messages.
    prompter.file(path("two\nlines\x1b.QDP70"));
    w.click(MainWindow::IdReadFile);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - two\\nlines\\033.QDP70"_s);
#endif

    // Closing with changes asks whether to save them.
    w.type(MainWindow::IdScreenSaver, u"9"_s);
    ASSERT_TRUE(w.shownTitle().endsWith(u'*'));
    prompter.reset();
    prompter.answer(Answer::Cancel);
    w.click(MainWindow::IdClose);
#ifdef Q_OS_WIN
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Save changes to copy [1].QDP70?"_s});
#else
    // The file last read is the one named with a newline: the question shows it escaped too.
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Save changes to two\\nlines\\033.QDP70?"_s});
#endif
    EXPECT_TRUE(w.dlg().isVisible());
}

// A store would alter these values: speed 5 is shown at position 3 and would be stored as 3, and
// digital mode 0 would become 1 with the horizontal chart. Such differences come from loading and
// not from the user, so they must not mark the window as changed.
TEST_F(MainWindowFileTest, AFileWithValuesTheWindowCannotShowLoadsUnmarked) {
    Window w;
    SettingImage file = w.image();
    file.storeSamplingMs = 100;
    file.dispChartSpeed = 5; // shown as the fastest allowed
    file.dispGraphDirection = 1;
    file.dispDigitalMode = 0; // a store makes it Continuous
    put(path("fast.QDP70"), bytesOf(file));
    ASSERT_TRUE(w.dlg().openSettingFile(path("fast.QDP70")));
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - fast.QDP70"_s);
    // Comparing changes nothing the window shows.
    EXPECT_EQ(w.list(MainWindow::IdDigitalMode)->currentIndex(), 0);
    // Position 3 is the last of the four speeds left at 100 ms. The file's 5 has no entry of its
    // own in that list.
    EXPECT_EQ(w.list(MainWindow::IdChartSpeed)->currentIndex(), 3);
}

TEST_F(MainWindowFileTest, ADroppedFileIsReadAsReadSettingFileReadsIt) {
    Window w;
    SettingImage file = w.image();
    file.sysInputChannels = 2;
    put(path("drop.QDP70"), bytesOf(file));
    put(path("other.QDP70"), QByteArray(kSettingImageSize, 'x'));

    // Plays a whole drag onto the middle of the window and returns whether the drop was taken.
    // `mime` is local, so the events must be handled before the lambda returns.
    const auto drag = [&w](const QList<QUrl>& urls, const QString& text = {}) {
        QMimeData mime;
        if (!urls.isEmpty()) {
            mime.setUrls(urls);
        }
        if (!text.isEmpty()) {
            mime.setText(text);
        }
        const QPoint at = w.dlg().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.dlg(), &enter);
        // A refused drag never gets as far as a drop on a real desktop, so no drop event is sent
        // here either.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.dlg(), &drop);
        // Gives a read that the drop merely queued the chance to run before the caller looks at
        // the record.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    };

    // Only one local file is taken, whatever its name says.
    const QUrl good = QUrl::fromLocalFile(path("drop.QDP70"));
    // Refused in turn: two files at once, an address that is not a local file, and plain text that
    // happens to be a path. The channel count of 12 below shows that none of them was read.
    EXPECT_FALSE(drag({good, QUrl::fromLocalFile(path("other.QDP70"))}));
    EXPECT_FALSE(drag({QUrl(u"https://example.org/a.QDP70"_s)}));
    EXPECT_FALSE(drag({}, path("drop.QDP70")));
    EXPECT_EQ(w.image().sysInputChannels, 12);

    const SettingImage before = w.image();
    // Taking the drop says nothing about the content. This file is accepted as a drop and then
    // refused by the reader, with the same message as from the button.
    ASSERT_TRUE(drag({QUrl::fromLocalFile(path("other.QDP70"))}));
    ASSERT_EQ(prompter.messages.size(), 1u);
    expectFileMessage(prompter.messages[0].text, u"This is not QUELD setting file!"_s,
                      path("other.QDP70"), false);
    EXPECT_TRUE(sameBytes(before, w.image()));
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03"_s);

    prompter.reset();
    ASSERT_TRUE(drag({good}));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(sameBytes(file, w.image()));
    EXPECT_EQ(w.list(MainWindow::IdInputChannel)->currentText(), u"2 ch"_s);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - drop.QDP70"_s);

    // A drop over an edit reaches the window: no control takes drops of its own.
    for (const QWidget* child : w.dlg().findChildren<QWidget*>()) {
        // Qt offers a drag to the widget under the pointer first, and line edits accept text drops
        // by default. Such a control would take the file's path as text instead of letting the
        // window read the file.
        EXPECT_FALSE(child->acceptDrops()) << child->metaObject()->className();
    }
}

TEST_F(MainWindowFileTest, FileDialogsStartInTheFolderOfTheLastSettingFile) {
    {
        // This folder is deleted at the end of the block, so the profile then remembers one that
        // no longer exists. The dialogs must not start there.
        QTemporaryDir gone;
        Profile().rememberFolderOf(FileKind::Setting, gone.filePath(u"old.QDP70"_s));
    }
    QTemporaryDir other;
    {
        // The first window makes calls 0 and 1, a cancelled read and a successful one. Only the
        // second may change the remembered folder.
        Window first;
        prompter.file(std::nullopt);
        first.click(MainWindow::IdReadFile);
        put(path("site.QDP70"), bytesOf(first.image()));
        prompter.file(path("site.QDP70"));
        first.click(MainWindow::IdReadFile);
    }
    // A new window, as after a new start: the profile holds the folder.
    Window w;
    prompter.file(std::nullopt);
    // Calls 2 to 4 follow here: a cancelled write and a successful one both start in the folder of
    // the file read before, and the last read starts in the folder just written to.
    w.click(MainWindow::IdWriteFile);
    prompter.file(QDir(other.path()).filePath(u"out"_s));
    w.click(MainWindow::IdWriteFile);
    prompter.file(std::nullopt);
    w.click(MainWindow::IdReadFile);
    ASSERT_EQ(prompter.fileCalls.size(), 5u);
    EXPECT_EQ(prompter.fileCalls[0].request.directory, testsupport::unrememberedFolder());
    EXPECT_EQ(prompter.fileCalls[1].request.directory, testsupport::unrememberedFolder())
        << "a cancel remembers nothing";
    EXPECT_EQ(prompter.fileCalls[2].request.directory, dir.path());
    EXPECT_EQ(prompter.fileCalls[3].request.directory, dir.path());
    EXPECT_EQ(prompter.fileCalls[4].request.directory, other.path()) << "written there last";
}

TEST_F(MainWindowFileTest, CtrlOReadsAndCtrlSWritesASettingFile) {
    Window w;
    // The keys go to an edit here and to a list further down, so the shortcuts have to work
    // whichever control has the focus.
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(prompter.fileCalls.size(), 1u);
    EXPECT_FALSE(prompter.fileCalls[0].save);
    EXPECT_EQ(prompter.fileCalls[0].request.filter,
              u"Parameter Files (*.QDP70);;Settings as text (*.yaml)"_s);

    // Writing checks first, as the button does.
    w.type(MainWindow::IdScreenSaver, QString());
    QTest::keyClick(w.list(MainWindow::IdOperationMode), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"The Screen saver is not set."_s});
    // Still the one call from Ctrl+O: the failed check has stopped the write before its dialog.
    EXPECT_EQ(prompter.fileCalls.size(), 1u);
    w.type(MainWindow::IdScreenSaver, u"5"_s);
    prompter.file(path("keys"));
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter.fileCalls.size(), 2u);
    EXPECT_TRUE(prompter.fileCalls[1].save);
    EXPECT_EQ(contents(path("keys.QDP70")), bytesOf(w.image()));
}

TEST_F(MainWindowFileTest, AHandedOverFileWaitsForTheWindowsOwnDialog) {
    Window w;
    SettingImage file = w.image();
    file.sysInputChannels = 6;
    put(path("handed.QDP70"), bytesOf(file));
    // A dialog without a parent, so it does not belong to the main window. It takes the activation
    // away, which makes it visible whether the window comes to the front by itself.
    QDialog other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    // With nothing open of its own it reads the file at once and comes to the front.
    w.dlg().openHandedOverFile(path("handed.QDP70"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w.dlg()));
    EXPECT_EQ(w.image().sysInputChannels, 6);

    // An editor or message of its own is open: the file waits until it has closed.
    factoryReset(w.image(), w.codec());
    w.reload();
    // With the main window as parent and modal, this counts as a dialog of the window's own,
    // unlike the one above.
    QDialog editor(&w.dlg());
    editor.setModal(true);
    editor.show();
    QCoreApplication::processEvents();
    w.dlg().openHandedOverFile(path("handed.QDP70"));
    QCoreApplication::processEvents();
    // The record was put back to 12 channels beforehand, so 12 means that the file has not been
    // read yet, even after events were handled.
    EXPECT_EQ(w.image().sysInputChannels, 12);
    // Hiding the editor is what releases the waiting file. The read is then expected from the
    // event loop without any further call.
    editor.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.image().sysInputChannels, 6);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - handed.QDP70"_s);
}

// Every way of replacing the settings asks first while they hold changes: Cancel keeps them,
// Discard lets them go, Save writes them into the file they came from and then goes on.
TEST_F(MainWindowFileTest, ChangedSettingsAreReplacedOnlyAfterTheQuestion) {
    struct Trigger {
        const char* name;
        // Starts the replacement with the given file. Triggers that open a dialog queue the file
        // with the prompter first; the others pass it on directly.
        std::function<void(Window&, const QString& file)> replace;
    };
    const auto dropOn = [](Window& w, const QString& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = w.dlg().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.dlg(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.dlg(), &drop);
        QCoreApplication::processEvents();
    };
    // Four ways to replace the settings, each run with three answers. All of them must ask the
    // same question and end in the same state, whichever way the file arrives.
    const Trigger triggers[] = {
        {"Read setting file",
         [this](Window& w, const QString& file) {
             prompter.file(file);
             w.click(MainWindow::IdReadFile);
         }},
        {"Ctrl+O",
         [this](Window& w, const QString& file) {
             prompter.file(file);
             QTest::keyClick(w.list(MainWindow::IdOperationMode), Qt::Key_O, Qt::ControlModifier);
         }},
        {"drop", dropOn},
        {"hand-over", [](Window& w, const QString& file) { w.dlg().openHandedOverFile(file); }},
    };
    SettingImage other;
    for (const Trigger& t : triggers) {
        for (const Answer answer : {Answer::Cancel, Answer::Discard, Answer::Save}) {
            SCOPED_TRACE(std::string(t.name) + ", answer " + std::to_string(int(answer)));
            Window w;
            // Stored before it is written, so the file holds what the window itself would store
            // and opening it leaves no difference that could set the mark.
            ASSERT_TRUE(w.dlg().storeSettings(true));
            put(path("plant.QDP70"), bytesOf(w.image()));
            ASSERT_TRUE(w.dlg().openSettingFile(path("plant.QDP70")));
            other = w.image();
            other.sysInputChannels = 6;
            put(path("other.QDP70"), bytesOf(other));
            // Typed but not stored. The question therefore has to consider the controls, and Save
            // has to store them before it writes.
            w.type(MainWindow::IdScreenSaver, u"42"_s);
            ASSERT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - plant.QDP70*"_s);
            prompter.reset();

            // Queued before the trigger runs, since the question may come up within that call.
            prompter.answer(answer);
            t.replace(w, path("other.QDP70"));
            ASSERT_FALSE(prompter.messages.empty());
            EXPECT_EQ(prompter.messages[0].text, u"Save changes to plant.QDP70?"_s);
            EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::SaveDiscardCancel);
            EXPECT_EQ(prompter.messages.size(), 1u);
            SettingImage inFile{};
            // Read back as a record, so the single field that tells saved from unsaved can be
            // checked.
            std::memcpy(&inFile, contents(path("plant.QDP70")).constData(), sizeof inFile);
            if (answer == Answer::Cancel) {
                EXPECT_EQ(w.edit(MainWindow::IdScreenSaver)->text(), u"42"_s);
                EXPECT_EQ(w.image().sysInputChannels, 12);
                EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - plant.QDP70*"_s);
                // The question comes before the dialog. A user who cancels is not asked for a file
                // that would then not be read.
                EXPECT_TRUE(prompter.fileCalls.empty()) << "no file dialog after Cancel";
                EXPECT_NE(inFile.dispScreenSaverMin, 42);
                continue;
            }
            // After Discard and after Save the window holds the new file and the 42 is gone from
            // the record. Whether it survives in plant.QDP70 is the only difference between the
            // two.
            EXPECT_TRUE(sameBytes(w.image(), other));
            EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - other.QDP70"_s);
            // Saved into the file it came from, without a dialog; discarded, the file is as it was.
            EXPECT_EQ(inFile.dispScreenSaverMin == 42, answer == Answer::Save);
            // The triggers with a dialog record one call for opening. A call for saving would mean
            // that Save had asked for a name although the settings came from a file.
            for (const auto& call : prompter.fileCalls) {
                EXPECT_FALSE(call.save);
            }
        }
    }
}

TEST_F(MainWindowFileTest, AReadFromTheRecorderAsksFirstToo) {
    int reads = 0;
    EditorHooks hooks;
    // Counts reads only. The hook leaves the record alone, so the settings keep their changes
    // after a read in this test.
    hooks.linkExchange = [&reads](MainWindow&, LinkOperation op) {
        reads += op == LinkOperation::Read ? 1 : 0;
    };
    Window w(English, hooks);
    // The loopback address keeps the exchange on this machine. Setting it is also the change that
    // makes the window ask before the read.
    w.ctl<IpAddressEdit>(MainWindow::IdIpAddress)->setAddress({127, 0, 0, 1});
    // Settings never read or written: Save is Save As, proposing temp.QDP70.
    prompter.reset();
    prompter.answer(Answer::Save);
    // Answers the Save As dialog with Cancel. The settings are then still unsaved, so the read
    // must be given up as well.
    prompter.file(std::nullopt);
    w.click(MainWindow::IdOnlineRead);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"Save changes to Untitled?"_s});
    ASSERT_EQ(prompter.fileCalls.size(), 1u);
    EXPECT_EQ(prompter.fileCalls[0].request.fileName, u"temp.QDP70"_s);
    EXPECT_EQ(reads, 0) << "a cancelled save replaces nothing";

    prompter.reset();
    prompter.answer(Answer::Discard);
    w.click(MainWindow::IdOnlineRead);
    EXPECT_EQ(reads, 1);

    // Unchanged settings are read over without a question.
    Window same(English, hooks);
    prompter.reset();
    // The hook refers to the same counter in both windows, so one more read brings it to 2.
    same.click(MainWindow::IdOnlineRead);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(reads, 2);
}

// A file handed over while an editor is open waits for it; the editor's OK counts as a change,
// and the question comes before the file is read.
TEST_F(MainWindowFileTest, AHandedOverFileBehindAnEditorAsksAboutTheEditorsChange) {
    for (const Answer answer : {Answer::Cancel, Answer::Save}) {
        SCOPED_TRACE(int(answer));
        EditorHooks hooks;
        // Captured by reference and filled in further down, once the file's path is known. It has
        // to be set before the click that runs the hook.
        QString handed;
        hooks.comment = [&handed](MainWindow& w, EditImage& edit) {
            QDialog editor(&w);
            // Fires as soon as exec() runs its event loop, so the file is handed over while the
            // modal editor is really open. The editor is then accepted at once.
            QTimer::singleShot(0, &editor, [&] {
                w.openHandedOverFile(handed);
                editor.accept();
            });
            editor.exec();
            // Applied after the editor has closed, as its result. The waiting file must not be
            // read before this change has reached the record.
            edit.commentGroup[0].autoWrite[0] ^= 1;
            return true;
        };
        Window w(English, hooks);
        ASSERT_TRUE(w.dlg().storeSettings(true));
        put(path("plant.QDP70"), bytesOf(w.image()));
        ASSERT_TRUE(w.dlg().openSettingFile(path("plant.QDP70")));
        SettingImage other = w.image();
        other.sysInputChannels = 2;
        handed = path("handed.QDP70");
        put(handed, bytesOf(other));
        // The value expected after the hook has flipped the bit, worked out while the record still
        // holds the old one.
        const std::int32_t edited = w.image().commentGroup[0].autoWrite[0] ^ 1;
        prompter.reset();
        prompter.answer(answer);

        w.click(MainWindow::IdComment);
        // The hand-over was put off until the editor had closed. Handling events here lets it run,
        // with the question that comes before it.
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter.messageTexts(), QStringList{u"Save changes to plant.QDP70?"_s});
        SettingImage inFile{};
        std::memcpy(&inFile, contents(path("plant.QDP70")).constData(), sizeof inFile);
        if (answer == Answer::Cancel) {
            EXPECT_EQ(w.image().commentGroup[0].autoWrite[0], edited);
            EXPECT_EQ(w.image().sysInputChannels, 12);
        } else {
            // Save has to write the editor's change into plant.QDP70 first and only then replace
            // the record with the handed-over file, so both results can be seen.
            EXPECT_EQ(inFile.commentGroup[0].autoWrite[0], edited) << "saved with the change";
            EXPECT_TRUE(sameBytes(w.image(), other));
        }
    }
}

TEST_F(MainWindowFileTest, ClosingWithChangesAsksWhetherToSaveThem) {
    for (const Answer answer : {Answer::Cancel, Answer::Discard, Answer::Save}) {
        SCOPED_TRACE(int(answer));
        Window w;
        ASSERT_TRUE(w.dlg().storeSettings(true));
        put(path("plant.QDP70"), bytesOf(w.image()));
        ASSERT_TRUE(w.dlg().openSettingFile(path("plant.QDP70")));
        w.type(MainWindow::IdScreenSaver, u"42"_s);
        prompter.reset();
        prompter.answer(answer);
        QTest::keyClick(&w.dlg(), Qt::Key_Escape);
        EXPECT_EQ(prompter.messageTexts(), QStringList{u"Save changes to plant.QDP70?"_s});
        // Cancel is the one answer that keeps the window open; Discard and Save both let it close,
        // and of these only Save changes the file.
        EXPECT_EQ(w.dlg().isVisible(), answer == Answer::Cancel);
        SettingImage inFile{};
        std::memcpy(&inFile, contents(path("plant.QDP70")).constData(), sizeof inFile);
        EXPECT_EQ(inFile.dispScreenSaverMin == 42, answer == Answer::Save);
    }
    // A save that fails keeps the window open.
    Window w;
    w.type(MainWindow::IdScreenSaver, u"42"_s);
    prompter.reset();
    prompter.answer(Answer::Save);
    prompter.file(path("no-such-folder/plant"));
    w.click(MainWindow::IdClose);
    // The first message is the question, the second reports the failed write. Closing at that
    // point would have lost the 42.
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_TRUE(w.dlg().isVisible());
}

TEST_F(MainWindowFileTest, CtrlSSavesIntoTheFileAndSaveAsProposesItsName) {
    QTemporaryDir elsewhere;
    // Only the folder of the given path matters; a file named x need not exist. This gives the
    // first dialog a starting folder that differs from the fixture's.
    Profile().rememberFolderOf(FileKind::Setting, QDir(elsewhere.path()).filePath(u"x"_s));
    Window w;
    // Never read or written: Ctrl+S asks for a name.
    prompter.file(path("first"));
    // Without a file of its own the window treats Ctrl+S as Save As and proposes temp.QDP70 in the
    // remembered folder.
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter.fileCalls.size(), 1u);
    EXPECT_TRUE(prompter.fileCalls[0].save);
    EXPECT_EQ(prompter.fileCalls[0].request.fileName, u"temp.QDP70"_s);
    EXPECT_EQ(prompter.fileCalls[0].request.directory, elsewhere.path());
    EXPECT_EQ(contents(path("first.QDP70")), bytesOf(w.image()));

    // Now it saves into that file, without a dialog or the overwrite question.
    w.type(MainWindow::IdScreenSaver, u"7"_s);
    prompter.reset();
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(prompter.fileCalls.empty());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(w.image().dispScreenSaverMin, 7);
    // The typed 7 was stored into the record first and then written, so record and file agree.
    EXPECT_EQ(contents(path("first.QDP70")), bytesOf(w.image()));
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - first.QDP70"_s);

    // Save As, by the button or Ctrl+Shift+S, proposes the file's name in its folder.
    prompter.file(std::nullopt);
    w.click(MainWindow::IdWriteFile);
    prompter.file(path("second"));
    QTest::keyClick(w.edit(MainWindow::IdScreenSaver), Qt::Key_S,
                    Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(prompter.fileCalls.size(), 2u);
    for (const auto& call : prompter.fileCalls) {
        EXPECT_TRUE(call.save);
        EXPECT_EQ(call.request.fileName, u"first.QDP70"_s);
        // The proposal follows the current file and not the folder remembered at the start, which
        // was a different one.
        EXPECT_EQ(call.request.directory, dir.path());
    }
    EXPECT_EQ(contents(path("second.QDP70")), bytesOf(w.image()));
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - second.QDP70"_s);

    // A check that fails writes nothing.
    const QByteArray saved = contents(path("second.QDP70"));
    w.type(MainWindow::IdScreenSaver, QString());
    prompter.reset();
    QTest::keyClick(w.list(MainWindow::IdOperationMode), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"The Screen saver is not set."_s});
    // A refused save leaves the old content whole: the file must not have been opened for writing
    // and emptied before the check.
    EXPECT_EQ(contents(path("second.QDP70")), saved);
}

// The real box of the question, with the toolkit's own buttons in the UI language. Set
// QUELD_SCREENSHOT_DIR to have it saved there as the documentation's pictures.
TEST_F(MainWindowFileTest, TheSaveQuestionIsTheToolkitsBoxInTheUiLanguage) {
    const QString shots = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    for (const int lang : {English, Japanese}) {
        SCOPED_TRACE(lang);
        QTranslator toolkit;
        if (lang == Japanese) {
            // Loads the toolkit's own Japanese catalogue. The buttons of the box belong to Qt, so
            // the program's texts do not cover them, and the test needs this catalogue to be
            // installed.
            ASSERT_TRUE(toolkit.load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s,
                                     u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
            // Installed before the box is built, because its buttons get their texts when they are
            // created.
            QCoreApplication::installTranslator(&toolkit);
        }
        Window w(lang);
        ASSERT_TRUE(w.dlg().storeSettings(true));
        put(path("plant.QDP70"), bytesOf(w.image()));
        ASSERT_TRUE(w.dlg().openSettingFile(path("plant.QDP70")));
        w.type(MainWindow::IdScreenSaver, u"42"_s);

        QtPrompter real;
        // Puts the real prompter in place of the scripted one for the rest of this pass, so the
        // question opens an actual message box.
        testsupport::PrompterScope scope(real);
        QStringList buttons;
        QString shown;
        // The click below does not return until the box is closed. The timer runs inside the box's
        // own event loop and is the only way for the test to look at it and answer.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // An early tick can come before the box is on the screen. Returning leaves the timer
            // running, so the next tick tries again.
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            // Stopped before anything else, so a further tick cannot collect the buttons a second
            // time.
            poll.stop();
            shown = box->text();
            for (QAbstractButton* b : box->buttons()) {
                // The ampersand marks a button's shortcut key and is not part of the visible text.
                buttons << b->text().remove(u'&');
            }
            if (!shots.isEmpty()) {
                const QString file = QDir(shots).filePath(
                    u"save-question-%1.png"_s.arg(lang == Japanese ? u"ja"_s : u"en"_s));
                EXPECT_TRUE(box->grab().save(file)) << file.toStdString();
            }
            // Closes the box and so lets the click return. Cancel also keeps the window open,
            // which is checked afterwards.
            box->button(QMessageBox::Cancel)->click();
        });
        poll.start(10);
        w.click(MainWindow::IdClose);
        // Taken out again before the translator goes out of scope, so the English texts are back
        // for whatever runs next.
        QCoreApplication::removeTranslator(&toolkit);

        EXPECT_TRUE(w.dlg().isVisible()) << "Cancel keeps the window";
        if (lang == Japanese) {
            EXPECT_EQ(shown, q("plant.QDP70 の変更を保存しますか？"));
            for (const QString& english : {u"Save"_s, u"Discard"_s, u"Cancel"_s}) {
                // Looks for the absence of the English words instead of fixed Japanese ones, which
                // belong to the toolkit's catalogue and may differ between its versions.
                EXPECT_FALSE(buttons.contains(english)) << english.toStdString();
            }
        } else {
            EXPECT_EQ(shown, u"Save changes to plant.QDP70?"_s);
            EXPECT_EQ(buttons.size(), 3);
            // Discard is left out because Qt words that button differently from platform to
            // platform. The count of three buttons covers it.
            for (const QString& english : {u"Save"_s, u"Cancel"_s}) {
                EXPECT_TRUE(buttons.contains(english)) << english.toStdString();
            }
        }
    }
}

// --- Screen size ------------------------------------------------------------------------------

TEST_F(MainWindowTest, WindowFitsTheScreenAndEverySettingCanBeScrolledTo) {
    for (int lang : {English, Japanese}) {
        SCOPED_TRACE(lang);
        Window w(lang);
        // The available area leaves out the task bar and similar panels, and frameGeometry
        // includes the title bar, so the window has to fit with its frame.
        const QRect screen = w.dlg().screen()->availableGeometry();
        auto* scroll = w.dlg().findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        QWidget* content = scroll->widget();
        EXPECT_LE(w.dlg().frameGeometry().width(), screen.width());
        EXPECT_LE(w.dlg().frameGeometry().height(), screen.height());
        // The settings keep their size and scroll instead of being squeezed or cut.
        EXPECT_EQ(content->size(), content->sizeHint());
        // The bar's maximum plus the visible width is the farthest point that can be scrolled into
        // view. If it reaches the content's width, nothing at the right edge is out of reach; the
        // height is treated alike.
        EXPECT_GE(scroll->horizontalScrollBar()->maximum() + scroll->viewport()->width(),
                  content->width());
        EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(),
                  content->height());
        for (int id : {MainWindow::IdBasicGroup, MainWindow::IdDisplayGroup,
                       MainWindow::IdOnlineGroup, MainWindow::IdClose}) {
            QWidget* target = w.ctl(id);
            scroll->ensureWidgetVisible(target, 0, 0);
            // The control's rectangle in the viewport's coordinates. It must lie inside
            // completely, so a group that is only partly visible after scrolling fails.
            const QRect at(target->mapTo(scroll->viewport(), QPoint()), target->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << id;
        }
        // Never larger than the settings need.
        EXPECT_LE(w.dlg().width(),
                  content->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    }
}

// --- Openers ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, EditorButtonsWaitForTheirEditors) {
    Window w;
    // A button whose editor was not supplied through the hooks is greyed, so a click cannot run
    // into an empty callback. Reading, writing and closing belong to the window itself and need no
    // hook.
    for (int id :
         {MainWindow::IdComment, MainWindow::IdInputPenIndividual,
          MainWindow::IdFunctionPenIndividual, MainWindow::IdInputPenBundle,
          MainWindow::IdFunctionPenBundle, MainWindow::IdAlarmIndividual, MainWindow::IdAlarmBundle,
          MainWindow::IdSelectDisplayPens, MainWindow::IdOnlineRead, MainWindow::IdOnlineWriteAll,
          MainWindow::IdOnlineWriteRuntime, MainWindow::IdRemoteStart, MainWindow::IdRemoteStop,
          MainWindow::IdExportCsv, MainWindow::IdCreateCfData}) {
        EXPECT_FALSE(w.enabled(id)) << id;
    }
    for (int id : {MainWindow::IdReadFile, MainWindow::IdWriteFile, MainWindow::IdClose}) {
        EXPECT_TRUE(w.enabled(id)) << id;
    }

    EditorHooks hooks;
    hooks.comment = [](MainWindow&, EditImage&) { return false; };
    hooks.linkExchange = [](MainWindow&, LinkOperation) {};
    Window withHooks(English, hooks);
    EXPECT_TRUE(withHooks.enabled(MainWindow::IdComment));
    // The one linkExchange hook serves all five online buttons; the LinkOperation passed to it
    // tells them apart.
    for (int id :
         {MainWindow::IdOnlineRead, MainWindow::IdOnlineWriteAll, MainWindow::IdOnlineWriteRuntime,
          MainWindow::IdRemoteStart, MainWindow::IdRemoteStop}) {
        EXPECT_TRUE(withHooks.enabled(id)) << id;
    }
    EXPECT_FALSE(withHooks.enabled(MainWindow::IdInputPenIndividual));
}

TEST_F(MainWindowTest, PenEditorsWorkOnTheEditCopy) {
    int firstPen = -1;
    std::int32_t seenMode = -1;
    bool ok = true;
    EditorHooks hooks;
    // The hook works on a copy of the record. Its return value decides whether the copy is taken
    // over, and `ok` is captured by reference so the test can switch from OK to Cancel.
    hooks.penIndividual = [&](MainWindow&, EditImage& edit, int first) {
        firstPen = first;
        seenMode = edit.sysOperationMode;
        DeviceText(Locale{}).writeField(edit.penTag[0], "BOILER");
        return ok;
    };
    Window w(English, hooks);
    // Stored before: the editor sees what the window shows.
    w.list(MainWindow::IdOperationMode)->setCurrentIndex(1);
    // The mode was set in the list without activated, so only a store by this button can have
    // carried it into the copy the hook sees.
    w.click(MainWindow::IdInputPenIndividual);
    EXPECT_EQ(firstPen, 0);
    EXPECT_EQ(seenMode, 1);
    EXPECT_EQ(w.list(MainWindow::IdTrigPen)->itemText(0), u"BOILER"_s); // reloaded after OK

    w.click(MainWindow::IdFunctionPenIndividual);
    // The same hook serves both kinds of pens. The first pen number tells them apart, 0 for the
    // inputs and 24 for the function pens.
    EXPECT_EQ(firstPen, 24);

    // Cancelled: the copy is dropped.
    ok = false;
    DeviceText(Locale{}).writeField(w.image().penTag[0], "INPUT01");
    // The tag was set back to INPUT01 before this copy. The hook writes BOILER into its own copy
    // again, so taking that over by mistake would show in the comparison.
    const SettingImage before = w.image();
    w.click(MainWindow::IdInputPenIndividual);
    EXPECT_TRUE(sameBytes(before, w.image()));
}

// After the editor's OK, temperature pens are limited to one decimal place: pen 0 drops from 3 to
// 1 and pen 1 keeps its 1. The voltage pen keeps 3, and pen 20 goes from 2 to 1 although it lies
// beyond the 12 channels.
TEST_F(MainWindowTest, InputBundleLimitsTemperatureDecimals) {
    EditorHooks hooks;
    hooks.inputPenBundle = [](MainWindow&, EditImage& edit) {
        edit.inAnalogType[0] = 9; // thermocouple
        edit.penDecimalPlace[0] = 3;
        edit.inAnalogType[1] = 21; // RTD
        edit.penDecimalPlace[1] = 1;
        edit.inAnalogType[2] = 3; // voltage
        edit.penDecimalPlace[2] = 3;
        edit.inAnalogType[20] = 9; // not in use, limited too
        edit.penDecimalPlace[20] = 2;
        return true;
    };
    Window w(English, hooks);
    w.click(MainWindow::IdInputPenBundle);
    EXPECT_EQ(w.image().penDecimalPlace[0], 1);
    EXPECT_EQ(w.image().penDecimalPlace[1], 1);
    EXPECT_EQ(w.image().penDecimalPlace[2], 3);
    EXPECT_EQ(w.image().penDecimalPlace[20], 1);
}

// Unlike the pen editors, the alarm editors neither store the window first nor reload it
// afterwards. A choice not yet stored is therefore missing from the copy but still stands in the
// window when the editor has closed.
TEST_F(MainWindowTest, AlarmEditorsTakeTheRecordAsItStands) {
    std::int32_t seenMode = -1;
    EditorHooks hooks;
    hooks.alarmIndividual = [&](MainWindow&, EditImage& edit, int first) {
        EXPECT_EQ(first, 0);
        seenMode = edit.sysOperationMode;
        edit.penAlarm[0].normalZone = 4;
        return true;
    };
    Window w(English, hooks);
    w.list(MainWindow::IdOperationMode)->setCurrentIndex(1); // not stored before an alarm editor
    w.click(MainWindow::IdAlarmIndividual);
    EXPECT_EQ(seenMode, 0);
    EXPECT_EQ(w.image().penAlarm[0].normalZone, 4);
    EXPECT_EQ(w.list(MainWindow::IdOperationMode)->currentIndex(),
              1); // the window keeps what it shows
}

TEST_F(MainWindowTest, DisplayPensNeedThePassingChecks) {
    int calls = 0;
    EditorHooks hooks;
    // This editor gets its values one by one, with the display groups as a reference to the array,
    // so what it writes there needs no copying by the hook.
    hooks.displayPens = [&](MainWindow&, std::int32_t channels, std::int32_t penCount,
                            std::int32_t samplingMs,
                            std::int32_t(&groups)[kDisplayGroups][kDisplayGroupSlots]) {
        ++calls;
        EXPECT_EQ(channels, 12);
        EXPECT_EQ(penCount, 3);
        EXPECT_EQ(samplingMs, 500);
        EXPECT_EQ(groups[0][7], 8);
        groups[3][0] = 25;
        return true;
    };
    Window w(English, hooks);
    w.choose(MainWindow::IdPenCount, 3);
    w.type(MainWindow::IdScreenSaver, QString());
    // The blank screen saver stops the click at the checks, so the hook is not called and the
    // display groups stay untouched.
    w.click(MainWindow::IdSelectDisplayPens);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"The Screen saver is not set."_s});

    w.type(MainWindow::IdScreenSaver, u"5"_s);
    w.click(MainWindow::IdSelectDisplayPens);
    EXPECT_EQ(calls, 1);
    // Returning true has brought the changed slot into the record.
    EXPECT_EQ(w.image().dispGroupPen[3][0], 25);
}

TEST_F(MainWindowTest, OnlineReadSkipsTheChecksTheOthersNeedThem) {
    std::vector<LinkOperation> ran;
    EditorHooks hooks;
    // Records the operations in the order in which they were started, so both their number and
    // their order can be compared.
    hooks.linkExchange = [&](MainWindow&, LinkOperation op) { ran.push_back(op); };
    Window w(English, hooks);
    // Loopback, so that nothing pressed here could ever reach a recorder.
    w.ctl<IpAddressEdit>(MainWindow::IdIpAddress)->setAddress({127, 0, 0, 1});
    w.type(MainWindow::IdScreenSaver, QString());
    for (int id :
         {MainWindow::IdOnlineRead, MainWindow::IdOnlineWriteAll, MainWindow::IdOnlineWriteRuntime,
          MainWindow::IdRemoteStart, MainWindow::IdRemoteStop}) {
        w.click(id);
    }
    // A read replaces the entries, so a blank one need not hold it up. The other four would send
    // or act on the settings and stop at the check.
    EXPECT_EQ(ran, std::vector<LinkOperation>{LinkOperation::Read});
    // The question before the read replaces the changed settings, then the four checks.
    EXPECT_EQ(prompter.messages.size(), 5u);

    w.type(MainWindow::IdScreenSaver, u"3"_s);
    ran.clear();
    for (int id : {MainWindow::IdOnlineWriteAll, MainWindow::IdOnlineWriteRuntime,
                   MainWindow::IdRemoteStart, MainWindow::IdRemoteStop}) {
        w.click(id);
    }
    EXPECT_EQ(ran,
              (std::vector<LinkOperation>{LinkOperation::WriteAll, LinkOperation::WriteRuntime,
                                          LinkOperation::RemoteStart, LinkOperation::RemoteStop}));
    // The entry was stored before the operations ran, so they work with what the window shows.
    EXPECT_EQ(w.image().dispScreenSaverMin, 3);
}

TEST_F(MainWindowTest, CsvExportChecksFirstCfDataDoesNot) {
    int csv = 0;
    int cf = 0;
    EditorHooks hooks;
    hooks.exportCsv = [&](MainWindow&, const SettingImage&) { ++csv; };
    hooks.createCfData = [&](MainWindow&, const SettingImage&) { ++cf; };
    Window w(English, hooks);
    w.type(MainWindow::IdScreenSaver, QString());
    w.click(MainWindow::IdExportCsv);
    w.click(MainWindow::IdCreateCfData);
    // With the screen saver blank the CSV export stops at the check, while the CF data is created
    // all the same. The single message at the end comes from the export.
    EXPECT_EQ(csv, 0);
    EXPECT_EQ(cf, 1);
    EXPECT_EQ(prompter.messages.size(), 1u);
}

} // namespace
