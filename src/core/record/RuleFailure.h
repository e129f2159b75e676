#pragma once

// A check that failed: the setting it is about and the message to show, as data, so that a dialog
// can put the focus on the setting's control and queldctl can name it. Every check that guards a
// store or a write returns all of its failures; a dialog shows the first.

#include "core/platform/Label.h"

#include <cstdint>
#include <string>
#include <vector>

struct SettingImage;

// Where a setting stands, as the CSV report groups them.
enum class RuleSection : int { System, DataStoring, Pens };

// The settings that checks cover.
enum class RuleField : int {
    // The main window.
    ScreenSaver,
    Threshold,
    Pretrigger,
    Posttrigger,
    StoringHours,
    StoringMinutes,
    // A pen.
    InputLow,
    InputHigh,
    EngLow,
    EngHigh,
    PlotLow,
    PlotHigh,
    ScaleShift,
    Samples,
    TimeConstant,
    ResetHour,
    Limit,
    RefTemp,
    ZValue,
    K1,
    K2,
    A1,
    A2,
    A3,
    Input1,
};

struct RuleFailure {
    RuleSection section = RuleSection::System;
    int index = -1; // the pen 0..47; -1 for none
    RuleField field = RuleField::ScreenSaver;
    Label message;
    Label argument{}; // put in place of %1 in the message
};

// The failure's message in the UI language (0 Japanese), UTF-8.
std::string ruleMessage(const RuleFailure& failure, int uiLang);

// Pen p as the grids' row labels name it: "Input pen 3", "Function pen 7".
std::string penName(int p, int uiLang);

// A pen grid's failed check at OK: the message, then the pen it is about on a second line (a grid
// shows many pens, the message alone does not say which row to fix).
std::string gridFailureMessage(const RuleFailure& failure, int uiLang);

// The edits a dialog left empty whose settings the record keeps only as numbers, so that the
// record alone cannot tell "not set" from 0. A record on its own has none.
class EmptyEntries {
public:
    EmptyEntries() = default;
    EmptyEntries(std::initializer_list<RuleField> fields) {
        for (const RuleField field : fields) {
            add(field);
        }
    }
    void add(RuleField field) { m_bits |= bit(field); }
    bool has(RuleField field) const { return (m_bits & bit(field)) != 0; }

private:
    static std::uint64_t bit(RuleField field) {
        return std::uint64_t{1} << static_cast<int>(field);
    }
    std::uint64_t m_bits = 0;
};

// Every check that guards a store or a write, over the record as a setting file holds it: the
// main window's, then each pen's as its editor checks it (input pens, then function pens), then
// the pen grids' at OK and the alarms'.
std::vector<RuleFailure> checkSettings(const SettingImage& image);
