/*
 * Checks which mounted volumes are offered as card volumes, in what order, whether a folder lies
 * on one, and how one is described. Most tests build MountedVolume values by hand through mount(),
 * change a flag or two and pass them to the functions under test, so the outcome does not depend
 * on the machine. The last test instead feeds the system's real mounts through the same filter and
 * can therefore check only what must hold everywhere.
 */
#include "core/platform/CardVolumes.h"

#include "support/QtPrinters.h"

#include <QStorageInfo>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// 1024 * 1024 * 1024 as a 64-bit value, because 2 * kGiB is 2147483648, one more than a 32-bit int
// can hold.
constexpr qint64 kGiB = 1073741824;
constexpr int kJapanese = 0;
constexpr int kEnglish = 1;

// Fields not set here keep the defaults of MountedVolume, so a test changes only what it is about.
// The default device is an ordinary partition; rows about loop devices must pass their own.
MountedVolume mount(const QString& root, const char* type, const char* device = "/dev/sdb1") {
    MountedVolume m;
    m.rootPath = root;
    m.fileSystemType = type;
    m.device = device;
    m.bytesTotal = 2 * kGiB;
    return m;
}

// Each row pairs a volume with the one reason expected for it, so rows that fit two reasons also
// pin the order of the checks. The squashfs on /dev/loop3 counts as a pseudo file system, not a
// loop device, and gvfs below /run as a pseudo file system, not a system folder. fuse.exfat passes
// where fuse.sshfs does not, so the fuse prefix alone decides nothing.
TEST(CardVolumesTest, WhatIsNotOfferedAndWhy) {
    struct Case {
        const char* name;
        MountedVolume volume;
        VolumeSkip skip;
    };
    MountedVolume notReady = mount(u"/media/user/EMPTY"_s, "vfat");
    notReady.ready = false;
    MountedVolume invalid = mount(u"/media/user/GONE"_s, "vfat");
    invalid.valid = false;
    MountedVolume root = mount(u"/"_s, "ext4", "/dev/sda2");
    root.root = true;
    MountedVolume readOnly = mount(u"/media/user/LOCKED"_s, "vfat");
    readOnly.readOnly = true;
    const Case cases[] = {
        {"card", mount(u"/media/user/RECORDER"_s, "vfat"), VolumeSkip::None},
        {"data disk", mount(u"/srv/data"_s, "ext4", "/dev/sda3"), VolumeSkip::None},
        {"home", mount(u"/home"_s, "ext4", "/dev/sda4"), VolumeSkip::None},
        {"NTFS through fuse", mount(u"/media/user/WIN"_s, "fuseblk"), VolumeSkip::None},
        {"under /run/media", mount(u"/run/media/user/CF"_s, "exfat"), VolumeSkip::None},
        {"not ready", notReady, VolumeSkip::NotReady},
        {"invalid", invalid, VolumeSkip::NotReady},
        {"root", root, VolumeSkip::SystemRoot},
        {"root by its path", mount(u"/"_s, "ext4"), VolumeSkip::SystemRoot},
        {"read-only", readOnly, VolumeSkip::ReadOnly},
        {"tmpfs", mount(u"/tmp"_s, "tmpfs", "tmpfs"), VolumeSkip::PseudoFileSystem},
        {"proc", mount(u"/proc"_s, "proc", "proc"), VolumeSkip::PseudoFileSystem},
        {"sysfs", mount(u"/sys"_s, "sysfs", "sysfs"), VolumeSkip::PseudoFileSystem},
        {"overlay", mount(u"/var/lib/docker/x/merged"_s, "overlay", "overlay"),
         VolumeSkip::PseudoFileSystem},
        {"snap", mount(u"/snap/core/1"_s, "squashfs", "/dev/loop3"), VolumeSkip::PseudoFileSystem},
        {"gvfs", mount(u"/run/user/1000/gvfs"_s, "fuse.gvfsd-fuse", "gvfsd-fuse"),
         VolumeSkip::PseudoFileSystem},
        {"exFAT through its fuse driver", mount(u"/mnt/card"_s, "fuse.exfat"), VolumeSkip::None},
        {"sshfs", mount(u"/mnt/remote"_s, "fuse.sshfs", "user@host:/srv"),
         VolumeSkip::PseudoFileSystem},
        {"network share", mount(u"/mnt/share"_s, "cifs", "//server/share"),
         VolumeSkip::PseudoFileSystem},
        {"optical disc", mount(u"/media/user/DVD"_s, "iso9660", "/dev/sr0"),
         VolumeSkip::PseudoFileSystem},
        {"disk image", mount(u"/mnt/image"_s, "ext4", "/dev/loop7"), VolumeSkip::LoopDevice},
        {"EFI partition", mount(u"/boot/efi"_s, "vfat", "/dev/sda1"), VolumeSkip::SystemFolder},
        {"boot", mount(u"/boot"_s, "ext4", "/dev/sda1"), VolumeSkip::SystemFolder},
        {"run", mount(u"/run/lock"_s, "ext4", "/dev/sda5"), VolumeSkip::SystemFolder},
        {"run, without /media", mount(u"/run/mediaX"_s, "vfat"), VolumeSkip::SystemFolder},
    };
    for (const Case& c : cases) {
        // Compared as int so that a failure prints plain numbers; the row's name tells which case
        // it was.
        EXPECT_EQ(int(cardVolumeSkip(c.volume)), int(c.skip)) << c.name;
    }
}

