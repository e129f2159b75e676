#pragma once

// The messages the pen editors share.

#include "core/platform/Label.h"
