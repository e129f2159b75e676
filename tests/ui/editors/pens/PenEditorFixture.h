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
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>

// Readable places in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << 'x' << size.height();
}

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

// Where the dialog's parts are, in its own coordinates: the window, each row label, each control
// shown, and the buttons.
struct Places {
    QSize window;
    std::map<int, QRect> parts;
};

inline Places placesOf(const Dialog& dlg, std::initializer_list<std::pair<int, int>> idRanges) {
    Places places{dlg.size(), {}};
    for (const auto& [first, last] : idRanges) {
        for (int id = first; id <= last; ++id) {
            QWidget* w = dlg.control(id);
            if (w != nullptr && w->isVisibleTo(&dlg)) {
                places.parts[id] = QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size());
            }
        }
    }
    return places;
}

// Every part keeps the place it had the first time it was shown; the window keeps its size.
class PlaceKeeper {
public:
    void check(const Places& now, const std::string& where) {
        if (!m_window.isValid()) {
            m_window = now.window;
        }
        EXPECT_EQ(now.window, m_window) << where;
        for (const auto& [id, rect] : now.parts) {
            const auto [it, first] = m_parts.emplace(id, rect);
            EXPECT_EQ(rect, it->second) << where << ": control " << id;
        }
    }

private:
    QSize m_window;
    std::map<int, QRect> m_parts;
};

// Set QUELD_SCREENSHOT_DIR to a folder to have the dialogs saved there as the documentation's
// pictures (run once more with QT_SCALE_FACTOR=2 for the -x2 ones).
inline void saveScreenshot(QWidget& dlg, const char* name, int uiLang) {
    const QString dir = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QApplication::processEvents();
    const QPixmap shot = dlg.grab();
    const QString file =
        QStringLiteral("%1-%2%3.png")
            .arg(QString::fromLatin1(name))
            .arg(uiLang == Japanese ? QStringLiteral("ja") : QStringLiteral("en"))
            .arg(shot.devicePixelRatio() > 1.5 ? QStringLiteral("-x2") : QString());
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(QDir(dir).filePath(file))) << file.toStdString();
}

} // namespace pentest
