#pragma once

// A failed check told in words: the setting named as the CSV report names it (section heading,
// pen, setting label), then the message, in the UI language.

#include "core/record/RuleFailure.h"

#include <string>

// "# Pen setting information # / Input 3 / Input range", UTF-8.
std::string failureSettingName(const RuleFailure& failure, int uiLang);

// The setting's name, then the message: one line without its line end, UTF-8.
std::string failureLine(const RuleFailure& failure, int uiLang);
