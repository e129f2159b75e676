#include "ui/main/MainWindow.h"

#include "core/record/NumberText.h"

#include "core/files/SettingFile.h"
#include "core/record/AnalogTypes.h"
#include "core/record/ChoiceLists.h"
#include "core/record/FactoryDefaults.h"
#include "ui/widgets/ChoiceListBox.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <ctime>
#include <iterator>
#include <optional>

namespace {

MainWindow* s_mainWindow = nullptr;

// Length limits of the six numeric edits (fields 1 to 6).
constexpr int kFieldLimits[6] = {2, 4, 4, 6, 2, 2};

constexpr int kChartSpeedsAt100Ms = 4;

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
    const std::int64_t fields[6] = {year - 1900, month - 1, day, hour, minute, second};
    for (const std::int64_t f : fields) {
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
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
}

} // namespace

// --- Construction -----------------------------------------------------------------------------

MainWindow::MainWindow(ImageSet& images, const DeviceText& codec, const LocalCodePage& codePage,
                       EditorHooks hooks, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_images(images), m_codec(codec), m_codePage(codePage),
      m_hooks(std::move(hooks)) {
    if (s_mainWindow == nullptr) {
        s_mainWindow = this;
    }
    QIcon icon(QStringLiteral(":/res/queldbld.png"));
    icon.addFile(QStringLiteral(":/res/queldbld-32.png"));
    setWindowIcon(icon);
    setWindowTitle(QStringLiteral("QUELDBLD V1.00.03"));

    buildWindow();
    applyLanguage();
    fillFixedLists();
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    factoryReset(image(), m_codec);
    LoadSettings();
    UpdateLayout();
}

MainWindow::~MainWindow() {
    if (s_mainWindow == this) {
        s_mainWindow = nullptr;
    }
}

MainWindow* MainWindow::mainWindow() {
    return s_mainWindow;
}

void MainWindow::buildWindow() {
    // Builders for the pieces of the window; English is the construction text.
    const auto group = [this](int id, const char* en, const char* ja) {
        auto* box = reg(id, new QGroupBox(QString::fromUtf8(en), this));
        setJapaneseText(box, QString::fromUtf8(ja));
        return box;
    };
    const auto label = [this](int id, const char* en, const char* ja) {
        auto* l = reg(id, new QLabel(QString::fromUtf8(en), this));
        if (ja != nullptr) {
            setJapaneseText(l, QString::fromUtf8(ja));
        }
        return l;
    };
    const auto list = [this](int id) {
        auto* box = reg(id, new QComboBox(this));
        box->setEditable(false);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        return box;
    };
    const auto numberEdit = [this](int id, int limit) {
        auto* edit = reg(id, new QLineEdit(this));
        edit->setMaxLength(limit);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    };
    const auto button = [this](int id, const char* en, const char* ja, bool available) {
        auto* b = reg(id, new QPushButton(QString::fromUtf8(en), this));
        setJapaneseText(b, QString::fromUtf8(ja));
        b->setAutoDefault(false);
        b->setEnabled(available);
        return b;
    };
    const auto settingsGrid = [](QGroupBox* box) {
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        grid->setVerticalSpacing(4);
        return grid;
    };
    const auto row = [](QGridLayout* grid, QLabel* l, QWidget* control) {
        // An empty grid still counts one row.
        const int r = grid->count() == 0 ? 0 : grid->rowCount();
        grid->addWidget(l, r, 0);
        grid->addWidget(control, r, 1);
    };
    // Controls that come and go keep their place, so the window never jumps.
    const auto keepPlace = [](QWidget* w) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    };

    // Basic setting
    QGroupBox* basic = group(1425, "Basic setting", "基本情報");
    {
        auto* grid = settingsGrid(basic);
        m_inputChannel = list(1114);
        row(grid, label(1063, "Input channel", "入力ﾁｬﾈﾙ数"), m_inputChannel);
    }

    // System
    QGroupBox* system = group(1000, "System", "ｼｽﾃﾑ設定");
    {
        auto* grid = settingsGrid(system);
        m_operationMode = list(1001);
        row(grid, label(1002, "Operating mode", "動作ﾓｰﾄﾞ"), m_operationMode);
        m_tempUnit = list(1006);
        m_tempUnitLabel = label(1010, "Temperature unit", "温度単位");
        row(grid, m_tempUnitLabel, m_tempUnit);
        m_startMode = list(1007);
        row(grid, label(1011, "Start mode", "ｽﾀｰﾄﾓｰﾄﾞ"), m_startMode);
        m_dataForm = list(1008);
        row(grid, label(1012, "Data storing form", "ﾃﾞｰﾀ形式"), m_dataForm);
        m_overwrite = list(1134);
        row(grid, label(1132, "Data overwrite", "ﾃﾞｰﾀﾌｧｲﾙ上書"), m_overwrite);

        m_screenSaver = numberEdit(1015, kFieldLimits[0]);
        auto* saver = new QWidget(this);
        auto* saverRow = new QHBoxLayout(saver);
        saverRow->setContentsMargins(0, 0, 0, 0);
        saverRow->addWidget(m_screenSaver, 1);
        saverRow->addWidget(label(1014, "Min.", "分"));
        row(grid, label(1013, "Screen saver", "ｽｸﾘｰﾝｾｰﾊﾞｰ"), saver);

        m_ipAddress = reg(1018, new IpAddressEdit(this));
        row(grid, label(1016, "IP address", "IPｱﾄﾞﾚｽ"), m_ipAddress);
        m_subnetMask = reg(1501, new IpAddressEdit(this));
        QLabel* subnetLabel = label(1500, "Subnet mask", "ｻﾌﾞﾈｯﾄﾏｽｸ");
        row(grid, subnetLabel, m_subnetMask);
        m_gateway = reg(1503, new IpAddressEdit(this));
        QLabel* gatewayLabel = label(1502, "Default gw", "ﾃﾞﾌｫﾙﾄGW");
        row(grid, gatewayLabel, m_gateway);
        // Room for four three-digit fields and their dots, however wide the fields would grow.
        const int ipWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.0000.0000.0000"));
        for (IpAddressEdit* ip : {m_ipAddress, m_subnetMask, m_gateway}) {
            ip->setMaximumWidth(std::max(ip->minimumSizeHint().width(), ipWidth + 24));
        }
        // These two only show what the record holds.
        for (QWidget* w : {static_cast<QWidget*>(subnetLabel), static_cast<QWidget*>(m_subnetMask),
                           static_cast<QWidget*>(gatewayLabel), static_cast<QWidget*>(m_gateway)}) {
            w->setEnabled(false);
        }
        m_touchBeep = list(1094);
        row(grid, label(1067, "Touch panel beep", "ﾀｯﾁﾊﾟﾈﾙﾋﾞｰﾌﾟ音"), m_touchBeep);
    }

    // Data storing method: the interval, the method, then six rows whose content depends on it.
    QGroupBox* storing = group(1044, "Data storing method", "収録設定");
    {
        auto* grid = settingsGrid(storing);
        m_interval = list(1004);
        QLabel* intervalLabel = label(1009, "Storing interval", "収録周期");
        row(grid, intervalLabel, m_interval);
        m_storeMode = list(1048);
        QLabel* modeLabel = label(1046, "Storing setting", "収録方法");
        row(grid, modeLabel, m_storeMode);

        constexpr int kRowLabelIds[6] = {1050, 1052, 1054, 1056, 1057, 1122};
        for (int i = 0; i < 6; ++i) {
            m_rowLabels[i] = label(kRowLabelIds[i], "", nullptr);
            keepPlace(m_rowLabels[i]);
            grid->addWidget(m_rowLabels[i], i + 2, 0);
        }
        m_trigSignal = list(1124);
        m_repeat = list(1071);
        m_threshold = numberEdit(1066, kFieldLimits[3]);
        m_date = reg(1073, new QDateEdit(this));
        m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        m_date->setCalendarPopup(true);
        m_analogCondition = list(1064);
        m_discreteCondition = list(1126);
        m_time = reg(1075, new QTimeEdit(this));
        m_trigPen = list(1065);
        m_hours = numberEdit(1077, kFieldLimits[4]);
        m_pretrigger = numberEdit(1068, kFieldLimits[1]);
        m_minutes = numberEdit(1079, kFieldLimits[5]);
        m_posttrigger = numberEdit(1069, kFieldLimits[2]);
        const std::pair<QWidget*, int> placed[] = {
            {m_trigSignal, 2}, {m_repeat, 2},          {m_threshold, 3},
            {m_date, 3},       {m_analogCondition, 4}, {m_discreteCondition, 4},
            {m_time, 4},       {m_trigPen, 5},         {m_hours, 5},
            {m_pretrigger, 6}, {m_minutes, 6},         {m_posttrigger, 7}};
        for (const auto& [w, r] : placed) {
            keepPlace(w);
            grid->addWidget(w, r, 1);
        }

        // The label column fits the longest text any method shows, so it never changes width.
        int widest = 0;
        const QFontMetrics metrics(m_rowLabels[0]->font());
        for (int mode = 0; mode <= 4; ++mode) {
            for (int variant = 0; variant <= 1; ++variant) {
                for (const char* text : rowLabelTexts(mode, variant, variant, uiLang())) {
                    widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(text)));
                }
            }
        }
        grid->setColumnMinimumWidth(0, widest + 4);
    }

    // Hardware configuration
    QGroupBox* hardware = group(1373, "Hardware configuration", "ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ");
    {
        auto* grid = settingsGrid(hardware);
        m_adcSpeed = list(1110);
        m_adcSpeedLabel = label(1099, "ADC speed", "AD変換ﾀｲﾌﾟ");
        row(grid, m_adcSpeedLabel, m_adcSpeed);
        m_lineFilter = list(1112);
        m_lineFilterLabel = label(1106, "Line noise filter", "ﾗｲﾝﾉｲｽﾞﾌｨﾙﾀ");
        row(grid, m_lineFilterLabel, m_lineFilter);
    }

    // Display setting
    QGroupBox* display = group(1024, "Display setting", "表示設定");
    {
        auto* grid = settingsGrid(display);
        m_chartSpeed = list(1034);
        row(grid, label(1020, "Chart speed", "ﾁｬｰﾄｽﾋﾟｰﾄﾞ"), m_chartSpeed);
        m_graphDirection = list(1036);
        row(grid, label(1022, "Graph direction", "ｸﾞﾗﾌ表示方向"), m_graphDirection);
        m_digitalType = list(1038);
        row(grid, label(1026, "Digital display type", "ﾃﾞｼﾞﾀﾙ値表示ﾀｲﾌﾟ"), m_digitalType);
        m_digitalMode = list(1040);
        m_digitalModeLabel = label(1029, "Digital display", "ﾃﾞｼﾞﾀﾙ表示");
        row(grid, m_digitalModeLabel, m_digitalMode);
        m_fileUsage = list(1042);
        row(grid, label(1032, "Data file used volume", "ﾃﾞｰﾀﾌｧｲﾙ使用容量"), m_fileUsage);
        m_penCount = list(1059);
        row(grid, label(1061, "Display pen number", "画面表示点数"), m_penCount);
        m_penCountOv = list(1118);
        row(grid, label(1116, "                         (OV)", "         (OV)"), m_penCountOv);
        m_autoPenSwitch = list(1130);
        row(grid, label(1128, "Auto pen switching", "１ペン表示の自動切替"), m_autoPenSwitch);
        m_chartColor = list(1138);
        row(grid, label(1136, "Chart color", "ｸﾞﾗﾃﾞｰｼｮﾝﾀｲﾌﾟ"), m_chartColor);
    }

    // Error output
    QGroupBox* error = group(1368, "Error output", "異常時出力設定");
    {
        auto* grid = settingsGrid(error);
        m_errEnable = list(1103);
        row(grid, label(1096, "Enable/Disable", "有効／無効"), m_errEnable);
        m_contactLogic = list(1108);
        m_contactLogicLabel = label(1101, "Contact logic", "異常時出力信号");
        keepPlace(m_contactLogic);
        keepPlace(m_contactLogicLabel);
        row(grid, m_contactLogicLabel, m_contactLogic);
    }

    // File operation
    QGroupBox* files = group(1338, "File operation", "ﾌｧｲﾙ操作ﾎﾞﾀﾝ群");
    {
        auto* column = new QVBoxLayout(files);
        auto* read = button(1340, "Read setting file", "設定ﾌｧｲﾙ読込み", true);
        auto* write = button(1342, "Write setting file", "設定ﾌｧｲﾙ書出し", true);
        auto* csv =
            button(1346, "Export setting to CSV", "設定ﾌｧｲﾙ CSV出力", bool(m_hooks.exportCsv));
        auto* cf = button(1361, "Create CF Data", "CF ﾃﾞｰﾀﾌｧｲﾙ作成", bool(m_hooks.createCfData));
        for (QPushButton* b : {read, write, csv, cf}) {
            column->addWidget(b);
        }
        column->addStretch();
        connect(read, &QPushButton::clicked, this, &MainWindow::ReadSettingFile);
        connect(write, &QPushButton::clicked, this, &MainWindow::WriteSettingFile);
        connect(csv, &QPushButton::clicked, this, &MainWindow::OnExportCsv);
        connect(cf, &QPushButton::clicked, this, &MainWindow::OnCreateCfData);
    }

    // Pen && Alarm: individual editors on the left, their bundle counterparts beside them.
    QGroupBox* pens = group(1081, "Pen && Alarm", "設定操作ﾎﾞﾀﾝ群");
    {
        auto* grid = new QGridLayout(pens);
        auto* comment = button(1165, "Comment", "ｺﾒﾝﾄ設定", bool(m_hooks.comment));
        auto* inputOne = button(1084, "Input pen setting (Individual)", "入力ﾍﾟﾝ設定（個別）",
                                bool(m_hooks.penIndividual));
        auto* functionOne = button(1086, "Function pen setting (Individual)", "演算ﾍﾟﾝ設定（個別）",
                                   bool(m_hooks.penIndividual));
        auto* inputAll = button(1088, "Input pen setting (Bundle)", "入力ﾍﾟﾝ設定（一括）",
                                bool(m_hooks.inputPenBundle));
        auto* functionAll = button(1090, "Function pen setting (Bundle)", "演算ﾍﾟﾝ設定（一括）",
                                   bool(m_hooks.functionPenBundle));
        auto* alarmOne = button(1092, "Alarm setting (Individual)", "ｱﾗｰﾑ設定（個別）",
                                bool(m_hooks.alarmIndividual));
        auto* alarmAll =
            button(1161, "Alarm setting (Bundle)", "ｱﾗｰﾑ設定（一括）", bool(m_hooks.alarmBundle));
        auto* displayPens =
            button(1163, "Select display pens", "表示ﾍﾟﾝ選択", bool(m_hooks.displayPens));
        grid->addWidget(comment, 0, 0);
        grid->addWidget(inputOne, 1, 0);
        grid->addWidget(inputAll, 1, 1);
        grid->addWidget(functionOne, 2, 0);
        grid->addWidget(functionAll, 2, 1);
        grid->addWidget(alarmOne, 3, 0);
        grid->addWidget(alarmAll, 3, 1);
        grid->addWidget(displayPens, 4, 0);
        grid->setRowStretch(5, 1);
        connect(comment, &QPushButton::clicked, this, &MainWindow::OnComment);
        connect(inputOne, &QPushButton::clicked, this, &MainWindow::OnInputPenIndividual);
        connect(functionOne, &QPushButton::clicked, this, &MainWindow::OnFunctionPenIndividual);
        connect(inputAll, &QPushButton::clicked, this, &MainWindow::OnInputPenBundle);
        connect(functionAll, &QPushButton::clicked, this, &MainWindow::OnFunctionPenBundle);
        connect(alarmOne, &QPushButton::clicked, this, &MainWindow::OnAlarmIndividual);
        connect(alarmAll, &QPushButton::clicked, this, &MainWindow::OnAlarmBundle);
        connect(displayPens, &QPushButton::clicked, this, &MainWindow::OnSelectDisplayPens);
    }

    // Online operation
    QGroupBox* online = group(1326, "Online operation", "ｵﾝﾗｲﾝ操作ﾎﾞﾀﾝ群");
    {
        auto* column = new QVBoxLayout(online);
        const bool linked = bool(m_hooks.linkExchange);
        auto* read = button(1328, "Read", "読み込み", linked);
        auto* writeAll = button(1330, "Write (All)", "書き出し（全て）", linked);
        auto* writeRuntime = button(1332, "Write(Runtime)", "書き出し（実行時）", linked);
        auto* start = button(1334, "Remote start", "ﾘﾓｰﾄｽﾀｰﾄ", linked);
        auto* stop = button(1336, "Remote stop", "ﾘﾓｰﾄｽﾄｯﾌﾟ", linked);
        for (QPushButton* b : {read, writeAll, writeRuntime, start, stop}) {
            column->addWidget(b);
        }
        column->addStretch();
        connect(read, &QPushButton::clicked, this, &MainWindow::OnOnlineRead);
        connect(writeAll, &QPushButton::clicked, this, &MainWindow::OnOnlineWriteAll);
        connect(writeRuntime, &QPushButton::clicked, this, &MainWindow::OnOnlineWriteRuntime);
        connect(start, &QPushButton::clicked, this, &MainWindow::OnRemoteStart);
        connect(stop, &QPushButton::clicked, this, &MainWindow::OnRemoteStop);
    }

    auto* close = button(1154, "Close", "閉じる", true);
    connect(close, &QPushButton::clicked, this, &MainWindow::OnClose);

    // Three columns of settings groups, the button groups below them.
    auto* top = new QVBoxLayout(this);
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

    // Change handlers: a user's choice or keystroke only, never a value set from code.
    connect(m_interval, &QComboBox::activated, this, &MainWindow::OnSelchangeStoringInterval);
    connect(m_inputChannel, &QComboBox::activated, this, &MainWindow::OnSelchangeInputChannel);
    connect(m_chartSpeed, &QComboBox::activated, this, &MainWindow::OnSelchangeChartSpeed);
    connect(m_storeMode, &QComboBox::activated, this, &MainWindow::OnSelchangeStoringSetting);
    for (QComboBox* box : {m_graphDirection, m_repeat, m_errEnable, m_trigSignal}) {
        connect(box, &QComboBox::activated, this, &MainWindow::OnSelchangeLayoutList);
    }
    const std::pair<QLineEdit*, std::pair<int, int>> filters[] = {
        {m_screenSaver, {0, 1}}, {m_pretrigger, {0, 2}}, {m_posttrigger, {0, 3}},
        {m_threshold, {1, 4}},   {m_hours, {0, 5}},      {m_minutes, {0, 6}}};
    for (const auto& [edit, how] : filters) {
        const auto [mode, field] = how;
        connect(edit, &QLineEdit::textEdited, this,
                [this, mode, field] { FilterEditField(mode, field); });
    }
}

