#pragma once

// The CF data file dialog: the user names the card's drive letter and "Create" fills the card with
// the recorder's four data files on a worker thread, while a 500 ms timer shows the progress.
// "Cancel" stops the filling; the worker then still completes the header and the small files.
//
// The drive letter names the card's root folder: on Windows the drive itself. Elsewhere the
// profile entry "ROOT_<letter>" (letter in upper case, e.g. "ROOT_D") names the folder where that
// card is mounted; without it the folder is /mnt/<letter in lower case>/.

#include "core/cfcard/CfDataFiles.h"
#include "core/platform/Volume.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The card root folder that a drive letter (A..Z) names, as described above.
QString cfCardRoot(char letter);
// The profile entry that maps a drive letter to a folder on systems without drive letters.
QString cfCardRootEntry(char letter);

class CfCardDialog : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdClose = 1,
        IdDrive = 1015,
        IdProgress = 1068,
        IdCreate = 1084,
        IdDriveLabel = 1365,
    };
    static constexpr int kTimerMs = 500;

    // The files describe image as it is now; the volume answers for the card's size and free
    // space (the system's when nullptr, not owned), files makes the worker's files (tests).
    CfCardDialog(const SettingImage& image, int uiLang, QWidget* parent = nullptr,
                 const Volume* volume = nullptr, CfFileFactory files = {});
    ~CfCardDialog() override;

    const CfCreationState& creationState() const { return m_state; }
    // A folder that stands for the card whatever the letter (tests); empty: the letter's root.
    void setCardRoot(const QString& folder) { m_cardRoot = folder; }
    bool workerRunning() const { return m_worker.isRunning(); }

    // Ends the dialog; a creation still running is cancelled and its worker waited for first.
    void done(int result) override;

public slots:
    // "Create" / "Cancel": starts or cancels, depending on CfCreating.
    void OnCreate();
    void Start();
    void Cancel();
    // The progress display and the end of a run.
    void OnTimer();

private:
    void buildDialog();
    void OnInitDialog();
    // Back to idle: Close enabled, "Create", CfCreating := 0.
    void resetToIdle();
    void showMessage(CfMessage message);
    void storeDrive(const QString& text);

    const SettingImage& m_image;
    StorageVolume m_systemVolume;
    const Volume& m_volume;
    CfCreationState m_state;
    CfDataFileWorker m_worker; // after m_state: it refers to the state until it has stopped
    QString m_cardRoot;
    QTimer* m_timer = nullptr;
    QLabel* m_driveLabel = nullptr;
    QLineEdit* m_drive = nullptr;
    QLineEdit* m_progress = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_close = nullptr;
};
