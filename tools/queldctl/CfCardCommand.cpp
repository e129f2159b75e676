// The creation of the recorder's data files on a CF card: cf-create.

#include "CommandSupport.h"

#include "core/cfcard/CfDataFiles.h"
#include "core/platform/Terminal.h"
#include "core/platform/Volume.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QString>

namespace queldctl {

namespace {

// The worker wakes the wait after every MiB and at its end; a signal cannot, so a stalled card is
// still asked about one this often.
constexpr int kSignalCheckMs = 50;

std::string shownPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

int cfFailure(const Context& ctx, CfMessage message, const std::string& path,
              const FileProblem& problem = {}) {
    fileMessage(ctx, cfMessageText(message, ctx.locale.uiLang), path, true, problem);
    return kExitFailed;
}

// Why the card's folder has no size to plan with, where the folder itself is the reason.
FileProblem folderProblem(const QString& root) {
    switch (pathKind(root)) {
    case PathKind::Missing:
        return FileProblem::of(FileProblem::Kind::Missing);
    case PathKind::Directory:
        return {};
    default:
        return FileProblem::of(FileProblem::Kind::NotDirectory);
    }
}

} // namespace

int cmdCfCreate(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    const auto in = singleInput(ctx, parsed, status);
    if (!in) {
        return status;
    }
    const auto dir = parsed.values.find("--dir");
    if (dir == parsed.values.end() || dir->second.empty()) {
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
            parsed.has("--yes") ||
            askYes(ctx, cfMessageText(CfMessage::DataFileExists, ctx.locale.uiLang));
        if (!agreed) {
            ctx.message(
                ctx.pick("データファイルはそのままです。", "The data file was left as it was."));
            return kExitFailed;
        }
        FileProblem problem;
        if (!cfRemoveDataFile(paths, &problem)) {
            return cfFailure(ctx, CfMessage::CreateError, shownPath(paths.data), problem);
        }
    }

    const StorageVolume system;
    const CfPlan plan = cfPlanCreation(ctx.io.volume ? *ctx.io.volume : system, root, image);
    if (!plan.ok()) {
        return cfFailure(ctx, plan.message, dir->second,
                         plan.message == CfMessage::CreateError ? folderProblem(root)
                                                                : FileProblem{});
    }
    CfCreationState state;
    CfDataFileWorker worker(state);
    // Ctrl-C does what Cancel does in the dialog: the worker stops filling and still writes the
    // header and the other files, so the card is never left with half a set.
    const InterruptWatch interrupts;
    worker.start(plan.job);
    std::int32_t seenMb = -1;
    while (!worker.waitForProgress(seenMb, QDeadlineTimer(kSignalCheckMs))) {
        if (interrupts.caught() != 0) {
            state.CfCreating = 0;
        }
        if (state.CfProgressMb != seenMb) {
            seenMb = state.CfProgressMb;
            if (ctx.io.errIsTerminal) {
                ctx.io.err << '\r' << cfProgressText(seenMb, state.CfTotalMb).toStdString()
                           << std::flush;
            }
        }
    }
    if (ctx.io.errIsTerminal) {
        ctx.io.err << '\r' << cfProgressText(state.CfProgressMb, state.CfTotalMb).toStdString()
                   << '\n';
    }
    if (state.CfStatus == kCfStatusFailed) {
        const CfFailure& failure = worker.failure();
        return cfFailure(ctx, CfMessage::CreateError, shownPath(failure.path), failure.problem);
    }
    if (state.CfStatus != kCfStatusDone) {
        const QString progress = cfProgressText(state.CfProgressMb, state.CfTotalMb);
        ctx.message(
            (ctx.locale.japanese()
                 ? QStringLiteral("データファイルの作成を中断しました（%1）。データファイルには"
                                  "ヘッダと書き込み済みの分があり、他の 3 つのファイルは完全です。")
                 : QStringLiteral("Data file creation interrupted at %1: the data file has its "
                                  "header and what was filled; the other three files are "
                                  "complete."))
                .arg(progress)
                .toStdString());
        const int signal = interrupts.caught();
        return signal != 0 ? kExitInterruptedBase + signal : kExitFailed;
    }
    ctx.message(cfMessageText(CfMessage::CreateSuccessful, ctx.locale.uiLang));
    return kExitOk;
}

} // namespace queldctl