void MainWindow::fillFixedLists() {
    const int lang = uiLang();
    m_inputChannel->clear();
    for (const char* entry : {"2 ch", "6 ch", "12 ch"}) {
        m_inputChannel->addItem(QString::fromLatin1(entry));
    }
    const std::pair<QComboBox*, ChoiceList> lists[] = {
        {m_operationMode, ChoiceList::OperationMode},
        {m_interval, ChoiceList::Sampling},
        {m_tempUnit, ChoiceList::TempUnit},
        {m_startMode, ChoiceList::StartMode},
        {m_dataForm, ChoiceList::DataForm},
        {m_overwrite, ChoiceList::Overwrite},
        {m_graphDirection, ChoiceList::GraphDirection},
        {m_digitalType, ChoiceList::DigitalType},
        {m_digitalMode, ChoiceList::DigitalMode},
        {m_fileUsage, ChoiceList::DataFileUsage},
        {m_touchBeep, ChoiceList::TouchBeep},
        {m_penCount, ChoiceList::PenCount},
        {m_penCountOv, ChoiceList::PenCountOv},
        {m_autoPenSwitch, ChoiceList::AutoPenSwitch},
        {m_chartColor, ChoiceList::ChartColor},
        {m_storeMode, ChoiceList::StoreMode},
        {m_trigSignal, ChoiceList::TrigSignalKind},
        {m_analogCondition, ChoiceList::TrigAnalogCondition},
        {m_repeat, ChoiceList::TimedRepeat},
        {m_errEnable, ChoiceList::ErrOutputEnable},
        {m_contactLogic, ChoiceList::ErrContactLogic},
        {m_adcSpeed, ChoiceList::AdcSpeed},
        {m_lineFilter, ChoiceList::LineFilter}};
    for (const auto& [box, number] : lists) {
        fillOptionList(box, number, lang);
    }
}

