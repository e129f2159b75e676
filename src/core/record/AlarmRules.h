#pragma once

// The checks of the alarm editors. Their edits filter every keystroke and cut texts as they are
// typed, so neither the individual editor nor the grid refuses anything at OK; the rule is here
// so that every editor's checks run from one place.

#include "core/record/RuleFailure.h"

#include <vector>

struct SettingImage;

std::vector<RuleFailure> checkAlarms(const SettingImage& image);
