#include "core/record/SystemRules.h"
