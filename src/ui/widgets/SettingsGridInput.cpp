#include "ui/widgets/SettingsGrid.h"
