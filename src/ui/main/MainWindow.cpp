/*
 * Shows one settings record in a fixed-size window, writes the user's choices back to it and
 * starts the editors, file and recorder operations that work on it. loadSettings copies the record
 * into the controls, storeSettings copies the controls back after optional checks, and
 * updateLayout shows or greys controls by the record, so a change handler stores before it lays
 * out. recordAsStored gives the bytes a store would leave, without keeping them; the modified
 * mark, the undo history, the fingerprint and the save question rest on these bytes. The
 * constructor keeps an order: build, fill, load, then watch.
 */
#include "ui/main/MainWindow.h"

#include "ui/editors/common/ListPicker.h"

#include "core/files/SettingFile.h"
#include "core/platform/Profile.h"
#include "core/platform/WholeFile.h"
#include "core/record/AnalogTypes.h"
#include "core/record/ChoiceLists.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "core/record/NumberText.h"
#include "core/record/SystemRules.h"
#include "core/report/ReportDiff.h"
#include "draw/report/PdfReport.h"
#include "ui/editors/common/EditFilters.h"
#include "ui/export/PdfExport.h"
#include "ui/link/CompareDialog.h"
#include "ui/widgets/ChoiceListBox.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/Prompter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Set by the first window built and cleared by that same window's destructor. A second window
// built meanwhile does not take its place.
MainWindow* s_mainWindow = nullptr;

// The window icon, read from its files only when something draws it. Reading an image loads the
// image format plugins and decodes every size, which the window's first paint does not need: the
// window system asks for the pictures when it shows the icon, the offscreen platform never does.
class FileIconEngine : public QIconEngine {
public:
    // The size stands beside the path so that availableSizes can answer before a picture has been
    // decoded.
    struct File {
        QString path;
        QSize size;
    };

    explicit FileIconEngine(std::vector<File> files) : m_files(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return loaded().pixmap(size, scale, mode, state);
    }
    // A picture added later goes on top of those from the files: loaded() reads them first, and
    // from then on returns the same icon without reading again.
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        loaded().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override {
        loaded().addFile(fileName, size, mode, state);
    }
    // Before the first load the file list answers: with the window's two files that is 256 and 32
    // for Normal and Off, and nothing for another mode or state. After it the icon answers for
    // itself, including pictures added since.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        if (m_icon) {
            return m_icon->availableSizes(mode, state);
        }
        // The files hold the normal pictures; the other modes are derived from them.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const File& file : m_files) {
                sizes << file.size;
            }
        }
        return sizes;
    }
    // Uses the file list while nothing is loaded, so that asking does not start the decoding.
    bool isNull() override { return m_icon ? m_icon->isNull() : m_files.empty(); }
    QString key() const override { return QStringLiteral("FileIconEngine"); }
    // A copy made after loading takes the loaded icon along; one made before it loads the files
    // for itself when first drawn. The caller owns the new engine.
    QIconEngine* clone() const override { return new FileIconEngine(*this); }

private:
    // Everything that needs real pictures goes through here. The optional is filled once, at the
    // first call, and its being empty is what tells the other methods that nothing has been read
    // yet.
    QIcon& loaded() {
        if (!m_icon) {
            m_icon.emplace();
            for (const File& file : m_files) {
                m_icon->addFile(file.path, file.size);
            }
        }
        return *m_icon;
    }

    std::vector<File> m_files;
    std::optional<QIcon> m_icon;
};

// The setting values that the rules, checks and layout look at (positions in their lists).
enum TimedRepeatValue : std::int32_t { OneTimeOnly = 0, EveryDay = 1 };
enum GraphDirectionValue : std::int32_t { Perpendicular = 0, Horizontal = 1 };
enum DigitalModeValue : std::int32_t { AutoHide = 0, Continuous = 1 };
// The positions must stay consecutive and in rising order: displayPenNumberRule moves from one pen
// number to the next by adding or subtracting 1.
enum PenCountValue : int { TwoPens = 0, FourPens = 1, SixPens = 2, EightPens = 3 };
// loadTriggerPenList compares for equality, so a pen whose flag holds another non-zero value is
// not offered as a trigger pen either.
constexpr std::int32_t kPenEnabled = 1;

constexpr std::int32_t kTwoChannels = 2;
// The border that displayPenNumberRule looks at: going from 6 or 12 channels to 2 crosses it,
// going from 6 to 12 does not.
constexpr std::int32_t kSixChannels = 6;

// The fastest storing interval (kFastestSamplingMs) is the first of its list.
constexpr int kFastestIntervalPosition = 0;
// At the fastest interval the chart speed list offers only its four fastest speeds.
constexpr int kChartSpeedsAt100Ms = 4;
// The temperature unit counts from this storing interval on.
constexpr std::int32_t kTempUnitFromMs = 500;
// Above this storing interval the pretrigger cannot be edited.
constexpr std::int32_t kPretriggerUpToMs = 1000;

// Typing limits of the filterEditField fields, in characters.
int fieldLimit(int field) {
    // A field without a case gets 0, a limit at which a line edit accepts no characters. A new
    // filtered field therefore needs its case here as well as in editField.
    switch (field) {
    case MainWindow::FieldScreenSaver:
        return 2;
    case MainWindow::FieldPretrigger:
    case MainWindow::FieldPosttrigger:
        return 4;
    case MainWindow::FieldThreshold:
        return 6;
    case MainWindow::FieldHours:
    case MainWindow::FieldMinutes:
        return 2;
    default:
        return 0;
    }
}

// The storing method group: the interval and the method, then rows 2 to 7, whose labels are
// m_rowLabels[0..5]. Row 6 holds the pretrigger.
constexpr int kFirstMethodRow = 2;
// Grid row 6 less kFirstMethodRow (2) gives index 4. The posttrigger's label is taken as the next
// index, so the two rows must stay neighbours.
constexpr std::size_t kPretriggerRowLabel = 4;

// Spacing in pixels: between settings rows, after the widest row label, and around the four
// fields of an IP address.
constexpr int kRowSpacing = 4;
constexpr int kLabelColumnMargin = 4;
constexpr int kIpAddressMargin = 24;

// Keeps the lowest eight bits. A list without a current entry has position -1, which becomes 255
// in a one-byte field; 255 lies outside the short lists, so it loads as no entry again.
std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::array<int, 4> octets(const std::int32_t (&address)[4]) {
    return {address[0], address[1], address[2], address[3]};
}

