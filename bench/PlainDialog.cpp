// The yardstick of the program's start-up: a plain Qt Widgets dialog of the main window's
// composition (five group boxes, 25 labelled choice lists, five line edits, 20 buttons), built
// the ordinary way. Its texts are the main window's kind of texts and its lists the program's
// own, so that the fonts have as many glyphs to load. Like `queldbld --measure-startup` it prints
// the time from the process's creation to its first paint and ends; `--language-id 1041` gives it
// Japanese texts.

#include "core/platform/ProcessClock.h"
#include "core/record/ChoiceLists.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Both strings are UTF-8 and are decoded with QString::fromUtf8.
struct Text {
    const char* en;
    const char* ja;
};

struct Row {
    // Index into kGroups and into the grids built from it, so it must stay within 0 to 4.
    int group;
    Text label;
    ChoiceList list;
};

// The order matters: Row::group refers to these entries by index, and kEdits is matched to them by
// position.
constexpr Text kGroups[] = {{"System", "ｼｽﾃﾑ設定"},
                            {"Data storing method", "収録設定"},
                            {"Hardware configuration", "ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ"},
                            {"Display setting", "表示設定"},
                            {"Error output", "異常時出力設定"}};

// Rows of one group appear in the order they have here, because each is appended below the last
// one in its group's grid.
constexpr Row kRows[] = {
    {0, {"Operating mode", "動作ﾓｰﾄﾞ"}, ChoiceList::OperationMode},
    {0, {"Temperature unit", "温度単位"}, ChoiceList::TempUnit},
    {0, {"Start mode", "ｽﾀｰﾄﾓｰﾄﾞ"}, ChoiceList::StartMode},
    {0, {"Data storing form", "ﾃﾞｰﾀ形式"}, ChoiceList::DataForm},
    {0, {"Data overwrite", "ﾃﾞｰﾀﾌｧｲﾙ上書"}, ChoiceList::Overwrite},
    {0, {"Touch panel beep", "ﾀｯﾁﾊﾟﾈﾙﾋﾞｰﾌﾟ音"}, ChoiceList::TouchBeep},
    {1, {"Storing interval", "収録周期"}, ChoiceList::Sampling},
    {1, {"Storing setting", "収録方法"}, ChoiceList::StoreMode},
    {1, {"Discrete/Analog", "検出信号"}, ChoiceList::TrigSignalKind},
    {1, {"Condition", "比較"}, ChoiceList::TrigAnalogCondition},
    {1, {"Repeat", "方法"}, ChoiceList::TimedRepeat},
    {2, {"ADC speed", "AD変換ﾀｲﾌﾟ"}, ChoiceList::AdcSpeed},
    {2, {"Line noise filter", "ﾗｲﾝﾉｲｽﾞﾌｨﾙﾀ"}, ChoiceList::LineFilter},
    {3, {"Chart speed", "ﾁｬｰﾄｽﾋﾟｰﾄﾞ"}, ChoiceList::ChartSpeed},
    {3, {"Graph direction", "ｸﾞﾗﾌ表示方向"}, ChoiceList::GraphDirection},
    {3, {"Digital display type", "ﾃﾞｼﾞﾀﾙ値表示ﾀｲﾌﾟ"}, ChoiceList::DigitalType},
    {3, {"Digital display", "ﾃﾞｼﾞﾀﾙ表示"}, ChoiceList::DigitalMode},
    {3, {"Data file used volume", "ﾃﾞｰﾀﾌｧｲﾙ使用容量"}, ChoiceList::DataFileUsage},
    {3, {"Display pen number", "画面表示点数"}, ChoiceList::PenCount},
    {3, {"(OV)", "(OV)"}, ChoiceList::PenCountOv},
    {3, {"Auto pen switching", "１ペン表示の自動切替"}, ChoiceList::AutoPenSwitch},
    {3, {"Chart color", "ｸﾞﾗﾃﾞｰｼｮﾝﾀｲﾌﾟ"}, ChoiceList::ChartColor},
    {4, {"Enable/Disable", "有効／無効"}, ChoiceList::ErrOutputEnable},
    {4, {"Contact logic", "異常時出力信号"}, ChoiceList::ErrContactLogic},
    {4, {"Pen enable", "ﾍﾟﾝ使用"}, ChoiceList::PenEnable},
};

// One line edit in each group.
constexpr Text kEdits[] = {{"Screen saver", "ｽｸﾘｰﾝｾｰﾊﾞｰ"},
                           {"Threshold", "条件"},
                           {"Storing hours", "収録時間"},
                           {"Pretrigger", "プレトリガ"},
                           {"Posttrigger", "ポストトリガ"}};

