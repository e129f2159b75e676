#include "core/platform/Secrets.h"

#include <QtGlobal>

#include <mutex>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

void wipeBytes(void* data, std::size_t size) {
    volatile auto* p = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

namespace {

// Several exchanges may hold the password at once: the first holder turns dumps off, the last
// one puts back what was there.
std::mutex g_mutex;
int g_holders = 0;
[[maybe_unused]] int g_previous = 0;

} // namespace

NoCoreDumps::NoCoreDumps() {
    const std::lock_guard lock(g_mutex);
    if (g_holders++ == 0) {
#ifdef Q_OS_LINUX
        g_previous = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    }
}

NoCoreDumps::~NoCoreDumps() {
    const std::lock_guard lock(g_mutex);
    if (--g_holders == 0) {
#ifdef Q_OS_LINUX
        // Only "dumpable" can be set again; any other earlier state stays off.
        if (g_previous == 1) {
            prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        }
#endif
    }
}