// --- Loading ----------------------------------------------------------------------------------

void MainWindow::setEditText(QLineEdit* edit, int limit, const QString& text) {
    // A longer stored text is shown whole, as it stands; typing can then only shorten it.
    edit->setMaxLength(std::max<int>(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

std::string MainWindow::editText(const QLineEdit* edit) const {
    return m_codePage.fromUi(edit->text());
}

void MainWindow::LoadSettings() {
    const SettingImage& s = image();

    const int channelPos = channelIndex(s.sysInputChannels);
    const int channels = channelsForIndex(channelPos);
    m_inputChannel->setCurrentIndex(channelPos);
    m_shownChannelIndex = channelPos;

    const int intervalPos = samplingIndex(s.storeSamplingMs);
    m_operationMode->setCurrentIndex(s.sysOperationMode);
    m_interval->setCurrentIndex(intervalPos);
    m_tempUnit->setCurrentIndex(s.sysTempUnit);
    m_startMode->setCurrentIndex(s.sysStartMode);
    m_dataForm->setCurrentIndex(s.storeDataForm);
    m_overwrite->setCurrentIndex(s.storeOverwrite);

    setEditText(m_screenSaver, kFieldLimits[0], QString::number(s.dispScreenSaverMin));

    m_ipAddress->setAddress(octets(s.netIpAddress));
    m_subnetMask->setAddress(octets(s.netSubnetMask));
    if (s.netGatewayEnable != 0) {
        m_gateway->setAddress(octets(s.netGateway));
    } else {
        m_gateway->clear();
    }

    // The fastest interval allows only the four fastest chart speeds.
    m_chartSpeed->clear();
    const auto speeds = ChoiceLists::entries(ChoiceList::ChartSpeed, uiLang());
    const std::size_t speedCount = intervalPos == 0
                                       ? std::min<std::size_t>(kChartSpeedsAt100Ms, speeds.size())
                                       : speeds.size();
    for (std::size_t i = 0; i < speedCount; ++i) {
        m_chartSpeed->addItem(utf8(speeds[i]));
    }
    int chartSpeed = s.dispChartSpeed;
    if (intervalPos == 0 && static_cast<std::uint32_t>(chartSpeed) >= kChartSpeedsAt100Ms) {
        chartSpeed = kChartSpeedsAt100Ms - 1;
    }
    m_chartSpeed->setCurrentIndex(chartSpeed);

    m_graphDirection->setCurrentIndex(s.dispGraphDirection);
    m_digitalType->setCurrentIndex(s.dispDigitalType);
    m_digitalMode->setCurrentIndex(s.dispDigitalMode);
    m_fileUsage->setCurrentIndex(s.dispDataFileUsage);
    m_touchBeep->setCurrentIndex(s.dispTouchBeep);
    m_penCount->setCurrentIndex(s.dispPenCount);
    m_penCountOv->setCurrentIndex(s.dispPenCountOv);
    m_autoPenSwitch->setCurrentIndex(s.dispAutoPenSwitch);
    m_chartColor->setCurrentIndex(s.dispChartColor);

    m_storeMode->setCurrentIndex(s.storeMode);
    m_trigSignal->setCurrentIndex(s.trigSignalKind);
    // Remote Trigger stores "while ON/OFF", Event recording a rising or falling edge.
    fillOptionList(m_discreteCondition,
                   s.storeMode == 2 ? ChoiceList::TrigDiscreteMode2 : ChoiceList::TrigDiscreteMode3,
                   uiLang());
    m_discreteCondition->setCurrentIndex(s.trigDiscreteCondition);
    m_analogCondition->setCurrentIndex(s.trigAnalogCondition);

    loadTriggerPenList(channels);

    setEditText(m_pretrigger, kFieldLimits[1], QString::number(s.trigPretrigger));
    setEditText(m_posttrigger, kFieldLimits[2], QString::number(s.trigPosttrigger));
    setEditText(m_threshold, kFieldLimits[3], m_codePage.toUi(numberText(s.trigThresholdText)));

    m_repeat->setCurrentIndex(s.timedRepeat);
    loadTimedStart();
    setEditText(m_hours, kFieldLimits[4], QString::number(s.timedDurationHours));
    setEditText(m_minutes, kFieldLimits[5], QString::number(s.timedDurationMinutes));

    m_errEnable->setCurrentIndex(s.errOutputEnable);
    m_contactLogic->setCurrentIndex(s.errContactLogic);
    m_adcSpeed->setCurrentIndex(s.hwAdcSpeed);
    m_lineFilter->setCurrentIndex(s.hwLineFilter);
}

void MainWindow::loadTriggerPenList(int channels) {
    const SettingImage& s = image();
    m_trigPen->clear();
    m_triggerPenMap.clear();
    int selected = 0;
    for (int p = 0; p < kPenCount; ++p) {
        // Analog inputs in use and numeric function pens; never the ON/OFF input, logic or
        // anemoscope pens, nor a disabled pen.
        const bool candidate =
            p < kInputPenSlots ? p < channels : s.fnCalcType[p - kInputPenSlots] < 11;
        if (!candidate || s.penEnable[p] != 1) {
            continue;
        }
        if (p == s.trigPenIndex) {
            selected = static_cast<int>(m_triggerPenMap.size());
        }
        m_trigPen->addItem(m_codePage.toUi(m_codec.toLocalText(s.penTag[p], kTagChars)));
        m_triggerPenMap.push_back(p);
    }
    m_trigPen->setCurrentIndex(m_triggerPenMap.empty() ? -1 : selected);
}

void MainWindow::loadTimedStart() {
    const SettingImage& s = image();
    QDateTime when = QDateTime::fromSecsSinceEpoch(0);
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

std::array<const char*, 6> MainWindow::rowLabelTexts(std::int32_t storeMode,
                                                     std::int32_t trigSignalKind,
                                                     std::int32_t timedRepeat, int uiLang) {
    const bool ja = uiLang == 0;
    const auto t = [ja](const char* japanese, const char* english) {
        return ja ? japanese : english;
    };
    const char* none = "";
    const bool discrete = trigSignalKind == 1;
    switch (storeMode) {
    case 2:
    case 3: {
        std::array<const char*, 6> rows = {t("検出信号", "Discrete/Analog"),
                                           discrete ? none : t("条件", "Threshold"),
                                           t("比較", "Condition"),
                                           discrete ? none : t("対象ﾍﾟﾝ番号", "Pen number"),
                                           none,
                                           none};
        if (storeMode == 3) {
            rows[4] = t("プレトリガ", "Pretrigger");
            rows[5] = t("ポストトリガ", "Posttrigger");
        }
        return rows;
    }
    case 4:
        return {t("方法", "Condition"),         timedRepeat == 0 ? t("指定日", "Date") : none,
                t("指定時間", "Time"),          t("収録時間", "Storing hours"),
                t("収録分", "Storing minutes"), none};
    default:
        // No Storing, Normal, and any value only a damaged file can hold.
        return {none, none, none, none, none, none};
    }
}

void MainWindow::UpdateLayout() {
    const SettingImage& s = image();

    const bool tempUnitUsed = s.storeSamplingMs >= 500;
    m_tempUnitLabel->setEnabled(tempUnitUsed);
    m_tempUnit->setEnabled(tempUnitUsed);

    m_subnetMask->setEnabled(false);
    m_gateway->setEnabled(false);

    const bool perpendicular = s.dispGraphDirection == 0;
    m_digitalModeLabel->setEnabled(perpendicular);
    m_digitalMode->setEnabled(perpendicular);

    const auto texts = rowLabelTexts(s.storeMode, s.trigSignalKind, s.timedRepeat, uiLang());
    for (int i = 0; i < 6; ++i) {
        const QString text = QString::fromUtf8(texts[i]);
        if (text.isEmpty()) {
            m_rowLabels[i]->hide();
        } else {
            m_rowLabels[i]->setText(text);
            m_rowLabels[i]->show();
        }
    }

    // A signal kind other than Discrete is treated as Analog, as the row labels are.
    const bool trigger = s.storeMode == 2 || s.storeMode == 3;
    const bool discrete = s.trigSignalKind == 1;
    const bool analog = !discrete;
    const bool timed = s.storeMode == 4;
    const bool oneTime = s.timedRepeat == 0;
    m_trigSignal->setVisible(trigger);
    m_repeat->setVisible(timed);
    m_threshold->setVisible(trigger && analog);
    m_date->setVisible(timed && oneTime);
    m_analogCondition->setVisible(trigger && analog);
    m_discreteCondition->setVisible(trigger && discrete);
    m_time->setVisible(timed);
    m_trigPen->setVisible(trigger && analog);
    m_hours->setVisible(timed);
    m_pretrigger->setVisible(s.storeMode == 3);
    m_minutes->setVisible(timed);
    m_posttrigger->setVisible(s.storeMode == 3);

    // Above 1 s the pretrigger stays in view but cannot be edited.
    m_pretrigger->setEnabled(s.storeMode == 3 && s.storeSamplingMs <= 1000);
    m_rowLabels[4]->setEnabled(!(s.storeMode == 3 && s.storeSamplingMs > 1000));

    const bool errorOutput = s.errOutputEnable != 0;
    m_contactLogicLabel->setVisible(errorOutput);
    m_contactLogic->setVisible(errorOutput);

    // What the interval list shows counts here, not the record.
    const bool slowerThan100Ms = samplingMsForIndex(m_interval->currentIndex()) > 100;
    m_adcSpeedLabel->setEnabled(slowerThan100Ms);
    m_adcSpeed->setEnabled(slowerThan100Ms);
    m_lineFilterLabel->setEnabled(slowerThan100Ms);
    m_lineFilter->setEnabled(slowerThan100Ms);
}

// --- Rules ------------------------------------------------------------------------------------

QLineEdit* MainWindow::editField(int field) const {
    switch (field) {
    case 1:
        return m_screenSaver;
    case 2:
        return m_pretrigger;
    case 3:
        return m_posttrigger;
    case 4:
        return m_threshold;
    case 5:
        return m_hours;
    case 6:
        return m_minutes;
    default:
        return nullptr;
    }
}

void MainWindow::FilterEditField(int mode, int field) {
    QLineEdit* edit = editField(field);
    if (edit == nullptr) {
        return;
    }
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    QString kept;
    int keptCursor = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool digit = c >= u'0' && c <= u'9';
        const bool numberChar = c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
        if (digit || (mode == 1 && numberChar)) {
            kept.append(QChar(c));
        } else if (i < cursor) {
            --keptCursor;
        }
    }
    // A longer loaded text may only shrink back to the limit. Changing the limit puts the cursor
    // at the end, so it comes first.
    const int limit = std::max<int>(kFieldLimits[field - 1], static_cast<int>(kept.size()));
    if (edit->maxLength() != limit) {
        edit->setMaxLength(limit);
        edit->setCursorPosition(cursor);
    }
    if (kept != text) {
        edit->setText(kept);
        edit->setCursorPosition(keptCursor);
    }
}

void MainWindow::ApplyIntervalLimits() {
    SettingImage& s = image();
    const int channels = channelsForIndex(m_inputChannel->currentIndex());
    const std::int32_t period = samplingMsForIndex(m_interval->currentIndex());

    // Slots beyond the ON/OFF input are not in use; the ON/OFF input keeps its setting.
    for (int p = channels + 1; p < kInputPenSlots; ++p) {
        s.penEnable[p] = 0;
    }
    if (period != 100) {
        return;
    }
    // At 100 ms the recorder measures voltages only and computes no F value.
    const AnalogTypes::Range range = AnalogTypes::defaultRange(0, m_tempUnit->currentIndex());
    const std::string low(range.low);
    const std::string high(range.high);
    for (int p = 0; p < channels && p < kInputPenSlots; ++p) {
        if (static_cast<std::uint32_t>(s.inAnalogType[p]) < AnalogTypes::kVoltageRowCount) {
            continue;
        }
        s.inAnalogType[p] = 0;
        setNumberText(s.inInputLowText[p], low);
        setNumberText(s.inEngLowText[p], low);
        setNumberText(s.inInputHighText[p], high);
        setNumberText(s.inEngHighText[p], high);
        s.inInputLow[p] = decimalValue(low);
        s.inEngLow[p] = decimalValue(low);
        s.inInputHigh[p] = decimalValue(high);
        s.inEngHigh[p] = decimalValue(high);
    }
    for (std::int32_t& calc : s.fnCalcType) {
        if (calc == 10) {
            calc = 0;
        }
    }
}

void MainWindow::displayPenNumberRule(int oldChannels, int newChannels) {
    int k = m_penCount->currentIndex();
    if (oldChannels >= 6 && newChannels < 6 && k < 2) {
        ++k;
    }
    if (oldChannels < 6 && newChannels >= 6 && k > 0) {
        --k;
    }
    // Two channels never show six pens.
    if (newChannels == 2 && k == 2) {
        k = 1;
    }
    m_penCount->setCurrentIndex(k);
}

// --- Storing ----------------------------------------------------------------------------------

bool MainWindow::failCheck(const char* japanese, const char* english, QWidget* focus) {
    Prompter::instance().message(this, tr2(japanese, english), MessageButtons::Ok,
                                 MessageIcon::None);
    focus->setFocus(Qt::OtherFocusReason);
    return true;
}

int MainWindow::StoreSettings(bool skipChecks) {
    const int storeMode = m_storeMode->currentIndex();
    const int signal = m_trigSignal->currentIndex();
    const std::string screenSaver = editText(m_screenSaver);
    const std::string threshold = editText(m_threshold);
    const std::string pretrigger = editText(m_pretrigger);
    const std::string posttrigger = editText(m_posttrigger);
    const std::string hours = editText(m_hours);
    const std::string minutes = editText(m_minutes);

    if (!skipChecks) {
        const auto outside = [](const std::string& text, int low, int high) {
            const std::int32_t v = leadingInt(text);
            return v < low || v > high;
        };
        if (screenSaver.empty()) {
            failCheck("ｽｸﾘｰﾝｾｰﾊﾞｰが設定されていません。", "The Screen saver is not set.",
                      m_screenSaver);
            return 1;
        }
        if ((storeMode == 2 || storeMode == 3) && signal == 0 && threshold.empty()) {
            failCheck("条件が設定されていません。", "The Threshold is not set.", m_threshold);
            return 1;
        }
        if (storeMode == 3) {
            // Checked even while the edit is greyed by a slow storing interval.
            if (pretrigger.empty()) {
                failCheck("プレトリガが設定されていません。", "The Pretrigger is not set.",
                          m_pretrigger);
                return 1;
            }
            if (outside(pretrigger, 0, 1200)) {
                failCheck("0-1200を入力して下さい。", "available to use from 0 to 1200.",
                          m_pretrigger);
                return 1;
            }
            if (posttrigger.empty()) {
                failCheck("ポストトリガが設定されていません。", "The Posttrigger is not set.",
                          m_posttrigger);
                return 1;
            }
            if (outside(posttrigger, 0, 1200)) {
                failCheck("0-1200を入力して下さい。", "available to use from 0 to 1200.",
                          m_posttrigger);
                return 1;
            }
        }
        if (storeMode == 4) {
            if (hours.empty()) {
                failCheck("時間が設定されていません。", "The Storing hours is not set.", m_hours);
                return 1;
            }
            if (outside(hours, 0, 23)) {
                failCheck("時間は、0-23を入力して下さい。",
                          "Hour are available to use from 0 to 23.", m_hours);
                return 1;
            }
            if (minutes.empty()) {
                failCheck("分が設定されていません。", "The Storing minutes is not set.", m_minutes);
                return 1;
            }
            if (outside(minutes, 0, 59)) {
                failCheck("分は、0-59を入力して下さい。",
                          "Minute are available to use from 0 to 59.", m_minutes);
                return 1;
            }
        }
    }

    SettingImage& s = image();
    s.sysInputChannels = channelsForIndex(m_inputChannel->currentIndex());
    s.sysOperationMode = lowByte(m_operationMode->currentIndex());
    s.storeSamplingMs = samplingMsForIndex(m_interval->currentIndex());
    s.sysTempUnit = m_tempUnit->currentIndex();
    s.sysStartMode = m_startMode->currentIndex();
    s.storeDataForm = lowByte(m_dataForm->currentIndex());
    s.storeOverwrite = lowByte(m_overwrite->currentIndex());

    s.dispScreenSaverMin = leadingInt(screenSaver);

    // The subnet mask and the gateway are only shown here, never stored.
    const std::array<int, 4> ip = m_ipAddress->address();
    for (int i = 0; i < 4; ++i) {
        s.netIpAddress[i] = ip[i];
    }

    s.dispChartSpeed = m_chartSpeed->currentIndex();
    // A horizontal chart always shows its digital values.
    if (m_graphDirection->currentIndex() == 1) {
        m_digitalMode->setCurrentIndex(1);
    }
    s.dispGraphDirection = m_graphDirection->currentIndex();
    s.dispDigitalType = m_digitalType->currentIndex();
    s.dispDigitalMode = m_digitalMode->currentIndex();
    s.dispDataFileUsage = m_fileUsage->currentIndex();
    s.dispTouchBeep = m_touchBeep->currentIndex();
    s.dispPenCount = m_penCount->currentIndex();
    s.dispPenCountOv = m_penCountOv->currentIndex();
    s.dispAutoPenSwitch = m_autoPenSwitch->currentIndex();
    s.dispChartColor = m_chartColor->currentIndex();

    s.storeMode = storeMode;
    s.trigSignalKind = signal;
    s.trigDiscreteCondition = m_discreteCondition->currentIndex();
    s.trigAnalogCondition = m_analogCondition->currentIndex();
    const int penPos = m_trigPen->currentIndex();
    s.trigPenIndex = penPos >= 0 && penPos < static_cast<int>(m_triggerPenMap.size())
                         ? m_triggerPenMap[static_cast<std::size_t>(penPos)]
                         : 0;
    s.trigPretrigger = leadingInt(pretrigger);
    s.trigPosttrigger = leadingInt(posttrigger);
    setNumberText(s.trigThresholdText, threshold);
    s.trigThreshold = decimalValue(threshold);

    s.timedRepeat = m_repeat->currentIndex();
    storeTimedStart();
    s.timedDurationHours = leadingInt(hours);
    s.timedDurationMinutes = leadingInt(minutes);

    s.errOutputEnable = lowByte(m_errEnable->currentIndex());
    s.errContactLogic = lowByte(m_contactLogic->currentIndex());
    s.hwAdcSpeed = m_adcSpeed->currentIndex();
    s.hwLineFilter = m_lineFilter->currentIndex();
    return 0;
}

void MainWindow::storeTimedStart() {
    SettingImage& s = image();
    const QDate date = m_date->date();
    s.timedYear = date.isValid() ? date.year() : 0;
    s.timedMonth = date.isValid() ? date.month() : 0;
    s.timedDay = date.isValid() ? date.day() : 0;
    const QTime time = m_time->time();
    s.timedHour = time.isValid() ? time.hour() : -1;
    s.timedMinute = time.isValid() ? time.minute() : -1;
    s.timedSecond = time.isValid() ? time.second() : -1;
}

// --- Change handlers --------------------------------------------------------------------------

void MainWindow::OnSelchangeStoringInterval() {
    ApplyIntervalLimits();
    StoreSettings(true);
    LoadSettings();
    UpdateLayout();
    // Loading may have cut the chart speed; keep what is shown.
    StoreSettings(true);
}

void MainWindow::OnSelchangeInputChannel() {
    const int oldChannels = channelsForIndex(m_shownChannelIndex);
    const int newChannels = channelsForIndex(m_inputChannel->currentIndex());
    displayPenNumberRule(oldChannels, newChannels);
    m_shownChannelIndex = m_inputChannel->currentIndex();
    ApplyIntervalLimits();
    StoreSettings(true);
    LoadSettings();
    UpdateLayout();
}

void MainWindow::OnSelchangeChartSpeed() {
    StoreSettings(true);
    LoadSettings();
    UpdateLayout();
    StoreSettings(true);
}

void MainWindow::OnSelchangeStoringSetting() {
    StoreSettings(true);
    LoadSettings();
    UpdateLayout();
}

void MainWindow::OnSelchangeLayoutList() {
    StoreSettings(true);
    UpdateLayout();
}

// --- Openers ----------------------------------------------------------------------------------

bool MainWindow::runOnEditCopy(const std::function<bool(EditImage&)>& editor,
                               const std::function<void(EditImage&)>& beforeCommit) {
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

void MainWindow::OnComment() {
    if (!m_hooks.comment) {
        return;
    }
    StoreSettings(true);
    runOnEditCopy([this](EditImage& edit) { return m_hooks.comment(*this, edit); });
}

void MainWindow::OnInputPenIndividual() {
    if (!m_hooks.penIndividual) {
        return;
    }
    StoreSettings(true);
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.penIndividual(*this, edit, 0); })) {
        LoadSettings();
    }
}

void MainWindow::OnFunctionPenIndividual() {
    if (!m_hooks.penIndividual) {
        return;
    }
    StoreSettings(true);
    if (runOnEditCopy([this](EditImage& edit) {
            return m_hooks.penIndividual(*this, edit, kInputPenSlots);
        })) {
        LoadSettings();
    }
}

void MainWindow::OnInputPenBundle() {
    if (!m_hooks.inputPenBundle) {
        return;
    }
    StoreSettings(true);
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.inputPenBundle(*this, edit); },
                      AnalogTypes::limitTemperatureDecimals)) {
        LoadSettings();
    }
}

