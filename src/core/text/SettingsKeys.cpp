/*
 * Describes where each setting lives in the record and what values it takes, as tables of Key
 * built by a few small helpers. The byte place of a value is the origin of its scope plus offset,
 * plus the index times indexStride, plus the element number times elemStride; the table functions
 * differ in the origin and index they expect. The second half derives the lower-case words that
 * stand for coded values from the English choice texts. Each table and the word lists are built on
 * first use and then kept, so the references handed out stay valid while the program runs.
 */
#include "core/text/SettingsKeys.h"

#include "core/record/AnalogTypes.h"

#include <cctype>

namespace settingstext {

namespace {

// Offsets are taken from the start of the structure that the origin of the scope points to: the
// whole image, one pen's alarm or one comment group. An offset used with the wrong origin would
// still compile but address other bytes. The three macros are undefined again after the last
// table.
#define AT(field) offsetof(SettingImage, field)
#define IN_ALARM(field) offsetof(PenAlarm, field)
#define IN_GROUP(field) offsetof(CommentGroup, field)

// Key::allowed is a span that only refers to these arrays, so they need static storage; a local
// array would leave the tables pointing at dead memory.
constexpr int kChannelCounts[] = {2, 6, 12};
constexpr int kSamplingMs[] = {100, 500, 1000, 2000, 5000, 10000, 60000, 600000};

// The width must match the field in the record: 4 bytes unless the table passes 1. The list
// decides both the words and which position each word stands for.
Key choice(const char* name, std::size_t offset, ChoiceList list, int width = 4) {
    return Key{.name = name, .kind = Kind::Choice, .offset = offset, .width = width, .list = list};
}
// The limits are inclusive. Fields without a narrower range pass the limits of int, so any value
// that fits the field is within them.
Key whole(const char* name, std::size_t offset, std::int64_t lo, std::int64_t hi,
          const char* note = nullptr, int width = 4) {
    return Key{.name = name,
               .kind = Kind::Int,
               .offset = offset,
               .width = width,
               .lo = lo,
               .hi = hi,
               .note = note};
}
// A number is held twice, as text and as double, and the key points at the text. The casts come
// before the subtraction because the double may stand before its text: text at 200 and value at 80
// give -120, where an unsigned difference would wrap.
Key number(const char* name, std::size_t text, std::size_t value, const char* note = nullptr) {
    return Key{.name = name,
               .kind = Kind::Number,
               .offset = text,
               .valueDelta = std::ptrdiff_t(value) - std::ptrdiff_t(text),
               .note = note};
}

// A pen's field in an array of 48 (input and function pens), of 24 input pens or of 24
// function pens.
Key forPens(Key key, std::size_t stride, int firstPen = 0, int pens = kPenCount) {
    // The stride is applied to p - firstPen, so offset always names the element of the first pen
    // that has the field. keyAppliesToPen must hold for p before the place is worked out.
    key.indexStride = stride;
    key.firstPen = firstPen;
    key.pens = pens;
    return key;
}
// Input pens are the first kInputPenSlots indices, so here the pen index is also the array index.
Key forInputs(Key key, std::size_t stride) {
    return forPens(key, stride, 0, kInputPenSlots);
}
// Function pens follow the input pens, but their arrays start at element 0. With 24 input slots,
// pen index 26 reads element 26 - 24 = 2, which lies 2 * stride bytes after offset.
Key forFunctions(Key key, std::size_t stride) {
    return forPens(key, stride, kInputPenSlots, kFunctionPenSlots);
}
// Makes the key a list inside one scope. This stride is separate from the per-pen or per-comment
// one, so the two do not replace each other.
Key listOf(Key key, int count, std::size_t stride) {
    key.count = count;
    key.elemStride = stride;
    return key;
}
// The capacity counts characters without the extra unit that the field holds, which is why the
// strides of text arrays are built from the character count plus one.
Key text(const char* name, std::size_t offset, std::size_t capacity) {
    return Key{.name = name, .kind = Kind::Text, .offset = offset, .capacity = capacity};
}
// For kinds that need nothing beyond a place and a width; all other members keep their defaults.
Key of(const char* name, Kind kind, std::size_t offset, int width = 4) {
    return Key{.name = name, .kind = kind, .offset = offset, .width = width};
}

} // namespace

// All offsets here count from the start of the record, and no key has a stride, since each of
// these settings exists once. The names of sections and keys are the words of the settings text,
// so renaming one changes the text itself. The year, month, day and time ranges are checked one by
// one: the table alone would accept day 31 in month 2.
const std::vector<Section>& topSections() {
    static const std::vector<Section> sections = {
        {"system",
         {
             Key{.name = "input_channels",
                 .kind = Kind::IntSet,
                 .offset = AT(sysInputChannels),
                 .allowed = kChannelCounts},
             choice("operation_mode", AT(sysOperationMode), ChoiceList::OperationMode, 1),
             choice("temperature_unit", AT(sysTempUnit), ChoiceList::TempUnit),
             choice("start_mode", AT(sysStartMode), ChoiceList::StartMode),
             choice("data_form", AT(storeDataForm), ChoiceList::DataForm, 1),
             choice("data_overwrite", AT(storeOverwrite), ChoiceList::Overwrite, 1),
             whole("screen_saver_min", AT(dispScreenSaverMin), std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max(), "minutes"),
             of("ip_address", Kind::Address, AT(netIpAddress)),
             of("subnet_mask", Kind::Address, AT(netSubnetMask)),
             of("default_gateway_set", Kind::Bool, AT(netGatewayEnable), 1),
             of("default_gateway", Kind::Address, AT(netGateway)),
             choice("touch_beep", AT(dispTouchBeep), ChoiceList::TouchBeep),
         }},
        {"storing",
         {
             Key{.name = "sampling_ms",
                 .kind = Kind::IntSet,
                 .offset = AT(storeSamplingMs),
                 .allowed = kSamplingMs,
                 .note = "ms"},
             choice("mode", AT(storeMode), ChoiceList::StoreMode),
             choice("trigger_signal", AT(trigSignalKind), ChoiceList::TrigSignalKind),
             number("trigger_threshold", AT(trigThresholdText), AT(trigThreshold)),
             choice("trigger_condition", AT(trigAnalogCondition), ChoiceList::TrigAnalogCondition),
             of("trigger_pen", Kind::PenRef, AT(trigPenIndex)),
             of("trigger_discrete", Kind::Discrete, AT(trigDiscreteCondition)),
             whole("pretrigger", AT(trigPretrigger), 0, 1200, "0..1200"),
             whole("posttrigger", AT(trigPosttrigger), 0, 1200, "0..1200"),
             choice("timed_repeat", AT(timedRepeat), ChoiceList::TimedRepeat),
             whole("timed_year", AT(timedYear), 0, 9999),
             whole("timed_month", AT(timedMonth), 1, 12),
             whole("timed_day", AT(timedDay), 1, 31),
             whole("timed_hour", AT(timedHour), 0, 23),
             whole("timed_minute", AT(timedMinute), 0, 59),
             whole("timed_second", AT(timedSecond), 0, 59),
             whole("duration_hours", AT(timedDurationHours), 0, 23),
             whole("duration_minutes", AT(timedDurationMinutes), 0, 59),
         }},
        {"display",
         {
             choice("chart_speed", AT(dispChartSpeed), ChoiceList::ChartSpeed),
             choice("graph_direction", AT(dispGraphDirection), ChoiceList::GraphDirection),
             choice("digital_type", AT(dispDigitalType), ChoiceList::DigitalType),
             choice("digital_mode", AT(dispDigitalMode), ChoiceList::DigitalMode),
             choice("data_file_usage", AT(dispDataFileUsage), ChoiceList::DataFileUsage),
             choice("pen_count", AT(dispPenCount), ChoiceList::PenCount),
             choice("pen_count_overview", AT(dispPenCountOv), ChoiceList::PenCountOv),
             choice("auto_pen_switch", AT(dispAutoPenSwitch), ChoiceList::AutoPenSwitch),
             choice("chart_color", AT(dispChartColor), ChoiceList::ChartColor),
         }},
        {"error_output",
         {
             choice("enable", AT(errOutputEnable), ChoiceList::ErrOutputEnable, 1),
             choice("contact_logic", AT(errContactLogic), ChoiceList::ErrContactLogic, 1),
         }},
        {"hardware",
         {
             choice("adc_speed", AT(hwAdcSpeed), ChoiceList::AdcSpeed),
             choice("line_filter", AT(hwLineFilter), ChoiceList::LineFilter),
         }},
    };
    return sections;
}

// Holds the keys of both pen kinds in one list; firstPen and pens tell which pens a key belongs
// to, so a walk for one pen has to skip the others with keyAppliesToPen. In the plain integer
// fields the stride equals the width, 4 with 4 or 1 with 1, and the two must be changed together.
const std::vector<Key>& penKeys() {
    // Serves as the stride of every number key of a pen. The same stride moves the text and,
    // through the fixed valueDelta, its double, so the match holds for each pen only if both
    // arrays advance by the same number of bytes.
    constexpr std::size_t n = kNumberTextSize;
    static const std::vector<Key> keys = {
        forPens(choice("enable", AT(penEnable), ChoiceList::PenEnable), 4),
        forPens(text("tag", AT(penTag), kTagChars), sizeof(char16_t) * (kTagChars + 1)),
        forPens(text("unit", AT(penUnit), kUnitChars), sizeof(char16_t) * (kUnitChars + 1)),
        forPens(of("color", Kind::Colour, AT(penColor)), 4),
        forPens(choice("line", AT(penLineThickness), ChoiceList::LineThickness, 1), 1),
        forPens(whole("decimal_place", AT(penDecimalPlace), 0, 3, "0..3", 1), 1),
        // Input pens
        forInputs(of("analog_type", Kind::TypeWord, AT(inAnalogType)), 4),
        forInputs(number("input_low", AT(inInputLowText), AT(inInputLow)), n),
        forInputs(number("input_high", AT(inInputHighText), AT(inInputHigh)), n),
        forInputs(number("eng_low", AT(inEngLowText), AT(inEngLow)), n),
        forInputs(number("eng_high", AT(inEngHighText), AT(inEngHigh)), n),
        forInputs(choice("square_root", AT(inSquareRoot), ChoiceList::SquareRoot, 1), 1),
        forInputs(choice("cjc", AT(inCjcSw), ChoiceList::CjcSw), 4),
        forInputs(choice("burnout", AT(inBurnout), ChoiceList::Burnout), 4),
        // Function pens
        forFunctions(of("calculation", Kind::CalcWord, AT(fnCalcType)), 4),
        forFunctions(of("x1_pen", Kind::PenRef, AT(fnInput1Pen)), 4),
        forFunctions(of("x1_previous", Kind::Bool, AT(fnInput1Prev), 1), 1),
        forFunctions(of("x2_pen", Kind::PenRef, AT(fnInput2Pen)), 4),
        forFunctions(of("x2_previous", Kind::Bool, AT(fnInput2Prev), 1), 1),
        forFunctions(number("k1", AT(fnK1Text), AT(fnK1)), n),
        forFunctions(number("k2", AT(fnK2Text), AT(fnK2)), n),
        forFunctions(number("a1", AT(fnA1Text), AT(fnA1)), n),
        forFunctions(number("a2", AT(fnA2Text), AT(fnA2)), n),
        forFunctions(number("a3", AT(fnA3Text), AT(fnA3)), n),
        forFunctions(whole("samples", AT(fnSamples), std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max()),
                     4),
        forFunctions(number("time_constant", AT(fnTimeConstText), AT(fnTimeConst)), n),
        forFunctions(choice("reset_time", AT(fnResetTime), ChoiceList::ResetTime), 4),
        forFunctions(choice("reset_di", AT(fnResetDi), ChoiceList::ResetDi), 4),
        forFunctions(whole("reset_hour", AT(fnResetHour), 0, 23, "0..23"), 4),
        forFunctions(choice("sum_scale", AT(fnSumScale), ChoiceList::SumScale), 4),
        forFunctions(number("initial", AT(fnInitialText), AT(fnInitial)), n),
        forFunctions(choice("reset_trigger", AT(fnResetTrigger), ChoiceList::ResetTrigger), 4),
        forFunctions(choice("reset_analog", AT(fnResetAnalog), ChoiceList::ResetAnalog), 4),
        forFunctions(number("limit", AT(fnLimitText), AT(fnLimit)), n),
        forFunctions(number("deadband", AT(fnDeadbandText), AT(fnDeadband)), n),
        forFunctions(number("ref_temp", AT(fnRefTempText), AT(fnRefTemp)), n),
        forFunctions(number("z_value", AT(fnZValueText), AT(fnZValue)), n),
        // Scaling and plotting of every pen
        forPens(number("plot_low", AT(penPlotLowText), AT(penPlotLow)), n),
        forPens(number("plot_high", AT(penPlotHighText), AT(penPlotHigh)), n),
        forPens(whole("scale_shift", AT(penScaleShift), std::numeric_limits<int>::min(),
                      std::numeric_limits<int>::max()),
                4),
        forPens(choice("scale_mode", AT(penScaleMode), ChoiceList::ScaleMode), 4),
        forPens(choice("exp_scale", AT(penExpScale), ChoiceList::ExpScale), 4),
        forPens(whole("log_plot_exp", AT(penLogPlotExp), std::numeric_limits<int>::min(),
                      std::numeric_limits<int>::max()),
                4),
        forPens(of("overview_color", Kind::Colour, AT(penOverviewColor)), 4),
        forPens(text("off_text", AT(penOffText), kOnOffTextChars),
                sizeof(char16_t) * (kOnOffTextChars + 1)),
        forPens(text("on_text", AT(penOnText), kOnOffTextChars),
                sizeof(char16_t) * (kOnOffTextChars + 1)),
    };
    return keys;
}

// Offsets count from one PenAlarm, and alarmOrigin(p) already selects the pen, so no key here has
// an indexStride. Lists step by elemStride instead: the third setpoint lies 2 * 8 = 16 bytes after
// the first, and its double is reached with the same delta as for the first.
const std::vector<Key>& alarmKeys() {
    // Bytes from one message to the next: the characters plus one more char16_t unit.
    constexpr std::size_t message = sizeof(char16_t) * (kAlarmMessageChars + 1);
    static const std::vector<Key> keys = {
        listOf(number("setpoints", IN_ALARM(setpointText), IN_ALARM(setpoint)), 4, 8),
        listOf(number("deadbands", IN_ALARM(deadbandText), IN_ALARM(deadband)), 4, 8),
        whole("normal_zone", IN_ALARM(normalZone), 0, 4, "zone 0..4"),
        listOf(of("zone_colors", Kind::Colour, IN_ALARM(zoneColor)), 5, 4),
        choice("relay_output", IN_ALARM(alarmOutput), ChoiceList::DisableEnable22),
        of("relay_zones", Kind::ZoneMask, IN_ALARM(zoneRelayMask), 1),
        listOf(
            choice("transition_output", IN_ALARM(transitionOutput), ChoiceList::DisableEnable24, 1),
            8, 1),
        listOf(text("transition_messages", IN_ALARM(transitionMessage), kAlarmMessageChars), 8,
               message),
        choice("discrete_normal_state", IN_ALARM(discNormalState), ChoiceList::DiscNormalState),
        listOf(
            choice("discrete_alarm_output", IN_ALARM(discAlarmOutput), ChoiceList::DisableEnable22),
            2, 4),
        listOf(whole("discrete_delay_s", IN_ALARM(discDelaySec), std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max(), "seconds [off, on]"),
               2, 4),
        listOf(of("discrete_colors", Kind::Colour, IN_ALARM(discColor)), 2, 4),
        listOf(choice("discrete_message_output", IN_ALARM(discMessageOutput),
                      ChoiceList::DisableEnable24),
               2, 4),
        listOf(text("discrete_messages", IN_ALARM(discMessage), kAlarmMessageChars), 2, message),
    };
    return keys;
}

// The offset is 0 because displayGroupOrigin(g) already gives the first slot of the group. The
// slots are 4 bytes apart, so slot 3, counted from 0, lies 12 bytes after that origin.
const Key& groupSlotsKey() {
    static const Key key = listOf(of("pens", Kind::PenSlot, 0), kDisplayGroupSlots, 4);
    return key;
}

// The only comment setting counted from the start of the record; adding groupOrigin to it would
// address another field.
const Key& directInputKey() {
    static const Key key = choice("direct_input", AT(commentDirectInput), ChoiceList::DirectInput);
    return key;
}

// Settings that a group has once. Their offsets are within CommentGroup, so groupOrigin(g) must be
// added and no index is used.
const std::vector<Key>& commentGroupKeys() {
    static const std::vector<Key> keys = {
        text("name", IN_GROUP(name), kCommentGroupNameChars),
        of("color", Kind::Colour, IN_GROUP(color)),
    };
    return keys;
}

// Needs both a group and a comment: comment c of group g lies at groupOrigin(g) + offset + c *
// indexStride. For c = 2, the pen reference is 8 bytes after that of comment 0.
const std::vector<Key>& commentKeys() {
    // The index is a comment within its group and not a pen, so only the stride is set here, while
    // forPens would also set a range of pens.
    auto each = [](Key key, std::size_t stride) {
        key.indexStride = stride;
        return key;
    };
    static const std::vector<Key> keys = {
        each(text("text", IN_GROUP(comment), kCommentChars),
             sizeof(char16_t) * (kCommentChars + 1)),
        each(choice("auto_write", IN_GROUP(autoWrite), ChoiceList::CommentAutoWrite, 1), 1),
        each(choice("signal", IN_GROUP(signalKind), ChoiceList::CommentSignalKind), 4),
        each(choice("analog_condition", IN_GROUP(analogCondition),
                    ChoiceList::CommentAnalogCondition),
             4),
        each(choice("discrete_condition", IN_GROUP(discreteCondition),
                    ChoiceList::CommentDiscreteCondition),
             4),
        each(of("pen", Kind::PenRef, IN_GROUP(penIndex)), 4),
        each(number("threshold", IN_GROUP(thresholdText), IN_GROUP(threshold)), 8),
    };
    return keys;
}

#undef AT
#undef IN_ALARM
#undef IN_GROUP

// Builds the word in one pass, holding back each run of spaces until the next kept character shows
// whether a hyphen is wanted. "ON / OFF" becomes "on/off" and "Temp. unit" becomes "temp-unit".
// Entries that differ only in case, full stops or the number of spaces give the same word, so
// changing an English choice text may also change the settings text.
std::string wordOf(std::string_view english) {
    std::string word;
    bool gap = false;
    for (const char c : english) {
        if (c == ' ') {
            // Spaces before the first character set no gap, and a gap left at the end is never
            // written, so a word has no hyphen at either end.
            gap = !word.empty();
            continue;
        }
        // A full stop vanishes without closing a gap: "a .b" still gives "a-b".
        if (c == '.') {
            continue;
        }
        // No hyphen goes next to a slash, on either side of it.
        if (gap && c != '/' && (word.empty() || word.back() != '/')) {
            word += '-';
        }
        gap = false;
        // std::tolower takes only values of unsigned char or EOF; a plain char may be negative for
        // bytes above 127, hence the cast.
        word += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

namespace {

// The position of a word is the code it stands for, so entries are added in code order and none is
// skipped, not even one that turns out empty. The last argument 1 of the ChoiceLists and
// AnalogTypes calls asks for the English texts, which keeps the words the same in every UI
// language.
std::vector<std::string> makeWords(const Key& key) {
    std::vector<std::string> words;
    switch (key.kind) {
    case Kind::Choice:
        for (const std::string_view entry : ChoiceLists::entries(key.list, 1)) {
            words.push_back(wordOf(entry));
        }
        break;
    case Kind::CalcWord:
        for (int t = 0; t < kCalcTypeCount; ++t) {
            words.push_back(wordOf(ChoiceLists::calcTypeName(t, 1)));
        }
        break;
    case Kind::TypeWord:
        // The position is the row of the type table, so reordering the rows gives each word
        // another row.
        for (int row = 0; row < AnalogTypes::kRowCount; ++row) {
            words.push_back(wordOf(AnalogTypes::typeName(row, 1)));
        }
        break;
    case Kind::Discrete:
        // While ON / while OFF (remote trigger), up / down (event recording): both by code.
        for (int code = 0; code < 2; ++code) {
            words.push_back(wordOf(ChoiceLists::text(ChoiceList::TrigDiscreteMode2, code, 1)));
        }
        for (int code = 0; code < 2; ++code) {
            words.push_back(wordOf(ChoiceLists::text(ChoiceList::TrigDiscreteMode3, code, 1)));
        }
        break;
    default:
        break;
    }
    return words;
}

} // namespace

// One list per ChoiceList value, then four more: calculations, analog types, the discrete trigger
// and one empty list. It has to grow along with wordListIndex and wordList.
std::size_t wordListCount() {
    return std::size_t(ChoiceLists::kListCount) + 4;
}

// Maps a key to its place in the order in which wordList builds the lists. If kListCount were 50,
// choices would take 0..49, calculations 50, analog types 51, the discrete trigger 52 and all
// other kinds 53.
std::size_t wordListIndex(const Key& key) {
    switch (key.kind) {
    case Kind::Choice:
        return std::size_t(key.list);
    case Kind::CalcWord:
        return ChoiceLists::kListCount;
    case Kind::TypeWord:
        return ChoiceLists::kListCount + 1;
    case Kind::Discrete:
        return ChoiceLists::kListCount + 2;
    // Kinds without words share the last, empty list, so wordsOf can be called for any key without
    // a check of its kind.
    default:
        return ChoiceLists::kListCount + 3;
    }
}

// Builds all lists together on the first call, whichever index is asked for; later calls only
// index the table. The index is not checked and must be below wordListCount().
const std::vector<std::string>& wordList(std::size_t index) {
    // The lists are constant: each is made once.
    static const std::vector<std::vector<std::string>> lists = [] {
        std::vector<std::vector<std::string>> all;
        // Runs through the enum by number, so that the list of a ChoiceList value stands at that
        // same number.
        for (int l = 0; l < ChoiceLists::kListCount; ++l) {
            all.push_back(makeWords(
                Key{.name = "", .kind = Kind::Choice, .offset = 0, .list = ChoiceList(l)}));
        }
        // This order is the one wordListIndex counts on: kListCount, then + 1, then + 2. Swapping
        // two kinds here would give keys the words of another kind.
        for (const Kind kind : {Kind::CalcWord, Kind::TypeWord, Kind::Discrete}) {
            all.push_back(makeWords(Key{.name = "", .kind = kind, .offset = 0}));
        }
        // The empty list at kListCount + 3, for the kinds that have no words.
        all.emplace_back();
        return all;
    }();
    return lists[index];
}

const std::vector<std::string>& wordsOf(const Key& key) {
    return wordList(wordListIndex(key));
}

} // namespace settingstext
