#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "ui/export/CsvExportDialog.h"
#include "ui/main/EditorHooks.h"
#include "ui/main/MainWindow.h"

#include "support/AccessibleTree.h"
#include "support/QtPrinters.h"

#include <QAccessible>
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
    explicit Env(int lang)
        : uiLang(lang),
          locale(localeFromLanguageId(lang == Japanese ? kLangJapanese : kLangEnglishUs)),
          codec(locale), codePage(locale), images(std::make_unique<ImageSet>()) {}

    int uiLang;
    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    std::unique_ptr<ImageSet> images;
};

// A control's expected accessible name; part names a widget inside the control (its object name).
struct Expected {
    int id;
    const char* part;
    Label name;
};

struct DialogCase {
    const char* what;
    std::function<std::unique_ptr<Dialog>(Env&)> make;
    std::vector<Expected> names;
};

// The main window with a storing method; variant is both the signal kind and the repeat.
std::unique_ptr<Dialog> mainWindow(Env& env, std::int32_t storeMode, std::int32_t variant) {
    auto window = std::make_unique<MainWindow>(*env.images, env.codec, env.codePage);
    SettingImage& s = window->image();
    s.storeMode = storeMode;
    s.trigSignalKind = variant;
    s.timedRepeat = variant;
    window->LoadSettings();
    window->UpdateLayout();
    return window;
}

constexpr std::int32_t kNoStoring = 0, kRemoteTrigger = 2, kEventRecording = 3, kTimed = 4;
constexpr std::int32_t kAnalog = 0, kDiscrete = 1, kOneTime = 0, kEveryDay = 1;

// Add a row for each dialog: a few controls each, expected in both languages from the pairs that
// the labels show.
const std::vector<DialogCase>& dialogCases() {
    using M = MainWindow;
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
             return std::make_unique<CsvExportDialog>(env.images->setting, env.locale);
         },
         {{CsvExportDialog::IdBasic, nullptr, {"基本情報", "Basic setting"}},
          {CsvExportDialog::IdComments, nullptr, {"ｺﾒﾝﾄ設定", "Comment"}},
          {CsvExportDialog::IdOutput, nullptr, {"出力", "Output"}}}},
    };
    return cases;
}

QString pick(Label label, int uiLang) {
    return QString::fromUtf8(label.pick(uiLang).data(),
                             static_cast<qsizetype>(label.pick(uiLang).size()));
}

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

class AccessibilityTest : public ::testing::TestWithParam<int> {};

TEST_P(AccessibilityTest, ControlsAreNamedByTheirRowLabels) {
    for (const DialogCase& c : dialogCases()) {
        Env env(GetParam());
        const std::unique_ptr<Dialog> dlg = c.make(env);
        dlg->show();
        for (const Expected& e : c.names) {
            QWidget* w = dlg->control(e.id);
            ASSERT_NE(w, nullptr) << c.what << ": control " << e.id;
            if (e.part != nullptr) {
                w = w->findChild<QWidget*>(QString::fromLatin1(e.part));
                ASSERT_NE(w, nullptr) << c.what << ": " << e.part << " of " << e.id;
            }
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
        QSet<QString> inputs;
        QSet<QString> buttons;
        testsupport::forEachShown(
            QAccessible::queryAccessibleInterface(dlg.get()), [&](QAccessibleInterface* iface) {
                const QString name = iface->text(QAccessible::Name);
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
                    EXPECT_FALSE(name.isEmpty()) << where.toStdString();
                }
            });
        EXPECT_FALSE(inputs.isEmpty()) << c.what;
    }
}

TEST_P(AccessibilityTest, ScreenReaderViewOfTheMainWindow) {
    const int uiLang = GetParam();
    Env env(uiLang);
    // With the program's editors, so that their buttons read as the user finds them.
    MainWindow window(*env.images, env.codec, env.codePage, standardBuilderHooks());
    window.show();
    const QString tree = accessibleTree(&window);
    // A list reads as its label with the chosen item, an address field by its place.
    const QString operatingMode =
        uiLang == Japanese ? QString::fromUtf8("動作ﾓｰﾄﾞ") : QStringLiteral("Operating mode");
    EXPECT_TRUE(tree.contains(QStringLiteral("combo box \"%1\" = ").arg(operatingMode)))
        << tree.toStdString();
    const QString octet = uiLang == Japanese ? QString::fromUtf8("IPｱﾄﾞﾚｽ、第1ｵｸﾃｯﾄ")
                                             : QStringLiteral("IP address, octet 1");
    EXPECT_TRUE(tree.contains(QStringLiteral("text \"%1\" = ").arg(octet))) << tree.toStdString();

    // Written for the documentation only when asked (a folder in the environment).
    const QString folder = qEnvironmentVariable("QUELD_ACCESSIBLE_TREE_DIR");
    if (!folder.isEmpty()) {
        QFile file(QDir(folder).filePath(QStringLiteral("accessibility-main-window-%1.txt")
                                             .arg(uiLang == Japanese ? u"ja" : u"en")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            << file.fileName().toStdString();
        file.write(tree.toUtf8());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, ::testing::Values(English, Japanese),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == Japanese ? std::string("Japanese")
                                                           : std::string("English");
                         });

} // namespace
