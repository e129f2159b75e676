// Whole exchanges against the in-process stand-in recorder on loopback: connect, password
// enquiry, 82 block round trips, close. "per_block" is the wall time of one exchange divided by
// its 82 blocks.

#include "RecorderSim.h"

#include "core/link/LinkExchange.h"

#include <benchmark/benchmark.h>

namespace {

// Answers the exchange's questions at once, so that no timed run waits for a person.
class GoAhead : public LinkCallbacks {
public:
    std::optional<QByteArray> password() override { return std::nullopt; }
    bool confirmWriteAll(const QString&) override { return true; }
};

void runExchanges(benchmark::State& state, LinkOperation operation) {
    // Port 0 lets the system choose a free port, which is known only after start() and is then
    // passed on through recorder.port().
    RecorderSim recorder({.port = 0, .keepRequestLog = false});
    if (!recorder.start()) {
        state.SkipWithError("the stand-in recorder cannot listen");
        return;
    }
    GoAhead callbacks;
    LinkOptions options;
    options.port = recorder.port();
    options.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
    const SettingImage image{};
    LinkExchange exchange(callbacks, 1, options);
    for (auto _ : state) {
        LinkOutcome outcome = exchange.run(operation, image);
        // One failed exchange ends the run, since its shorter or longer time would distort the
        // mean.
        if (outcome.result != LinkResult::Success) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(outcome);
    }
    constexpr int blocks = linkBlockCount(kSettingImageSize);
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSettingImageSize));
    // The rate is blocks times iterations divided by time, and kInvert turns it into seconds per
    // block: an exchange of 82 ms gives 1 ms.
    state.counters["per_block"] = benchmark::Counter(
        blocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LinkRead(benchmark::State& state) {
    runExchanges(state, LinkOperation::Read);
}
void BM_LinkWriteAll(benchmark::State& state) {
    runExchanges(state, LinkOperation::WriteAll);
}

// Wall time is needed because an exchange spends part of its time waiting on the socket, which CPU
// time leaves out.
BENCHMARK(BM_LinkRead)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkWriteAll)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
