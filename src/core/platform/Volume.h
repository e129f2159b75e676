#pragma once

// The removable card as the system sees it: where a drive letter's root is, how large the volume
// is and how much of it is free, and how a written file is pushed through the system's cache.
// Volume is an interface so that tests can stand in for a card of any size.

#include <QString>
#include <QtGlobal>

#include <optional>

class QFileDevice;

struct VolumeSpace {
    qint64 totalBytes = 0; // size of the volume
    qint64 freeBytes = 0;  // bytes this process may still write
};

class Volume {
public:
    virtual ~Volume() = default;
    // The volume that holds the folder root; nullopt when the folder does not exist or the system
    // cannot tell its size.
    virtual std::optional<VolumeSpace> space(const QString& root) const = 0;
};

// The system's own answer, through QStorageInfo.
class StorageVolume final : public Volume {
public:
    std::optional<VolumeSpace> space(const QString& root) const override;
};

enum class RootStyle { Windows, Mount };

// The root folder that a drive letter (A..Z, either case) names: the drive itself ("X:/") on
// Windows, elsewhere the folder "/mnt/" + the letter in lower case (a fixed stand-in only: off
// Windows the CF dialog names the card by its folder, see CardVolumes). Empty for anything else.
QString driveRootPath(char letter, RootStyle style);
QString driveRootPath(char letter); // in this system's style

// Writes Qt's buffer and the system's cache of an open file through to the device.
bool syncFileToDisk(QFileDevice& file);
// Makes the entries of files created in the folder durable where the system needs that
// separately (POSIX); a folder that cannot be synced this way is not an error.
bool syncFolderToDisk(const QString& folder);