// The local time built from the six start fields, normalised as the C runtime does; nullopt when
// the platform cannot represent it.
std::optional<QDateTime> localTimeOf(std::int64_t year, std::int64_t month, std::int64_t day,
                                     std::int64_t hour, std::int64_t minute, std::int64_t second) {
    // The C runtime counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. The
    // subtraction is done in 64 bits so that an extreme record value cannot overflow before the
    // range test below.
    const std::int64_t fields[6] = {year - 1900, month - 1, day, hour, minute, second};
    for (const std::int64_t f : fields) {
        // A value that does not fit an int would change in the casts below and give some unrelated
        // date, so it ends the conversion instead.
        if (f < INT_MIN || f > INT_MAX) {
            return std::nullopt;
        }
    }
    std::tm tm{};
    tm.tm_year = static_cast<int>(fields[0]);
    tm.tm_mon = static_cast<int>(fields[1]);
    tm.tm_mday = static_cast<int>(fields[2]);
    tm.tm_hour = static_cast<int>(fields[3]);
    tm.tm_min = static_cast<int>(fields[4]);
    tm.tm_sec = static_cast<int>(fields[5]);
    // A negative value makes the runtime find out for itself whether daylight saving time applies
    // at that date.
    tm.tm_isdst = -1;
    // mktime carries fields that are out of range into the next ones: 31 April becomes 1 May, and
    // minute 75 becomes minute 15 of the next hour.
    const std::time_t t = std::mktime(&tm);
    // The runtime reports failure by this value, and it is read as such here; loadTimedStart then
    // keeps its default time.
    if (t == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
}

// A record field that holds a list position: most are 32-bit, a few one byte, which takes the
// position's low byte.
class ChoiceField {
public:
    // Both constructors convert implicitly, so the choice table can name a record member directly,
    // and the member's type picks the width. Each sets one of the two pointers and leaves the
    // other null.
    constexpr ChoiceField(std::int32_t SettingImage::*field) : m_word(field) {}
    constexpr ChoiceField(std::uint8_t SettingImage::*field) : m_byte(field) {}

    // The non-null pointer tells which width the field has. A one-byte field reads back as 0 to
    // 255, never as a negative position.
    int get(const SettingImage& s) const { return m_word != nullptr ? s.*m_word : s.*m_byte; }
    void set(SettingImage& s, int position) const {
        if (m_word != nullptr) {
            s.*m_word = position;
        } else {
            s.*m_byte = lowByte(position);
        }
    }

private:
    std::int32_t SettingImage::*m_word = nullptr;
    std::uint8_t SettingImage::*m_byte = nullptr;
};

// Marks a table entry without a fixed label. addChoiceRow asserts that it is not given such an
// entry; those lists are placed by hand beside the changing row labels.
constexpr int kNoLabel = 0;

QGridLayout* makeSettingsGrid(QGroupBox* box) {
    auto* grid = new QGridLayout(box);
    // Column 1 holds the controls and takes the spare width, so the labels in column 0 stay as
    // narrow as their text allows.
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(kRowSpacing);
    return grid;
}

// The program's title; the file's name and the place of the modified mark follow it.
constexpr char kTitle[] = "QUELDBLD V1.00.03";

// The one local file a drag brings; empty for anything else.
QString draggedFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = mime->urls();
    // Two or more files, or one address that is not a local file, give an empty name, which the
    // drag handlers take as a refusal.
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

// Controls that come and go keep their place, so the window never jumps.
void keepPlace(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    // A layout normally closes the gap of a hidden widget. With this policy the space stays
    // reserved while updateLayout hides and shows the storing method's rows and the contact logic.
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// Undo reaches back at least this many steps.
constexpr int kHistorySteps = 200;

} // namespace

// One step of the settings' history: the whole record before and after it. The record is small
// enough that snapshots are simpler and safer than undoing each change by hand.
class SettingsStep : public QUndoCommand {
public:
    // Both arrays hold a whole record as recordAsStored returned it, so restoreSettings can copy
    // them back without converting anything. The step keeps a reference to the window, whose own
    // stack holds the steps.
    SettingsStep(MainWindow& window, const QString& name, QByteArray before, QByteArray after)
        : QUndoCommand(name), m_window(window), m_before(std::move(before)),
          m_after(std::move(after)) {}

    // restoreSettings suspends the recording of steps while it works, so going back does not
    // itself add a step.
    void undo() override { m_window.restoreSettings(m_before); }
    void redo() override {
        // Pushing a step redoes it: the record already is what it left.
        if (std::exchange(m_pushed, false)) {
            return;
        }
        m_window.restoreSettings(m_after);
    }

private:
    MainWindow& m_window;
    QByteArray m_before;
    QByteArray m_after;
    // True until the stack's first redo, the one push makes. That call clears it, and later calls
    // really restore the record.
    bool m_pushed = true;
};

// labelId is kNoLabel for the lists of the storing method's rows, whose labels change with the
// method.
struct MainWindow::ChoiceSetting {
    // The id under which the list is registered; filling, loading and storing find the control by
    // it, so it must be unique in the table and a list must have been made for it.
    int id;
    int labelId;
    Label label;
    ChoiceList list;
    // The member that holds the list's current position, not the text or the value it stands for.
    // Reordering a list's entries would therefore change the meaning of records already saved.
    ChoiceField field;
};

// Choices with rules of their own are not here: the input channel (a channel count by position),
// the storing interval (a period by position), the chart speed (its list shrinks at the fastest
// interval), the discrete condition (its list follows the storing method) and the trigger pen (a
// pen by the trigger pen map).
std::span<const MainWindow::ChoiceSetting> MainWindow::choiceSettings() {
    // One entry here is enough to have a list filled by fillFixedLists, loaded by loadSettings and
    // stored by storeControls. The control itself must still be created in buildWindow, since
    // those loops use the pointer they get for the id without testing it.
    static constexpr ChoiceSetting kSettings[] = {
        // System
        {IdOperationMode,
         IdOperationModeLabel,
         {"動作ﾓｰﾄﾞ", "Operating mode"},
         ChoiceList::OperationMode,
         &SettingImage::sysOperationMode},
        {IdTempUnit,
         IdTempUnitLabel,
         {"温度単位", "Temperature unit"},
         ChoiceList::TempUnit,
         &SettingImage::sysTempUnit},
        {IdStartMode,
         IdStartModeLabel,
         {"ｽﾀｰﾄﾓｰﾄﾞ", "Start mode"},
         ChoiceList::StartMode,
         &SettingImage::sysStartMode},
        {IdDataForm,
         IdDataFormLabel,
         {"ﾃﾞｰﾀ形式", "Data storing form"},
         ChoiceList::DataForm,
         &SettingImage::storeDataForm},
        {IdOverwrite,
         IdOverwriteLabel,
         {"ﾃﾞｰﾀﾌｧｲﾙ上書", "Data overwrite"},
         ChoiceList::Overwrite,
         &SettingImage::storeOverwrite},
        {IdTouchBeep,
         IdTouchBeepLabel,
         {"ﾀｯﾁﾊﾟﾈﾙﾋﾞｰﾌﾟ音", "Touch panel beep"},
         ChoiceList::TouchBeep,
         &SettingImage::dispTouchBeep},
        // Data storing method
        {IdStoreMode,
         IdStoreModeLabel,
         {"収録方法", "Storing setting"},
         ChoiceList::StoreMode,
         &SettingImage::storeMode},
        {IdTrigSignal, kNoLabel, {}, ChoiceList::TrigSignalKind, &SettingImage::trigSignalKind},
        {IdRepeat, kNoLabel, {}, ChoiceList::TimedRepeat, &SettingImage::timedRepeat},
        {IdAnalogCondition,
         kNoLabel,
         {},
         ChoiceList::TrigAnalogCondition,
         &SettingImage::trigAnalogCondition},
        // Hardware configuration
        {IdAdcSpeed,
         IdAdcSpeedLabel,
         {"AD変換ﾀｲﾌﾟ", "ADC speed"},
         ChoiceList::AdcSpeed,
         &SettingImage::hwAdcSpeed},
        {IdLineFilter,
         IdLineFilterLabel,
         {"ﾗｲﾝﾉｲｽﾞﾌｨﾙﾀ", "Line noise filter"},
         ChoiceList::LineFilter,
         &SettingImage::hwLineFilter},
        // Display setting
        {IdGraphDirection,
         IdGraphDirectionLabel,
         {"ｸﾞﾗﾌ表示方向", "Graph direction"},
         ChoiceList::GraphDirection,
         &SettingImage::dispGraphDirection},
        {IdDigitalType,
         IdDigitalTypeLabel,
         {"ﾃﾞｼﾞﾀﾙ値表示ﾀｲﾌﾟ", "Digital display type"},
         ChoiceList::DigitalType,
         &SettingImage::dispDigitalType},
        {IdDigitalMode,
         IdDigitalModeLabel,
         {"ﾃﾞｼﾞﾀﾙ表示", "Digital display"},
         ChoiceList::DigitalMode,
         &SettingImage::dispDigitalMode},
        {IdFileUsage,
         IdFileUsageLabel,
         {"ﾃﾞｰﾀﾌｧｲﾙ使用容量", "Data file used volume"},
         ChoiceList::DataFileUsage,
         &SettingImage::dispDataFileUsage},
        {IdPenCount,
         IdPenCountLabel,
         {"画面表示点数", "Display pen number"},
         ChoiceList::PenCount,
         &SettingImage::dispPenCount},
        {IdPenCountOv,
         IdPenCountOvLabel,
         {"         (OV)", "                         (OV)"},
         ChoiceList::PenCountOv,
         &SettingImage::dispPenCountOv},
        {IdAutoPenSwitch,
         IdAutoPenSwitchLabel,
         {"１ペン表示の自動切替", "Auto pen switching"},
         ChoiceList::AutoPenSwitch,
         &SettingImage::dispAutoPenSwitch},
        {IdChartColor,
         IdChartColorLabel,
         {"ｸﾞﾗﾃﾞｰｼｮﾝﾀｲﾌﾟ", "Chart color"},
         ChoiceList::ChartColor,
         &SettingImage::dispChartColor},
        // Error output
        {IdErrEnable,
         IdErrEnableLabel,
         {"有効／無効", "Enable/Disable"},
         ChoiceList::ErrOutputEnable,
         &SettingImage::errOutputEnable},
        {IdContactLogic,
         IdContactLogicLabel,
         {"異常時出力信号", "Contact logic"},
         ChoiceList::ErrContactLogic,
         &SettingImage::errContactLogic},
    };
    return kSettings;
}

// qFatal ends the program, so callers use the result without a test: an id missing from the table
// is a mistake in the code, not a state the user can reach.
const MainWindow::ChoiceSetting& MainWindow::choiceSetting(int id) {
    const auto settings = choiceSettings();
    const auto found = std::find_if(settings.begin(), settings.end(),
                                    [id](const ChoiceSetting& c) { return c.id == id; });
    if (found == settings.end()) {
        qFatal("MainWindow: no choice setting %d", id);
    }
    return *found;
}

// --- Construction -----------------------------------------------------------------------------

MainWindow::MainWindow(ImageSet& images, const DeviceText& codec, const LocalCodePage& codePage,
                       EditorHooks hooks, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_images(images), m_codec(codec), m_codePage(codePage),
      m_hooks(std::move(hooks)) {
    if (s_mainWindow == nullptr) {
        s_mainWindow = this;
    }
    m_history = new QUndoStack(this);
    // The limit has to be set while the stack is still empty, because Qt ignores it afterwards.
    // Once it is reached, a new step drops the oldest one.
    m_history->setUndoLimit(kHistorySteps);
    // The icon takes ownership of the engine. The sizes written here are reported without opening
    // the files, so they must match the pictures.
    setWindowIcon(QIcon(new FileIconEngine({{QStringLiteral(":/res/queldbld.png"), {256, 256}},
                                            {QStringLiteral(":/res/queldbld-32.png"), {32, 32}}})));

    buildWindow();
    applyLanguage();
    fillFixedLists();
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    // The window starts from the factory settings. They go into the record first and then into the
    // controls, so that the record and the window agree before changes are watched.
    factoryReset(image(), m_codec);
    loadSettings();
    updateLayout();
    // Connected after the first load, so that filling the controls does not count as an edit. The
    // empty path on the next line leaves the window without a file name and makes the factory
    // settings the state to compare with.
    watchForChanges();
    takeAsUnmodified(QString());
    // The history's first step will start from here. Without this baseline the first choice would
    // be recorded as a change from an empty array, which restoreSettings could not copy back.
    m_committed = m_unmodified;
    watchForSteps();
    updateHistoryButtons();
    fillRecentFilesMenu();
    updateStatusLine(m_unmodified);
}

MainWindow::~MainWindow() {
    // The controls go after this part of the window: what they report while they go (an edit
    // finished as it loses the focus) must not reach it.
    for (QObject* child : findChildren<QObject*>()) {
        // Cuts the connections from each child to this window, including the lambdas that name it
        // as their context. Connections among the children themselves stay.
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    if (s_mainWindow == this) {
        s_mainWindow = nullptr;
    }
}

MainWindow* MainWindow::mainWindow() {
    return s_mainWindow;
}

QComboBox* MainWindow::makeList(int id) {
    auto* box = reg(id, new QComboBox(this));
    box->setEditable(false);
    // The width is settled when the list is first shown. The lists that loadSettings refills
    // later, such as the trigger pens, therefore do not change the width of their column.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    return box;
}

// Gives each octet field its own spoken name in both languages, counting from 1: field 0 of the IP
// address reads "IP address, octet 1". Without it the four fields would be told apart by position
// alone.
void MainWindow::nameOctets(IpAddressEdit* edit, Label label) {
    for (int i = 0; i < IpAddressEdit::kOctetCount; ++i) {
        const QString ja = utf8(label.ja) + QString::fromUtf8("、第%1ｵｸﾃｯﾄ").arg(i + 1);
        const QString en = utf8(label.en) + QStringLiteral(", octet %1").arg(i + 1);
        nameControl(edit->field(i), en, ja);
    }
}

// The limit set here is a starting value. setFieldText raises it for a longer stored text, and
// filterEditField brings it down again as the user shortens the text.
QLineEdit* MainWindow::makeNumberEdit(int id, int field) {
    auto* edit = reg(id, new QLineEdit(this));
    edit->setMaxLength(fieldLimit(field));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// Takes the label and the list from the same table entry, so the text beside a control and the
// field it stores cannot drift apart. The returned pair is kept where updateLayout has to grey or
// hide both.
MainWindow::ChoiceRow MainWindow::addChoiceRow(QGridLayout* grid, int id) {
    const ChoiceSetting& setting = choiceSetting(id);
    Q_ASSERT(setting.labelId != kNoLabel);
    QComboBox* list = makeList(id);
    QLabel* label = makeLabel(setting.labelId, setting.label);
    addRow(grid, label, list);
    return {label, list};
}

// Creates the groups from top to bottom and connects the change handlers at the end. Qt calls
// slots in the order of their connection, so these handlers run before those that watchForChanges
// and watchForSteps add later; the steps of the history depend on that.
void MainWindow::buildWindow() {
    // Basic setting
    QGroupBox* basic = makeGroup(IdBasicGroup, {"基本情報", "Basic setting"});
    {
        auto* grid = makeSettingsGrid(basic);
        m_inputChannel = makeList(IdInputChannel);
        addRow(grid, makeLabel(IdInputChannelLabel, {"入力ﾁｬﾈﾙ数", "Input channel"}),
               m_inputChannel);
    }

    // System
    QGroupBox* system = makeGroup(IdSystemGroup, {"ｼｽﾃﾑ設定", "System"});
    {
        auto* grid = makeSettingsGrid(system);
        addChoiceRow(grid, IdOperationMode);
        const ChoiceRow tempUnit = addChoiceRow(grid, IdTempUnit);
        m_tempUnitLabel = tempUnit.label;
        m_tempUnit = tempUnit.list;
        addChoiceRow(grid, IdStartMode);
        addChoiceRow(grid, IdDataForm);
        addChoiceRow(grid, IdOverwrite);

        m_screenSaver = makeNumberEdit(IdScreenSaver, FieldScreenSaver);
        auto* saverRow = new QHBoxLayout;
        saverRow->addWidget(m_screenSaver, 1);
        saverRow->addWidget(makeLabel(IdScreenSaverUnit, {"分", "Min."}));
        constexpr Label kScreenSaver{"ｽｸﾘｰﾝｾｰﾊﾞｰ", "Screen saver"};
        addRow(grid, makeLabel(IdScreenSaverLabel, kScreenSaver), saverRow, m_screenSaver);
        // The unit is read with the name, as the edit gets the focus.
        nameControl(m_screenSaver, kScreenSaver, {"（分）", " (minutes)"});

        constexpr Label kIpAddress{"IPｱﾄﾞﾚｽ", "IP address"};
        constexpr Label kSubnetMask{"ｻﾌﾞﾈｯﾄﾏｽｸ", "Subnet mask"};
        constexpr Label kGateway{"ﾃﾞﾌｫﾙﾄGW", "Default gw"};
        m_ipAddress = reg(IdIpAddress, new IpAddressEdit(this));
        addRow(grid, makeLabel(IdIpAddressLabel, kIpAddress), m_ipAddress);
        m_subnetMask = reg(IdSubnetMask, new IpAddressEdit(this));
        QLabel* subnetLabel = makeLabel(IdSubnetMaskLabel, kSubnetMask);
        addRow(grid, subnetLabel, m_subnetMask);
        m_gateway = reg(IdGateway, new IpAddressEdit(this));
        QLabel* gatewayLabel = makeLabel(IdGatewayLabel, kGateway);
        addRow(grid, gatewayLabel, m_gateway);
        nameOctets(m_ipAddress, kIpAddress);
        nameOctets(m_subnetMask, kSubnetMask);
        nameOctets(m_gateway, kGateway);
        // Room for four three-digit fields and their dots, however wide the fields would grow.
        const int ipWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.0000.0000.0000"));
        // The limit is the width of four four-digit groups and their dots plus a margin, unless
        // the control's own minimum is larger; then the minimum wins and no field is cut off.
        for (IpAddressEdit* ip : {m_ipAddress, m_subnetMask, m_gateway}) {
            ip->setMaximumWidth(
                std::max(ip->minimumSizeHint().width(), ipWidth + kIpAddressMargin));
        }
        // These two only show what the record holds.
        for (QWidget* w : {static_cast<QWidget*>(subnetLabel), static_cast<QWidget*>(m_subnetMask),
                           static_cast<QWidget*>(gatewayLabel), static_cast<QWidget*>(m_gateway)}) {
            w->setEnabled(false);
        }
        addChoiceRow(grid, IdTouchBeep);
    }

    // Data storing method: the interval, the method, then six rows whose content depends on it.
    QGroupBox* storing = makeGroup(IdStoringGroup, {"収録設定", "Data storing method"});
    {
        auto* grid = makeSettingsGrid(storing);
        m_interval = makeList(IdInterval);
        addRow(grid, makeLabel(IdIntervalLabel, {"収録周期", "Storing interval"}), m_interval);
        m_storeMode = addChoiceRow(grid, IdStoreMode).list;

        constexpr int kRowLabelIds[6] = {IdRow2Label, IdRow3Label, IdRow4Label,
                                         IdRow5Label, IdRow6Label, IdRow7Label};
        // The labels start without a text. updateLayout gives them one once the storing method is
        // known, and keeps the space of those it hides.
        for (std::size_t i = 0; i < m_rowLabels.size(); ++i) {
            m_rowLabels[i] = makeLabel(kRowLabelIds[i], {});
            keepPlace(m_rowLabels[i]);
            grid->addWidget(m_rowLabels[i], kFirstMethodRow + static_cast<int>(i), 0);
        }
        // These controls share six grid rows. Several lie in the same cell, and updateLayout sees
        // to it that not more than one of them shows there at a time.
        m_trigSignal = makeList(IdTrigSignal);
        m_repeat = makeList(IdRepeat);
        m_threshold = makeNumberEdit(IdThreshold, FieldThreshold);
        m_date = reg(IdDate, new QDateEdit(this));
        m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        m_date->setCalendarPopup(true);
        m_analogCondition = makeList(IdAnalogCondition);
        m_discreteCondition = makeList(IdDiscreteCondition);
        m_time = reg(IdTime, new QTimeEdit(this));
        m_trigPen = makeList(IdTrigPen);
        m_hours = makeNumberEdit(IdHours, FieldHours);
        m_pretrigger = makeNumberEdit(IdPretrigger, FieldPretrigger);
        m_minutes = makeNumberEdit(IdMinutes, FieldMinutes);
        m_posttrigger = makeNumberEdit(IdPosttrigger, FieldPosttrigger);
        // Each control beside its row label (grid rows 2 to 7).
        const std::pair<QWidget*, int> placed[] = {
            {m_trigSignal, 2}, {m_repeat, 2},          {m_threshold, 3},
            {m_date, 3},       {m_analogCondition, 4}, {m_discreteCondition, 4},
            {m_time, 4},       {m_trigPen, 5},         {m_hours, 5},
            {m_pretrigger, 6}, {m_minutes, 6},         {m_posttrigger, 7}};
        for (const auto& [w, r] : placed) {
            keepPlace(w);
            grid->addWidget(w, r, 1);
            // The cell's controls are also collected by row, in the first slot that is still null,
            // so that updateLayout can find the visible one. Row 4 receives three controls, so a
            // row needs at least three slots; with fewer, the search would end behind the array
            // and the assignment would write there.
            auto& row = m_rowControls[static_cast<std::size_t>(r - kFirstMethodRow)];
            *std::find(row.begin(), row.end(), nullptr) = w;
        }

        // The label column fits the longest text any method shows, so it never changes width.
        int widest = 0;
        const QFontMetrics metrics(m_rowLabels[0]->font());
        // Walks through the storing methods from NoStoring to TimeSpecified, so a method added
        // outside this range would not be measured and its longer label could widen the column
        // later.
        for (int mode = NoStoring; mode <= TimeSpecified; ++mode) {
            // The signal kind and the repeat take the same two values.
            for (int variant : {AnalogSignal, DiscreteSignal}) {
                for (const Label& label : rowLabelTexts(mode, variant, variant)) {
                    // Measured in the labels' own font and in the language of the window, as the
                    // two languages differ in length.
                    widest = std::max(widest, metrics.horizontalAdvance(text(label)));
                }
            }
        }
        grid->setColumnMinimumWidth(0, widest + kLabelColumnMargin);
    }

    // Hardware configuration
    QGroupBox* hardware =
        makeGroup(IdHardwareGroup, {"ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ", "Hardware configuration"});
    {
        auto* grid = makeSettingsGrid(hardware);
        const ChoiceRow adcSpeed = addChoiceRow(grid, IdAdcSpeed);
        m_adcSpeedLabel = adcSpeed.label;
        m_adcSpeed = adcSpeed.list;
        const ChoiceRow lineFilter = addChoiceRow(grid, IdLineFilter);
        m_lineFilterLabel = lineFilter.label;
        m_lineFilter = lineFilter.list;
    }

    // Display setting
    QGroupBox* display = makeGroup(IdDisplayGroup, {"表示設定", "Display setting"});
    {
        auto* grid = makeSettingsGrid(display);
        m_chartSpeed = makeList(IdChartSpeed);
        addRow(grid, makeLabel(IdChartSpeedLabel, {"ﾁｬｰﾄｽﾋﾟｰﾄﾞ", "Chart speed"}), m_chartSpeed);
        m_graphDirection = addChoiceRow(grid, IdGraphDirection).list;
        addChoiceRow(grid, IdDigitalType);
        const ChoiceRow digitalMode = addChoiceRow(grid, IdDigitalMode);
        m_digitalModeLabel = digitalMode.label;
        m_digitalMode = digitalMode.list;
        addChoiceRow(grid, IdFileUsage);
        m_penCount = addChoiceRow(grid, IdPenCount).list;
        // Its label only shows "(OV)", indented below the pen number it belongs to.
        nameControl(addChoiceRow(grid, IdPenCountOv).list,
                    {"画面表示点数 (OV)", "Display pen number (OV)"});
        addChoiceRow(grid, IdAutoPenSwitch);
        addChoiceRow(grid, IdChartColor);
    }

    // Error output
    QGroupBox* error = makeGroup(IdErrorGroup, {"異常時出力設定", "Error output"});
    QComboBox* errEnable = nullptr;
    {
        auto* grid = makeSettingsGrid(error);
        errEnable = addChoiceRow(grid, IdErrEnable).list;
        const ChoiceRow contactLogic = addChoiceRow(grid, IdContactLogic);
        m_contactLogicLabel = contactLogic.label;
        m_contactLogic = contactLogic.list;
        keepPlace(m_contactLogic);
        keepPlace(m_contactLogicLabel);
    }

    // The button groups. A button whose editor or operation the program lacks stays disabled.
    struct Opener {
        // The five or so facts a button needs, kept in one table per group. Row and column count
        // only in the grid of pen and alarm buttons; the groups in a single column leave them at
        // 0.
        int id;
        Label label;
        bool available;
        void (MainWindow::*open)();
        // The place in a grid of buttons.
        int row = 0;
        int column = 0;
    };
    const auto makeOpener = [this](const Opener& o) {
        QPushButton* b = makeButton(o.id, o.label);
        // Set once, when the window is built, from whether the hook is filled. Undo and redo start
        // enabled here and are then switched by updateHistoryButtons.
        b->setEnabled(o.available);
        connect(b, &QPushButton::clicked, this, o.open);
        return b;
    };

    // File operation
    QGroupBox* files = makeGroup(IdFileGroup, {"ﾌｧｲﾙ操作ﾎﾞﾀﾝ群", "File operation"});
    {
        auto* column = new QVBoxLayout(files);
        const Opener openers[] = {
            {IdReadFile,
             {"設定ﾌｧｲﾙ読込み", "Read setting file"},
             true,
             &MainWindow::onReadSettingFile},
            {IdWriteFile,
             {"設定ﾌｧｲﾙ書出し", "Write setting file"},
             true,
             &MainWindow::onWriteSettingFile},
            {IdUndo, {"元に戻す", "Undo"}, true, &MainWindow::undo},
            {IdRedo, {"やり直し", "Redo"}, true, &MainWindow::redo},
            {IdChanges, {"変更点", "Changes"}, true, &MainWindow::showChanges},
            {IdExportCsv,
             {"設定ﾌｧｲﾙ CSV出力", "Export setting to CSV"},
             bool(m_hooks.exportCsv),
             &MainWindow::onExportCsv},
            {IdExportPdf,
             {"設定レポート(PDF)出力", "Export report (PDF)"},
             bool(m_hooks.exportPdf),
             &MainWindow::onExportPdf},
            {IdCreateCfData,
             {"CF ﾃﾞｰﾀﾌｧｲﾙ作成", "Create CF Data"},
             bool(m_hooks.createCfData),
             &MainWindow::onCreateCfData}};
        for (const Opener& o : openers) {
            column->addWidget(makeOpener(o));
        }
        QPushButton* recent = makeButton(IdRecentFiles, {"最近使ったファイル", "Recent files"});
        m_recentMenu = new QMenu(recent);
        // With a menu attached, a click opens the menu instead of starting an operation; the
        // entries come from fillRecentFilesMenu, which may also disable the button.
        recent->setMenu(m_recentMenu);
        column->addWidget(recent);
        column->addStretch();
    }

    // Pen && Alarm: individual editors on the left, their bundle counterparts beside them.
    QGroupBox* pens = makeGroup(IdPenAlarmGroup, {"設定操作ﾎﾞﾀﾝ群", "Pen && Alarm"});
    {
        auto* grid = new QGridLayout(pens);
        const Opener openers[] = {{IdComment,
                                   {"ｺﾒﾝﾄ設定", "Comment"},
                                   bool(m_hooks.comment),
                                   &MainWindow::onComment,
                                   0,
                                   0},
                                  {IdInputPenIndividual,
                                   {"入力ﾍﾟﾝ設定（個別）", "Input pen setting (Individual)"},
                                   bool(m_hooks.penIndividual),
                                   &MainWindow::onInputPenIndividual,
                                   1,
                                   0},
                                  {IdFunctionPenIndividual,
                                   {"演算ﾍﾟﾝ設定（個別）", "Function pen setting (Individual)"},
                                   bool(m_hooks.penIndividual),
                                   &MainWindow::onFunctionPenIndividual,
                                   2,
                                   0},
                                  {IdInputPenBundle,
                                   {"入力ﾍﾟﾝ設定（一括）", "Input pen setting (Bundle)"},
                                   bool(m_hooks.inputPenBundle),
                                   &MainWindow::onInputPenBundle,
                                   1,
                                   1},
                                  {IdFunctionPenBundle,
                                   {"演算ﾍﾟﾝ設定（一括）", "Function pen setting (Bundle)"},
                                   bool(m_hooks.functionPenBundle),
                                   &MainWindow::onFunctionPenBundle,
                                   2,
                                   1},
                                  {IdAlarmIndividual,
                                   {"ｱﾗｰﾑ設定（個別）", "Alarm setting (Individual)"},
                                   bool(m_hooks.alarmIndividual),
                                   &MainWindow::onAlarmIndividual,
                                   3,
                                   0},
                                  {IdAlarmBundle,
                                   {"ｱﾗｰﾑ設定（一括）", "Alarm setting (Bundle)"},
                                   bool(m_hooks.alarmBundle),
                                   &MainWindow::onAlarmBundle,
                                   3,
                                   1},
                                  {IdSelectDisplayPens,
                                   {"表示ﾍﾟﾝ選択", "Select display pens"},
                                   bool(m_hooks.displayPens),
                                   &MainWindow::onSelectDisplayPens,
                                   4,
                                   0}};
        for (const Opener& o : openers) {
            grid->addWidget(makeOpener(o), o.row, o.column);
        }
        grid->setRowStretch(5, 1);
    }

    // Online operation: with the recorder link only.
    QGroupBox* online = makeGroup(IdOnlineGroup, {"ｵﾝﾗｲﾝ操作ﾎﾞﾀﾝ群", "Online operation"});
    {
        auto* column = new QVBoxLayout(online);
        // One hook serves the read, both writes, remote start and remote stop, so these buttons
        // are available together. The comparison has a hook of its own.
        const bool linked = bool(m_hooks.linkExchange);
        const Opener openers[] = {
            {IdOnlineRead, {"読み込み", "Read"}, linked, &MainWindow::onOnlineRead},
            {IdOnlineCompare,
             {"比較", "Compare"},
             bool(m_hooks.compare),
             &MainWindow::onOnlineCompare},
            {IdOnlineWriteAll,
             {"書き出し（全て）", "Write (All)"},
             linked,
             &MainWindow::onOnlineWriteAll},
            {IdOnlineWriteRuntime,
             {"書き出し（実行時）", "Write(Runtime)"},
             linked,
             &MainWindow::onOnlineWriteRuntime},
            {IdRemoteStart, {"ﾘﾓｰﾄｽﾀｰﾄ", "Remote start"}, linked, &MainWindow::onRemoteStart},
            {IdRemoteStop, {"ﾘﾓｰﾄｽﾄｯﾌﾟ", "Remote stop"}, linked, &MainWindow::onRemoteStop}};
        for (const Opener& o : openers) {
            column->addWidget(makeOpener(o));
        }
        column->addStretch();
    }

    auto* close = makeButton(IdClose, {"閉じる", "Close"});
    connect(close, &QPushButton::clicked, this, &MainWindow::onClose);

    // Three columns of settings groups, the button groups below them.
    auto* top = new QVBoxLayout(this);
    // Ties the window to the size its layout asks for: the user cannot resize it, and a change in
    // what the layout needs would change the window at once. That is why hidden controls keep
    // their place.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    const auto column = [columns](QGroupBox* first, QGroupBox* second) {
        auto* c = new QVBoxLayout;
        c->addWidget(first);
        c->addWidget(second);
        c->addStretch();
        columns->addLayout(c, 1);
    };
    column(basic, system);
    column(storing, hardware);
    column(display, error);

    auto* buttons = new QGridLayout;
    top->addLayout(buttons);
    buttons->addWidget(files, 0, 0);
    buttons->addWidget(close, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    buttons->addWidget(pens, 0, 1, 2, 1);
    buttons->addWidget(online, 0, 2, 2, 1);
    buttons->setColumnStretch(1, 1);

    // The status line: the file, the settings' fingerprint, the recorder, the last operation.
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (const int id : {IdStatusFile, IdStatusFingerprint, IdStatusAddress}) {
        status->addWidget(reg(id, new QLabel(this)));
    }
    // The last label gets the stretch, so the text of the latest operation has the rest of the
    // line.
    status->addWidget(reg(IdStatusOperation, new QLabel(this)), 1);
    top->addWidget(status);

    // Every list of the choice table has been built.
    for (const ChoiceSetting& setting : choiceSettings()) {
        // loadSettings and storeControls use these pointers without a test, so an entry of the
        // table without a control shows up here in a debug build rather than as a crash there.
        Q_ASSERT(control<QComboBox>(setting.id) != nullptr);
    }

    // Change handlers: a user's choice or keystroke only, never a value set from code, and never
    // the entry the list already showed.
    onNewChoice(m_interval, this, [this] { onStoringIntervalChanged(); });
    onNewChoice(m_inputChannel, this, [this] { onInputChannelChanged(); });
    onNewChoice(m_chartSpeed, this, [this] { onChartSpeedChanged(); });
    onNewChoice(m_storeMode, this, [this] { onStoringSettingChanged(); });
    // These lists alter what is visible or enabled but not the contents of another list, so their
    // handler stores and lays out without loading again.
    for (QComboBox* box : {m_graphDirection, m_repeat, errEnable, m_trigSignal}) {
        onNewChoice(box, this, [this] { onLayoutListChanged(); });
    }
    struct Filter {
        int field;
        int mode;
    };
    const Filter filters[] = {{FieldScreenSaver, FilterDigits}, {FieldPretrigger, FilterDigits},
                              {FieldPosttrigger, FilterDigits}, {FieldThreshold, FilterNumberChars},
                              {FieldHours, FilterDigits},       {FieldMinutes, FilterDigits}};
    for (const Filter& f : filters) {
        // textEdited reports typing and not setText, so values that loadSettings writes are left
        // as they are even when they hold other characters.
        connect(editField(f.field), &QLineEdit::textEdited, this,
                [this, f] { filterEditField(f.mode, f.field); });
    }

    // The file operations' usual keys.
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
            &MainWindow::onReadSettingFile);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
            [this] { saveSettingFile(); });
    // The same keys on every system (Windows has no standard key for Save As).
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this),
            &QShortcut::activated, this, &MainWindow::onWriteSettingFile);
    // Undo and redo by the keys of every system.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            &MainWindow::undo);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &MainWindow::redo);
    }

    // A file dropped anywhere on the window reaches the window, not the edit under it.
    for (QWidget* w : findChildren<QWidget*>()) {
        // Line edits accept dropped text on their own and would take a file's address as input.
        // With the children refusing, Qt offers the drop to the nearest parent that accepts, which
        // is the window.
        w->setAcceptDrops(false);
    }
    setAcceptDrops(true);
}

