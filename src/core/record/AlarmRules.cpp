/*
 * Reports no rule failures for any image: the list is empty.
 */
#include "core/record/AlarmRules.h"

std::vector<RuleFailure> checkAlarms(const SettingImage&) {
    return {};
}
