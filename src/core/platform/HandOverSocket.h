#pragma once

// The local socket through which a later start hands the running copy a file: the network side of
// SingleInstance.

#include <QString>

#include <functional>
#include <memory>

class QObject;

// Listens at socketPath, replacing a socket left there; each path that arrives goes to `received`
// on this thread's event loop. The server lives as long as the object; null when it cannot listen.
std::unique_ptr<QObject> listenForHandOvers(const QString& socketPath,
                                            std::function<void(const QString& path)> received);

// Hands `path` to whoever listens at socketPath. False when none takes it within timeoutMs, or the
// socket is not the user's own.
bool handOverTo(const QString& socketPath, const QString& path, int timeoutMs);
