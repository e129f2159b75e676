#include "ui/cfcard/CfCardDialog.h"

#include "core/platform/Profile.h"
#include "core/platform/WholeFile.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

const QString kDriveEntry = QStringLiteral("DRIVE");
const QString kFolderEntry = QStringLiteral("CFCARDDIR");
const QString kDefaultDrive = QStringLiteral("D");
// After an old data file was deleted, so that the system counts its space as free again.
constexpr unsigned long kAfterDeleteMs = 1000;
// The folder list shows this many characters of a path; longer ones scroll in the edit and are
// elided in the list, with the whole path as the tooltip.
constexpr int kFolderChars = 30;
// The item data that holds a volume's description ("RECORDER, 1.9 GiB, FAT").
constexpr int kDescriptionRole = Qt::UserRole + 1;

// The texts of the button that starts and cancels a run.
constexpr Label kCreateText{"作成", "Create"};
constexpr Label kCancelText{"ｷｬﾝｾﾙ", "Cancel"};

constexpr Label kFolderLabel{"ｶｰﾄﾞﾌｫﾙﾀﾞ", "Card folder"};
constexpr Label kBrowseText{"参照...", "Browse..."};
constexpr Label kFolderDialogTitle{"CFｶｰﾄﾞのﾌｫﾙﾀﾞ", "Folder of the CF card"};
constexpr Label kNoFolder{"CFｶｰﾄﾞのﾌｫﾙﾀﾞを選んでください。", "Choose the folder of the CF card."};
constexpr Label kFolderMissing{"ﾌｫﾙﾀﾞ %1 がありません。", "The folder %1 does not exist."};
constexpr Label kNoSuchFolder{"ﾌｫﾙﾀﾞがありません", "No such folder"};
constexpr Label kNotOnCard{"ﾌｫﾙﾀﾞ %1 はﾘﾑｰﾊﾞﾌﾞﾙ又はFAT/exFATのﾎﾞﾘｭｰﾑにありません。\n"
                           "ここにﾃﾞｰﾀﾌｧｲﾙを作成してよろしいですか？",
                           "The folder %1 is not on a removable or FAT/exFAT volume.\n"
                           "Create the data files there?"};

CfCardDialog::CardRow g_cardRow =
#ifdef Q_OS_WIN
    CfCardDialog::CardRow::DriveLetter;
#else
    CfCardDialog::CardRow::Folder;
#endif

// The folder list refreshes itself as it opens, so that a card inserted since shows up.
class FolderBox final : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;

    void showPopup() override {
        if (beforePopup) {
            beforePopup();
        }
        QComboBox::showPopup();
    }
};

// The list shows each path with what the volume is; the edit keeps the bare path.
class FolderItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString description = index.data(kDescriptionRole).toString();
        if (!description.isEmpty()) {
            option->text += QStringLiteral("  (") + description + u')';
        }
    }
};

QString normalFolder(const QString& text) {
    QString folder = QDir::fromNativeSeparators(text.trimmed());
    if (folder.isEmpty()) {
        return {};
    }
    if (folder == u'~' || folder.startsWith(QStringLiteral("~/"))) {
        folder = QDir::homePath() + folder.mid(1);
    }
    return QDir::cleanPath(folder);
}

bool isFolder(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

} // namespace

QString cfCardRoot(char letter) {
    return driveRootPath(letter);
}

CfCardDialog::CardRow CfCardDialog::cardRow() {
    return g_cardRow;
}

void CfCardDialog::setCardRow(CardRow row) {
    g_cardRow = row;
}

CfCardDialog::CfCardDialog(const SettingImage& image, int uiLang, QWidget* parent,
                           const Volume* volume, CfFileFactory files)
    : Dialog(uiLang, parent), m_image(image),
      m_volume(volume ? *volume : static_cast<const Volume&>(m_systemVolume)),
      m_worker(m_state, std::move(files)), m_row(g_cardRow), m_mounts(&systemMountedVolumes) {
    buildDialog();
    onInitDialog();
}

CfCardDialog::~CfCardDialog() = default;

