#pragma once

// The settings in the window against a recorder's: the Compare button, and the read-back check
// after Write (All) and Write(Runtime). Both read the recorder behind the progress window, with
// the password asked at most once, and show the differing settings in a window of their own.

#include "core/link/LinkExchange.h"
#include "core/platform/Locale.h"
#include "core/report/ReportDiff.h"
#include "ui/widgets/Dialog.h"

#include <QString>

#include <functional>

class LocalCodePage;
class QPushButton;
class QLabel;
class QTableWidget;

// The differing settings, one row each: a window beside the main window, not modal. Its rows sort
// by any column and copy as tab-separated text.
class CompareDialog : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdSummary = 1001,
        IdDetail = 1002,
        IdDifferences = 1003,
        IdClose = 1004,
        IdExportReport = 1005,
    };
    enum Column : int {
        ColumnSection = 0,
        ColumnBlock,   // the pen or group
        ColumnSetting, // the comment inside a group, then the setting's label
        ColumnHere,
        ColumnRecorder,
        ColumnCount,
    };
    // Compare and Verify: the settings here against a recorder's at `subject` (its address).
    // Changes: the settings now against the file `subject` (a name) last read or written.
    enum class Kind { Compare, Verify, Changes };

    CompareDialog(int uiLang, const LocalCodePage& codePage, const SettingsComparison& comparison,
                  Kind kind, const QString& subject, QWidget* parent = nullptr);

    // The headings and the selected rows (every row while none is selected) as the clipboard
    // gets them: one line each, cells separated by tabs.
    QString copiedText() const;
    // Ctrl+C and the table's menu: the copied text to the clipboard.
    void copyRows();

    QString summary() const;
    QString detail() const;
    QTableWidget* table() const { return m_table; }

    // Shows "Export report (PDF)", which runs `write` (the report of the comparison).
    void offerReport(std::function<void()> write);

private:
    QPushButton* m_exportReport = nullptr;
    std::function<void()> m_writeReport;
    QLabel* m_summary = nullptr;
    QLabel* m_detail = nullptr;
    QTableWidget* m_table = nullptr;
};

// Shows a differences window made with new beside its parent; it goes when it is closed.
void showDifferencesWindow(CompareDialog* window);

// The Compare button: reads the recorder at the image's address (or the options' one) and shows
// the differences with `image`, or a message when the recorder holds the same record. A failed
// read shows the link's message. Returns the read's outcome, without the record. The window
// offers the report of the recorder's settings (as found) against `image` (as left), titled with
// settingFile.
LinkOutcome compareWithRecorder(QWidget* parent, const SettingImage& image, const Locale& locale,
                                const LocalCodePage& codePage, const LinkOptions& options = {},
                                const QString& settingFile = {});

enum class VerifyResult {
    NotRun,     // the write failed: its message was shown
    Verified,   // the recorder holds what was sent: the write's success message was shown, with
                // a line that says so
    Differ,     // "Verify failed!" with the differences
    NotReadBack // written, but the read-back failed: the write's message and why
};

struct VerifiedWrite {
    LinkOutcome write;
    VerifyResult verify = VerifyResult::NotRun;
};

// Write (All) or Write(Runtime) of `image`, then a read-back compared with what was sent (the
// whole record or the runtime part).
VerifiedWrite writeAndVerify(QWidget* parent, LinkOperation operation, const SettingImage& image,
                             const Locale& locale, const LocalCodePage& codePage,
                             const LinkOptions& options = {});

// The profile entry that turns the read-back after a write off with "0".
inline constexpr char16_t kVerifyWritesEntry[] = u"VerifyWrites";
bool verifyWritesEnabled();
