#pragma once

#include "app/CBuilderDlg.h"

// The editors and operations the main window's buttons start in the program. Each editor fills in
// its own hook here; a hook left empty keeps its button disabled.
CBuilderHooks standardBuilderHooks();
