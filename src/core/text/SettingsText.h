#pragma once

// The settings as text: one YAML document per record, readable keys in the report's order, that
// gives back the same 40760 bytes. Whatever no key can say (padding, damaged codes, the tail of a
// text field behind its end) goes to a last `raw:` part, so the round trip is exact for every
// record. One key table drives the writer, the reader and the JSON Schema for editors.

#include "core/record/SettingImage.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <string_view>
#include <vector>

// The format's version, the value of the document's first key.
inline constexpr int kSettingsTextVersion = 1;
inline constexpr char kSettingsTextVersionKey[] = "queld-settings";
inline constexpr char kSettingsTextExtension[] = ".yaml";
// No document of a record comes near this; more is not read.
inline constexpr qsizetype kMaxSettingsTextSize = 16 * 1024 * 1024;

// One problem of a document: where it is (1-based; 0 when the place is unknown), the key path
// (`pens[3].alarm.setpoints[2]`) and what is wrong and allowed, in the UI language (UTF-8).
struct TextProblem {
    int line = 0;
    int column = 0;
    std::string path;
    std::string message;

    // "LINE:COLUMN: PATH: MESSAGE", for a line after the file's name.
    std::string text() const;
};

// The document of a record (UTF-8). The program's version goes into a comment.
std::string exportSettingsText(const SettingImage& image, std::string_view programVersion = {});

// A complete document into a record: the fixed base record (the factory settings of an English
// system), then every setting the document names, then its raw bytes. On any problem the record
// is unchanged and every problem found is listed.
bool importSettingsText(std::string_view document, SettingImage& image, int uiLang,
                        std::vector<TextProblem>& problems);

// A partial document onto a record: what it names replaces that setting, in document order;
// everything else stays. On any problem the record is unchanged.
bool applySettingsText(std::string_view document, SettingImage& image, int uiLang,
                       std::vector<TextProblem>& problems);

// Whether bytes are a settings text: after an optional byte order mark, blank and comment lines,
// a `%YAML` directive and `---`, the first line starts with the version key.
bool isSettingsText(QByteArrayView bytes);

// The JSON Schema of the document, made from the key table.
QByteArray settingsTextSchema();

// The record that a complete document starts from.
const SettingImage& settingsTextBase();