// --- File name and modified mark --------------------------------------------------------------

void MainWindow::watchForChanges() {
    // An interval of 0 runs the check when control returns to the event loop. Several changes in
    // one go, such as a load after a choice, thus end in one comparison, made after the handlers
    // have finished.
    m_modifiedCheck = new QTimer(this);
    m_modifiedCheck->setSingleShot(true);
    m_modifiedCheck->setInterval(0);
    connect(m_modifiedCheck, &QTimer::timeout, this, &MainWindow::updateModifiedMark);
    // Values of controls without handlers reach the record only at the next store; they count.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        connect(box, &QComboBox::activated, this, &MainWindow::scheduleModifiedCheck);
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        connect(edit, &QLineEdit::textEdited, this, &MainWindow::scheduleModifiedCheck);
    }
    for (IpAddressEdit* ip : findChildren<IpAddressEdit*>()) {
        connect(ip, &IpAddressEdit::edited, this, &MainWindow::scheduleModifiedCheck);
    }
    for (QDateTimeEdit* when : findChildren<QDateTimeEdit*>()) {
        // This signal also comes when code sets the date or the time. That does no harm here,
        // since the check compares whole records instead of counting signals.
        connect(when, &QDateTimeEdit::dateTimeChanged, this, &MainWindow::scheduleModifiedCheck);
    }
}

