// The commands that work on files alone: factory, convert, csv and fingerprint.

#include "CommandSupport.h"
#include "JsonReport.h"

#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"
#include "core/record/RuleFailure.h"
#include "core/report/CsvReport.h"
#include "core/report/FailureText.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <set>

namespace queldctl {

namespace {

// Sections are named by one digit each.
constexpr char kFirstSection = '1';
// Derived from the count so that the accepted range follows it: with nine sections, '1' + 9 - 1 is
// '9'.
constexpr char kLastSection = char(kFirstSection + kCsvSectionCount - 1);
// A tenth section would need two digits, while parseSections accepts one character for each item.
static_assert(kCsvSectionCount <= 9);

} // namespace

// Turns a list such as "1,3" into a set of sections; nullopt means the list is malformed. "all" is
// only accepted as the whole list, so "all,1" is refused.
std::optional<CsvSections> parseSections(const std::string& list) {
    if (list == "all") {
        return kAllCsvSections;
    }
    CsvSections sections;
    std::size_t start = 0;
    // The <= lets the loop see an empty last item. For "1," the size is 2 and start becomes 2
    // after the first item, so the empty rest is examined and refused; with < it would pass
    // unnoticed. An empty list is refused in the same way.
    while (start <= list.size()) {
        // With no comma left, find returns npos and min cuts it to the end of the list. For "1,3"
        // the items are at 0 to 1 and 2 to 3, and start then becomes 4, which ends the loop.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (item.size() != 1 || item[0] < kFirstSection || item[0] > kLastSection) {
            return std::nullopt;
        }
        // Sections are numbered from 1 for the user and from 0 for csvSectionAt. Because the bits
        // are merged, a repeated number changes nothing.
        sections |= csvSectionAt(item[0] - kFirstSection);
        start = comma + 1;
    }
    return sections;
}

int cmdFactory(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    if (!parsed.positional.empty()) {
        return unexpectedArgument(ctx, parsed.positional.front());
    }
    const auto out = requiredOutput(ctx, parsed, status);
    if (!out) {
        return status;
    }
    SettingImage image;
    // The device text is made from ctx.locale, so --language-id reaches the reset itself and not
    // just the messages.
    factoryReset(image, DeviceText(ctx.locale));
    return saveSettingFile(ctx, *out, image);
}

// Pairs each input with its output, for commands that write either one file or many into a folder.
// nullopt means wrong use, with status set. An input that cannot be given an output name is
// reported, sets refused and is left out while the rest go on. refused is never cleared here, so
// the caller has to start it as false.
std::optional<std::vector<Conversion>> conversions(const Context& ctx, const Parsed& parsed,
                                                   const QString& extension, bool& refused,
                                                   int& status) {
    const std::vector<std::string>& inputs = parsed.positional;
    if (inputs.empty()) {
        status =
            usageError(ctx, ctx.pick("入力ファイルを指定してください。", "Give the input file."));
        return std::nullopt;
    }
    const auto out = requiredOutput(ctx, parsed, status);
    if (!out) {
        return std::nullopt;
    }
    // Only a directory that already exists counts as a folder. Any other -o is taken as the name
    // of one output, and a second input is then reported as an unexpected argument.
    const bool folder = !isStandardStream(*out) && pathKind(qpath(*out)) == PathKind::Directory;
    if (!folder) {
        if (inputs.size() > 1) {
            status = unexpectedArgument(ctx, inputs[1]);
            return std::nullopt;
        }
        return std::vector<Conversion>{{inputs.front(), *out}};
    }
    const QDir dir(qpath(*out));
    std::vector<Conversion> done;
    std::set<QString> taken;
    for (const std::string& in : inputs) {
        // The name comes from the input's base name alone: no path of the input reaches the folder.
        const QFileInfo info(qpath(in));
        // Only the last extension is dropped: "site.v2.QDP70" gives "site.v2". A name such as
        // ".settings" has an empty base name, so the whole file name is used instead.
        const QString base =
            info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        const QString path = dir.filePath(base + extension);
        // insert both tests and reserves the output path, so the first input with a name keeps it:
        // for a/x.QDP70 and b/x.QDP70 the second is refused and cannot overwrite the first one's
        // output. Standard input is tested before that and so reserves no name.
        const char* problem =
            isStandardStream(in)
                ? ctx.pick("標準入力には出力ファイルの名前がありません",
                           "Standard input gives no name for an output in a folder")
            : !taken.insert(path).second
                ? ctx.pick("出力ファイルが前の入力と同じ名前になります",
                           "The output would have the name of an earlier input's")
                : nullptr;
        if (problem != nullptr) {
            fileMessage(ctx, problem, in, false, {});
            refused = true;
            continue;
        }
        done.push_back({in, path.toLocal8Bit().toStdString()});
    }
    // May be empty when all inputs were refused; runConversions then does nothing and returns
    // kExitFailed because of refused.
    return done;
}

