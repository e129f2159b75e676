/*
 * Gathers the pieces of one command's outcome under a mutex and turns them into JSON bytes on
 * request. recorderJson first makes an object of a recorder's result, with differencesJson for its
 * settings; addRecorder then appends it, so the conversion runs outside the lock. Entries stay in
 * the order they were added.
 */
#include "JsonReport.h"

#include "core/platform/LocalCodePage.h"

#include <QJsonDocument>

namespace queldctl {

JsonReport::JsonReport(const std::string& command) {
    m_root.insert(QStringLiteral("command"), jsonText(command));
}

void JsonReport::addRecorder(const QJsonObject& recorder) {
    const std::lock_guard lock(m_mutex);
    m_recorders.append(recorder);
}

void JsonReport::addFile(const QJsonObject& file) {
    const std::lock_guard lock(m_mutex);
    m_files.append(file);
}

// Setting a key again replaces its value, "command" included.
void JsonReport::set(const QString& key, const QJsonValue& value) {
    const std::lock_guard lock(m_mutex);
    m_root.insert(key, value);
}

QByteArray JsonReport::document(int exitStatus) const {
    const std::lock_guard lock(m_mutex);
    // Works on a copy, so the members stay as they are; keys inserted below replace same-named
    // ones given to set().
    QJsonObject root = m_root;
    root.insert(QStringLiteral("exitStatus"), exitStatus);
    // With no entries the key is left out, not given as an empty array.
    if (!m_recorders.isEmpty()) {
        root.insert(QStringLiteral("recorders"), m_recorders);
    }
    if (!m_files.isEmpty()) {
        root.insert(QStringLiteral("files"), m_files);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

QString jsonText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QJsonObject recorderJson(const RecorderResult& result, const Locale& locale) {
    QJsonObject o{
        {QStringLiteral("address"), jsonText(result.address)},
        {QStringLiteral("outcome"), jsonText(result.outcome)},
        {QStringLiteral("message"), jsonText(result.message)},
        {QStringLiteral("changed"), result.changed},
        {QStringLiteral("fingerprint"),
         result.fingerprint ? QJsonValue(*result.fingerprint) : QJsonValue()},
    };
    // A comparison that found nothing gives an empty array; no comparison, no key.
    if (result.differences) {
        o.insert(QStringLiteral("differences"), differencesJson(*result.differences, locale));
    }
    // A path in the local 8-bit encoding, so jsonText, which expects UTF-8, would garble it.
    if (!result.backupFile.empty()) {
        o.insert(QStringLiteral("backupFile"), QString::fromLocal8Bit(result.backupFile));
    }
    return o;
}

QJsonArray differencesJson(const std::vector<SettingDifference>& differences,
                           const Locale& locale) {
    // The report's texts are in the local code page; the document is Unicode.
    const LocalCodePage codePage(locale);
    const auto text = [&](const std::optional<std::string>& local) {
        return local ? QJsonValue(codePage.toUi(*local)) : QJsonValue();
    };
    QJsonArray all;
    for (const SettingDifference& d : differences) {
        // Block "A" and item "B" give "A / B"; one alone stands without the separator, and neither
        // gives null.
        std::string pen = d.block;
        if (!d.item.empty()) {
            pen += pen.empty() ? d.item : " / " + d.item;
        }
        all.append(QJsonObject{
            {QStringLiteral("section"), codePage.toUi(d.section)},
            {QStringLiteral("pen"), pen.empty() ? QJsonValue() : QJsonValue(codePage.toUi(pen))},
            {QStringLiteral("setting"), codePage.toUi(d.label)},
            {QStringLiteral("old"), text(d.a)},
            {QStringLiteral("new"), text(d.b)},
        });
    }
    return all;
}

} // namespace queldctl
