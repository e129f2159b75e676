#pragma once

// The recorder link as the commands use it: addresses, the link options, the answers from the
// terminal and several exchanges at once. Private to queldctl.

#include "CommandSupport.h"

#include "core/link/LinkExchange.h"
#include "core/platform/Secrets.h"
#include "core/report/ReportDiff.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace queldctl {

using Address = std::array<std::int32_t, 4>;

// Four decimal numbers 0 to 255 as A.B.C.D, and nothing else.
std::optional<Address> parseAddress(const std::string& text);
// What an address must look like, before the text that does not.
std::string addressFormat(const Context& ctx);

struct Target {
    std::string text; // as given
    Address address;
};

// The options of every command that talks to recorders, and those plus a command's own.
OptionSpec linkOptionSpec(std::vector<std::string> values = {},
                          std::vector<std::string> flags = {});

// Reads --ip (when one is wanted), --port and --connect-timeout into the options; the address is
// required unless a default is given.
bool linkTarget(const Context& ctx, const Parsed& parsed, bool addressRequired,
                LinkOptions& options, int& status);
// The recorders served at the same time (--jobs), the default unless given.
std::optional<std::size_t> jobCount(const Context& ctx, const Parsed& parsed, int& status);
inline constexpr std::size_t kDefaultJobs = 16;

// The recorders named by --ip, each time it is given, in order.
std::optional<std::vector<Target>> ipTargets(const Context& ctx, const Parsed& parsed, int& status);

// The answers the recorder link needs, from the terminal or standard input. Each is asked once and
// then serves every exchange of the run, also exchanges on several threads at once. The password
// is kept in one copy, with core dumps off: a single exchange takes it and clears it as soon as its
// request is built; for several exchanges it is held until the run is over.
class TerminalCallbacks : public LinkCallbacks {
public:
    enum class Exchanges { One, Several };

    TerminalCallbacks(const Context& ctx, bool passwordFromStdin, bool yes, Exchanges exchanges);
    ~TerminalCallbacks() override;
    TerminalCallbacks(const TerminalCallbacks&) = delete;
    TerminalCallbacks& operator=(const TerminalCallbacks&) = delete;

    std::optional<QByteArray> password() override;
    bool confirmWriteAll(const QString& question) override;
    void progress(int done, int count) override;

private:
    std::optional<QByteArray> askPassword();

    const Context& m_ctx;
    bool m_passwordFromStdin;
    bool m_yes;
    bool m_keepPassword;
    bool m_showProgress;
    std::mutex m_mutex;
    std::optional<NoCoreDumps> m_noCoreDumps;
    std::optional<std::optional<QByteArray>> m_password;
    std::optional<bool> m_confirmed;
};

int exitStatusOf(LinkResult result);
// The stable word that names an outcome in --json ("written", "connect-error", ...).
std::string outcomeWord(LinkResult result, LinkOperation operation);
// The text that reports an outcome; a cancelled prompt has none of its own.
std::string outcomeText(const Context& ctx, const LinkOutcome& outcome);

// Calls work(i) for every i below count, on at most `jobs` threads at once.
void runParallel(std::size_t count, std::size_t jobs, const std::function<void(std::size_t)>& work);

// The differing settings as diff lists them, one line each.
std::vector<std::string> differenceLines(const Context& ctx,
                                         const std::vector<SettingDifference>& differences);

} // namespace queldctl