void MainWindow::OnFunctionPenBundle() {
    if (!m_hooks.functionPenBundle) {
        return;
    }
    StoreSettings(true);
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.functionPenBundle(*this, edit); })) {
        LoadSettings();
    }
}

void MainWindow::OnAlarmIndividual() {
    if (!m_hooks.alarmIndividual) {
        return;
    }
    if (runOnEditCopy(
            [this](EditImage& edit) { return m_hooks.alarmIndividual(*this, edit, 0); })) {
        UpdateLayout();
    }
}

void MainWindow::OnAlarmBundle() {
    if (!m_hooks.alarmBundle) {
        return;
    }
    if (runOnEditCopy([this](EditImage& edit) { return m_hooks.alarmBundle(*this, edit); })) {
        UpdateLayout();
    }
}

void MainWindow::OnSelectDisplayPens() {
    if (!m_hooks.displayPens || StoreSettings(false) != 0) {
        return;
    }
    SettingImage& s = image();
    std::int32_t groups[kDisplayGroups][kDisplayGroupSlots];
    std::copy(&s.dispGroupPen[0][0], &s.dispGroupPen[0][0] + kDisplayGroups * kDisplayGroupSlots,
              &groups[0][0]);
    if (m_hooks.displayPens(*this, s.sysInputChannels, s.dispPenCount, s.storeSamplingMs, groups)) {
        std::copy(&groups[0][0], &groups[0][0] + kDisplayGroups * kDisplayGroupSlots,
                  &s.dispGroupPen[0][0]);
    }
}

