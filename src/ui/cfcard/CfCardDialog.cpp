#include "ui/cfcard/CfCardDialog.h"

#include "core/platform/Profile.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

const QString kDriveEntry = QStringLiteral("DRIVE");
const QString kDefaultDrive = QStringLiteral("D");
// After an old data file was deleted, so that the system counts its space as free again.
constexpr unsigned long kAfterDeleteMs = 1000;

// The texts of the button that starts and cancels a run.
constexpr Label kCreateText{"作成", "Create"};
constexpr Label kCancelText{"ｷｬﾝｾﾙ", "Cancel"};

} // namespace

QString cfCardRootEntry(char letter) {
    const char upper = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
    return QStringLiteral("ROOT_") + QLatin1Char(upper);
}

QString cfCardRoot(char letter) {
#ifdef Q_OS_WIN
    return driveRootPath(letter);
#else
    // Cards have no drive letters here: the profile may say where the card of a letter is mounted.
    const QString mapped = Profile().readString(cfCardRootEntry(letter));
    return mapped.isEmpty() ? driveRootPath(letter) : mapped;
#endif
}

CfCardDialog::CfCardDialog(const SettingImage& image, int uiLang, QWidget* parent,
                           const Volume* volume, CfFileFactory files)
    : Dialog(uiLang, parent), m_image(image),
      m_volume(volume ? *volume : static_cast<const Volume&>(m_systemVolume)),
      m_worker(m_state, std::move(files)) {
    buildDialog();
    OnInitDialog();
}

CfCardDialog::~CfCardDialog() = default;

void CfCardDialog::buildDialog() {
    setWindowTitle(QStringLiteral("Create CF Data"));
    setJapaneseTitle(QString::fromUtf8("CF ﾃﾞｰﾀﾌｧｲﾙ作成"));

    auto* top = new QVBoxLayout(this);

    auto* driveRow = new QHBoxLayout;
    m_driveLabel = makeLabel(IdDriveLabel, {"ﾄﾞﾗｲﾌﾞ", "Drive"});
    m_drive = reg(IdDrive, new QLineEdit(this));
    m_drive->setMaxLength(1);
    m_drive->setFixedWidth(m_drive->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    m_create = makeButton(IdCreate, kCreateText);
    driveRow->addWidget(m_driveLabel);
    driveRow->addWidget(m_drive);
    driveRow->addWidget(new QLabel(QStringLiteral(":"), this));
    driveRow->addStretch();
    driveRow->addWidget(m_create);
    top->addLayout(driveRow);

    m_progress = reg(IdProgress, new QLineEdit(this));
    m_progress->setEnabled(false);
    m_progress->setAlignment(Qt::AlignCenter);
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

    connect(m_create, &QPushButton::clicked, this, &CfCardDialog::OnCreate);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_timer, &QTimer::timeout, this, &CfCardDialog::OnTimer);
}

void CfCardDialog::OnInitDialog() {
    m_state.CfCreating = 0;
    m_state.CfStatus = kCfStatusRunning;
    QString drive = Profile().readString(kDriveEntry);
    if (drive.isEmpty()) {
        drive = kDefaultDrive;
    }
    m_drive->setText(drive);
    m_progress->clear();
    // Connected only now: loading the entry is not a change to write back.
    connect(m_drive, &QLineEdit::textChanged, this, &CfCardDialog::storeDrive);
}

void CfCardDialog::storeDrive(const QString& text) {
    // The profile only remembers the letter for next time; a store that fails costs nothing now.
    Profile().writeString(kDriveEntry, text);
}

void CfCardDialog::OnCreate() {
    if (m_state.CfCreating == 0) {
        Start();
    } else {
        Cancel();
    }
}

void CfCardDialog::Start() {
    // A cancelled run may still be writing its last files; two workers must never share them.
    if (m_worker.isRunning()) {
        const WaitCursor busy;
        m_worker.wait();
    }
    m_state.CfStatus = kCfStatusRunning;

    // The text becomes a path: nothing but one letter may pass.
    const std::optional<char> letter = cfDriveLetter(m_drive->text());
    if (!letter) {
        m_state.CfStatus = kCfStatusDeclined;
        showMessage(CfMessage::DriveInputError);
        return;
    }
    const QString root = m_cardRoot.isEmpty() ? cfCardRoot(*letter) : m_cardRoot;
    const CfFilePaths paths = cfFilePaths(root);

    if (cfDataFileExists(paths)) {
        const Answer answer =
            Prompter::instance().message(this, cfMessageQText(CfMessage::DataFileExists, uiLang()),
                                         MessageButtons::OkCancel, MessageIcon::Exclamation);
        if (answer != Answer::Ok) {
            m_state.CfStatus = kCfStatusDeclined;
            return;
        }
        if (!cfRemoveDataFile(paths)) {
            showMessage(CfMessage::CreateError);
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

void CfCardDialog::Cancel() {
    // The worker notices before its next MiB and completes the other files in the background.
    resetToIdle();
}

void CfCardDialog::resetToIdle() {
    m_close->setEnabled(true);
    m_create->setText(text(kCreateText));
    m_state.CfCreating = 0;
}

void CfCardDialog::OnTimer() {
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
    showMessage(status == kCfStatusDone ? CfMessage::CreateSuccessful : CfMessage::CreateError);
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

void CfCardDialog::showMessage(CfMessage message) {
    const MessageIcon icon =
        message == CfMessage::CreateSuccessful ? MessageIcon::Information : MessageIcon::None;
    Prompter::instance().message(this, cfMessageQText(message, uiLang()), MessageButtons::Ok, icon);
}
