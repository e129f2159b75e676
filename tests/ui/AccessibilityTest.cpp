/*
 * Builds the program's dialogs in English and Japanese and checks the names that Qt's
 * accessibility layer gives their controls. One table pairs a factory for each dialog with a few
 * expected names; two tests walk that table, one comparing the listed names, the other requiring a
 * distinct, readable name of each shown input and button. Three further tests turn one dialog into
 * a text tree, look for certain fragments in it and may write it to a file. Each dialog gets a
 * fresh Env, declared before it so that the record, codec and code page outlive it.
 */
#include "core/platform/LocalCodePage.h"

#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "support/CodePage.h"
#include "ui/cfcard/CfCardDialog.h"
#include "ui/editors/alarms/AlarmEditor.h"
#include "ui/editors/groups/CommentDialog.h"
#include "ui/editors/groups/DisplayGroupsDialog.h"
#include "ui/editors/pens/InputPenGrid.h"
#include "ui/editors/pens/PenEditor.h"
#include "ui/export/CsvExportDialog.h"
#include "ui/main/EditorHooks.h"
#include "ui/main/MainWindow.h"

#include "support/AccessibleTree.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::accessibleName;
using testsupport::accessibleTree;

// Everything a dialog of one UI language needs.
struct Env {
    // Any language other than Japanese gets the US English locale, so the record's text and the
    // labels shown follow the same choice.
    explicit Env(int lang)
        : uiLang(lang),
          locale(localeFromLanguageId(lang == Japanese ? kLangJapanese : kLangEnglishUs)),
          codec(locale), codePage(locale), images(std::make_unique<ImageSet>()) {}

    int uiLang;
    // Members are initialised in the order of their declaration, so the locale must stay above the
    // codec and the code page, which are built from it.
    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    // make_unique value-initialises the set. The editors then work on its edit image, the export
    // and card dialogs on its setting image, and the main window takes the whole set.
    std::unique_ptr<ImageSet> images;
};

// A control's expected accessible name; part names a widget inside the control (its object name).
struct Expected {
    int id;
    const char* part;
    Label name;
};

// The factory is a std::function because each row builds a different class, and it takes the Env
// as an argument so that one row serves both languages.
struct DialogCase {
    const char* what;
    std::function<std::unique_ptr<Dialog>(Env&)> make;
    // Just a sample of the dialog's controls: those left out are still covered by the test that
    // walks the accessible tree.
    std::vector<Expected> names;
};

// The main window with a storing method; variant is both the signal kind and the repeat.
std::unique_ptr<Dialog> mainWindow(Env& env, std::int32_t storeMode, std::int32_t variant) {
    auto window = std::make_unique<MainWindow>(*env.images, env.codec, env.codePage);
    SettingImage& s = window->image();
    s.storeMode = storeMode;
    // One number fits both fields because the constants below pair up: kAnalog and kOneTime are 0,
    // kDiscrete and kEveryDay are 1.
    s.trigSignalKind = variant;
    s.timedRepeat = variant;
    // The fields above were written straight into the window's image, so the controls must be
    // loaded from it and laid out again. Otherwise the rows of the chosen storing method need not
    // be the ones shown, and the test requires its listed controls not to be hidden.
    window->loadSettings();
    window->updateLayout();
    return window;
}

// An editor on a factory record that setUp may change first.
template <class D, class... Args>
std::unique_ptr<Dialog> editor(Env& env, const std::function<void(SettingImage&)>& setUp,
                               Args... args) {
    // D is named by the caller and the extra arguments are deduced; they land between the image
    // and the codec. For example, editor<P>(env, nullptr, 0) builds PenEditor(image, 0, codec,
    // codePage).
    SettingImage& image = env.images->edit;
    factoryReset(image, env.codec);
    // A nullptr becomes an empty std::function, which must not be called. The change comes after
    // the reset, which would otherwise overwrite it, and before the editor is built on the image.
    if (setUp) {
        setUp(image);
    }
    return std::make_unique<D>(image, args..., env.codec, env.codePage);
}

// Function pens are numbered straight after the input pens, so the number of input slots is also
// the index of the first function pen.
constexpr int kFirstFunctionPen = kInputPenSlots;
constexpr int kOnOffPen = 12; // after the 12 analog inputs of the factory record