void MainWindow::scheduleModifiedCheck() {
    // The timer does not exist yet while the constructor loads the first settings. The second
    // condition stops a loop: the check calls storeSettings, which asks for a check again, and
    // without the flag the timer would restart itself for ever.
    if (m_modifiedCheck != nullptr && !m_checkingModified) {
        m_modifiedCheck->start();
    }
}

// Runs a real store without checks, takes the record's bytes and puts everything back. Using the
// same code as a real store is the point: what the comparison sees is what a save would write,
// including rules such as the digital display of a horizontal chart.
QByteArray MainWindow::recordAsStored() {
    m_checkingModified = true;
    // The whole record is kept aside, because the store below overwrites it. It has to be back in
    // place before anyone else reads the record, so nothing between here and the restoring may
    // return early.
    const SettingImage kept = image();
    // The store sets the digital display of a horizontal chart; the window shows that only once it
    // really stores.
    const int digitalMode = m_digitalMode->currentIndex();
    storeSettings(true);
    QByteArray bytes(reinterpret_cast<const char*>(&image()), sizeof(SettingImage));
    image() = kept;
    // Done while the checking flag is still set. The list goes back to the user's own choice, so a
    // look at the record does not change what the window shows.
    m_digitalMode->setCurrentIndex(digitalMode);
    m_checkingModified = false;
    return bytes;
}

void MainWindow::updateModifiedMark() {
    // Not while a dialog of the window's own runs: it may be using the record. The window checks
    // again once that dialog has closed.
    if (!m_blocked) {
        const QByteArray stored = recordAsStored();
        // A comparison instead of a flag: choosing another value and then the old one again makes
        // the mark disappear, and so does an undo back to the saved state.
        setWindowModified(stored != m_unmodified);
        updateStatusLine(stored);
    }
}

// Makes the present settings the state that counts as saved. With a path it also takes over the
// file's name; with an empty one, as in the constructor, the names stay as they were.
void MainWindow::takeAsUnmodified(const QString& path) {
    if (!path.isEmpty()) {
        m_fileName = shownFileName(QFileInfo(path).fileName());
        // The full path is where the next plain save writes. m_fileName is the form for display
        // and is not used to open anything.
        m_filePath = QFileInfo(path).absoluteFilePath();
    }
    QString title = QString::fromLatin1(kTitle);
    if (!m_fileName.isEmpty()) {
        // A "[*]" of the name itself is shown as it is.
        title += QStringLiteral(" - ") +
                 QString(m_fileName).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    }
    setWindowTitle(title + QStringLiteral("[*]"));
    // A record loaded from a file compares as the window shows it, so that values the controls
    // cannot show do not count as changes.
    m_unmodified = recordAsStored();
    setWindowModified(false);
    updateStatusLine(m_unmodified);
}

// --- Drops and hand-overs ---------------------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted on entering brings no drop later, so the test has to be made
    // here and again while the pointer moves.
    if (!draggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!draggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // Once the drop has ended, so that a message does not hold the file manager's drag.
    QTimer::singleShot(0, this, [this, path] { replaceWithFile(path); });
}

void MainWindow::bringToFront() {
    if (isMinimized()) {
        // Removes just the minimised flag, so a window that has other state flags returns with
        // them.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    raise();
    activateWindow();
    // A dialog of the window's own that is open stays in front of it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::openHandedOverFile(const QString& path) {
    bringToFront();
    if (m_blocked) {
        // Holds one path. If another file arrives before the open dialog closes, it takes the
        // place of the earlier one.
        m_handedOver = path;
        return;
    }
    replaceWithFile(path);
}

void MainWindow::replaceWithFile(const QString& path) {
    // The question comes before the file is read. Cancelling it, or failing to save after choosing
    // Save, leaves the record and the file name untouched.
    if (confirmReplace()) {
        openSettingFile(path);
    }
}

bool MainWindow::event(QEvent* event) {
    // Qt sends this event when a modal dialog starts to block the window, and its counterpart when
    // the block ends. The flag lets updateModifiedMark and the hand-over of files wait for that
    // moment.
    if (event->type() == QEvent::WindowBlocked) {
        m_blocked = true;
    } else if (event->type() == QEvent::WindowUnblocked) {
        // Cleared before the check is requested, as updateModifiedMark does nothing while the flag
        // is set.
        m_blocked = false;
        scheduleModifiedCheck();
        if (!m_handedOver.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                // By now the dialog's opener has taken over what it ended with: an editor's
                // change counts in the question.
                if (!m_blocked && !m_handedOver.isEmpty()) {
                    // The path is taken out before the question is asked. The question itself
                    // blocks and unblocks the window, and a path still waiting at that point would
                    // be opened a second time.
                    replaceWithFile(std::exchange(m_handedOver, QString()));
                }
            });
        }
    }
    return Dialog::event(event);
}

void MainWindow::fillFixedLists() {
    const int lang = uiLang();
    // The entries must stand in the order that channelIndex and channelsForIndex use, since just
    // the position passes between the list and the record.
    m_inputChannel->clear();
    for (const char* entry : {"2 ch", "6 ch", "12 ch"}) {
        m_inputChannel->addItem(QString::fromLatin1(entry));
    }
    fillOptionList(m_interval, ChoiceList::Sampling, lang);
    // The chart speed, the discrete condition and the trigger pens are missing here because their
    // contents depend on the record; loadSettings refills them each time.
    for (const ChoiceSetting& setting : choiceSettings()) {
        fillOptionList(control<QComboBox>(setting.id), setting.list, lang);
    }
}

// --- Loading ----------------------------------------------------------------------------------

void MainWindow::setFieldText(int field, const QString& text) {
    QLineEdit* edit = editField(field);
    // A longer stored text is shown whole, as it stands; typing can then only shorten it.
    edit->setMaxLength(std::max<int>(fieldLimit(field), static_cast<int>(text.size())));
    edit->setText(text);
}

std::string MainWindow::editText(const QLineEdit* edit) const {
    // Converts to the bytes of the local code page, the form in which the number functions and the
    // record take text.
    return m_codePage.fromUi(edit->text());
}

