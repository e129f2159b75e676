/*
 * Finds what differs between two configurations by comparing their CSV reports line by line, and
 * counts the differing bytes of the records beside that. compareSettings renders both records,
 * diffReports turns each report into keyed entries and matches them by key, and differingBytes
 * looks at the raw records. The two results can disagree: bytes may differ while no report line
 * does, which is the case the hidden wording of differingBytesText is for.
 */
#include "core/report/ReportDiff.h"

#include "core/platform/Label.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

// One setting line, ready to be matched. The line pointer refers into the caller's report vector,
// so an Entry must not outlive that vector.
struct Entry {
    std::string key;
    const CsvReportLine* line;
    std::string label;
    std::string value;
};

// The label of a line is what stands before its first comma; a line without one ("01:[001]TAG",
// "Relay disable") is split at its first colon, or is a label of its own.
std::pair<std::string, std::string> split(const std::string& text) {
    // A comma wins even when a colon stands before it, and only the first one splits: "Range,0,10"
    // gives "Range" and "0,10".
    std::size_t at = text.find(',');
    if (at == std::string::npos) {
        at = text.find(':');
    }
    if (at == std::string::npos) {
        return {text, {}};
    }
    return {text.substr(0, at), text.substr(at + 1)};
}

// A key per setting line: its headings, its label and how often that label came before under the
// same headings (the alarm and comment lines repeat their labels).
std::vector<Entry> entries(const std::vector<CsvReportLine>& lines) {
    std::vector<Entry> out;
    std::map<std::string, int> seen;
    for (const CsvReportLine& line : lines) {
        // Heading lines carry no setting of their own; their text still counts through the section
        // and block of the lines below them.
        if (line.level == CsvLevel::Section || line.level == CsvLevel::Block ||
            line.section.empty()) {
            continue;
        }
        auto [label, value] = split(line.text);
        // The separator keeps neighbouring parts from running together, as "ab" + "c" and "a" +
        // "bc" would. Only the label of the item goes in, so a changed item value does not give
        // all lines under it new keys.
        std::string key =
            line.section + '\x1f' + line.block + '\x1f' + split(line.item).first + '\x1f' + label;
        // The count is looked up under the key without its number: the first such line ends in 0,
        // the next in 1. Repeated labels are therefore matched by their order.
        key += '\x1f' + std::to_string(seen[key]++);
        out.push_back({std::move(key), &line, std::move(label), std::move(value)});
    }
    return out;
}

SettingDifference difference(const Entry& entry) {
    // Fills in only the names; a and b stay nullopt until the caller sets the sides that have the
    // line.
    SettingDifference d;
    d.section = entry.line->section;
    d.block = entry.line->block;
    d.item = split(entry.line->item).first;
    if (d.item == entry.label) {
        d.item.clear(); // the item's own line
    }
    d.label = entry.label;
    return d;
}

} // namespace

std::vector<SettingDifference> diffReports(const std::vector<CsvReportLine>& a,
                                           const std::vector<CsvReportLine>& b) {
    const std::vector<Entry> ea = entries(a);
    const std::vector<Entry> eb = entries(b);
    // The maps point into ea and eb, which are const and so never move their elements.
    std::unordered_map<std::string, const Entry*> inB;
    for (const Entry& e : eb) {
        inB.emplace(e.key, &e);
    }
    std::unordered_map<std::string, const Entry*> inA;
    std::vector<SettingDifference> out;
    for (const Entry& e : ea) {
        inA.emplace(e.key, &e);
        const auto other = inB.find(e.key);
        // A line missing from B is reported as well, with b left at nullopt; an empty value
        // present in B is a set but empty string.
        if (other == inB.end() || other->second->value != e.value) {
            SettingDifference d = difference(e);
            d.a = e.value;
            if (other != inB.end()) {
                d.b = other->second->value;
            }
            out.push_back(std::move(d));
        }
    }
    // Lines found in both reports were settled in the first pass, so only keys unknown to A are
    // added here.
    for (const Entry& e : eb) {
        if (inA.find(e.key) == inA.end()) {
            SettingDifference d = difference(e);
            d.b = e.value;
            out.push_back(std::move(d));
        }
    }
    return out;
}

std::size_t differingBytes(const SettingImage& a, const SettingImage& b, std::size_t length) {
    const auto x = imageBytes(a);
    const auto y = imageBytes(b);
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::min(length, x.size()); ++i) {
        n += x[i] != y[i] ? 1 : 0;
    }
    return n;
}

SettingsComparison compareSettings(const SettingImage& a, const SettingImage& b,
                                   const Locale& locale, std::size_t length, CsvEncoding encoding) {
    length = std::min(length, kSettingImageSize);
    // Records are large: kept off the stack.
    const auto part = std::make_unique<SettingImage>(b);
    std::memcpy(imageBytes(*part).data(), imageBytes(a).data(), length);
    SettingsComparison comparison;
    comparison.differences = diffReports(csvReportLines(*part, kAllCsvSections, locale, encoding),
                                         csvReportLines(b, kAllCsvSections, locale, encoding));
    comparison.bytes = differingBytes(a, b, length);
    comparison.encoding = encoding;
    return comparison;
}

CsvEncoding shownEncoding(const Locale& locale) {
    return locale.japanese() ? CsvEncoding::Local : CsvEncoding::Utf8;
}

QString differingBytesText(std::size_t bytes, int uiLang, bool hidden) {
    // English takes the singular for one byte only; Japanese has one form.
    static constexpr Label kOne{"%1 バイト異なります", "%1 byte differs"};
    static constexpr Label kMany{"%1 バイト異なります", "%1 bytes differ"};
    static constexpr Label kHiddenOne{"レポートに現れない設定で %1 バイト異なります",
                                      "%1 byte differs in settings the report does not show"};
    static constexpr Label kHiddenMany{"レポートに現れない設定で %1 バイト異なります",
                                       "%1 bytes differ in settings the report does not show"};
    // Zero takes the plural in English: "0 bytes differ".
    const Label& label = bytes == 1 ? (hidden ? kHiddenOne : kOne) : (hidden ? kHiddenMany : kMany);
    const std::string_view text = label.pick(uiLang);
    return QString::fromUtf8(text.data(), qsizetype(text.size())).arg(bytes);
}