TEST(CardVolumesTest, CardsComeFirst) {
    MountedVolume usbExt4 = mount(u"/mnt/stick"_s, "ext4", "/dev/sdc1");
    usbExt4.removable = true;
    MountedVolume fuseCard = mount(u"/mnt/reader"_s, "fuseblk", "/dev/sde1");
    fuseCard.removable = true;
    // The trailing slash is deliberate: the expected path has none, and the second mount of the
    // same folder, written without it, must merge with this one.
    MountedVolume named = mount(u"/media/user/RECORDER/"_s, "vfat");
    named.name = u"RECORDER"_s;
    // Deliberately unsorted. Of the 13 mounts, the root, the tmpfs, the EFI partition and the
    // repeated RECORDER drop out, which leaves the nine expected below.
    const std::vector<MountedVolume> mounts = {
        mount(u"/"_s, "ext4", "/dev/sda2"),
        mount(u"/srv/data"_s, "ext4", "/dev/sda3"),
        mount(u"/tmp"_s, "tmpfs", "tmpfs"),
        mount(u"/data/fat"_s, "msdos", "/dev/sda6"),
        usbExt4,
        mount(u"/home"_s, "btrfs", "/dev/sda4"),
        mount(u"/run/media/user/CF"_s, "exfat", "/dev/sdd1"),
        fuseCard,
        mount(u"/srv/win"_s, "fuseblk", "/dev/sda7"),
        mount(u"/srv/big"_s, "fuse.exfat", "/dev/sda8"),
        named,
        mount(u"/media/user/RECORDER"_s, "vfat"), // the same place again (a bind mount)
        mount(u"/boot/efi"_s, "vfat", "/dev/sda1"),
    };
    const std::vector<CardVolume> volumes = cardVolumes(mounts);
    QStringList order;
    for (const CardVolume& v : volumes) {
        // One string per volume shows path, file system name and card mark together, so a single
        // comparison covers order and content. The names are the shown ones: vfat and msdos become
        // FAT, exfat and fuse.exfat become exFAT, the others stay as mounted.
        order << v.rootPath + u' ' + v.fileSystem + (v.likelyCard ? u" card"_s : QString());
    }
    // Removable FAT and exFAT (also by where they are mounted), then removable or FAT, then the
    // rest; by path within each group.
    EXPECT_EQ(order, QStringList({
                         u"/media/user/RECORDER FAT card"_s,
                         u"/mnt/reader fuseblk card"_s,
                         u"/run/media/user/CF exFAT card"_s,
                         u"/data/fat FAT card"_s,
                         u"/mnt/stick ext4 card"_s,
                         u"/srv/big exFAT card"_s,
                         u"/home btrfs"_s,
                         u"/srv/data ext4"_s,
                         u"/srv/win fuseblk"_s,
                     }));
    // Stops the test here if the list is empty, since volumes[0] would then be out of bounds.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].label, u"RECORDER"_s);
    EXPECT_EQ(volumes[0].bytesTotal, 2 * kGiB);
    EXPECT_TRUE(cardVolumes({}).empty());
}

