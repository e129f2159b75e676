#pragma once

// What the pen and alarm editor tests share: a factory record in a chosen UI language, and small
// helpers that drive the controls as a user does (choose in a list, type, clear, click).

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/SettingImage.h"
#include "support/KeyInput.h"
#include "support/QtPrinters.h"
#include "ui/widgets/Dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace pentest {

inline QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A factory record (12 channels, 500 ms) with its codec and code page.
struct Env {
    explicit Env(int uiLang = English)
        : locale(localeFromLanguageId(uiLang == Japanese ? kLangJapanese : kLangEnglishUs)),
          codec(locale), codePage(locale) {
        factoryReset(image, codec);
    }

    std::string tag(int p) const { return codec.readField(image.penTag[p]); }
    void setTag(int p, const char* local) { codec.writeField(image.penTag[p], local); }

    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    SettingImage image{};
};

inline bool sameBytes(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof(SettingImage)) == 0;
}

template <class T> T* ctl(const Dialog& dialog, int id) {
    T* w = dialog.template control<T>(id);
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
}

inline bool shown(const Dialog& dialog, int id) {
    QWidget* w = dialog.control(id);
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w != nullptr && w->isVisibleTo(&dialog);
}

// A user acts in a later pass of the event loop than the changes the dialog made from code.
inline void settle() {
    QCoreApplication::sendPostedEvents();
}

// A user's choice: the selection changes and the list reports it.
inline void choose(QComboBox* box, int index) {
    settle();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A choice made by clicking an entry in the list's open popup (the list's window must be shown).
inline void clickEntry(QComboBox* box, int index) {
    settle();
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    // The popup ignores a release that comes as fast as a double click after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect entry = view->visualRect(view->model()->index(index, box->modelColumn()));
    QTest::mouseMove(view->viewport(), entry.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_FALSE(view->isVisible()) << "the popup closes on the click";
}

inline void chooseData(QComboBox* box, int value) {
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << "no entry " << value;
    choose(box, index);
}

// Replaces the whole text by typing (an empty text deletes it).
inline void retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    if (text.isEmpty()) {
        testsupport::pressKey(edit, Qt::Key_Delete);
    } else {
        testsupport::typeText(edit, text);
    }
}

// Types at the end of the text.
inline void typeAtEnd(QLineEdit* edit, const QString& text) {
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    testsupport::typeText(edit, text);
}

} // namespace pentest