void CfCardDialog::buildDialog() {
    setWindowTitle(QStringLiteral("Create CF Data"));
    setJapaneseTitle(QString::fromUtf8("CF ﾃﾞｰﾀﾌｧｲﾙ作成"));

    auto* top = new QVBoxLayout(this);
    m_create = makeButton(IdCreate, kCreateText);
    if (m_row == CardRow::DriveLetter) {
        buildDriveRow(top);
    } else {
        buildFolderRow(top);
    }

    m_progress = reg(IdProgress, new QLineEdit(this));
    m_progress->setEnabled(false);
    m_progress->setAlignment(Qt::AlignCenter);
    nameControl(m_progress, {"進捗", "Progress"});
    top->addWidget(m_progress);

    auto* closeRow = new QHBoxLayout;
    m_close = makeButton(IdClose, {"閉じる", "Close"});
    // Enter on a focused button presses that button, anywhere else Close.
    m_create->setAutoDefault(true);
    m_close->setAutoDefault(true);
    m_close->setDefault(true);
    closeRow->addStretch();
    closeRow->addWidget(m_close);
    top->addLayout(closeRow);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTimerMs);

    connect(m_create, &QPushButton::clicked, this, &CfCardDialog::onCreate);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_timer, &QTimer::timeout, this, &CfCardDialog::onTimer);
}

void CfCardDialog::buildDriveRow(QVBoxLayout* top) {
    auto* driveRow = new QHBoxLayout;
    m_driveLabel = makeLabel(IdDriveLabel, {"ﾄﾞﾗｲﾌﾞ", "Drive"});
    m_drive = reg(IdDrive, new QLineEdit(this));
    m_drive->setMaxLength(1);
    m_drive->setFixedWidth(m_drive->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    m_driveLabel->setBuddy(m_drive);
    driveRow->addWidget(m_driveLabel);
    driveRow->addWidget(m_drive);
    driveRow->addWidget(new QLabel(QStringLiteral(":"), this));
    driveRow->addStretch();
    driveRow->addWidget(m_create);
    top->addLayout(driveRow);
}

void CfCardDialog::buildFolderRow(QVBoxLayout* top) {
    auto* grid = new QGridLayout;
    m_driveLabel = makeLabel(IdFolderLabel, kFolderLabel);
    auto* box = new FolderBox(this);
    m_folder = reg(IdFolder, static_cast<QComboBox*>(box));
    m_folder->setEditable(true);
    m_folder->setInsertPolicy(QComboBox::NoInsert);
    // As wide as a usual mount path, not as the longest one: the dialog fits a small screen.
    m_folder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_folder->setMinimumContentsLength(kFolderChars);
    m_folder->setItemDelegate(new FolderItemDelegate(m_folder));
    m_folder->view()->setTextElideMode(Qt::ElideMiddle);
    m_driveLabel->setBuddy(m_folder);
    nameControl(m_folder->lineEdit(), m_driveLabel, {"、ﾊﾟｽ", ", path"});
    box->beforePopup = [this] { fillFolders(false); };

    m_browse = makeButton(IdBrowse, kBrowseText);
    m_browse->setAutoDefault(true);
    m_folderInfo = makeLabel(IdFolderInfo, {});
    m_folderInfo->setTextInteractionFlags(Qt::NoTextInteraction);

    grid->addWidget(m_driveLabel, 0, 0);
    grid->addWidget(m_folder, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_create, 0, 3);
    grid->addWidget(m_folderInfo, 1, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);

    connect(m_browse, &QPushButton::clicked, this, &CfCardDialog::onBrowse);
    connect(m_folder, &QComboBox::editTextChanged, this, &CfCardDialog::showFolderInfo);
    // The progress of an earlier run belongs to the folder it ran in.
    connect(m_folder, &QComboBox::editTextChanged, this, &CfCardDialog::clearIdleProgress);
    // A folder picked from the list is a choice to remember; typing is not, until Create.
    connect(m_folder, &QComboBox::activated, this, [this](int) { rememberFolder(cardFolder()); });
}

void CfCardDialog::onInitDialog() {
    m_state.CfCreating = 0;
    m_state.CfStatus = kCfStatusRunning;
    m_progress->clear();
    if (m_row == CardRow::Folder) {
        fillFolders(true);
        return;
    }
    QString drive = Profile().readString(kDriveEntry);
    if (drive.isEmpty()) {
        drive = kDefaultDrive;
    }
    m_drive->setText(drive);
    // Connected only now: loading the entry is not a change to write back.
    connect(m_drive, &QLineEdit::textChanged, this, &CfCardDialog::storeDrive);
    connect(m_drive, &QLineEdit::textChanged, this, &CfCardDialog::clearIdleProgress);
}

void CfCardDialog::setCardRoot(const QString& folder) {
    m_cardRoot = folder;
    if (m_folder != nullptr) {
        m_folder->setEditText(folder);
    }
}

void CfCardDialog::setMountSource(MountSource source) {
    m_mounts = std::move(source);
    fillFolders(true);
}

QString CfCardDialog::cardFolder() const {
    return m_folder != nullptr ? normalFolder(m_folder->currentText()) : QString();
}

void CfCardDialog::fillFolders(bool offerFirst) {
    if (m_folder == nullptr) {
        return;
    }
    const QString typed = m_folder->currentText();
    m_volumes = m_mounts ? cardVolumes(m_mounts()) : std::vector<CardVolume>();

    QStringList folders;
    // A remembered folder that is gone (a card taken out) is not offered as if it were there.
    const QString remembered = normalFolder(Profile().readString(kFolderEntry));
    if (isFolder(remembered)) {
        folders << remembered;
    }
    for (const CardVolume& v : m_volumes) {
        if (!folders.contains(v.rootPath)) {
            folders << v.rootPath;
        }
    }

    const QSignalBlocker quiet(m_folder);
    m_folder->clear();
    for (const QString& folder : folders) {
        m_folder->addItem(folder);
        const int row = m_folder->count() - 1;
        QString tip = QDir::toNativeSeparators(folder);
        for (const CardVolume& v : m_volumes) {
            if (v.rootPath == folder) {
                const QString description = cardVolumeDescription(v, uiLang());
                m_folder->setItemData(row, description, kDescriptionRole);
                tip += QStringLiteral("\n") + description;
            }
        }
        m_folder->setItemData(row, tip, Qt::ToolTipRole);
    }
    // As it opens the dialog offers the first folder; later what the user typed stays.
    m_folder->setEditText(offerFirst ? folders.value(0) : typed);
    showFolderInfo();
}

void CfCardDialog::showFolderInfo() {
    if (m_folder == nullptr) {
        return;
    }
    const QString folder = cardFolder();
    QString info;
    for (const CardVolume& v : m_volumes) {
        if (v.rootPath == folder) {
            info = cardVolumeDescription(v, uiLang());
        }
    }
    if (info.isEmpty() && !folder.isEmpty() && !isFolder(folder)) {
        info = text(kNoSuchFolder);
    }
    m_folderInfo->setText(info);
    m_folder->setToolTip(folder.isEmpty() ? QString()
                                          : QDir::toNativeSeparators(folder) +
                                                (info.isEmpty() ? QString() : u'\n' + info));
}

void CfCardDialog::clearIdleProgress() {
    if (m_state.CfCreating == 0) {
        m_progress->clear();
    }
}

void CfCardDialog::rememberFolder(const QString& folder) {
    // Only a folder that is there is worth offering next time; a failed store costs nothing now.
    if (isFolder(folder)) {
        Profile().writeString(kFolderEntry, folder);
    }
}

void CfCardDialog::onBrowse() {
    QString start = cardFolder();
    if (!isFolder(start)) {
        // Where desktops mount removable media, else the home folder.
        const QString user = qEnvironmentVariable("USER");
        start = QDir::homePath();
        for (const QString& media :
             {QStringLiteral("/run/media/") + user, QStringLiteral("/media/") + user}) {
            if (!user.isEmpty() && isFolder(media)) {
                start = media;
            }
        }
    }
    QFileDialog picker(this, text(kFolderDialogTitle), start);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly, true);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    if (Prompter::instance().runModal(picker) != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = picker.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return;
    }
    const QString folder = normalFolder(chosen.front());
    m_folder->setEditText(folder);
    rememberFolder(folder);
}