// The deepest mount containing the folder decides. /home/user/fat/sub belongs to the vfat mount
// although /home contains it too, while /home/user/fatter belongs to /home, because a mount path
// must match up to a whole folder name. /opt/data falls back to the root.
TEST(CardVolumesTest, AFolderIsOnACardVolumeByTheMountThatHoldsIt) {
    MountedVolume stick = mount(u"/mnt/stick"_s, "ext4", "/dev/sdc1");
    stick.removable = true;
    const std::vector<MountedVolume> mounts = {
        mount(u"/"_s, "ext4", "/dev/sda2"),
        mount(u"/home"_s, "ext4", "/dev/sda4"),
        mount(u"/home/user/fat"_s, "vfat", "/dev/sda6"),
        mount(u"/media/user/CF"_s, "fuseblk", "/dev/sdd1"),
        mount(u"/srv/big"_s, "fuse.exfat", "/dev/sda8"),
        stick,
    };
    const struct {
        const char* folder;
        bool card;
    } cases[] = {
        {"/home/user/plant", false},  {"/home/user/fat", true}, {"/home/user/fat/sub", true},
        {"/home/user/fatter", false}, {"/media/user/CF", true}, {"/srv/big/x", true},
        {"/mnt/stick/", true},        {"/opt/data", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderOnCardVolume(QString::fromLatin1(c.folder), mounts), c.card) << c.folder;
    }
    // With no mounts, no volume can hold the folder, so the answer is false.
    EXPECT_FALSE(folderOnCardVolume(u"/anywhere"_s, {}));
}

TEST(CardVolumesTest, DescriptionInBothLanguages) {
    CardVolume card;
    card.rootPath = u"/media/user/RECORDER"_s;
    card.label = u"RECORDER"_s;
    card.fileSystem = u"FAT"_s;
    card.bytesTotal = 2040109465; // 1.9 GiB
    EXPECT_EQ(cardVolumeDescription(card, kEnglish), u"RECORDER, 1.9 GiB, FAT"_s);
    EXPECT_EQ(cardVolumeDescription(card, kJapanese), u"RECORDER, 1.9 GiB, FAT"_s);
    card.label.clear();
    // 536870912 bytes, less than one GiB, so the size is given in MiB with one decimal. With the
    // label cleared, its comma must go too.
    card.bytesTotal = 512 * 1048576LL;
    EXPECT_EQ(cardVolumeDescription(card, kEnglish), u"512.0 MiB, FAT"_s);
    // 1536 / 1024 = 1.5, the step below MiB.
    EXPECT_EQ(volumeSizeText(1536, kEnglish), u"1.5 KiB"_s);
}

TEST(CardVolumesTest, TheSystemsOwnMountsAreFilteredToo) {
    // Whatever this machine has mounted: never its root, never a pseudo file system.
    for (const CardVolume& v : cardVolumes(systemMountedVolumes())) {
        EXPECT_NE(v.rootPath, u"/"_s);
        // Asks the system afresh by path, so the check does not rely on the type the filter itself
        // was given.
        const QStorageInfo info(v.rootPath);
        EXPECT_NE(info.fileSystemType(), QByteArray("tmpfs")) << v.rootPath.toStdString();
        EXPECT_NE(info.fileSystemType(), QByteArray("proc")) << v.rootPath.toStdString();
    }
}

} // namespace