void MainWindow::ReadSettingFile() {
    FileRequest request;
    request.fileName = QString::fromLatin1(kSettingFileOpenPattern);
    request.filter = QString::fromLatin1(kSettingFileFilter);
    const std::optional<QString> path = Prompter::instance().openFileName(this, request);
    if (!path || path->isEmpty()) {
        return;
    }
    OpenSettingFile(*path);
}

bool MainWindow::OpenSettingFile(const QString& path) {
    const SettingFileResult result = readSettingFilePath(path, image(), m_codec);
    if (!result.ok()) {
        Prompter::instance().plain(this, result.qtext(uiLang()));
        return false;
    }
    LoadSettings();
    UpdateLayout();
    return true;
}

void MainWindow::WriteSettingFile() {
    if (StoreSettings(false) != 0) {
        return;
    }
    Prompter& prompter = Prompter::instance();
    FileRequest request;
    request.fileName = QString::fromLatin1(kDefaultSettingFileName);
    const std::optional<QString> chosen = prompter.saveFileName(this, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // The question is about the name that will really be written.
    const QString path = EnsureSettingExtension(*chosen);
    if (settingFileExists(path) &&
        prompter.message(this, utf8(overwriteQuestionText(uiLang())), MessageButtons::OkCancel,
                         MessageIcon::Exclamation) != Answer::Ok) {
        return;
    }
    const SettingFileResult result = writeSettingFile(path, image());
    if (!result.ok()) {
        prompter.plain(this, result.qtext(uiLang()));
    }
}

void MainWindow::OnExportCsv() {
    if (!m_hooks.exportCsv || StoreSettings(false) != 0) {
        return;
    }
    m_hooks.exportCsv(*this, image());
}

void MainWindow::OnCreateCfData() {
    if (m_hooks.createCfData) {
        m_hooks.createCfData(*this, image());
    }
}

// --- Online operations ------------------------------------------------------------------------

void MainWindow::RunLinkExchange(LinkOperation operation) {
    if (m_hooks.linkExchange) {
        m_hooks.linkExchange(*this, operation);
    }
}

void MainWindow::storeOnlineAndRun(LinkOperation operation, bool checks) {
    if (!m_hooks.linkExchange || StoreSettings(!checks) != 0) {
        return;
    }
    RunLinkExchange(operation);
}

// A read takes the recorder's settings whatever the window holds; the others send them, so they
// run only when the checks pass.
void MainWindow::OnOnlineRead() {
    storeOnlineAndRun(LinkOperation::Read, false);
}
void MainWindow::OnOnlineWriteAll() {
    storeOnlineAndRun(LinkOperation::WriteAll, true);
}
void MainWindow::OnOnlineWriteRuntime() {
    storeOnlineAndRun(LinkOperation::WriteRuntime, true);
}
void MainWindow::OnRemoteStart() {
    storeOnlineAndRun(LinkOperation::RemoteStart, true);
}
void MainWindow::OnRemoteStop() {
    storeOnlineAndRun(LinkOperation::RemoteStop, true);
}

// --- Closing ----------------------------------------------------------------------------------

bool MainWindow::confirmClose() {
    return Prompter::instance().message(
               this, tr2("終了してよろしいですか？", "Are you sure you want to stop?"),
               MessageButtons::OkCancel, MessageIcon::Exclamation) == Answer::Ok;
}

void MainWindow::OnClose() {
    if (confirmClose()) {
        Dialog::accept();
    }
}

void MainWindow::accept() {}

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
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}