void CfCardDialog::storeDrive(const QString& text) {
    // The profile only remembers the letter for next time; a store that fails costs nothing now.
    Profile().writeString(kDriveEntry, text);
}

void CfCardDialog::onCreate() {
    if (m_state.CfCreating == 0) {
        start();
    } else {
        cancel();
    }
}

void CfCardDialog::start() {
    // A cancelled run may still be writing its last files; two workers must never share them.
    if (m_worker.isRunning()) {
        const WaitCursor busy;
        m_worker.wait();
    }
    m_state.CfStatus = kCfStatusRunning;

    const QString root = cardRootFromRow();
    if (root.isEmpty()) {
        m_state.CfStatus = kCfStatusDeclined;
        return;
    }
    const CfFilePaths paths = cfFilePaths(root);

    // A folder on the computer's own disk is most likely a slip of the folder row: the data file
    // takes up to 1 GiB there.
    if (m_row == CardRow::Folder &&
        !folderOnCardVolume(root, m_mounts ? m_mounts() : std::vector<MountedVolume>()) &&
        Prompter::instance().message(this, text(kNotOnCard).arg(QDir::toNativeSeparators(root)),
                                     MessageButtons::OkCancel,
                                     MessageIcon::Exclamation) != Answer::Ok) {
        m_state.CfStatus = kCfStatusDeclined;
        return;
    }

    if (cfDataFileExists(paths)) {
        const Answer answer =
            Prompter::instance().message(this, cfMessageQText(CfMessage::DataFileExists, uiLang()),
                                         MessageButtons::OkCancel, MessageIcon::Exclamation);
        if (answer != Answer::Ok) {
            m_state.CfStatus = kCfStatusDeclined;
            return;
        }
        if (FileProblem problem; !cfRemoveDataFile(paths, &problem)) {
            showFileMessage(CfMessage::CreateError, paths.data, problem);
            return;
        }
        QThread::msleep(kAfterDeleteMs);
    }

    const CfPlan plan = cfPlanCreation(m_volume, root, m_image);
    if (!plan.ok()) {
        showMessage(plan.message);
        return;
    }

    m_close->setEnabled(false);
    m_create->setText(text(kCancelText));
    m_worker.start(plan.job); // CfCreating := 1
    m_timer->start();
}

