/*
 * Compares the settings here with those a recorder holds and lists the differences in a window.
 * compareWithRecorder and writeAndVerify run their exchange in a function given to
 * runBehindProgress, which fills local results by reference; these are evaluated only after that
 * call returns. Both read the record through readAsHeld, since an ordinary read would not ask for
 * it as held. A CompareDialog is made only when there are differences to show, and it copies all
 * it displays, so it can stay open after the function that made it has returned.
 */
#include "ui/link/CompareDialog.h"

#include "core/link/WriteVerify.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Profile.h"
#include "core/platform/Secrets.h"
#include "ui/export/PdfExport.h"
#include "ui/link/OnlineRunner.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr Label kCompareTitle{"比較", "Compare"};
constexpr Label kVerifyFailed{"ベリファイエラー！", "Verify failed!"};
// %1 is the recorder's address.
constexpr Label kCompareSummary{"QUELD (%1) の設定との相違", "Differences from QUELD at %1"};
constexpr Label kSame{"QUELD (%1) の設定はこの設定と同じです。",
                      "QUELD at %1 holds the same settings."};
constexpr Label kFullStop{"。", "."};
// %1 is a number of bytes, %2 the recorder's address; the English noun follows the number.
constexpr Label kWrittenDiffer{"QUELD (%2) の設定は書き出した設定と %1 バイト異なります。",
                               "QUELD at %2 holds settings that differ from those written in %1 "
                               "bytes."};
// The forms for one byte and for several differ in the English text only.
constexpr Label kWrittenDifferOne{"QUELD (%2) の設定は書き出した設定と %1 バイト異なります。",
                                  "QUELD at %2 holds settings that differ from those written in "
                                  "%1 byte."};
constexpr Label kNone{"（なし）", "(none)"};
// What the window compares and when: %1 the recorder's address or the file, %2 the time.
constexpr Label kCompareWindowTitle{"QUELD (%1) との比較 - %2", "Compare with QUELD at %1 - %2"};
constexpr Label kVerifyWindowTitle{"ベリファイエラー！ QUELD (%1) - %2",
                                   "Verify failed! QUELD at %1 - %2"};
constexpr Label kChangesWindowTitle{"%1 からの変更点 - %2", "Changes from %1 - %2"};
constexpr Label kChangesSummary{"%1 と異なる設定", "Settings that differ from %1"};
constexpr Label kBefore{"変更前", "Before"};
constexpr Label kNow{"現在", "Now"};
constexpr Label kCopy{"コピー", "Copy"};
// The order must follow CompareDialog::Column, because headings and cells are matched by position.
constexpr Label kColumns[CompareDialog::ColumnCount] = {
    {"セクション", "Section"},      {"ペン/グループ", "Pen or group"},         {"設定", "Setting"},
    {"この設定の値", "Value here"}, {"レコーダの値", "Value in the recorder"},
};

// A heading without the marks the report puts around it ("# System information #", "*Input 3*",
// and the Japanese report's own).
QString bare(QString text) {
    static const QString marks = QStringLiteral("#*\u2605\u25A0 ");
    // [from, to) is the part that is kept. For "# System information #", 22 characters long,
    // `from` stops at 2 and `to` at 20, which leaves the 18 characters between. Marks inside the
    // text stay, and a text of marks alone ends with from == to and gives an empty string.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (marks.contains(text.at(from)) || text.at(from).isSpace())) {
        ++from;
    }
    while (to > from && (marks.contains(text.at(to - 1)) || text.at(to - 1).isSpace())) {
        --to;
    }
    return text.mid(from, to - from);
}

// Reads the record as the recorder holds it, its own address settings included.
LinkOutcome readAsHeld(LinkCallbacks& callbacks, int uiLang, LinkOptions options,
                       const SettingImage& image) {
    // `options` is a copy, so the caller's options keep their own setting for the write that may
    // have come first.
    options.recordAsHeld = true;
    return LinkExchange(callbacks, uiLang, options).run(LinkOperation::Read, image);
}

} // namespace

