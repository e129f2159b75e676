#pragma once

// Keeping a secret (the recorder's password) out of places it could leak from: cleared memory,
// and no core dump of the process while it is held.

#include <cstddef>

// Overwrites the bytes with zeros; never dropped as a dead store.
void wipeBytes(void* data, std::size_t size);

// Core dumps (and the debugger attach of another process of the same user) are off for the
// process while at least one of these exists, and as they were before afterwards. On systems
// without such a switch it does nothing.
class NoCoreDumps {
public:
    NoCoreDumps();
    ~NoCoreDumps();
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;
};
