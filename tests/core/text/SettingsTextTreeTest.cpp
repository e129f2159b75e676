// The quick tree reads every document it takes exactly as yaml-cpp does, and takes every document
// the program writes.

#include "core/text/SettingsTextTree.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/text/SettingsText.h"

#include "support/ImagePatterns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using settingstext::readSettingsTextWith;
using settingstext::TextReader;

namespace {

// Compares two readers of settings text by running both over the same document and checking that
// the resulting records match byte for byte. The comparison then repeats the reading through
// applySettingsText, the program's own entry, and holds it to yaml-cpp's outcome and messages.
// Three tests feed it: exported records, random edits of exported text, and hand-picked corner
// cases. Exported text alone must be taken by the quick tree; elsewhere it may refuse, provided it
// reports nothing. The random generators have fixed seeds, so a failure comes back on the next
// run.
std::unique_ptr<SettingImage> factory(int languageId) {
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(localeFromLanguageId(languageId)));
    return image;
}

// Outcome of one reader on one document. The image is filled in even when ok is false, and then
// holds whatever the reader left in it.
struct Reading {
    bool ok = false;
    std::unique_ptr<SettingImage> image;
    std::vector<TextProblem> problems;
};

// The document onto a patterned record, as a complete document would not start from it: what
// a reader leaves alone shows too.
Reading read(TextReader reader, const std::string& document) {
    Reading r;
    // The pattern number must match the one sameReading uses for the program's own reading. Bytes
    // that no reader touches are compared too, so different starting patterns would fail every
    // document.
    r.image = std::make_unique<SettingImage>(testsupport::patterned(5));
    r.ok = readSettingsTextWith(reader, document, *r.image, English, r.problems);
    return r;
}

