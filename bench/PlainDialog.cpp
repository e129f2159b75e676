// The yardstick of the program's start-up: a plain Qt Widgets dialog of the main window's
// composition (five group boxes, 25 labelled choice lists, five line edits, 20 buttons), built
// the ordinary way. Like `queldbld --measure-startup` it prints the time from the process's
// creation to its first paint and ends. `--language-id 1041` gives it Japanese texts.

#include "core/platform/ProcessClock.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kGroups = 5;
constexpr int kListsPerGroup = 5;
constexpr int kItemsPerList = 6;
constexpr int kLineEdits = 5;
constexpr int kButtons = 20;

// Stops the program once its first paint has finished, as the program's own measuring run does.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("startup to window shown and painted: %.1f ms\n",
                            msSinceProcessStart());
                std::fflush(stdout);
                m_dialog->done(QDialog::Accepted);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool japanese = QApplication::arguments().contains(QStringLiteral("1041"));
    const auto text = [japanese](const char* en, const char* ja, int n) {
        return QString::fromUtf8(japanese ? ja : en).arg(n);
    };

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Plain dialog"));
    auto* top = new QVBoxLayout(&dialog);
    auto* groups = new QHBoxLayout;
    top->addLayout(groups);
    for (int g = 0; g < kGroups; ++g) {
        auto* box = new QGroupBox(text("Group %1", "設定ｸﾞﾙｰﾌﾟ%1", g + 1), &dialog);
        auto* grid = new QGridLayout(box);
        for (int r = 0; r < kListsPerGroup; ++r) {
            const int n = g * kListsPerGroup + r + 1;
            auto* list = new QComboBox(box);
            for (int i = 0; i < kItemsPerList; ++i) {
                list->addItem(text("Choice %1", "選択肢%1", i + 1));
            }
            grid->addWidget(new QLabel(text("Setting %1", "設定項目%1", n), box), r, 0);
            grid->addWidget(list, r, 1);
        }
        if (g < kLineEdits) {
            grid->addWidget(new QLabel(text("Value %1", "数値%1", g + 1), box), kListsPerGroup, 0);
            grid->addWidget(new QLineEdit(QString::number(g * 10), box), kListsPerGroup, 1);
        }
        groups->addWidget(box);
    }
    auto* buttons = new QGridLayout;
    top->addLayout(buttons);
    for (int b = 0; b < kButtons; ++b) {
        buttons->addWidget(new QPushButton(text("Button %1", "ﾎﾞﾀﾝ操作%1", b + 1), &dialog), b / 5,
                           b % 5);
    }

    new FirstPaint(&dialog);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