// Copies the record into the controls and refills the lists whose contents depend on it. It
// changes no setting itself, but a value no control can show is lost at the next store, so a
// caller that must keep the user's latest entries stores before it loads.
void MainWindow::loadSettings() {
    const SettingImage& s = image();

    const int channelPos = channelIndex(s.sysInputChannels);
    // Takes the count from the list position instead of the raw field, so that the trigger pen
    // list below agrees with the channel number the window shows.
    const int channels = channelsForIndex(channelPos);
    m_inputChannel->setCurrentIndex(channelPos);
    // Remembers what the list shows. When the user picks another channel number the list has
    // already moved on, and onInputChannelChanged needs the previous one.
    m_shownChannelIndex = channelPos;

    const int intervalPos = samplingIndex(s.storeSamplingMs);
    m_interval->setCurrentIndex(intervalPos);

    for (const ChoiceSetting& setting : choiceSettings()) {
        // A position outside the list leaves it without a current entry. A record value of 9 in a
        // list of three shows nothing and would be stored as -1, or as 255 in a one-byte field.
        control<QComboBox>(setting.id)->setCurrentIndex(setting.field.get(s));
    }

    setFieldText(FieldScreenSaver, QString::number(s.dispScreenSaverMin));

    m_ipAddress->setAddress(octets(s.netIpAddress));
    m_subnetMask->setAddress(octets(s.netSubnetMask));
    if (s.netGatewayEnable != 0) {
        m_gateway->setAddress(octets(s.netGateway));
    } else {
        // An unused gateway shows as empty fields. The address in the record survives, because
        // storeControls does not write the gateway.
        m_gateway->clear();
    }

    // The fastest interval allows only the four fastest chart speeds.
    const bool fastest = intervalPos == kFastestIntervalPosition;
    m_chartSpeed->clear();
    const auto speeds = ChoiceLists::entries(ChoiceList::ChartSpeed, uiLang());
    const std::size_t speedCount =
        fastest ? std::min<std::size_t>(kChartSpeedsAt100Ms, speeds.size()) : speeds.size();
    for (std::size_t i = 0; i < speedCount; ++i) {
        m_chartSpeed->addItem(utf8(speeds[i]));
    }
    int chartSpeed = s.dispChartSpeed;
    // The unsigned comparison covers both ends at once: 7 is too large, and -1 becomes a very
    // large number. Both end at position 3, the last speed offered at the fastest interval.
    if (fastest && static_cast<std::uint32_t>(chartSpeed) >= kChartSpeedsAt100Ms) {
        chartSpeed = kChartSpeedsAt100Ms - 1;
    }
    m_chartSpeed->setCurrentIndex(chartSpeed);

    // Remote Trigger stores "while ON/OFF", Event recording a rising or falling edge.
    fillOptionList(m_discreteCondition,
                   s.storeMode == RemoteTrigger ? ChoiceList::TrigDiscreteMode2
                                                : ChoiceList::TrigDiscreteMode3,
                   uiLang());
    // The position is kept when the storing method changes the list, so the same stored number
    // then stands for another condition text.
    m_discreteCondition->setCurrentIndex(s.trigDiscreteCondition);

    loadTriggerPenList(channels);

    setFieldText(FieldPretrigger, QString::number(s.trigPretrigger));
    setFieldText(FieldPosttrigger, QString::number(s.trigPosttrigger));
    // The threshold comes from its stored text and not from the number beside it, so the digits
    // appear as they were entered.
    setFieldText(FieldThreshold, m_codePage.toUi(numberText(s.trigThresholdText)));

    loadTimedStart();
    setFieldText(FieldHours, QString::number(s.timedDurationHours));
    setFieldText(FieldMinutes, QString::number(s.timedDurationMinutes));
    scheduleModifiedCheck();
}

// Rebuilds the list and m_triggerPenMap side by side: entry i of the list is the pen in element i
// of the map. storeControls relies on that, so nothing may be added to one without the other.
void MainWindow::loadTriggerPenList(int channels) {
    const SettingImage& s = image();
    m_trigPen->clear();
    m_triggerPenMap.clear();
    // If the stored pen is not among the candidates, for instance because it was disabled, the
    // first entry is selected, and the next store makes it the trigger pen.
    int selected = 0;
    for (int p = 0; p < kPenCount; ++p) {
        // Analog inputs in use and numeric function pens; never the ON/OFF input, logic or
        // anemoscope pens, nor a disabled pen.
        const bool candidate =
            p < kInputPenSlots ? p < channels : s.fnCalcType[p - kInputPenSlots] < CalcAnd;
        // With 6 channels, pens 0 to 5 pass the first test. A function pen's calculation is found
        // by its number less kInputPenSlots, as that array counts the function pens from 0.
        if (!candidate || s.penEnable[p] != kPenEnabled) {
            continue;
        }
        if (p == s.trigPenIndex) {
            // The pen has not been added yet, so the map's present size is the position it is
            // about to get.
            selected = static_cast<int>(m_triggerPenMap.size());
        }
        m_trigPen->addItem(m_codec.toUi(s.penTag[p], kTagChars));
        m_triggerPenMap.push_back(p);
    }
    // Without candidates there is no entry to select. The position is then -1, for which
    // storeControls writes pen 0.
    m_trigPen->setCurrentIndex(m_triggerPenMap.empty() ? -1 : selected);
}

void MainWindow::loadTimedStart() {
    const SettingImage& s = image();
    // The fallback is the start of 1970 in local time. It shows when the record holds no usable
    // date, as after storeTimedStart has written year 0 for an invalid one.
    QDateTime when = QDateTime::fromSecsSinceEpoch(0);
    // The C runtime's years start at 1900, so earlier values are not even tried.
    if (s.timedYear >= 1900) {
        if (const auto t = localTimeOf(s.timedYear, s.timedMonth, s.timedDay, s.timedHour,
                                       s.timedMinute, s.timedSecond)) {
            when = *t;
        }
    }
    m_date->setDate(when.date());
    m_time->setTime(when.time());
}

// --- Layout -----------------------------------------------------------------------------------

std::array<Label, 6> MainWindow::rowLabelTexts(std::int32_t storeMode, std::int32_t trigSignalKind,
                                               std::int32_t timedRepeat) {
    // Depends on its three arguments alone, so buildWindow can ask for the texts of methods that
    // are not in force. Element 0 belongs to grid row 2 and element 5 to row 7; an empty label
    // means that the row shows nothing.
    constexpr Label none{};
    const bool discrete = trigSignalKind == DiscreteSignal;
    switch (storeMode) {
    case RemoteTrigger:
    case EventRecording: {
        // With a discrete signal the threshold and the pen number have no meaning, so their rows
        // stay empty while the condition keeps its place in the third.
        std::array<Label, 6> rows = {Label{"検出信号", "Discrete/Analog"},
                                     discrete ? none : Label{"条件", "Threshold"},
                                     Label{"比較", "Condition"},
                                     discrete ? none : Label{"対象ﾍﾟﾝ番号", "Pen number"},
                                     none,
                                     none};
        if (storeMode == EventRecording) {
            rows[kPretriggerRowLabel] = {"プレトリガ", "Pretrigger"};
            rows[kPretriggerRowLabel + 1] = {"ポストトリガ", "Posttrigger"};
        }
        return rows;
    }
    case TimeSpecified:
        return {Label{"方法", "Condition"},
                timedRepeat == OneTimeOnly ? Label{"指定日", "Date"} : none,
                Label{"指定時間", "Time"},
                Label{"収録時間", "Storing hours"},
                Label{"収録分", "Storing minutes"},
                none};
    default:
        // No Storing, Normal, and any value only a damaged file can hold.
        return {none, none, none, none, none, none};
    }
}

// Decides from the record what is visible and enabled, so the controls must have been stored or
// loaded before the call. It can be repeated at will, since it sets each state afresh and changes
// no setting.
void MainWindow::updateLayout() {
    const SettingImage& s = image();

    const bool tempUnitUsed = s.storeSamplingMs >= kTempUnitFromMs;
    m_tempUnitLabel->setEnabled(tempUnitUsed);
    m_tempUnit->setEnabled(tempUnitUsed);

    m_subnetMask->setEnabled(false);
    m_gateway->setEnabled(false);

    const bool perpendicular = s.dispGraphDirection == Perpendicular;
    m_digitalModeLabel->setEnabled(perpendicular);
    m_digitalMode->setEnabled(perpendicular);

    const auto texts = rowLabelTexts(s.storeMode, s.trigSignalKind, s.timedRepeat);
    for (std::size_t i = 0; i < m_rowLabels.size(); ++i) {
        const QString rowText = text(texts[i]);
        // A hidden label keeps its old text but also its space, so the rows below it do not move
        // up.
        if (rowText.isEmpty()) {
            m_rowLabels[i]->hide();
        } else {
            m_rowLabels[i]->setText(rowText);
            m_rowLabels[i]->show();
        }
    }

    // A signal kind other than Discrete is treated as Analog, as the row labels are.
    const bool trigger = s.storeMode == RemoteTrigger || s.storeMode == EventRecording;
    const bool event = s.storeMode == EventRecording;
    const bool discrete = s.trigSignalKind == DiscreteSignal;
    const bool analog = !discrete;
    const bool timed = s.storeMode == TimeSpecified;
    const bool oneTime = s.timedRepeat == OneTimeOnly;
    // The conditions exclude each other within a cell: trigger and timed cannot both hold, nor can
    // analog and discrete. So the threshold and the date share row 3, and the trigger pen and the
    // hours share row 5, without ever overlapping.
    m_trigSignal->setVisible(trigger);
    m_repeat->setVisible(timed);
    m_threshold->setVisible(trigger && analog);
    m_date->setVisible(timed && oneTime);
    m_analogCondition->setVisible(trigger && analog);
    m_discreteCondition->setVisible(trigger && discrete);
    m_time->setVisible(timed);
    m_trigPen->setVisible(trigger && analog);
    m_hours->setVisible(timed);
    m_pretrigger->setVisible(event);
    m_minutes->setVisible(timed);
    m_posttrigger->setVisible(event);
    // Each row label names the control its row shows.
    for (std::size_t i = 0; i < m_rowLabels.size(); ++i) {
        const auto& row = m_rowControls[i];
        // isHidden tells whether the control itself was hidden. isVisible would be false for all
        // of them while the window has not been shown yet, as at the call from the constructor.
        const auto shown = std::find_if(row.begin(), row.end(),
                                        [](QWidget* w) { return w != nullptr && !w->isHidden(); });
        // The link also serves the history: stepName finds the text for a control without a name
        // of its own through the label that has it as buddy.
        m_rowLabels[i]->setBuddy(shown != row.end() ? *shown : nullptr);
    }

    // Above 1 s the pretrigger stays in view but cannot be edited.
    m_pretrigger->setEnabled(event && s.storeSamplingMs <= kPretriggerUpToMs);
    // The label is greyed together with its field in event recording above the limit. At exactly
    // 1000 ms both remain usable.
    m_rowLabels[kPretriggerRowLabel]->setEnabled(!(event && s.storeSamplingMs > kPretriggerUpToMs));

    const bool errorOutput = s.errOutputEnable != 0;
    m_contactLogicLabel->setVisible(errorOutput);
    m_contactLogic->setVisible(errorOutput);

    // What the interval list shows counts here, not the record.
    const bool slowerThanFastest =
        samplingMsForIndex(m_interval->currentIndex()) > kFastestSamplingMs;
    // Greyed controls keep their values, and storeControls still writes them; disabling them just
    // keeps the user from choosing.
    m_adcSpeedLabel->setEnabled(slowerThanFastest);
    m_adcSpeed->setEnabled(slowerThanFastest);
    m_lineFilterLabel->setEnabled(slowerThanFastest);
    m_lineFilter->setEnabled(slowerThanFastest);
    // The alarm editors end with this alone after changing the record.
    scheduleModifiedCheck();
}

// --- Rules ------------------------------------------------------------------------------------

QLineEdit* MainWindow::editField(int field) const {
    // Null for an unknown field. filterEditField tests for it, while the callers in buildWindow
    // and watchForSteps pass fields that have a case here.
    switch (field) {
    case FieldScreenSaver:
        return m_screenSaver;
    case FieldPretrigger:
        return m_pretrigger;
    case FieldPosttrigger:
        return m_posttrigger;
    case FieldThreshold:
        return m_threshold;
    case FieldHours:
        return m_hours;
    case FieldMinutes:
        return m_minutes;
    default:
        return nullptr;
    }
}

void MainWindow::filterEditField(int mode, int field) {
    QLineEdit* edit = editField(field);
    if (edit == nullptr) {
        return;
    }
    // The threshold may hold more than digits, so it has a character test of its own. The other
    // fields take the integer filter.
    if (mode == FilterNumberChars) {
        EditFilters::keepChars(edit, EditFilters::isNumberChar);
    } else {
        EditFilters::keepIntegerChars(edit, false);
    }
    // A longer loaded text may only shrink back to the limit. Changing the limit puts the cursor
    // at the end, so it is put back.
    const int limit = std::max<int>(fieldLimit(field), static_cast<int>(edit->text().size()));
    // The limit follows the text down: after a loaded text of 6 characters in a field of 4 loses
    // one, the limit is 5, then 4, and there it stays. Nothing is set while it is unchanged, so
    // ordinary typing leaves the cursor alone.
    if (edit->maxLength() != limit) {
        const int cursor = edit->cursorPosition();
        edit->setMaxLength(limit);
        edit->setCursorPosition(cursor);
    }
}

// Works on the record directly, with the channel number and interval read from the lists, because
// the record still holds the old ones. The callers then store the controls over it and load again,
// so the effects reach the window.
void MainWindow::applyIntervalLimits() {
    const int channels = channelsForIndex(m_inputChannel->currentIndex());
    disableUnusedInputPens(image(), channels);
    // The temperature unit is passed from its list for the same reason as the other two: the
    // record may not have it yet.
    applySamplingLimits(image(), channels, samplingMsForIndex(m_interval->currentIndex()),
                        m_tempUnit->currentIndex());
}

