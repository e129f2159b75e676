#include "core/platform/Volume.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

std::optional<VolumeSpace> StorageVolume::space(const QString& root) const {
    // QStorageInfo falls back to the volume of a parent folder, so a missing card folder would
    // otherwise be taken for the system disk.
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        return std::nullopt;
    }
    const QStorageInfo storage(root);
    if (!storage.isValid() || !storage.isReady()) {
        return std::nullopt;
    }
    const qint64 total = storage.bytesTotal();
    // What this process may write: on a card the same as the free bytes, and on a volume with
    // reserved blocks or quotas the figure that a write can actually reach.
    const qint64 available = storage.bytesAvailable();
    if (total < 0 || available < 0) {
        return std::nullopt;
    }
    return VolumeSpace{total, available};
}

QString driveRootPath(char letter, RootStyle style) {
    const bool upper = letter >= 'A' && letter <= 'Z';
    const bool lower = letter >= 'a' && letter <= 'z';
    if (!upper && !lower) {
        return {};
    }
    if (style == RootStyle::Windows) {
        const char drive = upper ? letter : char(letter - 'a' + 'A');
        return QString(QLatin1Char(drive)) + QStringLiteral(":/");
    }
    const char folder = lower ? letter : char(letter - 'A' + 'a');
    return QStringLiteral("/mnt/") + QLatin1Char(folder) + QLatin1Char('/');
}

QString driveRootPath(char letter) {
#ifdef Q_OS_WIN
    return driveRootPath(letter, RootStyle::Windows);
#else
    return driveRootPath(letter, RootStyle::Mount);
#endif
}

bool syncFileToDisk(QFileDevice& file) {
    if (!file.isOpen() || !file.flush()) {
        return false;
    }
    const int fd = file.handle();
    if (fd < 0) {
        return false;
    }
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
#else
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

bool syncFolderToDisk(const QString& folder) {
#ifdef Q_OS_WIN
    // No directory handle to flush here: FlushFileBuffers on each file also writes its metadata.
    return QFileInfo(folder).isDir();
#else
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const bool unsupported = rc != 0 && (errno == EINVAL || errno == ENOTSUP);
    ::close(fd);
    return rc == 0 || unsupported;
#endif
}
