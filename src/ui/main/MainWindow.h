#pragma once

// The main settings window: the system-wide settings of the record as controls, and the buttons
// that open every other editor, the file operations and the online operations.
//
// The record is the truth: every change handler stores the controls into the SettingImage without
// checks, lets the rules work on the record, reloads the controls and renews the layout. Checks
// with messages run only when the settings are about to leave the program.

#include "core/link/LinkExchange.h"
#include "core/platform/Label.h"
#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/RuleFailure.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/Prompter.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QComboBox;
class QDateEdit;
class QTimer;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class QUndoStack;

class IpAddressEdit;

class MainWindow;

// The editors and operations that the window's buttons start. A button stays disabled while its
// hook is empty, so each editor only has to fill in its hook to appear.
struct EditorHooks {
    // Editors on the edit copy: true when the editor ended with OK (the copy is then taken over).
    std::function<bool(MainWindow&, EditImage&)> comment;
    // The individual pen editor, starting at pen index firstPen (0 input pens, 24 function pens).
    std::function<bool(MainWindow&, EditImage&, int firstPen)> penIndividual;
    std::function<bool(MainWindow&, EditImage&)> inputPenBundle;
    std::function<bool(MainWindow&, EditImage&)> functionPenBundle;
    std::function<bool(MainWindow&, EditImage&, int firstPen)> alarmIndividual;
    std::function<bool(MainWindow&, EditImage&)> alarmBundle;
    // The display pen groups work on their own copy of the group slots: true on OK.
    std::function<bool(MainWindow&, std::int32_t inputChannels, std::int32_t penCount,
                       std::int32_t samplingMs,
                       std::int32_t (&groups)[kDisplayGroups][kDisplayGroupSlots])>
        displayPens;
    std::function<void(MainWindow&, const SettingImage&)> exportCsv;
    // The printable report of the settings, after the same checks as the CSV export.
    std::function<void(MainWindow&, const SettingImage&)> exportPdf;
    std::function<void(MainWindow&, const SettingImage&)> createCfData;
    // One exchange with the recorder; after a successful read it reloads the window itself.
    std::function<void(MainWindow&, LinkOperation)> linkExchange;
    // Reads the recorder at the shown address and shows the differences with the settings here.
    std::function<void(MainWindow&)> compare;
};