// Moves the display pen number by one position when the channel count crosses six. From 12
// channels to 2, two pens become four, and four become six and then four again by the last rule;
// from 2 channels to 6, eight pens become six. Between 6 and 12 nothing moves.
void MainWindow::displayPenNumberRule(int oldChannels, int newChannels) {
    int k = m_penCount->currentIndex();
    if (oldChannels >= kSixChannels && newChannels < kSixChannels && k < SixPens) {
        ++k;
    }
    if (oldChannels < kSixChannels && newChannels >= kSixChannels && k > TwoPens) {
        --k;
    }
    // Two channels never show six pens.
    if (newChannels == kTwoChannels && k == SixPens) {
        k = FourPens;
    }
    m_penCount->setCurrentIndex(k);
}

// --- Storing ----------------------------------------------------------------------------------

void MainWindow::failCheck(const RuleFailure& failure) {
    QLineEdit* focus = nullptr;
    // A failure about a setting without an edit here leaves the focus where it is; the message
    // alone then explains it.
    switch (failure.field) {
    case RuleField::ScreenSaver:
        focus = m_screenSaver;
        break;
    case RuleField::Threshold:
        focus = m_threshold;
        break;
    case RuleField::Pretrigger:
        focus = m_pretrigger;
        break;
    case RuleField::Posttrigger:
        focus = m_posttrigger;
        break;
    case RuleField::StoringHours:
        focus = m_hours;
        break;
    case RuleField::StoringMinutes:
        focus = m_minutes;
        break;
    default:
        break;
    }
    Prompter::instance().message(this, utf8(ruleMessage(failure, uiLang())), MessageButtons::Ok,
                                 MessageIcon::None);
    // The focus moves after the message has closed, so that the user lands in the field to correct
    // rather than back where the focus was.
    if (focus != nullptr) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

// Copies the controls into the record, all or nothing. With skipChecks it always succeeds, which
// the change handlers and recordAsStored rely on as they ignore the result; without it, false
// means that the user has already been told why.
bool MainWindow::storeSettings(bool skipChecks) {
    // The controls go into a copy first: a failed check stores nothing.
    SettingImage stored = image();
    storeControls(stored);
    if (!skipChecks) {
        // The record keeps these as whole numbers; only their edits can be empty.
        EmptyEntries empty;
        const std::pair<const QLineEdit*, RuleField> numbers[] = {
            {m_screenSaver, RuleField::ScreenSaver}, {m_pretrigger, RuleField::Pretrigger},
            {m_posttrigger, RuleField::Posttrigger}, {m_hours, RuleField::StoringHours},
            {m_minutes, RuleField::StoringMinutes},
        };
        for (const auto& [edit, field] : numbers) {
            if (editText(edit).empty()) {
                empty.add(field);
            }
        }
        // The check sees the copy with the new values and the list of empty edits, since a number
        // alone cannot tell that nothing was typed.
        const std::vector<RuleFailure> failures = checkSystemSettings(stored, empty);
        if (!failures.empty()) {
            // One failure is shown at a time, the first in the list; the others come up when the
            // user tries again.
            failCheck(failures.front());
            return false;
        }
    }
    // A horizontal chart always shows its digital values.
    if (m_graphDirection->currentIndex() == Horizontal) {
        m_digitalMode->setCurrentIndex(Continuous);
    }
    // The single point at which the record changes. Fields without a control keep their values,
    // because the copy started from the record itself.
    image() = stored;
    scheduleModifiedCheck();
    return true;
}

// The counterpart of loadSettings, written as a const method on a given record so that a store can
// still be given up. It fills in what the controls hold and judges none of it.
void MainWindow::storeControls(SettingImage& s) const {
    for (const ChoiceSetting& setting : choiceSettings()) {
        setting.field.set(s, control<QComboBox>(setting.id)->currentIndex());
    }
    // Has to follow the loop, which has just written the digital display's own list position; this
    // replaces it with Continuous whatever the list says.
    if (m_graphDirection->currentIndex() == Horizontal) {
        s.dispDigitalMode = Continuous;
    }
    s.sysInputChannels = channelsForIndex(m_inputChannel->currentIndex());
    s.storeSamplingMs = samplingMsForIndex(m_interval->currentIndex());
    s.dispChartSpeed = m_chartSpeed->currentIndex();
    s.trigDiscreteCondition = m_discreteCondition->currentIndex();

    s.dispScreenSaverMin = leadingInt(editText(m_screenSaver));

    // The subnet mask and the gateway are only shown here, never stored.
    const std::array<int, 4> ip = m_ipAddress->address();
    std::copy(ip.begin(), ip.end(), std::begin(s.netIpAddress));

    // Turns the list position back into a pen number. With the map 0, 3, 5, position 1 stores pen
    // 3; no selection, or a position past the map, stores pen 0.
    const int penPos = m_trigPen->currentIndex();
    s.trigPenIndex = penPos >= 0 && penPos < static_cast<int>(m_triggerPenMap.size())
                         ? m_triggerPenMap[static_cast<std::size_t>(penPos)]
                         : 0;
    s.trigPretrigger = leadingInt(editText(m_pretrigger));
    s.trigPosttrigger = leadingInt(editText(m_posttrigger));
    const std::string threshold = editText(m_threshold);
    // The record holds the threshold twice, as typed and as a number. Both are made from the same
    // text here, so they stay in step.
    setNumberText(s.trigThresholdText, threshold);
    s.trigThreshold = decimalValue(threshold);

    storeTimedStart(s);
    s.timedDurationHours = leadingInt(editText(m_hours));
    s.timedDurationMinutes = leadingInt(editText(m_minutes));
}

void MainWindow::storeTimedStart(SettingImage& s) const {
    const QDate date = m_date->date();
    // An invalid date is stored as zeros and an invalid time as -1, since hour, minute and second
    // 0 are good values. Year 0 makes loadTimedStart fall back to its default.
    s.timedYear = date.isValid() ? date.year() : 0;
    s.timedMonth = date.isValid() ? date.month() : 0;
    s.timedDay = date.isValid() ? date.day() : 0;
    const QTime time = m_time->time();
    s.timedHour = time.isValid() ? time.hour() : -1;
    s.timedMinute = time.isValid() ? time.minute() : -1;
    s.timedSecond = time.isValid() ? time.second() : -1;
}

// --- Change handlers --------------------------------------------------------------------------

void MainWindow::onStoringIntervalChanged() {
    // The limits go into the record first. The store then brings in the new interval and the other
    // controls, and the load shows the result, with the chart speeds cut if the interval is now
    // the fastest.
    applyIntervalLimits();
    storeSettings(true);
    loadSettings();
    updateLayout();
    // Loading may have cut the chart speed; keep what is shown.
    storeSettings(true);
}

void MainWindow::onInputChannelChanged() {
    // The list already shows the new number, so the old one comes from the position that the last
    // load or change left behind.
    const int oldChannels = channelsForIndex(m_shownChannelIndex);
    const int newChannels = channelsForIndex(m_inputChannel->currentIndex());
    // Changes the pen number list before the store, so that the new channel number and the pen
    // number that fits it reach the record together.
    displayPenNumberRule(oldChannels, newChannels);
    m_shownChannelIndex = m_inputChannel->currentIndex();
    // Uses the new channel number from the list; the pens it disables are then missing from the
    // trigger pen list that the load rebuilds.
    applyIntervalLimits();
    storeSettings(true);
    loadSettings();
    updateLayout();
}

void MainWindow::onChartSpeedChanged() {
    storeSettings(true);
    loadSettings();
    updateLayout();
    storeSettings(true);
}

void MainWindow::onStoringSettingChanged() {
    // A new method needs a full load and not just a new layout, because the entries of the
    // discrete condition differ between Remote Trigger and the others. The store before it keeps
    // the user's other entries from being overwritten.
    storeSettings(true);
    loadSettings();
    updateLayout();
}

void MainWindow::onLayoutListChanged() {
    // The layout reads the record, so the choice must be stored first or the rows would still
    // follow the old value.
    storeSettings(true);
    updateLayout();
}

// --- Openers ----------------------------------------------------------------------------------

bool MainWindow::runOnEditCopy(const std::function<bool(EditImage&)>& editor,
                               const std::function<void(EditImage&)>& beforeCommit) {
    // The editor works on m_images.edit. When it returns false the function leaves before
    // commitEdit, so the changes are not committed; beforeCommit gets the accepted copy for a last
    // correction.
    m_images.beginEdit();
    if (!editor(m_images.edit)) {
        return false;
    }
    if (beforeCommit) {
        beforeCommit(m_images.edit);
    }
    m_images.commitEdit();
    return true;
}

void MainWindow::onComment() {
    if (!m_hooks.comment) {
        return;
    }
    // An unfinished edit becomes a step of its own before the editor opens; otherwise its change
    // would be recorded under the name of this button. The store after it lets the editor start
    // from what the window shows.
    commitPending();
    storeSettings(true);
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.comment(*this, edit); })) {
        // Comments have no control in this window, so nothing is loaded again; the mark and the
        // fingerprint still have to be renewed.
        scheduleModifiedCheck();
        commitStep(buttonText(IdComment));
    }
}

void MainWindow::onInputPenIndividual() {
    if (!m_hooks.penIndividual) {
        return;
    }
    commitPending();
    storeSettings(true);
    // The last argument is the pen at which the editor opens, here the first input pen.
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.penIndividual(*this, edit, 0); })) {
        loadSettings();
        commitStep(buttonText(IdInputPenIndividual));
    }
}

void MainWindow::onFunctionPenIndividual() {
    if (!m_hooks.penIndividual) {
        return;
    }
    storeSettings(true);
    if (runOnEditCopy([this](EditImage& edit) {
            // Input and function pens share one editor and one numbering. The function pens follow
            // the input pens' slots, so the first of them has the number kInputPenSlots.
            return m_hooks.penIndividual(*this, edit, kInputPenSlots);
        })) {
        loadSettings();
        commitStep(buttonText(IdFunctionPenIndividual));
    }
}

void MainWindow::onInputPenBundle() {
    if (!m_hooks.inputPenBundle) {
        return;
    }
    commitPending();
    storeSettings(true);
    // The temperature decimals are limited on the accepted copy, before it is committed, so the
    // record never holds the values in between.
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.inputPenBundle(*this, edit); },
                      AnalogTypes::limitTemperatureDecimals)) {
        // Pens may have been enabled, disabled or renamed, so the trigger pen list must be
        // rebuilt. The step is committed afterwards, because it reads the controls as well as the
        // record.
        loadSettings();
        commitStep(buttonText(IdInputPenBundle));
    }
}

void MainWindow::onFunctionPenBundle() {
    if (!m_hooks.functionPenBundle) {
        return;
    }
    commitPending();
    storeSettings(true);
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.functionPenBundle(*this, edit); })) {
        loadSettings();
        commitStep(buttonText(IdFunctionPenBundle));
    }
}

void MainWindow::onAlarmIndividual() {
    if (!m_hooks.alarmIndividual) {
        return;
    }
    commitPending();
    // The controls are neither stored before nor loaded after the alarm editor, so what they show
    // stays as it is. commitStep still sees both, since recordAsStored puts the controls over the
    // changed record.
    if (runOnEditCopy(
            [this](EditImage& edit) { return m_hooks.alarmIndividual(*this, edit, 0); })) {
        updateLayout();
        commitStep(buttonText(IdAlarmIndividual));
    }
}

void MainWindow::onAlarmBundle() {
    if (!m_hooks.alarmBundle) {
        return;
    }
    commitPending();
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.alarmBundle(*this, edit); })) {
        updateLayout();
        commitStep(buttonText(IdAlarmBundle));
    }
}

void MainWindow::onSelectDisplayPens() {
    if (!m_hooks.displayPens) {
        return;
    }
    commitPending();
    // The checks run here because the dialog is given the channel number, the pen number and the
    // interval as settled values.
    if (!storeSettings(false)) {
        return;
    }
    SettingImage& s = image();
    std::int32_t groups[kDisplayGroups][kDisplayGroupSlots];
    // The groups are copied out as one flat run of numbers, and the dialog works on that copy; if
    // it returns false, the record has not been touched.
    std::copy(&s.dispGroupPen[0][0], &s.dispGroupPen[0][0] + kDisplayGroups * kDisplayGroupSlots,
              &groups[0][0]);
    if (m_hooks.displayPens(*this, s.sysInputChannels, s.dispPenCount, s.storeSamplingMs, groups)) {
        std::copy(&groups[0][0], &groups[0][0] + kDisplayGroups * kDisplayGroupSlots,
                  &s.dispGroupPen[0][0]);
        scheduleModifiedCheck();
        commitStep(buttonText(IdSelectDisplayPens));
    }
}