// Runs one on each pair, going on after a failure. Whatever failing status one returns, the result
// is kExitFailed, and a refusal from conversions starts it there. Inputs refused earlier are not
// in all, so they get no entry from this loop.
int runConversions(const Context& ctx, const std::vector<Conversion>& all, bool refused,
                   const std::function<int(const Conversion&)>& one) {
    int status = refused ? kExitFailed : kExitOk;
    for (const Conversion& c : all) {
        const bool ok = one(c) == kExitOk;
        if (!ok) {
            status = kExitFailed;
        }
        if (ctx.json != nullptr) {
            ctx.json->addFile(QJsonObject{{QStringLiteral("file"), QString::fromLocal8Bit(c.in)},
                                          {QStringLiteral("output"), QString::fromLocal8Bit(c.out)},
                                          {QStringLiteral("ok"), ok}});
        }
    }
    return status;
}

namespace {

int convertOne(const Context& ctx, const Conversion& c) {
    SettingImage image;
    if (!loadSettingFile(ctx, c.in, image)) {
        return kExitFailed;
    }
    return saveSettingFile(ctx, c.out, image);
}

// Builds the whole report in memory before the output is touched, so a setting file that cannot be
// loaded leaves the output alone.
int csvOne(const Context& ctx, const Conversion& c, const CsvSections& sections,
           CsvEncoding encoding) {
    SettingImage image;
    if (!loadSettingFile(ctx, c.in, image)) {
        return kExitFailed;
    }
    // What writeCsvReport does, with the reason kept for the message.
    const std::string report = buildCsvReport(image, sections, ctx.locale, encoding);
    FileProblem problem;
    // Passed with its length, since the report is handed over as bytes and not as a terminated
    // string.
    if (!writeOutputFile(ctx, c.out, QByteArrayView(report.data(), qsizetype(report.size())),
                         problem)) {
        fileMessage(ctx, csvOutputFileError(ctx.locale.uiLang), c.out, true, problem);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int cmdConvert(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    bool refused = false;
    // The extension is only used when the output is a folder; a single output keeps the name given
    // with -o.
    const auto all = conversions(ctx, parsed, QStringLiteral(".QDP70"), refused, status);
    if (!all) {
        return status;
    }
    return runConversions(ctx, *all, refused,
                          [&](const Conversion& c) { return convertOne(ctx, c); });
}

// Prints a line for each failed rule to out and returns whether there were none. The caller picks
// the stream: check passes standard output, where the failures are its result, and refusedByChecks
// passes the error stream.
bool settingsPass(const Context& ctx, const std::string& path, const SettingImage& image,
                  std::ostream& out) {
    const std::vector<RuleFailure> failures = checkSettings(image);
    const std::string name = isStandardStream(path) ? ctx.pick("標準入力", "standard input") : path;
    for (const RuleFailure& failure : failures) {
        out << name << ": " << failureLine(failure, ctx.locale.uiLang) << '\n';
    }
    return failures.empty();
}

// True means the caller must not write. With --no-check the rules are not run at all, so the user
// is told that they were skipped but not whether they would have failed.
bool refusedByChecks(const Context& ctx, const Parsed& parsed, const std::string& path,
                     const SettingImage& image) {
    if (parsed.has("--no-check")) {
        ctx.message(ctx.pick("--no-check: 設定を確認せずに書き込みます。",
                             "--no-check: the settings are written without being checked."));
        return false;
    }
    if (settingsPass(ctx, path, image, ctx.io.err)) {
        return false;
    }
    // The wording points to the failures "above", so it has to come after settingsPass has printed
    // them.
    ctx.message(ctx.pick("設定に誤りがあるため書き込みません。",
                         "Nothing was written: the settings fail the checks above."));
    return true;
}

int cmdCheck(const Context& ctx, const Parsed& parsed) {
    if (parsed.positional.empty()) {
        return usageError(ctx,
                          ctx.pick("入力ファイルを指定してください。", "Give the input file."));
    }
    // Every file is checked, whatever became of the others.
    int status = kExitOk;
    for (const std::string& in : parsed.positional) {
        SettingImage image;
        const bool read = loadSettingFile(ctx, in, image);
        // The || keeps an unread file from being checked: its image holds no settings of that
        // file, so rule failures from it would be misleading.
        if (!read || !settingsPass(ctx, in, image, ctx.io.out)) {
            status = kExitFailed;
        }
        if (ctx.json != nullptr) {
            QJsonObject file{{QStringLiteral("file"), QString::fromLocal8Bit(in)},
                             {QStringLiteral("read"), read}};
            if (read) {
                QJsonArray problems;
                // Runs the checks a second time on the same image, because settingsPass only
                // prints the failures and does not return them.
                for (const RuleFailure& failure : checkSettings(image)) {
                    problems.append(QJsonObject{
                        {QStringLiteral("setting"),
                         QString::fromStdString(failureSettingName(failure, ctx.locale.uiLang))},
                        {QStringLiteral("message"),
                         QString::fromStdString(ruleMessage(failure, ctx.locale.uiLang))}});
                }
                // A file that was not read gets only its name and read as false, so a reader of
                // the JSON has to look at read before expecting passed.
                file.insert(QStringLiteral("passed"), problems.isEmpty());
                file.insert(QStringLiteral("problems"), problems);
                file.insert(QStringLiteral("fingerprint"), settingsFingerprint(image));
            }
            ctx.json->addFile(file);
        }
    }
    return status;
}

int cmdCsv(const Context& ctx, const Parsed& parsed) {
    int status = kExitOk;
    bool refused = false;
    // Inputs can already be refused with a message here, before --sections and --encoding are
    // looked at. Nothing is written until runConversions, so a wrong value there still leaves all
    // outputs alone.
    const auto all = conversions(ctx, parsed, QStringLiteral(".csv"), refused, status);
    if (!all) {
        return status;
    }
    const auto list = parsed.values.find("--sections");
    // A missing option is parsed as "all", so the default takes the same path as a list that was
    // given.
    const auto sections = parseSections(list == parsed.values.end() ? "all" : list->second);
    if (!sections) {
        return usageError(
            ctx, ctx.pick("--sections: 1 から 9 の番号をカンマで区切るか all を指定してください。",
                          "--sections: give section numbers 1 to 9 separated by commas, or all."));
    }
    // Stays Local when the option is missing or says "local". Only the two spellings below select
    // UTF-8; another one, such as "Utf-8", is wrong use.
    CsvEncoding encoding = CsvEncoding::Local;
    if (const auto e = parsed.values.find("--encoding"); e != parsed.values.end()) {
        if (e->second == "utf-8" || e->second == "UTF-8") {
            encoding = CsvEncoding::Utf8;
        } else if (e->second != "local") {
            return usageError(ctx, ctx.pick("--encoding: local か utf-8 を指定してください。",
                                            "--encoding: give local or utf-8."));
        }
    }
    return runConversions(ctx, *all, refused,
                          [&](const Conversion& c) { return csvOne(ctx, c, *sections, encoding); });
}

int cmdFingerprint(const Context& ctx, const Parsed& parsed) {
    if (parsed.positional.empty()) {
        return usageError(ctx,
                          ctx.pick("入力ファイルを指定してください。", "Give the input file."));
    }
    // Standard input can be read to its end only once, so a second "-" could not give the same
    // file again.
    if (std::count_if(parsed.positional.begin(), parsed.positional.end(), isStandardStream) > 1) {
        return usageError(ctx, ctx.pick("標準入力から読めるのは 1 つの設定ファイルだけです。",
                                        "Only one setting file can come from standard input."));
    }
    // A file that cannot be read is reported on its line; the others are still done.
    int status = kExitOk;
    for (const std::string& in : parsed.positional) {
        SettingImage image;
        const bool read = loadSettingFile(ctx, in, image);
        if (ctx.json != nullptr) {
            // An unread file still gets an entry, with a null fingerprint, so the entries match
            // the arguments one to one and in order.
            ctx.json->addFile(
                QJsonObject{{QStringLiteral("file"), QString::fromLocal8Bit(in)},
                            {QStringLiteral("fingerprint"),
                             read ? QJsonValue(settingsFingerprint(image)) : QJsonValue()}});
        }
        if (!read) {
            status = kExitFailed;
            continue;
        }
        // Names the input as it was typed, so standard input appears as "-" here.
        ctx.io.out << in << ": " << settingsFingerprint(image).toStdString() << '\n';
    }
    return status;
}

} // namespace queldctl
