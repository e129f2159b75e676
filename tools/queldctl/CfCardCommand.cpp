// The creation of the recorder's data files on a CF card: cf-create.

#include "CommandSupport.h"

#include "core/cfcard/CfDataFiles.h"
#include "core/platform/Volume.h"

#include <QString>
#include <QThread>

namespace queldctl {

namespace {

// How often the progress on the terminal is brought up to date.
constexpr unsigned long kProgressIntervalMs = 100;

int cfFailure(const Context& ctx, CfMessage message) {
    ctx.message(cfMessageText(message, ctx.locale.uiLang));
    return kExitFailed;
}

} // namespace

int cmdCfCreate(const Context& ctx, const std::vector<std::string>& args) {
    int status = kExitOk;
    const auto parsed = parseOptions(ctx, args, {{"--dir"}, {"--yes"}}, status);
    if (!parsed) {
        return status;
    }
    const auto in = singleInput(ctx, *parsed, status);
    if (!in) {
        return status;
    }
    const auto dir = parsed->values.find("--dir");
    if (dir == parsed->values.end() || dir->second.empty()) {
        return usageError(ctx, ctx.pick("カードのフォルダを --dir で指定してください。",
                                        "Give the card's folder with --dir."));
    }
    SettingImage image;
    if (!loadSettingFile(ctx, *in, image)) {
        return kExitFailed;
    }

    const QString root = qpath(dir->second);
    const CfFilePaths paths = cfFilePaths(root);
    if (cfDataFileExists(paths)) {
        const bool agreed =
            parsed->has("--yes") ||
            askYes(ctx, cfMessageText(CfMessage::DataFileExists, ctx.locale.uiLang));
        if (!agreed) {
            ctx.message(
                ctx.pick("データファイルはそのままです。", "The data file was left as it was."));
            return kExitFailed;
        }
        if (!cfRemoveDataFile(paths)) {
            return cfFailure(ctx, CfMessage::CreateError);
        }
    }

    const StorageVolume system;
    const CfPlan plan = cfPlanCreation(ctx.io.volume ? *ctx.io.volume : system, root, image);
    if (!plan.ok()) {
        return cfFailure(ctx, plan.message);
    }
    CfCreationState state;
    CfDataFileWorker worker(state);
    worker.start(plan.job);
    while (worker.isRunning()) {
        QThread::msleep(kProgressIntervalMs);
        if (ctx.io.errIsTerminal) {
            ctx.io.err << '\r' << cfProgressText(state.CfProgressMb, state.CfTotalMb).toStdString()
                       << std::flush;
        }
    }
    worker.wait();
    if (ctx.io.errIsTerminal) {
        ctx.io.err << '\n';
    }
    if (state.CfStatus != kCfStatusDone) {
        return cfFailure(ctx, CfMessage::CreateError);
    }
    ctx.message(cfMessageText(CfMessage::CreateSuccessful, ctx.locale.uiLang));
    return kExitOk;
}

} // namespace queldctl