QString MainWindow::settingFileFilters() const {
    // Two semicolons separate the entries in Qt's file dialogs, so setting files and settings as
    // text are offered as two choices.
    return QString::fromLatin1(kSettingFileFilter) + QStringLiteral(";;") +
           utf8(settingsTextFilter(uiLang()));
}

void MainWindow::onReadSettingFile() {
    // Asks about unsaved changes before the file dialog opens; openSettingFile does not ask, so
    // every other way to it has to ask as well.
    if (!confirmReplace()) {
        return;
    }
    FileRequest request;
    request.directory = Profile().dialogFolder(FileKind::Setting);
    request.fileName = QString::fromLatin1(kSettingFileOpenPattern);
    request.filter = settingFileFilters();
    const std::optional<QString> path = Prompter::instance().openFileName(this, request);
    // A cancelled dialog is not an error: nothing is noted in the status line and the settings
    // stay.
    if (!path || path->isEmpty()) {
        return;
    }
    openSettingFile(*path);
}

bool MainWindow::openSettingFile(const QString& path) {
    // Value typed but not finished becomes a step first, so that undoing the read brings it back
    // instead of losing it.
    commitPending();
    const SettingFileResult result = readSettingFilePath(path, image(), m_codec);
    // The words for the status line are put together before the outcome is known, as success and
    // failure use the same ones.
    const QString what = buttonText(IdReadFile) + u' ' + shownFileName(QFileInfo(path).fileName());
    if (!result.ok()) {
        noteOperation(what, text(failedText()));
        Prompter::instance().plain(this,
                                   fileMessageText(utf8(settingFileFailureText(result, uiLang())),
                                                   path, result.problem, uiLang()));
        return false;
    }
    loadSettings();
    updateLayout();
    Profile().rememberFolderOf(FileKind::Setting, path);
    // Must come before the next step is recorded: it sets m_fileName, which the step's name
    // contains. It also makes the file's settings the unmodified state, so undoing the read shows
    // the window as modified.
    takeAsUnmodified(path);
    // Reading a file is one step of the history, with the whole former record behind it. Reading a
    // file equal to the present settings adds none.
    commitStep(buttonText(IdReadFile) + QStringLiteral(" (") + m_fileName + u')');
    rememberRecentFile(path);
    noteOperation(what, text(doneText()));
    return true;
}

void MainWindow::onWriteSettingFile() {
    saveSettingFileAs();
}

bool MainWindow::saveSettingFile() {
    // There is no path until a file has been read or written, so the first save asks for a name.
    // True means that the file was written, which askToSaveChanges relies on.
    if (m_filePath.isEmpty()) {
        return saveSettingFileAs();
    }
    if (!storeSettings(false)) {
        return false;
    }
    // The file the title names: replaced without a question, as saving means.
    return writeSettingFileTo(m_filePath);
}

bool MainWindow::saveSettingFileAs() {
    // The checks come before the dialog, so nobody chooses a name for settings that are then
    // refused.
    if (!storeSettings(false)) {
        return false;
    }
    Prompter& prompter = Prompter::instance();
    FileRequest request;
    // The file last read or written is proposed in its folder, while that folder is there.
    if (const QFileInfo last(m_filePath); !m_filePath.isEmpty() && last.absoluteDir().exists()) {
        request.directory = last.absolutePath();
        request.fileName = last.fileName(); // the real name, not the one shown escaped
    } else {
        request.directory = Profile().dialogFolder(FileKind::Setting);
        request.fileName = QString::fromLatin1(kDefaultSettingFileName);
    }
    request.filter = settingFileFilters();
    const std::optional<QString> chosen = prompter.saveFileName(this, request);
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    // The question is about the name that will really be written; a .yaml name is a text.
    const bool text = isSettingsTextPath(*chosen);
    // Settings as text keep the chosen name, while any other name goes through
    // ensureSettingExtension; everything below uses the resulting path.
    const QString path = text ? *chosen : ensureSettingExtension(*chosen);
    if (settingFileExists(path) &&
        prompter.message(this, utf8(overwriteQuestionText(uiLang())), MessageButtons::OkCancel,
                         MessageIcon::Exclamation) != Answer::Ok) {
        return false;
    }
    return writeSettingFileTo(path);
}

bool MainWindow::writeSettingFileTo(const QString& path) {
    // A .yaml name is written as the settings as text.
    const SettingFileResult result =
        isSettingsTextPath(path)
            ? writeSettingsTextFile(path, image(), programVersion().toStdString())
            : writeSettingFile(path, image());
    const QString what = buttonText(IdWriteFile) + u' ' + shownFileName(QFileInfo(path).fileName());
    if (!result.ok()) {
        noteOperation(what, text(failedText()));
        Prompter::instance().plain(
            this, fileMessageText(result.qtext(uiLang()), path, result.problem, uiLang()));
        return false;
    }
    Profile().rememberFolderOf(FileKind::Setting, path);
    // After a successful write the present settings are the saved ones and the title names this
    // file. No step is recorded, since writing changes no setting.
    takeAsUnmodified(path);
    rememberRecentFile(path);
    noteOperation(what, text(doneText()));
    return true;
}

void MainWindow::onExportCsv() {
    // The hook is tested first, so without it neither a check nor its message comes up. The export
    // works on the record, which is why the controls must have been stored.
    if (!m_hooks.exportCsv || !storeSettings(false)) {
        return;
    }
    m_hooks.exportCsv(*this, image());
}

void MainWindow::onExportPdf() {
    if (!m_hooks.exportPdf || !storeSettings(false)) {
        return;
    }
    m_hooks.exportPdf(*this, image());
}

void MainWindow::onCreateCfData() {
    if (m_hooks.createCfData) {
        m_hooks.createCfData(*this, image());
    }
}

// --- Online operations ------------------------------------------------------------------------

void MainWindow::runLinkExchange(LinkOperation operation) {
    if (!m_hooks.linkExchange) {
        return;
    }
    // Read from the address fields, to appear in the status line and in the name of the step. The
    // callers have stored the same fields into the record just before.
    const QString address = linkAddressText(m_ipAddress->address());
    int id = IdOnlineRead;
    switch (operation) {
    case LinkOperation::WriteAll:
        id = IdOnlineWriteAll;
        break;
    case LinkOperation::WriteRuntime:
        id = IdOnlineWriteRuntime;
        break;
    case LinkOperation::RemoteStart:
        id = IdRemoteStart;
        break;
    case LinkOperation::RemoteStop:
        id = IdRemoteStop;
        break;
    default:
        break;
    }
    // Names the operation while the hook runs. noteOutcome needs it, and it is cleared afterwards
    // so that a later call cannot report under an old name.
    m_runningOperation = buttonText(id) + u' ' + address;
    m_hooks.linkExchange(*this, operation);
    m_runningOperation.clear();
    // Only a read changes the settings here; a write is no edit of them.
    if (operation == LinkOperation::Read) {
        // If the read failed or was cancelled and the settings are the same as before, commitStep
        // finds no difference and adds nothing.
        commitStep(buttonText(IdOnlineRead) + QStringLiteral(" (") + address + u')');
    }
}

void MainWindow::storeOnlineAndRun(LinkOperation operation, bool checks) {
    // The parameter says whether to check, while storeSettings takes whether to skip, hence the
    // negation. A failed check ends the operation before the recorder is contacted.
    if (!m_hooks.linkExchange || !storeSettings(!checks)) {
        return;
    }
    runLinkExchange(operation);
}

// A comparison sends nothing, so it runs without the checks, on what the window shows.
void MainWindow::onOnlineCompare() {
    if (!m_hooks.compare || !storeSettings(true)) {
        return;
    }
    m_runningOperation =
        buttonText(IdOnlineCompare) + u' ' + linkAddressText(m_ipAddress->address());
    m_hooks.compare(*this);
    m_runningOperation.clear();
}

// A read takes the recorder's settings whatever the window holds; the others send them, so they
// run only when the checks pass.
void MainWindow::onOnlineRead() {
    if (!m_hooks.linkExchange) {
        return;
    }
    // The pending edit is recorded before the question and the read, so it keeps a step of its own
    // and stays reachable by undo after the recorder's settings have arrived.
    commitPending();
    if (!confirmReplace()) {
        return;
    }
    storeOnlineAndRun(LinkOperation::Read, false);
}
void MainWindow::onOnlineWriteAll() {
    storeOnlineAndRun(LinkOperation::WriteAll, true);
}
void MainWindow::onOnlineWriteRuntime() {
    storeOnlineAndRun(LinkOperation::WriteRuntime, true);
}
void MainWindow::onRemoteStart() {
    storeOnlineAndRun(LinkOperation::RemoteStart, true);
}
void MainWindow::onRemoteStop() {
    storeOnlineAndRun(LinkOperation::RemoteStop, true);
}

// --- Closing ----------------------------------------------------------------------------------

bool MainWindow::settingsChanged() {
    // Compares afresh instead of asking the window's modified mark: the mark is set a moment later
    // by the timer, and not at all while a dialog blocks the window.
    return recordAsStored() != m_unmodified;
}

// Saves too when the user asks for it, so callers have just two cases to tell apart: Cancel means
// stop, and anything else means go on.
Answer MainWindow::askToSaveChanges() {
    const QString name = m_fileName.isEmpty() ? text({"無題", "Untitled"}) : m_fileName;
    const QString question = text({"%1 の変更を保存しますか？", "Save changes to %1?"}).arg(name);
    const Answer answer = Prompter::instance().message(
        this, question, MessageButtons::SaveDiscardCancel, MessageIcon::Exclamation);
    if (answer == Answer::Save) {
        // A save that did not happen (a check, a cancel, a failure) keeps everything as it is.
        return saveSettingFile() ? Answer::Save : Answer::Cancel;
    }
    // Only an explicit Discard throws the changes away; every remaining answer counts as Cancel.
    return answer == Answer::Discard ? Answer::Discard : Answer::Cancel;
}

bool MainWindow::confirmReplace() {
    // The question is asked only when something would be lost; unchanged settings are replaced at
    // once.
    return !settingsChanged() || askToSaveChanges() != Answer::Cancel;
}

bool MainWindow::confirmClose() {
    // With unsaved changes the save question replaces the general one, so closing never asks
    // twice.
    if (settingsChanged()) {
        return askToSaveChanges() != Answer::Cancel;
    }
    return Prompter::instance().message(
               this, text({"終了してよろしいですか？", "Are you sure you want to stop?"}),
               MessageButtons::OkCancel, MessageIcon::Exclamation) == Answer::Ok;
}

void MainWindow::onClose() {
    if (confirmClose()) {
        // Calls the base class, because this class's own accept does nothing.
        Dialog::accept();
    }
}

// Empty so that a default action of the dialog, such as Enter in an edit, cannot close the
// program's window. Closing goes through onClose or reject, which both ask.
void MainWindow::accept() {}

// The way taken by Escape in a Qt dialog; it asks the same question as the Close button before the
// window goes.
void MainWindow::reject() {
    if (confirmClose()) {
        Dialog::reject();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused button, as in any dialog, and otherwise does nothing.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused != nullptr && focused->isEnabled()) {
            focused->click();
        }
        // Accepted in either case and not passed on, so the base class cannot press a default
        // button for it.
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}

// --- History ----------------------------------------------------------------------------------

