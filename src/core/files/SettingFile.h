#pragma once

// Setting files: one complete recorder configuration on the PC. A version-3 file is the record
// byte for byte; versions 1 and 2 are recognised by their 32-byte identifier and converted on
// load. Files are always written in version 3. Failures are return values carrying the message to
// show; the image is changed only when a read succeeds.

#include "core/files/LegacyConversion.h"
#include "core/platform/WholeFile.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"
#include "core/text/SettingsText.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

constexpr std::size_t kSettingFileIdSize = 32;
constexpr std::size_t kSettingFileV3Size = kSettingImageSize;

// The extension, the name the save dialog proposes, and what the open dialog starts with.
inline constexpr char kSettingFileExtension[] = ".QDP70";
inline constexpr char kDefaultSettingFileName[] = "temp.QDP70";
inline constexpr char kSettingFileOpenPattern[] = "*.QDP70";
// The open dialog's one filter entry (display text with its pattern, in Qt's filter form).
inline constexpr char kSettingFileFilter[] = "Parameter Files (*.QDP70)";

enum class SettingFileMessage {
    None,           // success
    UnableToRead,   // cannot be opened, or shorter than its version's size
    NotSettingFile, // the identifier matches no version (also: shorter than 32 bytes)
    UnableToWrite,  // cannot be created or completely written; the previous file is unchanged
    TextProblems,   // a settings text with problems, each in textProblems
};

// How a record is taken: as the program loads it (display groups cleaned), or exactly as it
// stands, for the settings as text.
enum class SettingRead { Load, Exact };

// The message text in UTF-8 for the UI language (0 Japanese, 1 English); empty for None.
std::string_view settingFileMessageText(SettingFileMessage message, int uiLang);

// The file dialogs' entry for settings as text, beside kSettingFileFilter (UTF-8).
std::string_view settingsTextFilter(int uiLang);
// Whether the path names a settings text to write: it ends with ".yaml" or ".yml" in any case.
bool isSettingsTextPath(const QString& path);

// The question asked before an existing file of the final name is replaced.
std::string_view overwriteQuestionText(int uiLang);

struct SettingFileResult {
    SettingFileMessage message = SettingFileMessage::None;
    int version = 0; // of the file read (1, 2 or 3); 0 after a failure or a write
    // Why the file could not be opened, read or written, where the message alone does not say;
    // for messages that name the file (the program's own message boxes show the message only).
    FileProblem problem{};
    bool fromText = false; // the file was a settings text (version is then 3)
    std::vector<TextProblem> textProblems{};

    bool ok() const { return message == SettingFileMessage::None; }
    std::string_view text(int uiLang) const { return settingFileMessageText(message, uiLang); }
    QString qtext(int uiLang) const {
        const std::string_view t = text(uiLang);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
};

// Writes the record's settings text through a save file, as writeSettingFile does.
SettingFileResult writeSettingsTextFile(const QString& path, const SettingImage& image,
                                        std::string_view programVersion);
// The message of a failed read with one line per problem of a settings text (UTF-8).
std::string settingFileFailureText(const SettingFileResult& result, int uiLang);

// The version (1, 2, 3) whose identifier the first 32 bytes are, all 32 compared; 0 for none.
int settingFileVersion(QByteArrayView bytes);

// The number of bytes a file of that version holds (0 for an unknown version).
std::size_t settingFileSize(int version);

// Loads a whole file's bytes (extra bytes past the version's size are ignored). Version 3 is taken
// as it stands and its display groups cleaned; versions 1 and 2 are converted into a freshly reset
// image. A settings text (recognised by its content, whatever the name) is read as a complete
// document and then taken as version 3 is. On failure the image is unchanged.
SettingFileResult readSettingFile(QByteArrayView bytes, SettingImage& image,
                                  const DeviceText& codec, SettingRead how = SettingRead::Load);
// The same from an open device, reading from its current position no more than the version needs
// (a settings text: up to its end, at most kMaxSettingsTextSize bytes).
SettingFileResult readSettingFile(QIODevice& device, SettingImage& image, const DeviceText& codec,
                                  SettingRead how = SettingRead::Load);
// Opens the path for reading; a file that cannot be opened gives UnableToRead, and so does
// anything but a regular file, at once (a FIFO would otherwise wait for a writer for ever).
SettingFileResult readSettingFilePath(const QString& path, SettingImage& image,
                                      const DeviceText& codec, SettingRead how = SettingRead::Load);

// Writes the 40760 bytes of the image in one piece to an open device; a short write gives
// UnableToWrite.
SettingFileResult writeSettingFile(QIODevice& device, const SettingImage& image);
// Creates or replaces the file at path through a save file: either the complete new file is in
// place afterwards or the previous file stays as it was and the result is UnableToWrite. A FIFO or
// a character device is written into instead of being replaced (saveWholeFile). The path is used
// as given; apply EnsureSettingExtension first.
SettingFileResult writeSettingFile(const QString& path, const SettingImage& image);

// The path with ".QDP70" appended unless its last six characters already are ".QDP70" in any
// letter case.
QString ensureSettingExtension(const QString& path);

// Whether a file of that path can be opened for reading: the condition for the overwrite question,
// asked about the final name (after EnsureSettingExtension) only.
bool settingFileExists(const QString& path);

// Sets every display group slot to 0 that names a disabled pen or a number outside 0..48.
void cleanDisplayGroups(SettingImage& image);
