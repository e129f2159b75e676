/*
 * Turns the system's mount table into a ranked list of places to write card files, and tells
 * whether a given folder lies on such a place. systemMountedVolumes() takes the snapshot; the list
 * and the folder test work on whatever snapshot they are handed and keep no state between calls.
 * For the list, each mount passes cardVolumeSkip(), gets a rank, and is then sorted. The folder
 * test bypasses that filter and judges the mount that holds the folder. Both compare roots only
 * after cleanRoot(), since a trailing slash would break the prefix tests.
 */
#include "core/platform/CardVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// File systems that hold no card: kernel interfaces, memory, images, containers, network shares.
constexpr std::array kPseudoTypes = {
    "autofs"sv,     "binfmt_misc"sv, "bpf"sv,      "cgroup"sv,   "cgroup2"sv, "configfs"sv,
    "debugfs"sv,    "devpts"sv,      "devtmpfs"sv, "efivarfs"sv, "fusectl"sv, "hugetlbfs"sv,
    "mqueue"sv,     "nsfs"sv,        "overlay"sv,  "proc"sv,     "pstore"sv,  "ramfs"sv,
    "rpc_pipefs"sv, "securityfs"sv,  "squashfs"sv, "sysfs"sv,    "tmpfs"sv,   "tracefs"sv,
    "iso9660"sv,    "udf"sv,         "nfs"sv,      "nfs4"sv,     "cifs"sv,    "smb3"sv,
    "9p"sv,
};

// Folders where the system mounts its own volumes; /run/media is where removable media go.
constexpr std::array kSystemFolders = {
    "/boot"sv, "/efi"sv,  "/proc"sv,     "/sys"sv,     "/dev"sv,
    "/run"sv,  "/snap"sv, "/var/snap"sv, "/var/lib"sv,
};

// Matches whole path components, so "/media/card" is under "/media" but "/mediaserver" is not. The
// folder must come without a trailing slash.
bool isUnder(const QString& path, std::string_view folder) {
    const QString f = QString::fromLatin1(folder.data(), qsizetype(folder.size()));
    return path == f || path.startsWith(f + u'/');
}

// Compares exactly, so callers pass the type in lower case.
bool isFat(const QByteArray& type) {
    return type == "vfat" || type == "msdos" || type == "fat" || type == "fat32" ||
           type == "fat16" || type == "umsdos";
}

bool isExFat(const QByteArray& type) {
    // Also through a user-space driver, where the system names the driver.
    return type == "exfat" || type == "fuse.exfat" || type == "fuse.exfat-fuse";
}

// A disk behind a user-space driver whose file system the mount does not name: exFAT on most
// large cards, or NTFS.
bool isFuseDisk(const QByteArray& type) {
    return type == "fuseblk";
}

// The mount path counts as well as the flag, because a USB disk may report itself as fixed. The
// root must already be cleaned.
bool onRemovableMedia(const MountedVolume& m, const QString& root) {
    return m.removable || isUnder(root, "/media") || isUnder(root, "/run/media");
}

