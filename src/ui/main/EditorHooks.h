#pragma once

#include "core/link/LinkExchange.h"
#include "ui/main/MainWindow.h"

// The editors and operations the main window's buttons start in the program. Each editor fills in
// its own hook here; a hook left empty keeps its button disabled.
// The link options reach the recorder (its port and time limits; tests use a stand-in).
EditorHooks standardBuilderHooks(const LinkOptions& link = {});
