#include "core/platform/ProcessClock.h"

#include <algorithm>
#include <chrono>
#include <optional>

#if defined(__linux__)
#include <QByteArray>
#include <QFile>

#include <ctime>
#include <unistd.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// The fallback's origin, taken during static initialisation, as early as the program runs.
#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
const std::chrono::steady_clock::time_point s_loaded = std::chrono::steady_clock::now();

double msSinceLoaded() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s_loaded)
        .count();
}

#if defined(__linux__)

std::optional<QByteArray> readProcFile(const char* name) {
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Files of /proc report no size: read until the end.
    return file.readAll();
}

// Field 22 of /proc/self/stat: the creation in clock ticks since boot. The name in field 2 may hold
// spaces and parentheses, so counting starts after its closing parenthesis.
std::optional<unsigned long long> startTicks() {
    const std::optional<QByteArray> stat = readProcFile("/proc/self/stat");
    if (!stat) {
        return std::nullopt;
    }
    const qsizetype close = stat->lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = stat->mid(close + 1).simplified().split(' ');
    constexpr qsizetype kStartTimeAfterName = 22 - 3;
    if (fields.size() <= kStartTimeAfterName) {
        return std::nullopt;
    }
    bool ok = false;
    const unsigned long long ticks = fields.at(kStartTimeAfterName).toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

// The main thread's time on a processor plus its time waiting for one, in milliseconds: the whole
// life of a process that has not slept, to the nanosecond.
std::optional<double> runAndWaitMs() {
    const std::optional<QByteArray> schedstat = readProcFile("/proc/self/schedstat");
    if (!schedstat) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = schedstat->simplified().split(' ');
    bool runOk = false;
    bool waitOk = false;
    const double run = fields.value(0).toDouble(&runOk);
    const double wait = fields.value(1).toDouble(&waitOk);
    return runOk && waitOk ? std::optional(std::max(run + wait, 0.0) / 1e6) : std::nullopt;
}

std::optional<double> msSinceCreated() {
    const std::optional<unsigned long long> ticks = startTicks();
    const long hz = sysconf(_SC_CLK_TCK);
    timespec now{};
    // The start is counted on the boot clock.
    if (!ticks || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return std::nullopt;
    }
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    const double tickMs = 1e3 / static_cast<double>(hz);
    // The start is known to a tick only: the life lies between these two.
    const double longest = std::max(nowMs - static_cast<double>(*ticks) * tickMs, 0.0);
    const double shortest = std::max(longest - tickMs, 0.0);
    // Within that tick the scheduler's account is exact unless the process slept, when it is the
    // shortest life possible.
    return std::clamp(runAndWaitMs().value_or((shortest + longest) / 2), shortest, longest);
}

#elif defined(_WIN32)

std::optional<double> msSinceCreated() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return std::nullopt;
    }
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const auto units = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // Both in 100 ns units.
    return units(now) > units(created) ? static_cast<double>(units(now) - units(created)) / 1e4
                                       : 0.0;
}

#else

std::optional<double> msSinceCreated() {
    return std::nullopt;
}

#endif

} // namespace

double msSinceProcessStart() {
    // Never less than what the program has seen of itself.
    return std::max(msSinceCreated().value_or(0.0), msSinceLoaded());
}
