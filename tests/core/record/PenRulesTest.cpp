#include "core/record/PenRules.h"
