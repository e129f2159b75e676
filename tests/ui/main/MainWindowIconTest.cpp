// The main window's icon is read from its files only when something draws it, and then draws
// the pictures those files hold.

#include "ui/main/MainWindow.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage picture(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(MainWindowIcon, DrawsThePicturesOfItsFilesInEverySize) {
    const Locale locale = localeFromLanguageId(kLangEnglishUs);
    const DeviceText codec(locale);
    const LocalCodePage codePage(locale);
    auto images = std::make_unique<ImageSet>();
    const MainWindow window(*images, codec, codePage);
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{256, 256}, {32, 32}}));

    QIcon fromFiles(QStringLiteral(":/res/queldbld.png"));
    fromFiles.addFile(QStringLiteral(":/res/queldbld-32.png"));
    for (const int size : {16, 32, 48, 256}) {
        const QImage drawn = picture(icon, size);
        ASSERT_FALSE(drawn.isNull()) << size;
        EXPECT_EQ(drawn.size(), QSize(size, size));
        EXPECT_EQ(drawn, picture(fromFiles, size)) << size;
    }
    // A disabled window's icon is derived from the same pictures.
    EXPECT_FALSE(icon.pixmap(32, QIcon::Disabled).isNull());
}

} // namespace
