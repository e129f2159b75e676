#pragma once

// The mounted volumes that can hold a CF card, for the card folder row of the CF data file dialog
// on systems without drive letters: the system's mounts without those that cannot be a card
// (pseudo and system file systems, the root, read-only mounts), cards first. The choice works on a
// plain list of mounts, so that it is testable without real ones.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// One mount as the system reports it (QStorageInfo), with whether its disk is removable.
struct MountedVolume {
    QString rootPath;          // where it is mounted
    QString name;              // the volume label; may be empty
    QByteArray fileSystemType; // "vfat", "exfat", "ext4", "tmpfs", ...
    QByteArray device;         // "/dev/sdb1", "tmpfs", ...
    qint64 bytesTotal = 0;
    bool valid = true;
    bool ready = true;
    bool readOnly = false;
    bool root = false; // the system's root "/"
    bool removable = false;
};

// Why a mount is not offered.
enum class VolumeSkip {
    None,             // offered
    NotReady,         // not valid or not ready (an empty reader, a stale mount)
    SystemRoot,       // "/"
    ReadOnly,         // the files could not be written
    PseudoFileSystem, // tmpfs, proc, sysfs, overlay, squashfs, network and the like
    LoopDevice,       // a file mounted as a disk (snap packages, images)
    SystemFolder,     // /boot, /proc, /sys, /dev, /run (but /run/media), /snap, ...
};

VolumeSkip cardVolumeSkip(const MountedVolume& volume);

struct CardVolume {
    QString rootPath;
    QString label;      // the volume label; may be empty
    QString fileSystem; // "FAT", "exFAT" or the system's own name ("ext4", "ntfs3")
    qint64 bytesTotal = 0;
    bool likelyCard = false; // removable, FAT or exFAT
};

// The mounts that can be a card: removable, FAT or exFAT volumes first (removable FAT, exFAT and
// fuseblk before the others), then the rest, each group by root path. A mount under /media or
// /run/media, where desktops mount removable media, counts as removable.
std::vector<CardVolume> cardVolumes(const std::vector<MountedVolume>& mounts);

// Whether files written into the folder land on a volume that can be a CF card: a removable one
// (as cardVolumes counts it) or a FAT or exFAT one. The volume is the mount with the longest root
// that holds the folder; false when none does.
bool folderOnCardVolume(const QString& folder, const std::vector<MountedVolume>& mounts);

// The system's mounts now (QStorageInfo::mountedVolumes), with the removable flag of their disk
// (Linux: the flag in /sys; SD and MMC cards always).
std::vector<MountedVolume> systemMountedVolumes();

// "1.9 GiB" in the UI language's number format (0 Japanese, 1 English).
QString volumeSizeText(qint64 bytes, int uiLang);
// What the list shows beside the path: "RECORDER, 1.9 GiB, FAT" (no label: "1.9 GiB, FAT").
QString cardVolumeDescription(const CardVolume& volume, int uiLang);
