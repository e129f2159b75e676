#pragma once

// The CF data file dialog: the user names the card and "Create" fills it with the recorder's four
// data files on a worker thread, while a 500 ms timer shows the progress. "Cancel" stops the
// filling; the worker then still completes the header and the small files.
//
// How the card is named depends on the system. On Windows the row is the drive letter of the
// card (profile entry "DRIVE"). Elsewhere cards have no letters: the row is the card folder, an
// editable list of the mounted volumes that can be a card (cards first, with label and size) and
// "Browse..." for any folder; the folder of the last creation or choice is remembered (profile
// entry "CFCARDDIR") and offered first while it exists.

#include "core/cfcard/CfDataFiles.h"
#include "core/platform/CardVolumes.h"
#include "core/platform/Volume.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The card root folder that a drive letter (A..Z) names: the drive itself on Windows,
// elsewhere /mnt/<letter in lower case>/ (the letter form off Windows is for tests).
QString cfCardRoot(char letter);

class CfCardDialog : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdClose = 1,
        IdDrive = 1015,
        IdFolder = 1016,
        IdBrowse = 1017,
        IdProgress = 1068,
        IdCreate = 1084,
        IdDriveLabel = 1365,
        IdFolderLabel = 1366,
        IdFolderInfo = 1367,
    };
    static constexpr int kTimerMs = 500;

    // How the card is named: by drive letter (Windows) or by folder (elsewhere).
    enum class CardRow { DriveLetter, Folder };
    // The form of dialogs built from now on; this system's by default (tests set either).
    static CardRow cardRow();
    static void setCardRow(CardRow row);

    // The mounted volumes the folder list is made of; the system's by default.
    using MountSource = std::function<std::vector<MountedVolume>()>;

    // The files describe image as it is now; the volume answers for the card's size and free
    // space (the system's when nullptr, not owned), files makes the worker's files (tests).
    CfCardDialog(const SettingImage& image, int uiLang, QWidget* parent = nullptr,
                 const Volume* volume = nullptr, CfFileFactory files = {});
    ~CfCardDialog() override;

    const CfCreationState& creationState() const { return m_state; }
    // A folder that stands for the card (tests): in the letter form whatever the letter, in the
    // folder form it becomes the row's folder. Empty: the row decides.
    void setCardRoot(const QString& folder);
    bool workerRunning() const { return m_worker.isRunning(); }
    // Renews the folder list from source (tests stand in for the system's mounts).
    void setMountSource(MountSource source);
    // The folder row's text as Create takes it (trimmed, "~" expanded, cleaned); empty in the
    // letter form.
    QString cardFolder() const;

    // Ends the dialog; a creation still running is cancelled and its worker waited for first.
    void done(int result) override;

public slots:
    // "Create" / "Cancel": starts or cancels, depending on CfCreating.
    void onCreate();
    void start();
    void cancel();
    // The progress display and the end of a run.
    void onTimer();
    // "Browse...": a folder dialog; the folder picked becomes the card folder.
    void onBrowse();

private:
    void buildDialog();
    void buildDriveRow(QVBoxLayout* top);
    void buildFolderRow(QVBoxLayout* top);
    void onInitDialog();
    // The card root from the row; empty after its message when the row names no usable card.
    QString cardRootFromRow();
    // Fills the folder list: the remembered folder first (while it exists), then the volumes;
    // offerFirst puts the first of them in the edit, else the edit keeps its text.
    void fillFolders(bool offerFirst);
    void showFolderInfo();
    // Clears the progress text, unless a creation runs.
    void clearIdleProgress();
    void rememberFolder(const QString& folder);
    // Back to idle: Close enabled, "Create", CfCreating := 0.
    void resetToIdle();
    void showMessage(CfMessage message, const QString& detail = QString());
    // The message, then the file and the system's reason on a line of their own.
    void showFileMessage(CfMessage message, const QString& path, const FileProblem& problem);
    void storeDrive(const QString& text);

    const SettingImage& m_image;
    StorageVolume m_systemVolume;
    const Volume& m_volume;
    CfCreationState m_state;
    CfDataFileWorker m_worker; // after m_state: it refers to the state until it has stopped
    const CardRow m_row;
    MountSource m_mounts;
    std::vector<CardVolume> m_volumes;
    QString m_cardRoot;
    QTimer* m_timer = nullptr;
    QLabel* m_driveLabel = nullptr;
    QLineEdit* m_drive = nullptr;
    QComboBox* m_folder = nullptr;
    QLabel* m_folderInfo = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_progress = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_close = nullptr;
};
