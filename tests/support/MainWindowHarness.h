#pragma once

// One main window on its own record, shown and active so that focus and keys work as for a user:
// what the main window's test programs share; each adds the gestures it needs.

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class MainWindowHarness {
public:
    explicit MainWindowHarness(int uiLang = English, EditorHooks hooks = {})
        : m_locale(localeFromLanguageId(uiLang == Japanese ? kLangJapanese : kLangEnglishUs)),
          m_codec(m_locale), m_codePage(m_locale), m_images(std::make_unique<ImageSet>()),
          m_dlg(std::make_unique<MainWindow>(*m_images, m_codec, m_codePage, std::move(hooks))) {
        m_dlg->show();
        QApplication::setActiveWindow(m_dlg.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
    }

    MainWindow& dlg() { return *m_dlg; }
    SettingImage& image() { return m_images->setting; }
    const DeviceText& codec() const { return m_codec; }

    template <class T = QWidget> T* ctl(int id) {
        T* w = m_dlg->control<T>(id);
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    QComboBox* list(int id) { return ctl<QComboBox>(id); }
    QLineEdit* edit(int id) { return ctl<QLineEdit>(id); }
    QPushButton* button(int id) { return ctl<QPushButton>(id); }
    void click(int id) { QTest::mouseClick(button(id), Qt::LeftButton); }
    // The title as the window system shows it, once pending checks have run.
    QString shownTitle() {
        QCoreApplication::processEvents();
        return m_dlg->windowHandle()->title();
    }

private:
    Locale m_locale;
    DeviceText m_codec;
    LocalCodePage m_codePage;
    std::unique_ptr<ImageSet> m_images;
    std::unique_ptr<MainWindow> m_dlg;
};

} // namespace testsupport
