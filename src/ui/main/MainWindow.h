#pragma once

// The main settings window: the system-wide settings of the record as controls, and the buttons
// that open every other editor, the file operations and the online operations.
//
// The record is the truth: every change handler stores the controls into the SettingImage without
// checks, lets the rules work on the record, reloads the controls and renews the layout. Checks
// with messages run only when the settings are about to leave the program.

#include "core/link/LinkExchange.h"
#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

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
    // The display pen groups work on their own copy of the 4 x 8 slots: true on OK.
    std::function<bool(MainWindow&, std::int32_t inputChannels, std::int32_t penCount,
                       std::int32_t samplingMs, std::int32_t (&groups)[4][8])>
        displayPens;
    std::function<void(MainWindow&, const SettingImage&)> exportCsv;
    std::function<void(MainWindow&, const SettingImage&)> createCfData;
    // One exchange with the recorder; after a successful read it reloads the window itself.
    std::function<void(MainWindow&, LinkOperation)> linkExchange;
};

class MainWindow : public Dialog {
    Q_OBJECT
public:
    MainWindow(ImageSet& images, const DeviceText& codec, const LocalCodePage& codePage,
               EditorHooks hooks = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one main window of the process (nullptr while none exists).
    static MainWindow* mainWindow();

    ImageSet& images() { return m_images; }
    SettingImage& image() { return m_images.setting; }
    const DeviceText& codec() const { return m_codec; }
    const LocalCodePage& codePage() const { return m_codePage; }

    // Role operations.
    virtual void LoadSettings();
    // 0 when stored, 1 when a check failed (its message has been shown, nothing is stored).
    virtual int StoreSettings(bool skipChecks);
    virtual void UpdateLayout();
    virtual void ApplyIntervalLimits();
    // mode 0: digits only; mode 1: the characters of a decimal number. Fields 1 to 6: screen
    // saver, pretrigger, posttrigger, threshold, storing hours, storing minutes.
    virtual void FilterEditField(int mode, int field);
    virtual void RunLinkExchange(LinkOperation operation);

    // The pen index for each position of the trigger pen list.
    const std::vector<int>& triggerPenMap() const { return m_triggerPenMap; }

    // The texts of the six storing method row labels for a storing method (Japanese when uiLang
    // is 0); an empty text hides its row label.
    static std::array<const char*, 6> rowLabelTexts(std::int32_t storeMode,
                                                    std::int32_t trigSignalKind,
                                                    std::int32_t timedRepeat, int uiLang);

public slots:
    // Change handlers.
    void OnSelchangeStoringInterval();
    void OnSelchangeInputChannel();
    void OnSelchangeChartSpeed();
    void OnSelchangeStoringSetting();
    void OnSelchangeLayoutList();

    // Openers.
    void OnComment();
    void OnInputPenIndividual();
    void OnFunctionPenIndividual();
    void OnInputPenBundle();
    void OnFunctionPenBundle();
    void OnAlarmIndividual();
    void OnAlarmBundle();
    void OnSelectDisplayPens();
    void ReadSettingFile();
    // Reads a setting file as "Read setting file" does after its dialog; false (its message shown)
    // when the file was refused and nothing changed.
    bool OpenSettingFile(const QString& path);
    void WriteSettingFile();
    void OnExportCsv();
    void OnCreateCfData();

    // Online operations.
    void OnOnlineRead();
    void OnOnlineWriteAll();
    void OnOnlineWriteRuntime();
    void OnRemoteStart();
    void OnRemoteStop();

    // The Close button: the closing question, then ends the window the OK way.
    void OnClose();

    // The Enter key does nothing; Escape and the close box ask the closing question.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void fillFixedLists();
    void applyEnablement();
    void loadTriggerPenList(int channels);
    void loadTimedStart();
    void storeTimedStart();
    void displayPenNumberRule(int oldChannels, int newChannels);
    bool confirmClose();
    // Runs an editor on the edit copy: the whole SettingImage goes in, and comes back on OK only.
    bool runOnEditCopy(const std::function<bool(EditImage&)>& editor,
                       const std::function<void(EditImage&)>& beforeCommit = {});
    void storeOnlineAndRun(LinkOperation operation, bool checks);

    // Number edit helpers: the text as local bytes, and setting a text without cutting it.
    std::string editText(const QLineEdit* edit) const;
    void setEditText(QLineEdit* edit, int limit, const QString& text);
    QLineEdit* editField(int field) const;
    bool failCheck(const char* japanese, const char* english, QWidget* focus);

    ImageSet& m_images;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;
    EditorHooks m_hooks;

    std::vector<int> m_triggerPenMap;
    int m_shownChannelIndex = 0;

    // Basic setting, System
    QComboBox* m_inputChannel = nullptr;
    QComboBox* m_operationMode = nullptr;
    QLabel* m_tempUnitLabel = nullptr;
    QComboBox* m_tempUnit = nullptr;
    QComboBox* m_startMode = nullptr;
    QComboBox* m_dataForm = nullptr;
    QComboBox* m_overwrite = nullptr;
    QLineEdit* m_screenSaver = nullptr;
    IpAddressEdit* m_ipAddress = nullptr;
    IpAddressEdit* m_subnetMask = nullptr;
    IpAddressEdit* m_gateway = nullptr;
    QComboBox* m_touchBeep = nullptr;

    // Data storing method
    QComboBox* m_interval = nullptr;
    QComboBox* m_storeMode = nullptr;
    std::array<QLabel*, 6> m_rowLabels{};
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
    QComboBox* m_digitalType = nullptr;
    QLabel* m_digitalModeLabel = nullptr;
    QComboBox* m_digitalMode = nullptr;
    QComboBox* m_fileUsage = nullptr;
    QComboBox* m_penCount = nullptr;
    QComboBox* m_penCountOv = nullptr;
    QComboBox* m_autoPenSwitch = nullptr;
    QComboBox* m_chartColor = nullptr;

    // Error output
    QComboBox* m_errEnable = nullptr;
    QLabel* m_contactLogicLabel = nullptr;
    QComboBox* m_contactLogic = nullptr;
};