constexpr Text kButtons[] = {
    {"Read setting file", "設定ﾌｧｲﾙ読込み"},
    {"Write setting file", "設定ﾌｧｲﾙ書出し"},
    {"Export setting to CSV", "設定ﾌｧｲﾙ CSV出力"},
    {"Create CF Data", "CF ﾃﾞｰﾀﾌｧｲﾙ作成"},
    {"Comment", "ｺﾒﾝﾄ設定"},
    {"Input pen setting (Individual)", "入力ﾍﾟﾝ設定（個別）"},
    {"Function pen setting (Individual)", "演算ﾍﾟﾝ設定（個別）"},
    {"Input pen setting (Bundle)", "入力ﾍﾟﾝ設定（一括）"},
    {"Function pen setting (Bundle)", "演算ﾍﾟﾝ設定（一括）"},
    {"Alarm setting (Individual)", "ｱﾗｰﾑ設定（個別）"},
    {"Alarm setting (Bundle)", "ｱﾗｰﾑ設定（一括）"},
    {"Select display pens", "表示ﾍﾟﾝ選択"},
    {"Read", "読み込み"},
    {"Write (All)", "書き出し（全て）"},
    {"Write(Runtime)", "書き出し（実行時）"},
    {"Remote start", "ﾘﾓｰﾄｽﾀｰﾄ"},
    {"Remote stop", "ﾘﾓｰﾄｽﾄｯﾌﾟ"},
    {"Help", "ﾍﾙﾌﾟ"},
    {"About", "ﾊﾞｰｼﾞｮﾝ情報"},
    {"Close", "閉じる"},
};

// The 20 buttons fill four rows of five.
constexpr int kButtonColumns = 5;

// Stops the program once its first paint has finished, as the program's own measuring run does.
class FirstPaint : public QObject {
public:
    // The dialog is the parent and so deletes this filter. Only the dialog's own events arrive
    // here, not those of its child widgets.
    explicit FirstPaint(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Later paints must not queue a second report, so only the first one counts.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // A filter sees the event before the dialog handles it. The zero timer fires once
            // control is back in the event loop, when this paint is done.
            QTimer::singleShot(0, this, [this] {
                // The start-up benchmark reads the number between the colon and the next space, so
                // "painted: 183.4 ms" yields 183.4. Changing this wording can break that parsing.
                std::printf("startup to window shown and painted: %.1f ms\n",
                            msSinceProcessStart());
                std::fflush(stdout);
                // Accepted becomes exit code 0, which the start-up benchmark requires; closing the
                // dialog by hand gives 1.
                m_dialog->done(QDialog::Accepted);
            });
        }
        // The event is passed on, otherwise the dialog would not get to paint.
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Looks for 1041 as an argument of its own, wherever it stands; other arguments are ignored,
    // so the command line of the measured program works here too.
    const bool japanese = QApplication::arguments().contains(QStringLiteral("1041"));
    // Index of the language in the choice lists: 0 is Japanese, 1 English.
    const int uiLang = japanese ? 0 : 1;
    const auto text = [japanese](const Text& t) {
        return QString::fromUtf8(japanese ? t.ja : t.en);
    };

    // Declared after the application, so it is destroyed before it, as widgets must be.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Plain dialog"));
    auto* top = new QVBoxLayout(&dialog);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    QGridLayout* grids[std::size(kGroups)] = {};
    for (std::size_t g = 0; g < std::size(kGroups); ++g) {
        auto* box = new QGroupBox(text(kGroups[g]), &dialog);
        grids[g] = new QGridLayout(box);
        columns->addWidget(box);
    }
    for (const Row& row : kRows) {
        QGridLayout* grid = grids[row.group];
        // Created without a parent; addWidget hands it to the group box that owns the grid, which
        // later deletes it.
        auto* list = new QComboBox;
        for (const std::string_view entry : ChoiceLists::entries(row.list, uiLang)) {
            // A string_view need not end with a zero byte, so its length is passed along.
            list->addItem(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
        }
        // A new QGridLayout already reports one row, so the first entry lands in row 1 and row 0
        // stays empty.
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(text(row.label)), r, 0);
        grid->addWidget(list, r, 1);
    }
    // Runs after the choice lists so that each edit lands at the bottom of its group. kEdits must
    // not have more entries than there are groups.
    for (std::size_t g = 0; g < std::size(kEdits); ++g) {
        QGridLayout* grid = grids[g];
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(text(kEdits[g])), r, 0);
        // The content is just filler derived from the row: the first group has six lists in rows 1
        // to 6, so its edit is in row 7 and shows 70.
        grid->addWidget(new QLineEdit(QString::number(r * 10)), r, 1);
    }
    auto* buttons = new QGridLayout;
    top->addLayout(buttons);
    for (std::size_t b = 0; b < std::size(kButtons); ++b) {
        const int i = static_cast<int>(b);
        // Fills row by row: button 7 goes to row 1, column 2.
        buttons->addWidget(new QPushButton(text(kButtons[b])), i / kButtonColumns,
                           i % kButtonColumns);
    }

    // Must be installed before exec(), which shows the dialog and leads to the first paint.
    new FirstPaint(&dialog);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
