/*
 * Stores named strings per user through QSettings and builds two features on them: a remembered
 * folder for each kind of file and a list of recent files. Reads go through readString and writes
 * through writeString, each opening its own QSettings for the one call, so a Profile object holds
 * no state. The folder and list methods turn their arguments into entry names and leave the
 * storing to those two.
 */
#include "core/platform/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString key() {
    return QString::fromUtf16(Profile::kKey);
}

QString entryKey(const QString& entry) {
    return key() + u'/' + entry;
}

// The registry on Windows, as the program's users know it; an INI file elsewhere.
constexpr QSettings::Format kFormat =
#ifdef Q_OS_WIN
    QSettings::NativeFormat;
#else
    QSettings::IniFormat;
#endif

QString folderEntry(FileKind kind) {
    switch (kind) {
    case FileKind::Setting:
        return QStringLiteral("SETTINGDIR");
    case FileKind::Csv:
        return QStringLiteral("CSVDIR");
    case FileKind::Pdf:
        return QStringLiteral("PDFDIR");
    }
    return {};
}

} // namespace

QString Profile::readString(const QString& entry, const QString& defaultValue) const {
    // The key names organization and application here and, through entryKey, the group too: CSVDIR
    // is kept as QUELDBLD/CSVDIR. writeString must use the same three.
    const QSettings settings(kFormat, QSettings::UserScope, key(), key());
    return settings.value(entryKey(entry), defaultValue).toString();
}

bool Profile::writeString(const QString& entry, const QString& value) {
    QSettings settings(kFormat, QSettings::UserScope, key(), key());
    settings.setValue(entryKey(entry), value);
    // setValue alone reports no failed write; sync forces it out, so that status() can tell.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Profile::lastFolder(FileKind kind) const {
    const QString folder = readString(folderEntry(kind));
    // A dialog started in a folder that is gone would open somewhere unexpected.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString Profile::dialogFolder(FileKind kind) const {
    QString folder = lastFolder(kind);
#ifdef Q_OS_WIN
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
#endif
    return folder;
}

bool Profile::rememberFolderOf(FileKind kind, const QString& filePath) {
    return writeString(folderEntry(kind), QFileInfo(filePath).absolutePath());
}

namespace {

// One entry per file: a path may hold any character but the terminating zero.
QString recentEntry(int i) {
    return QStringLiteral("RecentFile%1").arg(i + 1);
}

bool writeRecentFiles(Profile& profile, const QStringList& files) {
    bool ok = true;
    for (int i = 0; i < Profile::kRecentFiles; ++i) {
        // The write stands before "&& ok" so that a failed entry does not stop the later ones.
        // With three files, entries 4 to 8 are emptied, which clears what a longer list left
        // there.
        ok = profile.writeString(recentEntry(i), i < files.size() ? files[i] : QString()) && ok;
    }
    return ok;
}

} // namespace

QStringList Profile::recentFiles() const {
    QStringList files;
    for (int i = 0; i < kRecentFiles; ++i) {
        const QString file = readString(recentEntry(i));
        if (!file.isEmpty() && !files.contains(file)) {
            files.append(file);
        }
    }
    return files;
}

bool Profile::rememberRecentFile(const QString& filePath) {
    const QString path = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    QStringList files = recentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice.
    files.removeAll(path);
    files.prepend(path);
    return writeRecentFiles(*this, files.mid(0, kRecentFiles));
}

bool Profile::forgetRecentFile(const QString& filePath) {
    QStringList files = recentFiles();
    // Compares the text exactly, without cleaning it as rememberRecentFile does: pass a path as
    // recentFiles returned it.
    files.removeAll(filePath);
    return writeRecentFiles(*this, files);
}
