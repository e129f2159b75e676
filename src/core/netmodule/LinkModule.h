#pragma once

// The link module: the network side of the program (the recorder exchange and the hand-over
// socket) in a library of its own, which queldbld opens on first use rather than at start-up, so
// that the network library and what it pulls in are not loaded before the first window is painted.
//
// The module exports one C function, kLinkModuleEntry, that returns this table. Program and module
// come from the same build, so the entries may speak C++; the version guards against a module
// left behind by another build.

#include "core/link/LinkExchange.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

inline constexpr int kLinkModuleVersion = 1;
inline constexpr const char* kLinkModuleEntry = "queldbldLinkModule";

struct LinkModuleTable {
    int version;
    LinkOutcome (*runExchange)(LinkCallbacks& callbacks, int uiLang, const LinkOptions& options,
                               LinkOperation operation, const SettingImage& image);
    std::unique_ptr<QObject> (*listenForHandOvers)(
        const QString& socketPath, std::function<void(const QString& path)> received);
    bool (*handOverTo)(const QString& socketPath, const QString& path, int timeoutMs);
};

using LinkModuleEntryFunction = const LinkModuleTable* (*)();

// The program's side: the module's table, loaded on the first call (from any thread) and kept for
// the process's life. Null when it cannot be loaded.
const LinkModuleTable* linkModule();
// Why it cannot be loaded, naming the file, in the UI language (0 Japanese, 1 English); empty
// when it is loaded.
QString linkModuleFault(int uiLang);

// Where the program looks for the module: beside the program (a build tree, Windows), then in its
// private folder of a Linux installation (lib/queldbld/modules). Absolute paths only, never a
// search path.
QStringList linkModuleLocations();