QString cleanRoot(const QString& root) {
    QString path = QDir::fromNativeSeparators(root);
    // Stops at one character so that "/" survives, while "/media/card//" becomes "/media/card".
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

// Linux: the removable flag of the disk that holds the device ("/dev/sdb1" -> sdb's flag).
bool removableDisk(const QByteArray& device) {
#ifdef Q_OS_LINUX
    // Follows links to the real device node. A source such as "tmpfs" that names no existing file
    // gives an empty path and fails the next test.
    const QString path = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
    if (!path.startsWith(QStringLiteral("/dev/"))) {
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    // SD and MMC cards, also in a laptop's own reader, whose flag says 0.
    if (name.startsWith(QStringLiteral("mmcblk"))) {
        return true;
    }
    // The entry in /sys/class/block is a link into the device tree, where a partition's folder
    // lies inside its disk's. Only the resolved path has the disk as its parent.
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (block.isEmpty()) {
        return false;
    }
    QString disk = block;
    // Only a partition has this file, and the removable flag belongs to the disk:
    // ".../block/sdb/sdb1" steps up to ".../block/sdb". A card formatted without partitions is
    // already the disk.
    if (QFileInfo::exists(block + QStringLiteral("/partition"))) {
        disk = QFileInfo(block).absolutePath();
    }
    QFile flag(disk + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
#else
    Q_UNUSED(device);
    return false;
#endif
}

// Lower sorts first. A removable FAT or fuseblk volume gets 0, a removable ext4 or a fixed FAT
// volume 1, and a fixed ext4 or fuseblk volume 2.
int rank(const CardVolume& volume, bool removable, bool fuseDisk) {
    const bool cardFs =
        volume.fileSystem == QStringLiteral("FAT") || volume.fileSystem == QStringLiteral("exFAT");
    if (removable && (cardFs || fuseDisk)) {
        return 0;
    }
    return removable || cardFs ? 1 : 2;
}

} // namespace

// The first reason that applies is returned, so a read-only tmpfs reports PseudoFileSystem, not
// ReadOnly.
VolumeSkip cardVolumeSkip(const MountedVolume& volume) {
    if (!volume.valid || !volume.ready) {
        return VolumeSkip::NotReady;
    }
    const QString root = cleanRoot(volume.rootPath);
    if (volume.root || root == QStringLiteral("/")) {
        return VolumeSkip::SystemRoot;
    }
    const QByteArray type = volume.fileSystemType.toLower();
    // fuseblk is a disk behind a user-space driver (exFAT or NTFS); another fuse mount is one
    // only when it stands for a block device (exFAT's own driver), not for a service.
    const bool fuseService = type.startsWith("fuse.") && !volume.device.startsWith("/dev/");
    if (fuseService || std::find(kPseudoTypes.begin(), kPseudoTypes.end(),
                                 std::string_view(type.constData(), std::size_t(type.size()))) !=
                           kPseudoTypes.end()) {
        return VolumeSkip::PseudoFileSystem;
    }
    if (volume.device.startsWith("/dev/loop")) {
        return VolumeSkip::LoopDevice;
    }
    // Without this exception the "/run" entry would also reject "/run/media/user/CARD".
    if (!isUnder(root, "/run/media")) {
        for (const std::string_view folder : kSystemFolders) {
            if (isUnder(root, folder)) {
                return VolumeSkip::SystemFolder;
            }
        }
    }
    if (volume.readOnly) {
        return VolumeSkip::ReadOnly;
    }
    return VolumeSkip::None;
}

std::vector<CardVolume> cardVolumes(const std::vector<MountedVolume>& mounts) {
    struct Ranked {
        CardVolume volume;
        int rank;
    };
    std::vector<Ranked> offered;
    for (const MountedVolume& m : mounts) {
        if (cardVolumeSkip(m) != VolumeSkip::None) {
            continue;
        }
        const QByteArray type = m.fileSystemType.toLower();
        CardVolume v;
        v.rootPath = cleanRoot(m.rootPath);
        v.label = m.name;
        // rank() compares against these exact names, so a change here must be made there too.
        v.fileSystem = isFat(type)     ? QStringLiteral("FAT")
                       : isExFat(type) ? QStringLiteral("exFAT")
                                       : QString::fromLatin1(m.fileSystemType);
        v.bytesTotal = m.bytesTotal;
        const bool removable = onRemovableMedia(m, v.rootPath);
        const int r = rank(v, removable, isFuseDisk(type));
        v.likelyCard = r < 2;
        // The same folder mounted twice (a bind mount) is one place.
        if (std::any_of(offered.begin(), offered.end(),
                        [&](const Ranked& o) { return o.volume.rootPath == v.rootPath; })) {
            // The earlier mount keeps its entry, label and size, even if this one would rank
            // better.
            continue;
        }
        offered.push_back({v, r});
    }
    // Roots are unique by now, so rank and path settle the order completely, whatever order the
    // mounts came in.
    std::stable_sort(offered.begin(), offered.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        return a.volume.rootPath < b.volume.rootPath;
    });
    std::vector<CardVolume> result;
    result.reserve(offered.size());
    for (Ranked& o : offered) {
        result.push_back(std::move(o.volume));
    }
    return result;
}

bool folderOnCardVolume(const QString& folder, const std::vector<MountedVolume>& mounts) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder does not exist; the text as given is then used,
    // with links unresolved.
    const QString path = cleanRoot(canonical.isEmpty() ? folder : canonical);
    const MountedVolume* holder = nullptr;
    qsizetype longest = -1;
    for (const MountedVolume& m : mounts) {
        const QString root = cleanRoot(m.rootPath);
        // "/" needs its own case, because appending a slash gives "//", which no cleaned path
        // starts with.
        const bool holds = root == u'/' || path == root || path.startsWith(root + u'/');
        // For "/media/card/data", the root "/media/card" (11 characters) beats "/" (1).
        if (holds && root.size() > longest) {
            longest = root.size();
            holder = &m;
        }
    }
    if (holder == nullptr) {
        return false;
    }
    const QByteArray type = holder->fileSystemType.toLower();
    // fuseblk alone is not enough here, as it may be a fixed NTFS disk; it has to be on removable
    // media.
    return onRemovableMedia(*holder, cleanRoot(holder->rootPath)) || isFat(type) || isExFat(type);
}

std::vector<MountedVolume> systemMountedVolumes() {
    std::vector<MountedVolume> mounts;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        MountedVolume m;
        m.rootPath = s.rootPath();
        m.name = s.name();
        m.fileSystemType = s.fileSystemType();
        m.device = s.device();
        m.valid = s.isValid();
        m.ready = s.isReady();
        m.bytesTotal = m.ready ? s.bytesTotal() : 0;
        m.readOnly = s.isReadOnly();
        m.root = s.isRoot();
        m.removable = removableDisk(m.device);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

QString volumeSizeText(qint64 bytes, int uiLang) {
    const QLocale locale(uiLang == 0 ? QLocale::Japanese : QLocale::English);
    // A negative size, which Qt reports for an invalid volume, shows as zero. 2,000,000,000 bytes
    // divided by 1024 three times is 1.86, shown as 1.9 GiB.
    return locale.formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeIecFormat);
}

QString cardVolumeDescription(const CardVolume& volume, int uiLang) {
    QStringList parts;
    if (!volume.label.isEmpty()) {
        parts << volume.label;
    }
    parts << volumeSizeText(volume.bytesTotal, uiLang);
    if (!volume.fileSystem.isEmpty()) {
        parts << volume.fileSystem;
    }
    return parts.join(QStringLiteral(", "));
}
