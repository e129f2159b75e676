#pragma once

// The machine-readable outcome of one command (--json): a single document on standard output,
// filled by the command as it goes, also from several threads at once. Private to queldctl.

#include "core/report/ReportDiff.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct Locale;
struct SettingImage;

namespace queldctl {

class JsonReport {
public:
    explicit JsonReport(const std::string& command);

    void addRecorder(const QJsonObject& recorder);
    void addFile(const QJsonObject& file);
    void set(const QString& key, const QJsonValue& value);

    // The whole document with the command's exit status, one line and its line end.
    QByteArray document(int exitStatus) const;

private:
    mutable std::mutex m_mutex;
    QJsonObject m_root;
    QJsonArray m_recorders;
    QJsonArray m_files;
};

// What became of one recorder: the fields every command that talks to recorders gives.
struct RecorderResult {
    std::string address; // as given
    std::string outcome; // a stable word: see the README
    std::string message; // in the UI language
    bool changed = false;
    std::optional<QString> fingerprint =
        {}; // of the settings held after the command; unknown: null
    std::optional<std::vector<SettingDifference>> differences = {};
    std::string backupFile = {};
};

QJsonObject recorderJson(const RecorderResult& result, const Locale& locale);

// Each differing setting as {section, pen, setting, old, new}; what one side lacks is null.
QJsonArray differencesJson(const std::vector<SettingDifference>& differences, const Locale& locale);

QString jsonText(const std::string& utf8);

} // namespace queldctl