constexpr std::int32_t kNoStoring = 0, kRemoteTrigger = 2, kEventRecording = 3, kTimed = 4;
// The two pairs share the values 0 and 1 on purpose of use: mainWindow() stores the same number as
// signal kind and as repeat.
constexpr std::int32_t kAnalog = 0, kDiscrete = 1, kOneTime = 0, kEveryDay = 1;

// Add a row for each dialog: a few controls each, expected in both languages from the pairs that
// the labels show.
const std::vector<DialogCase>& dialogCases() {
    using M = MainWindow;
    using P = PenEditor;
    using A = AlarmEditor;
    using C = CommentDialog;
    using G = DisplayGroupsDialog;
    // Built once, at the first call, and reused for both languages. Repeated controls are
    // addressed by an offset from the first one's id: IdDeadband + 3 is "Deadband 4", and
    // IdMessage + 5 is "Message, Down 2", since the three Up messages take offsets 0 to 2.
    static const std::vector<DialogCase> cases = {
        {"main window, no storing",
         [](Env& env) { return mainWindow(env, kNoStoring, kAnalog); },
         {{M::IdInputChannel, nullptr, {"入力ﾁｬﾈﾙ数", "Input channel"}},
          {M::IdOperationMode, nullptr, {"動作ﾓｰﾄﾞ", "Operating mode"}},
          {M::IdScreenSaver, nullptr, {"ｽｸﾘｰﾝｾｰﾊﾞｰ（分）", "Screen saver (minutes)"}},
          {M::IdIpAddress, "octet0", {"IPｱﾄﾞﾚｽ、第1ｵｸﾃｯﾄ", "IP address, octet 1"}},
          {M::IdIpAddress, "octet3", {"IPｱﾄﾞﾚｽ、第4ｵｸﾃｯﾄ", "IP address, octet 4"}},
          {M::IdSubnetMask, "octet1", {"ｻﾌﾞﾈｯﾄﾏｽｸ、第2ｵｸﾃｯﾄ", "Subnet mask, octet 2"}},
          {M::IdGateway, "octet2", {"ﾃﾞﾌｫﾙﾄGW、第3ｵｸﾃｯﾄ", "Default gw, octet 3"}},
          {M::IdInterval, nullptr, {"収録周期", "Storing interval"}},
          {M::IdPenCountOv, nullptr, {"画面表示点数 (OV)", "Display pen number (OV)"}},
          {M::IdErrEnable, nullptr, {"有効／無効", "Enable/Disable"}}}},
        {"main window, event recording on an analog signal",
         [](Env& env) { return mainWindow(env, kEventRecording, kAnalog); },
         {{M::IdTrigSignal, nullptr, {"検出信号", "Discrete/Analog"}},
          {M::IdThreshold, nullptr, {"条件", "Threshold"}},
          {M::IdAnalogCondition, nullptr, {"比較", "Condition"}},
          {M::IdTrigPen, nullptr, {"対象ﾍﾟﾝ番号", "Pen number"}},
          {M::IdPretrigger, nullptr, {"プレトリガ", "Pretrigger"}},
          {M::IdPosttrigger, nullptr, {"ポストトリガ", "Posttrigger"}}}},
        {"main window, remote trigger on a discrete signal",
         [](Env& env) { return mainWindow(env, kRemoteTrigger, kDiscrete); },
         {{M::IdDiscreteCondition, nullptr, {"比較", "Condition"}}}},
        {"main window, storing once at a time",
         [](Env& env) { return mainWindow(env, kTimed, kOneTime); },
         {{M::IdRepeat, nullptr, {"方法", "Condition"}},
          {M::IdDate, nullptr, {"指定日", "Date"}},
          {M::IdTime, nullptr, {"指定時間", "Time"}},
          {M::IdHours, nullptr, {"収録時間", "Storing hours"}},
          {M::IdMinutes, nullptr, {"収録分", "Storing minutes"}}}},
        {"main window, storing every day",
         [](Env& env) { return mainWindow(env, kTimed, kEveryDay); },
         {{M::IdTime, nullptr, {"指定時間", "Time"}}}},
        {"CSV export",
         [](Env& env) -> std::unique_ptr<Dialog> {
             // No factory reset here: this dialog is given the setting image as the new Env holds
             // it, not the edit image that the editors reset.
             return std::make_unique<CsvExportDialog>(env.images->setting, env.locale);
         },
         {{CsvExportDialog::IdBasic, nullptr, {"基本情報", "Basic setting"}},
          {CsvExportDialog::IdComments, nullptr, {"ｺﾒﾝﾄ設定", "Comment"}},
          {CsvExportDialog::IdOutput, nullptr, {"出力", "Output"}}}},
        {"CF card, folder row",
         [](Env& env) -> std::unique_ptr<Dialog> {
             // The row is chosen as the dialog is built; other tests keep the system's own.
             const auto systemRow = CfCardDialog::cardRow();
             CfCardDialog::setCardRow(CfCardDialog::CardRow::Folder);
             auto dialog = std::make_unique<CfCardDialog>(env.images->setting, env.uiLang);
             CfCardDialog::setCardRow(systemRow);
             return dialog;
         },
         {{CfCardDialog::IdFolder, nullptr, {"ｶｰﾄﾞﾌｫﾙﾀﾞ", "Card folder"}},
          {CfCardDialog::IdBrowse, nullptr, {"参照...", "Browse..."}}}},
        {"pen editor, analog input pen",
         [](Env& env) { return editor<P>(env, nullptr, 0); },
         {{P::IdPrev, nullptr, {"前のﾍﾟﾝ", "Previous pen"}},
          {P::IdEnable, nullptr, {"有効／無効", "Enable/Disable"}},
          {P::IdTag, nullptr, {"ﾀｸﾞ名", "Tag"}},
          {P::IdColorChange, nullptr, {"表示色 変更", "Color, change"}},
          {P::IdDecimal, nullptr, {"小数点位置", "Decimal place"}},
          {P::IdAnalogType, nullptr, {"ｱﾅﾛｸﾞﾀｲﾌﾟ", "Analog type"}},
          {P::IdInputLow, nullptr, {"入力ﾚﾝｼﾞ(L,H) 下限", "Input range (L,H) low"}},
          {P::IdInputHigh, nullptr, {"入力ﾚﾝｼﾞ(L,H) 上限", "Input range (L,H) high"}},
          {P::IdEngHigh, nullptr, {"スケール(L,H) 上限", "Eng. range (L,H) high"}},
          {P::IdPlotLow, nullptr, {"プロット範囲(L,H) 下限", "Plot range (L,H) low"}},
          {P::IdScaleShift, nullptr, {"バイアス", "Scale shift"}},
          {P::IdOverviewChange, nullptr, {"ＯＶグラフ表示色 変更", "Overview color, change"}},
          {P::IdBurnout, nullptr, {"バーンアウトタイプ", "Barnout type"}}}},
        {"pen editor, peak function pen",
         [](Env& env) {
             return editor<P>(
                 env,
                 [](SettingImage& im) {
                     // The two arrays count differently: penEnable runs over the input and
                     // function pens together, fnCalcType over the function pens alone. Index
                     // kFirstFunctionPen in the one and 0 in the other therefore mean the same
                     // pen.
                     im.penEnable[kFirstFunctionPen] = 1;
                     im.fnCalcType[0] = CalcPeakMax;
                 },
                 kFirstFunctionPen);
         },
         {{P::IdCalcType, nullptr, {"演算種別", "Function"}},
          {P::IdResetTime, nullptr, {"ﾘｾｯﾄ条件 時間", "Reset, by time"}},
          {P::IdResetDi, nullptr, {"ﾘｾｯﾄ条件 DI", "Reset, by discrete input"}},
          {P::IdInput1, nullptr, {"入力１(X1)", "Input1 (X1)"}}}},
        {"alarm editor, analog pen",
         [](Env& env) { return editor<A>(env, nullptr, 0); },
         {{A::IdNext, nullptr, {"次のﾍﾟﾝ", "Next pen"}},
          {A::IdSetpoint, nullptr, {"ﾘﾐｯﾄ値 1", "Alarm Setpoint 1"}},
          {A::IdDeadband + 3, nullptr, {"不感帯 4", "Deadband 4"}},
          {A::IdNormalZone + 2, nullptr, {"正常域、ゾーン3", "Normal zone, zone 3"}},
          {A::IdRelayOn, nullptr, {"ﾘﾚｰ ｵﾝ、ゾーン1", "Relay1 ON, zone 1"}},
          {A::IdRelayOff + 4, nullptr, {"ﾘﾚｰ ｵﾌ、ゾーン5", "Relay1 OFF, zone 5"}},
          {A::IdZoneChange + 1, nullptr, {"表示色、ゾーン2 変更", "Color, zone 2, change"}},
          {A::IdMessageOutput, nullptr, {"ｱﾗｰﾑﾒｯｾｰｼﾞ出力、上り1", "Alarm Output, Up 1"}},
          {A::IdMessage + 5, nullptr, {"ｱﾗｰﾑﾒｯｾｰｼﾞ、下り2", "Message, Down 2"}}}},
        {"alarm editor, ON/OFF pen",
         [](Env& env) {
             // The pen number is given twice, once to enable the pen in the record and once to
             // open the editor on it; the two must agree.
             return editor<A>(
                 env, [](SettingImage& im) { im.penEnable[kOnOffPen] = 1; }, kOnOffPen);
         },
         {{A::IdDiscEnable, nullptr, {"ｵﾌ時ｱﾗｰﾑ出力、出力", "Output at OFF, Enable"}},
          {A::IdDiscDelay, nullptr, {"ｵﾌ時ｱﾗｰﾑ出力、遅延時間（秒）", "Output at OFF, Delay(sec)"}},
          {A::IdDiscChange, nullptr, {"ｵﾌ時ｱﾗｰﾑ出力、表示色 変更", "Output at OFF, Color, change"}},
          {A::IdDiscMessage + 1, nullptr, {"ｵﾝ時ｱﾗｰﾑ出力、ｱﾗｰﾑﾒｯｾｰｼﾞ", "Output at ON, Message"}},
          {A::IdNormalState, nullptr, {"正常状態", "Normal state"}}}},
        {"comment dialog",
         [](Env& env) { return editor<C>(env, nullptr); },
         {{C::IdDirectInput, nullptr, {"ﾀﾞｲﾚｸﾄﾓｰﾄﾞ", "Direct input"}},
          {C::IdNextGroup, nullptr, {"次のｸﾞﾙｰﾌﾟ", "Next group"}},
          {C::IdName, nullptr, {"ｸﾞﾙｰﾌﾟ名", "Name"}},
          {C::IdColorChange, nullptr, {"ｸﾞﾙｰﾌﾟ色 変更", "Color, change"}},
          {C::IdNextComment, nullptr, {"次のｺﾒﾝﾄ", "Next comment"}},
          {C::IdComment, nullptr, {"ｺﾒﾝﾄ1", "Comment1"}},
          {C::IdAutoWrite, nullptr, {"自動書き込み", "Auto write in"}}}},
        {"display groups",
         [](Env& env) -> std::unique_ptr<Dialog> {
             SettingImage& image = env.images->edit;
             // The reset must come first, because the input channel count handed to the dialog
             // below is read from this image.
             factoryReset(image, env.codec);
             // Static, so that the groups are still there after the lambda has returned the
             // dialog. The list ids run group by group, so index kDisplayGroupSlots + 1 is the
             // second pen of group 2.
             static const G::GroupPens groups{};
             return std::make_unique<G>(image, image.sysInputChannels, 3, 1000, groups, env.codec,
                                        env.codePage);
         },
         {{G::kListIds[0], nullptr, {"ｸﾞﾙｰﾌﾟ1、表示ﾍﾟﾝ1", "Group1, display pen 1"}},
          {G::kListIds[kDisplayGroupSlots + 1],
           nullptr,
           {"ｸﾞﾙｰﾌﾟ2、表示ﾍﾟﾝ2", "Group2, display pen 2"}}}},
    };
    return cases;
}