void MainWindow::watchForSteps() {
    // After the change handlers, which were connected first: the record holds the choice.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        // A choice is complete at once, so each one is committed directly. Choosing the entry
        // already shown leaves the record equal, and commitStep ignores it.
        connect(box, &QComboBox::activated, this, [this, box] { commitControl(box); });
    }
    const auto pendingUntilFinished = [this](QLineEdit* edit, QWidget* control) {
        // Typing just marks the control as pending; the step is made when the edit is finished.
        // Ten keystrokes in one field are therefore one step and not ten.
        connect(edit, &QLineEdit::textEdited, this,
                [this, control] { m_pendingControl = control; });
        connect(edit, &QLineEdit::editingFinished, this, [this, control] {
            // Moving between the fields of one address is still the same edit.
            const QWidget* focus = QApplication::focusWidget();
            // For an address the control is the whole group of fields. Moving from the first octet
            // to the second leaves the focus inside it, so nothing is committed until the focus
            // leaves the group or is nowhere.
            if (m_pendingControl == control &&
                (focus == nullptr || (focus != control && !control->isAncestorOf(focus)))) {
                commitControl(control);
            }
        });
    };
    // Counts through the field numbers, so they must be consecutive and each have an edit in
    // editField; a null one would be passed to connect.
    for (int field = FieldScreenSaver; field <= FieldMinutes; ++field) {
        pendingUntilFinished(editField(field), editField(field));
    }
    for (int i = 0; i < IpAddressEdit::kOctetCount; ++i) {
        pendingUntilFinished(m_ipAddress->field(i), m_ipAddress);
    }
    for (QDateTimeEdit* when :
         {static_cast<QDateTimeEdit*>(m_date), static_cast<QDateTimeEdit*>(m_time)}) {
        connect(when, &QDateTimeEdit::dateTimeChanged, this, [this, when] {
            // The signal comes from code as well, so the focus or an open calendar is taken as the
            // sign of a user's change. A restore is left out even then, since the field may have
            // the focus during an undo.
            if (!m_restoring && (when->hasFocus() || (when->calendarWidget() != nullptr &&
                                                      when->calendarWidget()->isVisible()))) {
                m_pendingControl = when;
            }
        });
        connect(when, &QDateTimeEdit::editingFinished, this, [this, when] {
            if (m_pendingControl == when) {
                commitControl(when);
            }
        });
    }
    // The index alone does not cover the tooltips, which show the names of the next steps; the two
    // text signals keep those right.
    connect(m_history, &QUndoStack::indexChanged, this, &MainWindow::updateHistoryButtons);
    connect(m_history, &QUndoStack::undoTextChanged, this, &MainWindow::updateHistoryButtons);
    connect(m_history, &QUndoStack::redoTextChanged, this, &MainWindow::updateHistoryButtons);
}

void MainWindow::commitControl(QWidget* control) {
    commitStep(stepName(control));
}

void MainWindow::commitPending() {
    // Called before operations that read or replace the settings, because the edit being typed in
    // may not have lost the focus yet, for instance when a shortcut key starts them.
    if (m_pendingControl != nullptr) {
        commitControl(m_pendingControl);
    }
}

// Adds a step if the settings differ from the last recorded state. All changes since then go into
// this one step under the given name, which is why pending edits are committed before an editor
// opens.
void MainWindow::commitStep(const QString& name) {
    // Cleared before the tests, so that the edit is no longer pending even if it made no
    // difference or a restore is running.
    m_pendingControl = nullptr;
    if (m_restoring) {
        return;
    }
    // As a store would leave the record: a control's value counts before it is stored, and a
    // value the controls cannot show is no change.
    QByteArray now = recordAsStored();
    if (now == m_committed) {
        return;
    }
    // The stack calls redo at once, which the step ignores the first time. Steps that had been
    // undone are dropped, as a new one cannot be followed by them.
    m_history->push(new SettingsStep(*this, name, m_committed, now));
    // The step has received its own copy, so the array may be moved here; from now on changes are
    // measured against it.
    m_committed = std::move(now);
}

QString MainWindow::stepName(const QWidget* control) const {
    // The name the control is read by; its row label's text otherwise.
    QString name = control->accessibleName();
    if (name.isEmpty()) {
        // Mostly for the storing method's rows, whose labels change: updateLayout makes the
        // visible control the label's buddy, so the name is the text shown beside it.
        for (const QLabel* label : findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                name = label->text();
                break;
            }
        }
    }
    return name.trimmed();
}

QString MainWindow::buttonText(int id) const {
    const auto* button = control<QPushButton>(id);
    // An unknown button gives an empty text, so the step or status text just lacks its name.
    return button != nullptr ? button->text() : QString();
}

void MainWindow::undo() {
    // A value still being typed becomes a step first and is then the one undone, so the field
    // returns to what it held before the typing.
    commitPending();
    m_history->undo();
}

void MainWindow::redo() {
    // If this adds a step, the steps that could have been redone are gone and the next line does
    // nothing: the new edit wins over the undone ones.
    commitPending();
    m_history->redo();
}

void MainWindow::showChanges() {
    commitPending();
    const QByteArray now = recordAsStored();
    // Shared, because the report function below keeps using both records after this method has
    // returned; the comparison alone would not need that.
    const auto before = std::make_shared<SettingImage>();
    const auto after = std::make_shared<SettingImage>();
    // The saved bytes have exactly the size of a record, since takeAsUnmodified gets them from
    // recordAsStored.
    std::memcpy(before.get(), m_unmodified.constData(), sizeof(SettingImage));
    std::memcpy(after.get(), now.constData(), sizeof(SettingImage));
    const Locale& locale = m_codec.locale();
    const SettingsComparison comparison =
        compareSettings(*before, *after, locale, kSettingImageSize, shownEncoding(locale));
    if (comparison.equal()) {
        Prompter::instance().info(this, text({"変更はありません。", "No changes"}));
        return;
    }
    const QString subject =
        m_fileName.isEmpty() ? text({"工場出荷時の設定", "the factory settings"}) : m_fileName;
    auto* window = new CompareDialog(uiLang(), m_codePage, comparison, CompareDialog::Kind::Changes,
                                     subject, this);
    // The report of the changes as they were when the window opened.
    window->offerReport([window, before, after, locale, path = m_filePath, subject] {
        // Uses the captured records, path and subject, so edits made or files opened meanwhile do
        // not alter the report.
        exportPdfReport(window, *after, locale, path, true, before, subject);
    });
    showDifferencesWindow(window);
}

void MainWindow::restoreSettings(const QByteArray& record) {
    // Loading fills controls whose signals could otherwise mark an edit as pending or commit a
    // step, which would drop the steps still to be redone.
    m_restoring = true;
    std::memcpy(&image(), record.constData(), sizeof(SettingImage));
    // The restored record becomes the base for the next step. Without this, the next commit would
    // record the undo itself as a change.
    m_committed = record;
    loadSettings();
    updateLayout();
    m_restoring = false;
    m_pendingControl = nullptr;
    // Called directly instead of through the timer, so the mark and the fingerprint are right as
    // soon as the undo ends; it does nothing while a dialog blocks the window.
    updateModifiedMark();
}

void MainWindow::updateHistoryButtons() {
    auto* undoButton = control<QPushButton>(IdUndo);
    auto* redoButton = control<QPushButton>(IdRedo);
    // The stack's signals lead here, so the method copes with buttons that are not there instead
    // of relying on the order of construction.
    if (undoButton == nullptr || redoButton == nullptr) {
        return;
    }
    undoButton->setEnabled(m_history->canUndo());
    redoButton->setEnabled(m_history->canRedo());
    undoButton->setToolTip(m_history->canUndo()
                               ? text({"%1 を元に戻す", "Undo %1"}).arg(m_history->undoText())
                               : QString());
    redoButton->setToolTip(m_history->canRedo()
                               ? text({"%1 をやり直す", "Redo %1"}).arg(m_history->redoText())
                               : QString());
}

// --- Recent files, status line and tooltips ---------------------------------------------------

void MainWindow::fillRecentFilesMenu() {
    m_recentMenu->clear();
    const QStringList files = Profile().recentFiles();
    for (const QString& path : files) {
        QAction* action = m_recentMenu->addAction(shownFileName(QFileInfo(path).fileName()));
        // The entry itself shows just the file name; the full path in the tooltip tells files of
        // the same name in different folders apart.
        action->setToolTip(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    m_recentMenu->setToolTipsVisible(true);
    // Without recent files the menu would open empty, so the button is greyed.
    control<QPushButton>(IdRecentFiles)->setEnabled(!files.isEmpty());
}

void MainWindow::rememberRecentFile(const QString& path) {
    Profile().rememberRecentFile(path);
    fillRecentFilesMenu();
}

void MainWindow::openRecentFile(const QString& path) {
    // A missing file is taken off the list before the user is told, and the question about unsaved
    // changes is left out, as nothing will be replaced.
    if (!QFileInfo(path).isFile()) {
        Profile().forgetRecentFile(path);
        fillRecentFilesMenu();
        Prompter::instance().plain(
            this, text({"ファイルが見つからないため、一覧から外しました。\n%1",
                        "The file is no longer there and has been taken off the list.\n%1"})
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (confirmReplace()) {
        openSettingFile(path);
    }
}

void MainWindow::noteOutcome(const QString& outcome) {
    // An outcome reported while no recorder operation is named has nothing to stand beside and is
    // dropped.
    if (!m_runningOperation.isEmpty()) {
        noteOperation(m_runningOperation, outcome);
    }
}

void MainWindow::noteOperation(const QString& what, const QString& outcome) {
    // Hours and minutes only, placed between the operation and its outcome, as in "14:05: "
    // followed by the result.
    const QString when = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    control<QLabel>(IdStatusOperation)
        ->setText(what + u' ' + when + QStringLiteral(": ") + outcome);
}

// Takes the bytes from the caller, who has just computed them, so the trial store does not run a
// second time.
void MainWindow::updateStatusLine(const QByteArray& stored) {
    const QString file = m_fileName.isEmpty() ? text({"無題", "Untitled"}) : m_fileName;
    control<QLabel>(IdStatusFile)->setText(text({"ファイル: %1", "File: %1"}).arg(file));
    control<QLabel>(IdStatusFingerprint)
        ->setText(text({"フィンガープリント: %1", "Fingerprint: %1"})
                      .arg(settingsFingerprint(QByteArrayView(stored))));
    // Shows the address in the fields, which is the one the next operation stores and uses, even
    // before it has been stored.
    control<QLabel>(IdStatusAddress)
        ->setText(
            text({"レコーダ: %1", "Recorder: %1"}).arg(linkAddressText(m_ipAddress->address())));
    updateToolTips();
}

void MainWindow::updateToolTips() {
    // The tooltips name the current address and file, so they are rebuilt with each update of the
    // status line. Undo and redo are not in this table; updateHistoryButtons writes theirs.
    const QString address = linkAddressText(m_ipAddress->address());
    const QString file =
        m_fileName.isEmpty() ? QString::fromLatin1(kDefaultSettingFileName) : m_fileName;
    // Without a file the changes are counted from the factory settings the constructor loaded, so
    // the tooltip names those.
    const QString since =
        m_fileName.isEmpty() ? text({"工場出荷時の設定", "the factory settings"}) : m_fileName;
    struct Tip {
        int id;
        Label tip;
        QString arg;
    };
    const Tip tips[] = {
        {IdReadFile,
         {"設定ファイルまたは設定テキストを読み込みます",
          "Reads a setting file or a settings text"},
         {}},
        {IdWriteFile,
         {"設定を設定ファイル %1 などに書き出します",
          "Writes the settings to a setting file (%1 proposed)"},
         file},
        {IdExportCsv,
         {"設定を CSV レポートに書き出します", "Writes the settings as a CSV report"},
         {}},
        {IdExportPdf,
         {"設定の印刷用レポートを PDF に書き出します",
          "Writes the printable report of the settings as PDF"},
         {}},
        {IdCreateCfData,
         {"QUELD の空のデータファイルを CF カードに作成します",
          "Creates the recorder's empty data files on a CF card"},
         {}},
        {IdChanges,
         {"%1 と異なる設定を一覧にします", "Lists the settings that differ from %1"},
         since},
        {IdRecentFiles,
         {"最近読み書きした設定ファイルを読み込みます",
          "Reads one of the setting files last read or written"},
         {}},
        {IdOnlineRead,
         {"QUELD (%1) の設定を読み込みます", "Reads the settings of QUELD at %1"},
         address},
        {IdOnlineCompare,
         {"この設定と QUELD (%1) の設定を比較します",
          "Compares these settings with those of QUELD at %1"},
         address},
        {IdOnlineWriteAll,
         {"全ての設定を QUELD (%1) に書き出します", "Writes all settings to QUELD at %1"},
         address},
        {IdOnlineWriteRuntime,
         {"記録中に変更できる設定を QUELD (%1) に書き出します",
          "Writes the settings that may change while recording to QUELD at %1"},
         address},
        {IdRemoteStart,
         {"QUELD (%1) の記録を開始します", "Starts recording on QUELD at %1"},
         address},
        {IdRemoteStop,
         {"QUELD (%1) の記録を停止します", "Stops recording on QUELD at %1"},
         address},
    };
    for (const Tip& t : tips) {
        if (auto* button = control<QPushButton>(t.id)) {
            const QString tip = text(t.tip);
            // A tip without an argument has no %1, and QString::arg would complain about the
            // missing place, so it is set as it stands.
            button->setToolTip(t.arg.isEmpty() ? tip : tip.arg(t.arg));
        }
    }
}
