// Creates the four CF data files in a folder as the dialog does, on a card that reports just
// enough free space for a data file of the given size, and prints how long the worker took.
//
//     queld-cf-bench DIR MIB      (MIB even, 2..1022)

#include "core/cfcard/CfDataFiles.h"
#include "core/platform/Volume.h"
#include "core/record/SettingImage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

class SizedVolume final : public Volume {
public:
    explicit SizedVolume(qint64 freeBytes) : m_freeBytes(freeBytes) {}
    std::optional<VolumeSpace> space(const QString& root) const override {
        if (!QFileInfo(root).isDir()) {
            return std::nullopt;
        }
        return VolumeSpace{qint64(2) * 1024 * kCfMiB, m_freeBytes};
    }

private:
    qint64 m_freeBytes;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: queld-cf-bench DIR MIB\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const long mib = std::strtol(argv[2], nullptr, 10);
    if (mib < 2 || mib > 1022 || mib % 2 != 0) {
        std::fprintf(stderr, "MIB must be even, 2..1022\n");
        return 2;
    }

    SettingImage image{};
    for (int p = 0; p < 12; ++p) {
        image.penEnable[p] = 1;
    }
    image.storeSamplingMs = 1000;
    const CfPlan plan = cfPlanCreation(SizedVolume(mib * kCfMiB + kCfReserveBytes), dir, image);
    if (!plan.ok()) {
        std::fprintf(stderr, "%s\n", cfMessageText(plan.message, 1).data());
        return 1;
    }

    CfCreationState state;
    QElapsedTimer timer;
    timer.start();
    {
        CfDataFileWorker worker(state);
        worker.start(plan.job);
        worker.wait();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (state.CfStatus != kCfStatusDone) {
        std::fprintf(stderr, "%s\n", cfMessageText(CfMessage::CreateError, 1).data());
        return 1;
    }
    std::printf("%d MiB in %.3f s (%.1f MiB/s)\n", int(state.CfTotalMb), seconds,
                double(state.CfTotalMb) / seconds);
    return 0;
}