// The length is passed along with the pointer, so the label's text need not end in a null
// character.
QString pick(Label label, int uiLang) {
    return QString::fromUtf8(label.pick(uiLang).data(),
                             static_cast<qsizetype>(label.pick(uiLang).size()));
}

// Decides which roles count as inputs in the walk over the tree. Buttons and graphics have rules
// of their own there, and a role in none of these groups goes unchecked.
bool isInput(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// The parameter is the UI language, which each test reads with GetParam().
class AccessibilityTest : public ::testing::TestWithParam<int> {};

// Written for the documentation only when asked (a folder in the environment).
void writeView(const QString& what, int uiLang, const QString& tree) {
    const QString folder = qEnvironmentVariable("QUELD_ACCESSIBLE_TREE_DIR");
    if (folder.isEmpty()) {
        return;
    }
    // For the main window in Japanese this gives accessibility-main-window-ja.txt.
    QFile file(QDir(folder).filePath(
        QStringLiteral("accessibility-%1-%2.txt").arg(what, uiLang == Japanese ? u"ja" : u"en")));
    // A fatal assertion leaves just this function: the test is marked as failed, but its caller
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        << file.fileName().toStdString();
    file.write(tree.toUtf8());
}

TEST_P(AccessibilityTest, ControlsAreNamedByTheirRowLabels) {
    for (const DialogCase& c : dialogCases()) {
        // A new Env for each row keeps the record changes of one case, such as an enabled pen,
        // away from the next.
        Env env(GetParam());
        const std::unique_ptr<Dialog> dlg = c.make(env);
        dlg->show();
        for (const Expected& e : c.names) {
            QWidget* w = dlg->control(e.id);
            // Fatal, because the pointer is used right below; it also ends the remaining rows. The
            // softer checks further down let the other controls still be reported.
            ASSERT_NE(w, nullptr) << c.what << ": control " << e.id;
            if (e.part != nullptr) {
                // From here on w is the inner widget, so the checks below are about, say, octet0
                // and not the address field around it.
                w = w->findChild<QWidget*>(QString::fromLatin1(e.part));
                ASSERT_NE(w, nullptr) << c.what << ": " << e.part << " of " << e.id;
            }
            // isHidden() tells whether the control itself was hidden, not whether its parents are
            // on screen.
            EXPECT_FALSE(w->isHidden()) << c.what << ": control " << e.id;
            EXPECT_EQ(accessibleName(w), pick(e.name, GetParam()))
                << c.what << ": control " << e.id;
        }
    }
}

TEST_P(AccessibilityTest, EveryShownControlHasANameOfItsOwn) {
    // A name has at least one letter: a symbol alone does not say what a button does.
    const QRegularExpression word(QStringLiteral("\\p{L}"));
    for (const DialogCase& c : dialogCases()) {
        Env env(GetParam());
        const std::unique_ptr<Dialog> dlg = c.make(env);
        dlg->show();
        // Kept apart from the buttons: an input and a button may share a name, two inputs or two
        // buttons may not.
        QSet<QString> inputs;
        QSet<QString> buttons;
        testsupport::forEachShown(
            QAccessible::queryAccessibleInterface(dlg.get()), [&](QAccessibleInterface* iface) {
                const QString name = iface->text(QAccessible::Name);
                // The three values go in with a single arg() call, so a percent sign in a
                // control's name is not taken for a place marker.
                const QString where =
                    QStringLiteral("%1: %2 \"%3\"")
                        .arg(QString::fromUtf8(c.what), testsupport::roleName(iface->role()), name);
                if (isInput(iface->role())) {
                    EXPECT_TRUE(name.contains(word)) << where.toStdString();
                    EXPECT_FALSE(inputs.contains(name)) << where.toStdString() << " named twice";
                    inputs.insert(name);
                } else if (iface->role() == QAccessible::PushButton) {
                    EXPECT_TRUE(name.contains(word)) << where.toStdString();
                    EXPECT_FALSE(buttons.contains(name)) << where.toStdString() << " named twice";
                    buttons.insert(name);
                } else if (iface->role() == QAccessible::Graphic) {
                    // A graphic needs some name, but it may consist of symbols and may occur more
                    // than once.
                    EXPECT_FALSE(name.isEmpty()) << where.toStdString();
                }
            });
        // Without this, a walk that met no inputs would pass, having checked nothing.
        EXPECT_FALSE(inputs.isEmpty()) << c.what;
    }
}

TEST_P(AccessibilityTest, ScreenReaderViewOfTheMainWindow) {
    const int uiLang = GetParam();
    Env env(uiLang);
    // With the program's editors, so that their buttons read as the user finds them.
    // Its online operations aim at loopback: nothing here may reach a recorder.
    LinkOptions link;
    link.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
    // Built directly, because the mainWindow() helper passes no hooks.
    MainWindow window(*env.images, env.codec, env.codePage, standardBuilderHooks(link));
    window.show();
    const QString tree = accessibleTree(&window);
    // A list reads as its label with the chosen item, an address field by its place.
    const QString operatingMode =
        uiLang == Japanese ? QString::fromUtf8("動作ﾓｰﾄﾞ") : QStringLiteral("Operating mode");
    // The fragment ends at the equals sign, so the test fixes the role and the name of the list
    // but not which item is chosen.
    EXPECT_TRUE(tree.contains(QStringLiteral("combo box \"%1\" = ").arg(operatingMode)))
        << tree.toStdString();
    const QString octet = uiLang == Japanese ? QString::fromUtf8("IPｱﾄﾞﾚｽ、第1ｵｸﾃｯﾄ")
                                             : QStringLiteral("IP address, octet 1");
    EXPECT_TRUE(tree.contains(QStringLiteral("text \"%1\" = ").arg(octet))) << tree.toStdString();

    writeView(QStringLiteral("main-window"), uiLang, tree);
}

TEST_P(AccessibilityTest, ScreenReaderViewOfThePenEditor) {
    const int uiLang = GetParam();
    Env env(uiLang);
    const std::unique_ptr<Dialog> dlg = editor<PenEditor>(env, nullptr, 0);
    dlg->show();
    const QString tree = accessibleTree(dlg.get());
    // The braces make a Label on the spot, from which pick() takes the text of the current
    // language.
    const QString low = pick({"入力ﾚﾝｼﾞ(L,H) 下限", "Input range (L,H) low"}, uiLang);
    EXPECT_TRUE(tree.contains(QStringLiteral("text \"%1\" = ").arg(low))) << tree.toStdString();
    // A row label that names its control is not read a second time.
    EXPECT_FALSE(tree.contains(QStringLiteral("label \"%1\"").arg(pick({"ﾀｸﾞ名", "Tag"}, uiLang))))
        << tree.toStdString();
    writeView(QStringLiteral("pen-editor"), uiLang, tree);
}

TEST_P(AccessibilityTest, ScreenReaderViewOfTheInputPenGrid) {
    const int uiLang = GetParam();
    Env env(uiLang);
    // The cells read the record's tags, local text, which in Japanese is 932.
    if (uiLang == Japanese) {
        // The English run needs no such check: the tag it looks for, INPUT03, is plain ASCII.
        QUELD_SKIP_UNLESS_CODE_PAGE(env.locale, 932);
    }
    const std::unique_ptr<Dialog> dlg = editor<InputPenGrid>(env, nullptr);
    dlg->show();
    // Lets pending events be handled before the tree is read from the grid.
    QApplication::processEvents();
    const QString tree = accessibleTree(dlg.get());
    // A cell's name is made of its row, its column and its content: "Input pen 3", "Tag" and
    // "INPUT03".
    const QString cell =
        pick({"入力ﾍﾟﾝ 3, ﾀｸﾞ名: 入力ペン：０３", "Input pen 3, Tag: INPUT03"}, uiLang);
    EXPECT_TRUE(tree.contains(QStringLiteral("cell \"%1\"").arg(cell))) << tree.toStdString();
    writeView(QStringLiteral("input-pen-grid"), uiLang, tree);
}

// The generator below puts the language in the test's name, as in
// Languages/AccessibilityTest.ScreenReaderViewOfThePenEditor/Japanese. GoogleTest needs these
// suffixes to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, ::testing::Values(English, Japanese),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == Japanese ? std::string("Japanese")
                                                           : std::string("English");
                         });

} // namespace