QString CfCardDialog::cardRootFromRow() {
    if (m_row == CardRow::DriveLetter) {
        // The text becomes a path: nothing but one letter may pass.
        const std::optional<char> letter = cfDriveLetter(m_drive->text());
        if (!letter) {
            showMessage(CfMessage::DriveInputError);
            return {};
        }
        return m_cardRoot.isEmpty() ? cfCardRoot(*letter) : m_cardRoot;
    }
    QString folder = cardFolder();
    if (folder.isEmpty()) {
        showMessage(CfMessage::DriveInputError, text(kNoFolder));
        return {};
    }
    // Checked here: the system would answer for the volume of a parent folder.
    if (!isFolder(folder)) {
        showMessage(CfMessage::CreateError,
                    text(kFolderMissing).arg(shownFileName(QDir::toNativeSeparators(folder))));
        return {};
    }
    rememberFolder(folder);
    return folder;
}

void CfCardDialog::cancel() {
    // The worker notices before its next MiB and completes the other files in the background.
    resetToIdle();
}

void CfCardDialog::resetToIdle() {
    m_close->setEnabled(true);
    m_create->setText(text(kCreateText));
    m_state.CfCreating = 0;
}

void CfCardDialog::onTimer() {
    if (m_state.CfCreating != 1) {
        m_timer->stop();
        return;
    }
    // The status first: once it is final, the progress read after it is final too.
    const std::int32_t status = m_state.CfStatus;
    m_progress->setText(cfProgressText(m_state.CfProgressMb, m_state.CfTotalMb));
    if (status != kCfStatusDone && status != kCfStatusFailed) {
        return;
    }
    m_timer->stop();
    resetToIdle();
    if (status == kCfStatusDone) {
        showMessage(CfMessage::CreateSuccessful);
        return;
    }
    // The worker has written its failure before the status; once it has ended, it is whole.
    m_worker.wait();
    const CfFailure& failure = m_worker.failure();
    showFileMessage(CfMessage::CreateError, failure.path, failure.problem);
}

void CfCardDialog::done(int result) {
    // The close box and Escape still work while Close is disabled: stop the run before leaving.
    if (m_state.CfCreating == 1) {
        m_timer->stop();
        resetToIdle();
    }
    if (m_worker.isRunning()) {
        const WaitCursor busy;
        m_worker.wait();
    }
    Dialog::done(result);
}

void CfCardDialog::showFileMessage(CfMessage message, const QString& path,
                                   const FileProblem& problem) {
    if (path.isEmpty()) {
        showMessage(message);
        return;
    }
    Prompter::instance().message(
        this, fileMessageText(cfMessageQText(message, uiLang()), path, problem, uiLang()),
        MessageButtons::Ok, MessageIcon::None);
}

void CfCardDialog::showMessage(CfMessage message, const QString& detail) {
    const MessageIcon icon =
        message == CfMessage::CreateSuccessful ? MessageIcon::Information : MessageIcon::None;
    QString shown = cfMessageQText(message, uiLang());
    if (!detail.isEmpty()) {
        shown += u'\n' + detail;
    }
    Prompter::instance().message(this, shown, MessageButtons::Ok, icon);
}