// Whatever the quick tree takes, yaml-cpp reads to the same record; and the program's own
// reading is yaml-cpp's, problems included.
::testing::AssertionResult sameReading(const std::string& document) {
    // Both readers run on separate but identical starting records, so neither sees what the other
    // wrote. The checks run from the quick tree's claims to the program's result, and the first
    // difference decides the message.
    const Reading quick = read(TextReader::Quick, document);
    const Reading full = read(TextReader::YamlCpp, document);
    if (quick.ok && !full.ok) {
        return ::testing::AssertionFailure()
               << "the quick tree took what yaml-cpp refuses: " << full.problems.front().text();
    }
    // The quick record counts only when the quick tree took the document; after a refusal its
    // contents are not looked at. Comparing raw bytes also catches a field that one reader sets
    // and the other leaves at its pattern value.
    if (quick.ok && std::memcmp(quick.image.get(), full.image.get(), sizeof(SettingImage)) != 0) {
        return ::testing::AssertionFailure() << "read otherwise than yaml-cpp reads it";
    }
    // Refusing is allowed, but it must be silent: a refusal says nothing about whether the
    // document itself is wrong.
    if (!quick.ok && !quick.problems.empty()) {
        return ::testing::AssertionFailure() << "the quick tree reported a problem itself";
    }
    auto image = std::make_unique<SettingImage>(testsupport::patterned(5));
    std::vector<TextProblem> problems;
    // Runs whether or not the quick tree took the document, so refused documents are still held to
    // yaml-cpp's result.
    const bool ok = applySettingsText(document, *image, English, problems);
    // The equal sizes established here let the loop below index both lists with one counter.
    if (ok != full.ok || std::memcmp(image.get(), full.image.get(), sizeof *image) != 0 ||
        problems.size() != full.problems.size()) {
        return ::testing::AssertionFailure() << "the program reads it otherwise than yaml-cpp";
    }
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // Problems are matched by position, so the same messages in another order fail as well.
        if (problems[i].text() != full.problems[i].text()) {
            return ::testing::AssertionFailure() << problems[i].text();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(SettingsTextTree, TakesEveryDocumentTheProgramWrites) {
    std::vector<std::unique_ptr<SettingImage>> records;
    for (const int id : {kLangEnglishUs, kLangJapanese, kLangKorean, kLangChineseSimplified,
                         kLangChineseTraditional}) {
        records.push_back(factory(id));
    }
    for (unsigned seed : {1u, 3u, 7u, 255u}) {
        records.push_back(std::make_unique<SettingImage>(testsupport::patterned(seed)));
    }
    std::mt19937 random(11);
    for (int n = 0; n < 200; ++n) {
        auto image = std::make_unique<SettingImage>();
        // Random bytes put values into the record that no ordinary setup would hold, and the text
        // exported from them must still be one the quick tree takes.
        for (std::byte& b : imageBytes(*image)) {
            b = std::byte(random() & 0xFF);
        }
        records.push_back(std::move(image));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string text = exportSettingsText(*records[i], "1.0");
        const Reading quick = read(TextReader::Quick, text);
        // Needed beside sameReading, which also succeeds when the quick tree refuses. Without this
        // line an export it could not take would pass unnoticed.
        ASSERT_TRUE(quick.ok) << "record " << i;
        ASSERT_TRUE(sameReading(text)) << "record " << i;
    }
}

// Hand edits of written documents: characters put in or taken out, lines doubled, dropped or
// moved in and out, letters capitalised.
TEST(SettingsTextTree, EditedDocumentsReadAsYamlCppReadsThem) {
    const std::string base = exportSettingsText(*factory(kLangJapanese), "1.0");
    const std::string damaged = exportSettingsText(testsupport::patterned(7), "1.0");
    // Mostly characters with a meaning in YAML, so that one insertion is likely to change the
    // structure, the quoting or a comment and not just a value.
    const std::string inserts = " :-#\"'[]{},\n~!&*|>?%@`\\\tx0.";
    std::mt19937 random(3);
    for (int n = 0; n < 600; ++n) {
        // Odd rounds start from the factory record's text, even ones from the patterned record's.
        std::string d = n % 2 ? base : damaged;
        // One to three edits pile up on the same text. Positions are worked out afresh for each,
        // since the edit before may have moved every line.
        for (int e = 0, edits = 1 + int(random() % 3); e < edits; ++e) {
            const std::size_t at = random() % d.size();
            const std::size_t line =
                d.rfind('\n', at) == std::string::npos ? 0 : d.rfind('\n', at) + 1;
            const std::size_t next = d.find('\n', at);
            switch (random() % 7) {
            case 0:
                d.erase(at, 1);
                break;
            case 1:
                d.insert(d.begin() + std::ptrdiff_t(at), inserts[random() % inserts.size()]);
                break;
            case 2:
                // A last line without a line break is left alone, because there is no end to
                // measure the copy by.
                if (next != std::string::npos) {
                    d.insert(line, d.substr(line, next + 1 - line));
                }
                break;
            case 3:
                if (next != std::string::npos) {
                    d.erase(line, next + 1 - line);
                }
                break;
            case 4:
                // The cast keeps bytes above 127 from reaching toupper as negative values, which
                // it does not accept.
                d[at] = char(std::toupper(static_cast<unsigned char>(d[at])));
                break;
            case 5:
                d.insert(line, " ");
                break;
            default:
                // Only a space is taken, so moving a line out never eats its text. If line equals
                // the size of the text, d[line] is the terminating null and nothing is erased.
                if (d[line] == ' ') {
                    d.erase(line, 1);
                }
                break;
            }
        }
        // The output shows just the first 400 bytes; the edit may lie further on, and the round
        // number with the fixed seed is what finds it again.
        ASSERT_TRUE(sameReading(d)) << "edit " << n << "\n" << d.substr(0, 400);
    }
}

// Small documents where a reader of its own could part from yaml-cpp.
TEST(SettingsTextTree, CornersOfYamlReadAsYamlCppReadsThem) {
    const char* const head = "queld-settings: 1\n";
    // Each entry follows the head line, so it holds only what comes after the first key. Passing
    // means agreement, not acceptance: either reader may refuse an entry.
    const char* const cases[] = {
        // nulls and comments
        "system:\n  ip_address: ~\n",
        "system:\n  ip_address: null\n",
        "system:\n  ip_address:\n",
        "system:  # the system\n  input_channels: 6  # channels\n  # a comment line\n",
        "# a comment first\nsystem:\n    input_channels: 6\n",
        "system:\n  input_channels: 6#no comment\n",
        "pens:\n  - pen: 2\n    alarm:\n      setpoints: [~, null, \"1.5\", Null]\n",
        // keys repeated, in other cases, in other forms
        "system:\n  input_channels: 6\n  input_channels: 2\n",
        "pens:\n  - pen: 1\n    pen: 3\n    tag: \"X\"\n",
        "system:\n  Input_Channels: 6\n",
        "system:\n  \"input_channels\": 6\n",
        "system:\n  ? input_channels\n  : 6\n",
        "system: {input_channels: 6, touch_beep: \"off\"}\n",
        "system: {input_channels: 6,touch_beep: \"off\"}\n",
        "system: {input_channels:6}\n",
        // scalars in their several styles
        "pens:\n  - pen: 1\n    tag: 'A''B'\n",
        "pens:\n  - pen: 1\n    tag: \"A\\x42\\u00e9\\\"\\\\\\\\u0001\"\n",
        "pens:\n  - pen: 1\n    tag: \"A\\/B\"\n",
        "pens:\n  - pen: 1\n    tag: \"A\n      B\"\n",
        "pens:\n  - pen: 1\n    tag: A\n      B\n",
        "pens:\n  - pen: 1\n    tag: |\n      AB\n",
        "pens:\n  - pen: 1\n    tag: !!str 12\n",
        "pens:\n  - pen: 1\n    tag: &a X\n  - pen: 2\n    tag: *a\n",
        "pens:\n  - pen: 1\n    tag: A #B\n",
        "pens:\n  - pen: 1\n    tag: A#B\n",
        "pens:\n  - pen: 1\n    tag: A,B\n",
        "pens:\n  - pen: 1\n    analog_type: PT100(DIN,IEC751)\n",
        "storing:\n  trigger_threshold: {text: \"1\", value: -.inf}\n",
        "storing:\n  trigger_threshold: 1.50\n",
        // lists and indentation
        "pens:\n- pen: 1\n  tag: \"X\"\n",
        "pens:\n  -   pen: 1\n      tag: \"X\"\n",
        "pens:\n  - pen: 1\n   tag: \"X\"\n",
        "pens:\n  - pen: 1\n     tag: \"X\"\n",
        "pens:\n  -\n    pen: 1\n",
        "pens: [{pen: 1, tag: \"X\"}]\n",
        // One document written on two lines (in parentheses: one element, not two).
        ("pens:\n  - pen: 1\n    alarm:\n      zone_colors: [\"#000000\", \"#000000\", "
         "\"#000000\",\n        \"#000000\", \"#000000\"]\n"),
        "pens:\n  - pen: 1\n    alarm:\n      relay_zones: [ 0 , 4 ]\n",
        "pens:\n  - pen: 1\n    alarm:\n      relay_zones: [0, 4,]\n",
        "display_groups:\n  - group: 1\n    pens: [1, 2, 3, 4, 5, 6, 7, 8]\n",
        // whole-document forms
        "system:\r\n  input_channels: 6\r\n",
        "system:\n\tinput_channels: 6\n",
        "system:\n  input_channels: 6\n---\nsystem:\n  input_channels: 2\n",
        "system:\n  input_channels: 6\n...\n",
        "system:\n  input_channels: 6",
        "raw:\n  - {offset: 0x0010, bytes: \"00ff\"}\n",
        "raw:\n  - {offset: 16, bytes: \"00FF\"}\n",
    };
    // EXPECT lets the loop go on, so one run lists all the corners that differ.
    for (const char* c : cases) {
        EXPECT_TRUE(sameReading(std::string(head) + c)) << c;
    }
    // Builds 39 keys nested under system, each two spaces further in than the last: k1 after 2
    // spaces, k39 after 78. The innermost has no value.
    std::string deep = "queld-settings: 1\nsystem:\n";
    for (int d = 1; d < 40; ++d) {
        deep += std::string(std::size_t(2 * d), ' ') + "k" + std::to_string(d) + ":\n";
    }
    EXPECT_TRUE(sameReading(deep));
    // These stand without the common head because the beginning of the document is what varies:
    // the version value and its quoting, a directive, a byte order mark, or a list at the top.
    for (const char* whole :
         {"", "queld-settings: 1", "queld-settings: 2\n", "%YAML 1.2\n---\nqueld-settings: 1\n",
          "\xEF\xBB\xBFqueld-settings: 1\n", "queld-settings: 1\nsystem: []\n",
          "- queld-settings: 1\n", "queld-settings: \"1\"\n"}) {
        EXPECT_TRUE(sameReading(whole)) << whole;
    }
}

} // namespace