class MainWindow : public Dialog {
    Q_OBJECT
public:
    enum : int {
        // Basic setting
        IdBasicGroup = 1425,
        IdInputChannelLabel = 1063,
        IdInputChannel = 1114,
        // System
        IdSystemGroup = 1000,
        IdOperationModeLabel = 1002,
        IdOperationMode = 1001,
        IdTempUnitLabel = 1010,
        IdTempUnit = 1006,
        IdStartModeLabel = 1011,
        IdStartMode = 1007,
        IdDataFormLabel = 1012,
        IdDataForm = 1008,
        IdOverwriteLabel = 1132,
        IdOverwrite = 1134,
        IdScreenSaverLabel = 1013,
        IdScreenSaver = 1015,
        IdScreenSaverUnit = 1014,
        IdIpAddressLabel = 1016,
        IdIpAddress = 1018,
        IdSubnetMaskLabel = 1500,
        IdSubnetMask = 1501,
        IdGatewayLabel = 1502,
        IdGateway = 1503,
        IdTouchBeepLabel = 1067,
        IdTouchBeep = 1094,
        // Data storing method: the interval, the method, and the six rows below them (rows 2 to 7
        // of the group), whose labels and controls depend on the method.
        IdStoringGroup = 1044,
        IdIntervalLabel = 1009,
        IdInterval = 1004,
        IdStoreModeLabel = 1046,
        IdStoreMode = 1048,
        IdRow2Label = 1050,
        IdRow3Label = 1052,
        IdRow4Label = 1054,
        IdRow5Label = 1056,
        IdRow6Label = 1057,
        IdRow7Label = 1122,
        IdTrigSignal = 1124,
        IdRepeat = 1071,
        IdThreshold = 1066,
        IdDate = 1073,
        IdAnalogCondition = 1064,
        IdDiscreteCondition = 1126,
        IdTime = 1075,
        IdTrigPen = 1065,
        IdHours = 1077,
        IdPretrigger = 1068,
        IdMinutes = 1079,
        IdPosttrigger = 1069,
        // Hardware configuration
        IdHardwareGroup = 1373,
        IdAdcSpeedLabel = 1099,
        IdAdcSpeed = 1110,
        IdLineFilterLabel = 1106,
        IdLineFilter = 1112,
        // Display setting
        IdDisplayGroup = 1024,
        IdChartSpeedLabel = 1020,
        IdChartSpeed = 1034,
        IdGraphDirectionLabel = 1022,
        IdGraphDirection = 1036,
        IdDigitalTypeLabel = 1026,
        IdDigitalType = 1038,
        IdDigitalModeLabel = 1029,
        IdDigitalMode = 1040,
        IdFileUsageLabel = 1032,
        IdFileUsage = 1042,
        IdPenCountLabel = 1061,
        IdPenCount = 1059,
        IdPenCountOvLabel = 1116,
        IdPenCountOv = 1118,
        IdAutoPenSwitchLabel = 1128,
        IdAutoPenSwitch = 1130,
        IdChartColorLabel = 1136,
        IdChartColor = 1138,
        // Error output
        IdErrorGroup = 1368,
        IdErrEnableLabel = 1096,
        IdErrEnable = 1103,
        IdContactLogicLabel = 1101,
        IdContactLogic = 1108,
        // File operation
        IdFileGroup = 1338,
        IdReadFile = 1340,
        IdWriteFile = 1342,
        IdExportCsv = 1346,
        IdExportPdf = 1348,
        IdCreateCfData = 1361,
        IdUndo = 1390,
        IdRedo = 1391,
        IdChanges = 1392,
        IdRecentFiles = 1393,
        // The status line
        IdStatusFile = 1394,
        IdStatusFingerprint = 1395,
        IdStatusAddress = 1396,
        IdStatusOperation = 1397,
        // Pen && Alarm
        IdPenAlarmGroup = 1081,
        IdComment = 1165,
        IdInputPenIndividual = 1084,
        IdFunctionPenIndividual = 1086,
        IdInputPenBundle = 1088,
        IdFunctionPenBundle = 1090,
        IdAlarmIndividual = 1092,
        IdAlarmBundle = 1161,
        IdSelectDisplayPens = 1163,
        // Online operation
        IdOnlineGroup = 1326,
        IdOnlineRead = 1328,
        IdOnlineWriteAll = 1330,
        IdOnlineWriteRuntime = 1332,
        IdRemoteStart = 1334,
        IdRemoteStop = 1336,
        IdOnlineCompare = 1380,

        IdClose = 1154,
    };

    // filterEditField's modes and fields.
    enum : int {
        FilterDigits = 0,      // "0" to "9"
        FilterNumberChars = 1, // also ".", "-", "+", "e", "E"
    };
    enum : int {
        FieldScreenSaver = 1,
        FieldPretrigger = 2,
        FieldPosttrigger = 3,
        FieldThreshold = 4,
        FieldHours = 5,
        FieldMinutes = 6,
    };

