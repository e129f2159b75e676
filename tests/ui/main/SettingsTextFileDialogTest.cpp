// The pictures of the file dialog that reads and writes the settings as text: Qt's own dialog, as
// the program runs it, with the text filter chosen. Runs only when QUELD_SCREENSHOT_DIR names the
// folder for the pictures.

#include "ui/main/MainWindow.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/platform/Profile.h"
#include "core/text/SettingsText.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void put(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the dialog's file list shows the folder's files yet (its model fills in a thread).
bool listFilled(QFileDialog& dialog, int rows) {
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->model() != nullptr &&
            view->model()->rowCount(view->rootIndex()) >= rows) {
            return true;
        }
    }
    return false;
}

// Answers the next file dialog: the text filter chosen, `name` picked, a picture saved, then
// accepted. The filters it offered go to `offered`; any other window that comes up is closed and
// its text goes to `others`.
std::unique_ptr<QTimer> answerDialog(const QString& filter, const QString& picture,
                                     const QString& name, QStringList& offered,
                                     QStringList& others) {
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, [=, &offered, &others] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            if (modal != nullptr && modal->isVisible()) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                others << (box != nullptr ? box->text() : modal->windowTitle());
                modal->close();
            }
            return;
        }
        if (!dialog->isVisible() || !offered.isEmpty()) {
            return;
        }
        offered = dialog->nameFilters();
        dialog->resize(860, 460);
        dialog->selectNameFilter(filter);
        emit dialog->filterSelected(filter);
        QElapsedTimer waited;
        waited.start();
        while (!listFilled(*dialog, 2) && waited.elapsed() < 5000) {
            QTest::qWait(10);
        }
        QTest::qWait(200); // the file types come in after the names
        for (QTreeView* view : dialog->findChildren<QTreeView*>()) {
            view->header()->resizeSections(QHeaderView::ResizeToContents);
        }
        // The name as a user types it into the dialog's name box.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::qWait(50);
        EXPECT_TRUE(dialog->grab().save(picture)) << picture.toStdString();
        static_cast<QDialog*>(dialog)->accept(); // as its Open or Save button does
    });
    poll->start(10);
    return poll;
}

TEST(SettingsTextFileDialog, ReadAndWriteOfferTheTextInBothLanguages) {
    const QString shots = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (shots.isEmpty()) {
        GTEST_SKIP() << "QUELD_SCREENSHOT_DIR names no folder for the pictures";
    }
    for (const int lang : {English, Japanese}) {
        SCOPED_TRACE(lang);
        const QString suffix = lang == Japanese ? u"ja"_s : u"en"_s;
        QTranslator toolkit;
        if (lang == Japanese) {
            ASSERT_TRUE(toolkit.load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s,
                                     u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
            QCoreApplication::installTranslator(&toolkit);
        }
        const Locale locale =
            localeFromLanguageId(lang == Japanese ? kLangJapanese : kLangEnglishUs);
        const DeviceText codec(locale);
        const LocalCodePage codePage(locale);
        auto images = std::make_unique<ImageSet>();
        MainWindow window(*images, codec, codePage);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // A folder of a site's files: its setting file and its text, changed to show it was read.
        QTemporaryDir dir;
        auto site = std::make_unique<SettingImage>(settingsTextBase());
        put(dir.filePath(u"plant.QDP70"_s),
            QByteArray(reinterpret_cast<const char*>(site.get()), sizeof *site));
        site->dispScreenSaverMin = 42;
        const std::string text = exportSettingsText(*site, "1");
        put(dir.filePath(u"plant.yaml"_s), QByteArray::fromStdString(text));
        put(dir.filePath(u"line-2.yaml"_s), QByteArray::fromStdString(text));
        ASSERT_TRUE(Profile().rememberFolderOf(FileKind::Setting, dir.filePath(u"plant.QDP70"_s)));

        QtPrompter real;
        testsupport::PrompterScope scope(real);
        const QString filter = QString::fromUtf8(settingsTextFilter(lang).data(),
                                                 qsizetype(settingsTextFilter(lang).size()));
        QStringList offered;
        QStringList others;
        auto answer =
            answerDialog(filter, QDir(shots).filePath(u"read-settings-text-%1.png"_s.arg(suffix)),
                         u"plant.yaml"_s, offered, others);
        window.onReadSettingFile();
        EXPECT_EQ(others, QStringList());
        EXPECT_TRUE(offered.contains(filter)) << offered.join(u" | "_s).toStdString();
        EXPECT_EQ(images->setting.dispScreenSaverMin, 42) << "the text was read";

        offered.clear();
        answer =
            answerDialog(filter, QDir(shots).filePath(u"write-settings-text-%1.png"_s.arg(suffix)),
                         u"line-3.yaml"_s, offered, others);
        window.onWriteSettingFile();
        EXPECT_EQ(others, QStringList());
        EXPECT_TRUE(offered.contains(filter)) << offered.join(u" | "_s).toStdString();
        EXPECT_TRUE(isSettingsText(contents(dir.filePath(u"line-3.yaml"_s))));

        QCoreApplication::removeTranslator(&toolkit);
    }
}

} // namespace