// `comparison` and `codePage` are used only while the window is built and are not kept, so callers
// may pass locals.
CompareDialog::CompareDialog(int uiLang, const LocalCodePage& codePage,
                             const SettingsComparison& comparison, Kind kind,
                             const QString& address, QWidget* parent)
    : Dialog(uiLang, parent) {
    const bool verify = kind == Kind::Verify;
    const bool changes = kind == Kind::Changes;
    const Label title = verify    ? kVerifyWindowTitle
                        : changes ? kChangesWindowTitle
                                  : kCompareWindowTitle;
    const QString taken = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    setWindowTitle(utf8(title.en).arg(address, taken));
    setJapaneseTitle(utf8(title.ja).arg(address, taken));

    // Made empty and filled afterwards, because the text depends on the kind and may need the
    // address put in.
    m_summary = makeLabel(IdSummary, {});
    m_summary->setText(verify    ? text(kVerifyFailed)
                       : changes ? text(kChangesSummary).arg(address)
                                 : text(kCompareSummary).arg(address));
    m_detail = makeLabel(IdDetail, {});
    const QString bytes = QString::number(comparison.bytes);
    if (verify) {
        // arg() with two values goes by marker number, not by position: the Japanese text has %2
        // before %1 and still gets the address and the byte count in the right places.
        m_detail->setText(
            text(comparison.bytes == 1 ? kWrittenDifferOne : kWrittenDiffer).arg(bytes, address));
    } else {
        // The last argument tells whether the table will be empty: bytes can differ without any
        // listed setting differing.
        m_detail->setText(
            differingBytesText(comparison.bytes, uiLang, comparison.differences.empty()) +
            text(kFullStop));
    }

    m_table =
        reg(IdDifferences, new QTableWidget(int(comparison.differences.size()), ColumnCount, this));
    QStringList headings;
    for (const Label& heading : kColumns) {
        headings.append(text(heading));
    }
    // In this kind side `a` of each difference is shown as the earlier value and side `b` as the
    // present one, so the comparison must have been made with the old settings first.
    if (changes) {
        headings[ColumnHere] = text(kBefore);
        headings[ColumnRecorder] = text(kNow);
    }
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    const QString none = text(kNone);
    // The texts are bytes in the encoding the comparison was made with; decoding them with the
    // other one would garble what is not ASCII.
    const auto shown = [&comparison, &codePage](const std::string& t) {
        return comparison.encoding == CsvEncoding::Utf8
                   ? QString::fromUtf8(t.data(), qsizetype(t.size()))
                   : codePage.toUi(t);
    };
    // Sorting has to be off during the fill. With it on, setting a cell in the sorted column can
    // move the row at once, and its remaining cells would land in another row.
    for (int row = 0; row < int(comparison.differences.size()); ++row) {
        const SettingDifference& d = comparison.differences[std::size_t(row)];
        QString setting = shown(d.label);
        // An item "Lamp" with the label "Color" gives "Lamp / Color"; without an item the label
        // stands alone.
        if (!d.item.empty()) {
            setting = shown(d.item) + QStringLiteral(" / ") + setting;
        }
        // The order is that of Column. A side without a value shows "(none)", while a value that
        // is present but empty gives an empty cell.
        const QString cells[ColumnCount] = {
            bare(shown(d.section)),   bare(shown(d.block)),     setting,
            d.a ? shown(*d.a) : none, d.b ? shown(*d.b) : none,
        };
        for (int column = 0; column < ColumnCount; ++column) {
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    // Sorting starts once the rows are in, so that they first show in report order.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The cells hold text, so a column sorts as text: "10" comes before "9".
    m_table->setSortingEnabled(true);
    auto* copy = new QAction(text(kCopy), m_table);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works while the table or a child of it has the focus. The same action also
    // forms the table's context menu.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &CompareDialog::copyRows);
    m_table->addAction(copy);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* close = makeButton(IdClose, {"閉じる", "Close"});
    close->setAutoDefault(true);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_summary);
    column->addWidget(m_detail);
    column->addWidget(m_table, 1);
    m_exportReport = makeButton(IdExportReport, {"設定レポート(PDF)出力", "Export report (PDF)"});
    // Hidden until offerReport supplies something to run; a window that never gets it has no
    // visible export button.
    m_exportReport->hide();
    connect(m_exportReport, &QPushButton::clicked, this, [this] {
        if (m_writeReport) {
            m_writeReport();
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_exportReport);
    buttons->addStretch();
    buttons->addWidget(close);
    column->addLayout(buttons);
    resize(720, 360);
}

// With two of the rows selected the result is three lines of five cells, each line ending in a
// newline, the last one too.
QString CompareDialog::copiedText() const {
    QStringList lines;
    QStringList headings;
    // Taken from the table, so the copy has the language and the renamed columns of this window.
    for (int c = 0; c < m_table->columnCount(); ++c) {
        headings.append(m_table->horizontalHeaderItem(c)->text());
    }
    lines.append(headings.join(u'\t'));
    const QItemSelectionModel* selection = m_table->selectionModel();
    const bool any = selection->hasSelection();
    // In the order the rows are shown, sorted or not.
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // isRowSelected asks for the whole row, which the table's row-wise selection provides.
        if (any && !selection->isRowSelected(r, QModelIndex())) {
            continue;
        }
        QStringList cells;
        for (int c = 0; c < m_table->columnCount(); ++c) {
            const QTableWidgetItem* item = m_table->item(r, c);
            cells.append(item != nullptr ? item->text() : QString());
        }
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n') + u'\n';
}

void CompareDialog::copyRows() {
    QGuiApplication::clipboard()->setText(copiedText());
}

// An empty function hides the button again.
void CompareDialog::offerReport(std::function<void()> write) {
    m_writeReport = std::move(write);
    m_exportReport->setVisible(bool(m_writeReport));
}

QString CompareDialog::summary() const {
    return m_summary->text();
}

QString CompareDialog::detail() const {
    return m_detail->text();
}

// `window` must come from new and must not be used by the caller once it may have closed, because
// closing deletes it.
void showDifferencesWindow(CompareDialog* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QDialog::finished, window, &QObject::deleteLater);
    Prompter::instance().showWindow(*window);
}

LinkOutcome compareWithRecorder(QWidget* parent, const SettingImage& image, const Locale& locale,
                                const LocalCodePage& codePage, const LinkOptions& options,
                                const QString& settingFile) {
    const int uiLang = locale.uiLang;
    const auto octets = linkTargetAddress(image, options);
    const QString address = linkAddressText(octets);
    // The worker reads from a copy of its own, out of reach of anything on the UI thread.
    const auto source = std::make_unique<SettingImage>(image);
    LinkOutcome outcome;
    // The function given here refers to `outcome` and `source`, so both must stay alive until this
    // call returns.
    const ProgressEnd end = runBehindProgress(
        parent, uiLang, codePage, LinkOperation::Read, octets,
        [&](LinkCallbacks& callbacks) {
            outcome = readAsHeld(callbacks, uiLang, options, *source);
        },
        kCompareTitle);
    if (end == ProgressEnd::NoAddress) {
        outcome.result = LinkResult::NoAddress;
        outcome.message = linkMessage(LinkResult::NoAddress, LinkOperation::Read, uiLang);
        return outcome;
    }
    // A cancelled comparison says nothing.
    if (end == ProgressEnd::Cancelled) {
        // The read may have finished just before the cancel; its record is dropped, as the caller
        // is not to get one.
        outcome.received.reset();
        return outcome;
    }
    if (!outcome.received) {
        showLinkMessage(parent, outcome.message);
        return outcome;
    }
    // `image` goes first and the recorder's record second, which puts them under "Value here" and
    // "Value in the recorder".
    const SettingsComparison comparison =
        compareSettings(image, *outcome.received, locale, kSettingImageSize, shownEncoding(locale));
    // Copied before the reset below, which clears the record from the outcome that is returned.
    // The report then shares ownership of the copy.
    const std::shared_ptr<const SettingImage> asFound =
        std::make_shared<const SettingImage>(*outcome.received);
    outcome.received.reset();
    if (comparison.equal()) {
        Prompter::instance().info(parent, utf8(kSame.pick(uiLang)).arg(address));
    } else {
        // The window outlives this call: it reports the settings as they were compared.
        auto* window = new CompareDialog(uiLang, codePage, comparison, CompareDialog::Kind::Compare,
                                         address, parent);
        // The window is not modal, so the caller's settings can change or go while it is open; the
        // report needs a copy of its own.
        const auto asLeft = std::make_shared<const SettingImage>(image);
        // Everything but `window` is captured by value or shared ownership. The plain pointer
        // holds because the window itself stores this function, which therefore goes with it. The
        // `false` below keeps the changed mark off the file name.
        window->offerReport([window, asLeft, locale, settingFile, asFound, address] {
            exportPdfReport(window, *asLeft, locale, settingFile, false, asFound, address);
        });
        showDifferencesWindow(window);
    }
    return outcome;
}

VerifiedWrite writeAndVerify(QWidget* parent, LinkOperation operation, const SettingImage& image,
                             const Locale& locale, const LocalCodePage& codePage,
                             const LinkOptions& options) {
    const int uiLang = locale.uiLang;
    const auto octets = linkTargetAddress(image, options);
    const QString address = linkAddressText(octets);
    const auto source = std::make_unique<SettingImage>(image);
    VerifiedWrite result;
    // Stays empty unless the write succeeded, which is how the code below tells a failed write
    // from a failed read-back.
    std::optional<LinkOutcome> readBack;
    const ProgressEnd end = runBehindProgress(
        parent, uiLang, codePage, operation, octets, [&](LinkCallbacks& callbacks) {
            result.write = LinkExchange(callbacks, uiLang, options).run(operation, *source);
            // After a failed write there is nothing to compare, so the read is skipped. Both
            // exchanges use the same callbacks and run behind one progress window.
            if (result.write.result == LinkResult::Success) {
                readBack = readAsHeld(callbacks, uiLang, options, *source);
            }
        });
    if (end == ProgressEnd::NoAddress) {
        result.write.result = LinkResult::NoAddress;
        result.write.message = linkMessage(LinkResult::NoAddress, operation, uiLang);
        return result;
    }
    // A write cancelled before it began says nothing.
    if (end == ProgressEnd::Cancelled && result.write.result != LinkResult::Success) {
        return result;
    }
    // No read-back means the write failed: its own message is shown and `verify` stays NotRun.
    if (!readBack) {
        showLinkMessage(parent, result.write.message);
        return result;
    }
    const WriteVerification verification = verifyReadBack(image, *readBack, operation, locale);
    // Each case sets `verify` and leaves result.write as it is. After a mismatch or a failed
    // read-back the write's result is still Success, so a caller that needs certainty has to look
    // at both.
    switch (verification.verdict) {
    case VerifyVerdict::NotReadBack: {
        result.verify = VerifyResult::NotReadBack;
        Prompter::instance().warn(parent, result.write.message.text + u'\n' +
                                              notReadBackText(readBack->message.text, uiLang));
        break;
    }
    case VerifyVerdict::Verified: {
        result.verify = VerifyResult::Verified;
        // The added line goes into a copy; the message returned in result.write stays as the
        // exchange gave it.
        LinkMessage message = result.write.message;
        message.text += u'\n' + verifiedText(operation, uiLang);
        showLinkMessage(parent, message);
        break;
    }
    case VerifyVerdict::Differ: {
        result.verify = VerifyResult::Differ;
        // No report is offered here, so the export button stays hidden in this window.
        auto* window = new CompareDialog(uiLang, codePage, verification.comparison,
                                         CompareDialog::Kind::Verify, address, parent);
        showDifferencesWindow(window);
        break;
    }
    }
    return result;
}

bool verifyWritesEnabled() {
    // Only the exact text "0" turns the check off; an empty text or one such as "off" leaves it
    // on. writeAndVerify does not ask this itself, so its caller has to decide.
    return Profile().readString(QString::fromUtf16(kVerifyWritesEntry)) != u"0";
}