    MainWindow(ImageSet& images, const DeviceText& codec, const LocalCodePage& codePage,
               EditorHooks hooks = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one main window of the process (nullptr while none exists).
    static MainWindow* mainWindow();

    ImageSet& images() { return m_images; }
    SettingImage& image() { return m_images.setting; }
    const DeviceText& codec() const { return m_codec; }
    // The setting file last read or written (its name only, and its whole path); empty before
    // any.
    const QString& settingFileName() const { return m_fileName; }
    const QString& settingFilePath() const { return m_filePath; }
    // Whether the settings, as a store now would leave them, differ from that file (the title's
    // mark).
    bool settingsChanged();
    const LocalCodePage& codePage() const { return m_codePage; }

    // Role operations.
    void loadSettings();
    // True when stored; false when a check failed (its message has been shown, nothing stored).
    bool storeSettings(bool skipChecks);
    void updateLayout();
    // The record rules of the selected channel count and storing interval (SystemRules).
    void applyIntervalLimits();
    // mode: FilterDigits or FilterNumberChars; field: FieldScreenSaver .. FieldMinutes.
    void filterEditField(int mode, int field);
    void runLinkExchange(LinkOperation operation);

    // The settings' history: one step per committed change, each a snapshot of the record before
    // and after it.
    QUndoStack* history() const { return m_history; }
    void undo();
    void redo();
    // "Changes": the settings that differ from the file last read or written, in the differences
    // window; a message when none do.
    void showChanges();
    // Takes the record as it stands as one named step; a record that did not change adds none.
    void commitStep(const QString& name);

    // The recent files' menu of the file operation group: one entry per file, the latest first.
    QMenu* recentFilesMenu() const { return m_recentMenu; }
    // A recent file picked: read as "Read setting file" reads it; one that has gone is taken off
    // the list with a message.
    void openRecentFile(const QString& path);
    // The outcome of the recorder operation running now ("verified", "failed: ..."), for the
    // status line: the operation, its address and the time come from the window.
    void noteOutcome(const QString& outcome);
    // The outcome words the status line uses.
    static Label doneText() { return {"完了", "done"}; }
    static Label failedText() { return {"失敗", "failed"}; }
    static Label cancelledText() { return {"取消", "cancelled"}; }

    // The pen index for each position of the trigger pen list.
    const std::vector<int>& triggerPenMap() const { return m_triggerPenMap; }

    // The texts of the six storing method row labels for a storing method; an empty text hides its
    // row label.
    static std::array<Label, 6> rowLabelTexts(std::int32_t storeMode, std::int32_t trigSignalKind,
                                              std::int32_t timedRepeat);

public slots:
    // Change handlers.
    void onStoringIntervalChanged();
    void onInputChannelChanged();
    void onChartSpeedChanged();
    void onStoringSettingChanged();
    void onLayoutListChanged();

    // Openers.
    void onComment();
    void onInputPenIndividual();
    void onFunctionPenIndividual();
    void onInputPenBundle();
    void onFunctionPenBundle();
    void onAlarmIndividual();
    void onAlarmBundle();
    void onSelectDisplayPens();
    void onReadSettingFile();
    // The file dialogs' filters: setting files, then settings as text.
    QString settingFileFilters() const;
    // Reads a setting file as "Read setting file" does after its dialog; false (its message shown)
    // when the file was refused and nothing changed.
    bool openSettingFile(const QString& path);
    // "Write setting file": always asks for the name (Save As).
    void onWriteSettingFile();
    // Saves into the file last read or written without a dialog; a file never read or written is
    // saved as onWriteSettingFile does. False when nothing was written (a check failed, the user
    // cancelled, the write failed: each has shown its message).
    bool saveSettingFile();
    bool saveSettingFileAs();
    // A file that a later start of the program handed over: the window comes to the front and
    // reads it as "Read setting file" does, once no dialog of its own is open.
    void openHandedOverFile(const QString& path);
    void onExportCsv();
    void onExportPdf();
    void onOnlineCompare();
    void onCreateCfData();

    // Online operations.
    void onOnlineRead();
    void onOnlineWriteAll();
    void onOnlineWriteRuntime();
    void onRemoteStart();
    void onRemoteStop();

    // The Close button: the closing question, then ends the window the OK way.
    void onClose();

    // The Enter key does nothing; Escape and the close box ask the closing question.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A setting file dropped on the window is read as "Read setting file" reads it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class SettingsStep;

    // A plain choice setting: a list whose position is the value of one record field. One table of
    // them (MainWindow.cpp) builds, fills, loads and stores these lists.
    struct ChoiceSetting;
    static std::span<const ChoiceSetting> choiceSettings();
    static const ChoiceSetting& choiceSetting(int id);

    struct ChoiceRow {
        QLabel* label;
        QComboBox* list;
    };

    void buildWindow();
    void bringToFront();
    // The title names the file last read or written; its mark shows while the record, as a store
    // now would leave it, differs from what that file held.
    void watchForChanges();
    void scheduleModifiedCheck();
    void updateModifiedMark();
    void takeAsUnmodified(const QString& path);
    // Steps of the window's own controls: a list when picked, an edit when its edit is finished.
    void watchForSteps();
    // A control whose edit the user began and has not finished becomes its own step first.
    void commitPending();
    void commitControl(QWidget* control);
    QString stepName(const QWidget* control) const;
    QString buttonText(int id) const;
    // An undo or redo: the record as the step left it, and every control showing it.
    void restoreSettings(const QByteArray& record);
    void updateHistoryButtons();
    void fillRecentFilesMenu();
    void rememberRecentFile(const QString& path);
    // The status line and the buttons' tooltips, from the record as stored.
    void updateStatusLine(const QByteArray& stored);
    void updateToolTips();
    void noteOperation(const QString& what, const QString& outcome);
    QByteArray recordAsStored();
    // Builders of the window's own controls: a drop-down list, a number edit for one of the
    // filterEditField fields, and a plain choice setting's label and list as a row of a grid.
    QComboBox* makeList(int id);
    QLineEdit* makeNumberEdit(int id, int field);
    ChoiceRow addChoiceRow(QGridLayout* grid, int id);
    // Names the four fields of an address "<label>, octet n" in the UI language.
    void nameOctets(IpAddressEdit* edit, Label label);

    void fillFixedLists();
    void loadTriggerPenList(int channels);
    void loadTimedStart();
    // Stores every control into the record (the window's storeSettings without its checks).
    void storeControls(SettingImage& s) const;
    void storeTimedStart(SettingImage& s) const;
    void displayPenNumberRule(int oldChannels, int newChannels);
    bool confirmClose();
    // Before the settings are replaced (a file read, dropped or handed over, a read from the
    // recorder): while they hold changes, asks whether to save them first. False when the user
    // cancelled or the save did not happen: nothing is to be replaced.
    bool confirmReplace();
    // The question about changed settings: Save (then saved), Discard or Cancel.
    Answer askToSaveChanges();
    // A file dropped or handed over: the question, then the file read.
    void replaceWithFile(const QString& path);
    // Writes the record into the file and takes it as the file last written; false (its message
    // shown) when the write failed.
    bool writeSettingFileTo(const QString& path);
    // Runs an editor on the edit copy: the whole SettingImage goes in, and comes back on OK only.
    bool runOnEditCopy(const std::function<bool(EditImage&)>& editor,
                       const std::function<void(EditImage&)>& beforeCommit = {});
    void storeOnlineAndRun(LinkOperation operation, bool checks);

    // Number edit helpers: the text as local bytes, the edit of a field, and setting a field's
    // text without cutting it.
    std::string editText(const QLineEdit* edit) const;
    QLineEdit* editField(int field) const;
    void setFieldText(int field, const QString& text);
    // Shows a check's message and puts the focus on the edit at fault.
    void failCheck(const RuleFailure& failure);

    ImageSet& m_images;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;
    EditorHooks m_hooks;

    std::vector<int> m_triggerPenMap;
    int m_shownChannelIndex = 0;

    QString m_fileName;
    QString m_filePath;
    QByteArray m_unmodified;
    QUndoStack* m_history = nullptr;
    // The record, as stored, that the last step left: the "before" of the next step.
    QByteArray m_committed;
    bool m_restoring = false;
    QWidget* m_pendingControl = nullptr;
    QMenu* m_recentMenu = nullptr;
    // The operation running now, as the status line names it.
    QString m_runningOperation;
    QTimer* m_modifiedCheck = nullptr;
    bool m_checkingModified = false;
    // A handed-over file waits while a dialog of the window's own is open.
    bool m_blocked = false;
    QString m_handedOver;

    // The controls that rules, checks and the layout use by name. The other plain choice lists are
    // reached through the choice table by their ids.

    // Basic setting, System
    QComboBox* m_inputChannel = nullptr;
    QLabel* m_tempUnitLabel = nullptr;
    QComboBox* m_tempUnit = nullptr;
    QLineEdit* m_screenSaver = nullptr;
    IpAddressEdit* m_ipAddress = nullptr;
    IpAddressEdit* m_subnetMask = nullptr;
    IpAddressEdit* m_gateway = nullptr;

    // Data storing method
    QComboBox* m_interval = nullptr;
    QComboBox* m_storeMode = nullptr;
    std::array<QLabel*, 6> m_rowLabels{};
    // The controls of each of those rows, of which the method shows one at most.
    std::array<std::array<QWidget*, 3>, 6> m_rowControls{};
    QComboBox* m_trigSignal = nullptr;
    QComboBox* m_repeat = nullptr;
    QLineEdit* m_threshold = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_analogCondition = nullptr;
    QComboBox* m_discreteCondition = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_trigPen = nullptr;
    QLineEdit* m_hours = nullptr;
    QLineEdit* m_pretrigger = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_posttrigger = nullptr;

    // Hardware configuration
    QLabel* m_adcSpeedLabel = nullptr;
    QComboBox* m_adcSpeed = nullptr;
    QLabel* m_lineFilterLabel = nullptr;
    QComboBox* m_lineFilter = nullptr;

    // Display setting
    QComboBox* m_chartSpeed = nullptr;
    QComboBox* m_graphDirection = nullptr;
    QLabel* m_digitalModeLabel = nullptr;
    QComboBox* m_digitalMode = nullptr;
    QComboBox* m_penCount = nullptr;

    // Error output
    QLabel* m_contactLogicLabel = nullptr;
    QComboBox* m_contactLogic = nullptr;
};
