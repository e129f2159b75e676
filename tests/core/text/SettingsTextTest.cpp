/*
 * Exercises the YAML text form of a settings record: export, full import, partial apply, error
 * messages, recognition by content, and the committed schema. Records come from a locale's factory
 * defaults, fixed patterns, seeded random bytes or the fuzz corpus, and most pass through one
 * helper that exports, imports and compares every byte. Other tests pin the exact wording of the
 * document, so a changed key, list word or message shows up here. Import has to fill a whole
 * record, while apply may touch only what the document names, and apply must leave the record
 * alone when it fails.
 */
#include "core/text/SettingsText.h"
#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/text/SettingsKeys.h"

#include "support/ImagePatterns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>

namespace {

// A relative __FILE__ is resolved against the current directory, so the corpus and schema paths
// built from this depend on how the compiler was given the source path.
const QString kSourceDir = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath();

std::unique_ptr<SettingImage> factory(int languageId) {
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(localeFromLanguageId(languageId)));
    return image;
}

// Export, then import: the same bytes, or the first offset that differs.
::testing::AssertionResult roundTrips(const SettingImage& image) {
    // The version ends up in a YAML comment on the first line, so it has no effect on what is read
    // back.
    const std::string text = exportSettingsText(image, "1.0");
    auto back = std::make_unique<SettingImage>();
    // Fills the target with a value unlike the usual zeros, so a byte that import forgets to write
    // shows up as a difference. With a zeroed target, a skipped zero byte would pass unnoticed.
    std::memset(back.get(), 0x5A, sizeof *back);
    std::vector<TextProblem> problems;
    if (!importSettingsText(text, *back, English, problems)) {
        return ::testing::AssertionFailure()
               << "not read back: " << (problems.empty() ? "" : problems.front().text()) << "\n"
               << text.substr(0, 2000);
    }
    const auto a = imageBytes(image);
    const auto b = imageBytes(*back);
    // Compares raw bytes and not fields, so padding, reserved words and the bytes after a text's
    // end must survive too.
    for (std::size_t i = 0; i < kSettingImageSize; ++i) {
        if (a[i] != b[i]) {
            return ::testing::AssertionFailure() << "differs at offset " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// A factory record with random bytes written over random fields: values the keys can say mixed
// with values they cannot.
std::unique_ptr<SettingImage> mutated(std::mt19937& random, const SettingImage& start) {
    auto image = std::make_unique<SettingImage>(start);
    auto bytes = imageBytes(*image);
    // Gives 0 to 199 changes. With 0 the record stays an exact copy of the start, and the same
    // offset may be drawn twice, in which case the later write wins.
    const int changes = int(random() % 200);
    for (int c = 0; c < changes; ++c) {
        const std::size_t at = random() % kSettingImageSize;
        switch (random() % 4) {
        case 0: // a small code
            // 0 to 5, small enough that many land on or just past the end of a choice list.
            bytes[at] = std::byte(random() % 6);
            break;
        case 1: // a printable character or a text unit
            // The range is 0x20 to 0x7F, so DEL can occur besides the printable characters.
            bytes[at] = std::byte(0x20 + random() % 0x60);
            break;
        case 2: // zero: ends texts early
            bytes[at] = std::byte(0);
            break;
        default:
            bytes[at] = std::byte(random() & 0xFF);
            break;
        }
    }
    return image;
}

TEST(SettingsTextRoundTrip, FactoryRecordsOfEveryLocaleAndPatternedRecords) {
    for (const int id : {kLangEnglishUs, kLangJapanese, kLangKorean, kLangChineseSimplified,
                         kLangChineseTraditional}) {
        EXPECT_TRUE(roundTrips(*factory(id))) << id;
    }
    for (unsigned seed : {1u, 3u, 7u, 255u}) {
        EXPECT_TRUE(roundTrips(testsupport::patterned(seed))) << seed;
    }
    // An all-zero record has empty texts and zero codes throughout, also where the factory record
    // would hold something else.
    auto zero = std::make_unique<SettingImage>();
    std::memset(zero.get(), 0, sizeof *zero);
    EXPECT_TRUE(roundTrips(*zero));
}

TEST(SettingsTextRoundTrip, ThousandsOfRandomRecords) {
    // The standard fixes the output of mt19937 for a given seed, so "record 812" is the same
    // record on each run. Adding, removing or reordering a draw, also inside mutated(), changes
    // the records that follow.
    std::mt19937 random(2024);
    const auto english = factory(kLangEnglishUs);
    const auto japanese = factory(kLangJapanese);
    int tried = 0;
    for (int n = 0; n < 1500; ++n) {
        const auto image = mutated(random, n % 2 ? *english : *japanese);
        // ASSERT stops at the first bad record, since one fault in a key would otherwise print a
        // long text for hundreds of them.
        ASSERT_TRUE(roundTrips(*image)) << "record " << n;
        ++tried;
    }
    // Here every byte is random, so texts, numbers and codes rarely agree with each other and much
    // of the record has to be carried outside the readable keys.
    for (int n = 0; n < 500; ++n) {
        auto image = std::make_unique<SettingImage>();
        for (std::byte& b : imageBytes(*image)) {
            b = std::byte(random() & 0xFF);
        }
        ASSERT_TRUE(roundTrips(*image)) << "random record " << n;
        ++tried;
    }
    EXPECT_EQ(tried, 2000);
}

TEST(SettingsTextRoundTrip, EveryRecordOfTheFuzzCorpus) {
    const QDir root(kSourceDir + QStringLiteral("/../../../fuzz/corpus"));
    int tried = 0;
    for (const QFileInfo& file :
         QDir(root.filePath(QStringLiteral("fuzz_setting_file"))).entryInfoList(QDir::Files)) {
        auto image = std::make_unique<SettingImage>();
        *image = settingsTextBase();
        // Exact keeps the stored values as they are; an ordinary load tidies some of them, and the
        // round trip would then start from a cleaned record. Corpus files that are not readable
        // settings are skipped and not counted.
        const SettingFileResult result = readSettingFilePath(
            file.filePath(), *image, DeviceText(localeFromLanguageId(kLangEnglishUs)),
            SettingRead::Exact);
        if (result.ok()) {
            EXPECT_TRUE(roundTrips(*image)) << file.fileName().toStdString();
            ++tried;
        }
    }
    // The report's corpus: a locale byte and two section bytes, then a record.
    for (const QFileInfo& file :
         QDir(root.filePath(QStringLiteral("fuzz_csv_report"))).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // mid(3) drops the three leading bytes. A file of three bytes or fewer leaves nothing, so
        // the record stays all zero.
        const QByteArray bytes = f.readAll().mid(3);
        auto image = std::make_unique<SettingImage>();
        std::memset(image.get(), 0, sizeof *image);
        // A short input fills only the front of the zeroed record, and a long one is cut at the
        // record size.
        std::memcpy(image.get(), bytes.constData(),
                    std::min<std::size_t>(std::size_t(bytes.size()), kSettingImageSize));
        EXPECT_TRUE(roundTrips(*image)) << file.fileName().toStdString();
        ++tried;
    }
    // Listing a missing directory gives an empty list, not an error, so without this minimum the
    // test would pass with no record tried.
    EXPECT_GE(tried, 15);
}

// --- The document -----------------------------------------------------------------------------

TEST(SettingsTextDocument, ReadableKeysInReportOrderWithVersionFirst) {
    auto image = factory(kLangEnglishUs);
    // The text and the number of a setpoint are stored apart. Both are set to 5 here so that they
    // agree and the short list form is written; index 2 is pen 3 in the document, and index 1 is
    // the second entry of setpoints.
    image->penAlarm[2].setpointText[1][0] = '5';
    image->penAlarm[2].setpoint[1] = 5.0;
    image->penColor[2] = 0x00336699; // blue 0x33, green 0x66, red 0x99
    testsupport::setAddress(image->netIpAddress, {127, 0, 7, 9});
    const std::string text = exportSettingsText(*image, "9.8.7");
    // rfind with position 0 can match only at offset 0, which makes it a "starts with" check.
    EXPECT_EQ(text.rfind("queld-settings: 1  # QUELDBLD 9.8.7\n", 0), 0u) << text.substr(0, 80);
    std::size_t last = 0;
    // The leading newline ties each name to column 1, so an indented key of the same name cannot
    // match.
    for (const char* section : {"\nsystem:", "\nstoring:", "\ndisplay:", "\nerror_output:",
                                "\nhardware:", "\npens:", "\ndisplay_groups:", "\ncomments:"}) {
        const std::size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_GT(at, last) << section;
        last = at;
    }
    EXPECT_NE(text.find("ip_address: 127.0.7.9"), std::string::npos);
    EXPECT_NE(text.find("- pen: 3  # input 3"), std::string::npos);
    EXPECT_NE(text.find("color: \"#996633\""), std::string::npos);
    EXPECT_NE(text.find("setpoints: [\"\", \"5\", \"\", \"\"]"), std::string::npos);
    EXPECT_NE(text.find("chart_color: gradation-1"), std::string::npos);
    // Factory records need no raw part beyond the reserved word that is not zero.
    EXPECT_EQ(text.find("raw:"), text.rfind("raw:"));
}

TEST(SettingsTextDocument, DeviceTextsAsCharactersWithEscapes) {
    auto image = factory(kLangEnglishUs);
    // Five units: two kanji, one backslash, a half-width mark and a control character.
    const std::u16string tag = u"温度\\\uFF9F\u0001";
    // Clears the whole field first, or units of the factory tag could remain after the new text.
    std::fill(std::begin(image->penTag[0]), std::end(image->penTag[0]), u'\0');
    std::copy(tag.begin(), tag.end(), image->penTag[0]);
    const std::string text = exportSettingsText(*image);
    EXPECT_NE(text.find("tag: \"温度\\\\\\\\ﾟ\\\\u0001\""), std::string::npos);
    EXPECT_TRUE(roundTrips(*image));
}

TEST(SettingsTextDocument, ValuesNoKeyCanSayGoToRaw) {
    auto image = factory(kLangEnglishUs);
    image->dispChartColor = 9;    // past its list
    image->penPlotLow[0] = 123.0; // disagrees with its text
    image->pad76E6[1] = 0x42;     // padding
    const std::string text = exportSettingsText(*image);
    // A code outside the list has no word, so the key is left out and the byte 09 goes to raw at
    // 0x0044.
    EXPECT_EQ(text.find("chart_color:"), std::string::npos);
    // The text says 0.0 and the number 123, so neither can be derived from the other and both are
    // written.
    EXPECT_NE(text.find("plot_low: {text: \"0.0\", value: 123}"), std::string::npos);
    // The field starts at 0x76E6, so its element 1 is at 0x76E7.
    EXPECT_NE(text.find("offset: 0x76e7, bytes: \"42\""), std::string::npos);
    EXPECT_NE(text.find("offset: 0x0044, bytes: \"09\""), std::string::npos);
    EXPECT_TRUE(roundTrips(*image));
}

TEST(SettingsTextDocument, ChoiceWordsAreUniqueInEachList) {
    // Keys of pens, alarms and comments are kept in tables of their own, so they are added to
    // those of the top sections.
    std::vector<settingstext::Key> all;
    for (const auto& s : settingstext::topSections()) {
        all.insert(all.end(), s.keys.begin(), s.keys.end());
    }
    for (const auto* keys :
         {&settingstext::penKeys(), &settingstext::alarmKeys(), &settingstext::commentKeys()}) {
        all.insert(all.end(), keys->begin(), keys->end());
    }
    for (const settingstext::Key& key : all) {
        const auto words = settingstext::wordsOf(key);
        if (key.kind == settingstext::Kind::Discrete) {
            continue; // two lists by one code
        }
        // Reading turns a word back into its code, so two equal words in a list would make one
        // code impossible to recover.
        EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size())
            << key.name;
    }
    // Labels become lower case, spaces turn into hyphens or vanish around a slash, a final dot
    // goes, and brackets stay.
    EXPECT_EQ(settingstext::wordOf("Add / Subtract"), "add/subtract");
    EXPECT_EQ(settingstext::wordOf("30 min."), "30-min");
    EXPECT_EQ(settingstext::wordOf("Plain(Light)"), "plain(light)");
}

// --- Partial documents ------------------------------------------------------------------------

TEST(SettingsTextApply, ChangesExactlyWhatItNames) {
    auto base = factory(kLangJapanese);
    auto changed = std::make_unique<SettingImage>(*base);
    std::vector<TextProblem> problems;
    // Pen 26 is named twice, and the second entry must add the tag without undoing the
    // calculation. A ~ in setpoints means "leave this one as it is".
    ASSERT_TRUE(applySettingsText("queld-settings: 1\n"
                                  "system:\n  ip_address: 10.0.0.7\n"
                                  "pens:\n"
                                  "  - pen: 26\n    calculation: xor\n"
                                  "    alarm:\n      setpoints: [\"12.5\", ~, ~, ~]\n"
                                  "  - pen: 26\n    tag: FLOW\n",
                                  *changed, English, problems))
        << (problems.empty() ? "" : problems.front().text());
    SettingImage expected = *base;
    testsupport::setAddress(expected.netIpAddress, {10, 0, 0, 7});
    // Calculated pens have their own array: pen 26 is index 1 here but index 25 in the arrays that
    // cover all pens.
    expected.fnCalcType[1] = CalcXor;
    // The rest of the text field must become zero, so the expected record is cleared before the
    // four characters go in.
    std::memset(expected.penAlarm[25].setpointText[0], 0, 8);
    std::memcpy(expected.penAlarm[25].setpointText[0], "12.5", 4);
    expected.penAlarm[25].setpoint[0] = 12.5;
    std::fill(std::begin(expected.penTag[25]), std::end(expected.penTag[25]), u'\0');
    std::copy_n(u"FLOW", 4, expected.penTag[25]);
    EXPECT_TRUE(testsupport::sameBytes(*changed, expected, 0, kSettingImageSize));
}

// --- Problems ---------------------------------------------------------------------------------

struct ProblemCase {
    // Also becomes the test's name, so it may hold only letters, digits and underscores and must
    // be unique.
    const char* name;
    const char* document;
    // Line and column count from 1. A bad value is placed at the value, an unknown key at the key
    // itself.
    int line;
    int column;
    // List indexes count from 0 and follow the order in the document, not the pen number. It is
    // empty for problems at the top level, and an unknown key reports the section around it.
    const char* path;
    const char* english;  // a part of the message
    const char* japanese; // a part of the message
};

class SettingsTextProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(SettingsTextProblems, OneMessageWithPlaceAndWhatIsAllowed) {
    const ProblemCase& c = GetParam();
    for (const int lang : {English, Japanese}) {
        auto image = factory(kLangEnglishUs);
        // Kept to show that a rejected document changes no byte, whichever language the messages
        // are in.
        const SettingImage before = *image;
        std::vector<TextProblem> problems;
        EXPECT_FALSE(applySettingsText(c.document, *image, lang, problems));
        // Stops before front() is used on an empty list, and prints the second problem when one
        // mistake is reported twice.
        ASSERT_EQ(problems.size(), 1u) << (problems.size() > 1 ? problems[1].text() : "");
        const TextProblem& p = problems.front();
        EXPECT_EQ(p.line, c.line) << p.text();
        EXPECT_EQ(p.column, c.column) << p.text();
        EXPECT_EQ(p.path, c.path) << p.text();
        EXPECT_NE(p.message.find(lang == English ? c.english : c.japanese), std::string::npos)
            << p.text();
        EXPECT_TRUE(testsupport::sameBytes(*image, before, 0, kSettingImageSize));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsTextProblems,
    ::testing::Values(
        ProblemCase{"syntax", "queld-settings: 1\nsystem: [a, b\n", 3, 1, "", "YAML syntax error",
                    "構文エラー"},
        ProblemCase{"notDocument", "system: {}\n", 1, 1, "", "first key must be queld-settings",
                    "最初のキー"},
        ProblemCase{"version", "queld-settings: 2\n", 1, 17, "queld-settings", "allowed: 1",
                    "使える値: 1"},
        ProblemCase{"unknownKey", "queld-settings: 1\nsystem:\n  ip_adress: 1.2.3.4\n", 3, 3,
                    "system", "Unknown key; allowed: input_channels, operation_mode", "不明なキー"},
        ProblemCase{"unknownSection", "queld-settings: 1\nsytem: {}\n", 2, 1, "",
                    "allowed: queld-settings, system", "使えるキー"},
        ProblemCase{"wrongKind", "queld-settings: 1\nstoring:\n  pretrigger: many\n", 3, 15,
                    "storing.pretrigger", "Expected a whole number; allowed: 0 .. 1200",
                    "整数が必要"},
        ProblemCase{"outOfRange", "queld-settings: 1\nstoring:\n  pretrigger: 1201\n", 3, 15,
                    "storing.pretrigger", "Out of range; allowed: 0 .. 1200", "範囲外"},
        ProblemCase{"notInList", "queld-settings: 1\ndisplay:\n  chart_color: pink\n", 3, 16,
                    "display.chart_color", "allowed: gradation-1, gradation-2, plain(light)",
                    "リストにない語"},
        ProblemCase{"setpoint",
                    "queld-settings: 1\npens:\n  - pen: 1\n  - pen: 4\n    alarm:\n"
                    "      setpoints: [\"1\", \"2\", \"x\", \"\"]\n",
                    6, 29, "pens[1].alarm.setpoints[2]", "at most 6 characters", "6 文字以内"},
        ProblemCase{"tooLong", "queld-settings: 1\npens:\n  - pen: 1\n    tag: ABCDEFGHI\n", 4, 10,
                    "pens[0].tag", "at most: 8", "最大文字数: 8"},
        ProblemCase{"cannotStore", "queld-settings: 1\npens:\n  - pen: 1\n    unit: \"é\"\n", 4, 11,
                    "pens[0].unit", "cannot store", "保存できない"},
        ProblemCase{"badEscape", "queld-settings: 1\npens:\n  - pen: 1\n    unit: 'a\\u00'\n", 4,
                    11, "pens[0].unit", "Bad escape", "エスケープ"},
        ProblemCase{"penKind", "queld-settings: 1\npens:\n  - pen: 2\n    calculation: and\n", 4, 5,
                    "pens[0]", "Not a key of an input pen", "入力ペンにない"},
        ProblemCase{"penNumber", "queld-settings: 1\npens:\n  - pen: 49\n", 3, 10, "pens[0].pen",
                    "allowed: 1 to 48", "1 から 48"},
        ProblemCase{"address", "queld-settings: 1\nsystem:\n  ip_address: 192.168.0.256\n", 3, 15,
                    "system.ip_address", "each part 0 to 255", "0 から 255"},
        ProblemCase{"colour", "queld-settings: 1\npens:\n  - pen: 1\n    color: red\n", 4, 12,
                    "pens[0].color", "#rrggbb", "#rrggbb"},
        ProblemCase{"listLength",
                    "queld-settings: 1\ndisplay_groups:\n  - group: 1\n    pens: [1, 2]\n", 4, 11,
                    "display_groups[0].pens", "required: 8", "必要な数: 8"},
        ProblemCase{"rawPastEnd", "queld-settings: 1\nraw:\n  - {offset: 40759, bytes: \"0102\"}\n",
                    3, 28, "raw[0].bytes", "not past the record's end", "末尾"}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

TEST(SettingsTextProblemsAll, EveryProblemOfADocumentIsListed) {
    auto image = factory(kLangEnglishUs);
    std::vector<TextProblem> problems;
    EXPECT_FALSE(importSettingsText("queld-settings: 1\nstoring:\n  pretrigger: -1\n"
                                    "  posttrigger: 2000\nhardware:\n  adc_speed: warp\n",
                                    *image, English, problems));
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[2].text(),
              "6:14: hardware.adc_speed: Not a word of its list; allowed: fast, medium, slow");
}

// --- Recognised by content --------------------------------------------------------------------

TEST(SettingsTextFiles, TheSettingFileReaderTakesADocumentWhateverItsName) {
    const DeviceText codec(localeFromLanguageId(kLangEnglishUs));
    auto image = factory(kLangEnglishUs);
    // Pen numbers stored in a group start at 1, so 48 goes with penEnable[47].
    image->dispGroupPen[0][0] = 48; // a disabled pen: loading clears it, reading exactly keeps it
    image->penEnable[47] = 0;
    // A byte order mark, a comment and a document marker before the first key must not hide the
    // document from recognition.
    const std::string text = "\xEF\xBB\xBF# a note\n---\n" + exportSettingsText(*image);
    ASSERT_TRUE(isSettingsText(QByteArrayView(text.data(), qsizetype(text.size()))));

    auto loaded = std::make_unique<SettingImage>();
    SettingFileResult r =
        readSettingFile(QByteArrayView(text.data(), qsizetype(text.size())), *loaded, codec);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.fromText);
    EXPECT_EQ(loaded->dispGroupPen[0][0], 0);
    // Reads into the record the first load has already tidied, so the equality below also shows
    // that the old contents are fully replaced.
    r = readSettingFile(QByteArrayView(text.data(), qsizetype(text.size())), *loaded, codec,
                        SettingRead::Exact);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(testsupport::sameBytes(*loaded, *image, 0, kSettingImageSize));

    const std::string bad = "queld-settings: 1\nsystem:\n  input_channels: 3\n";
    const SettingImage before = *loaded;
    r = readSettingFile(QByteArrayView(bad.data(), qsizetype(bad.size())), *loaded, codec);
    EXPECT_EQ(r.message, SettingFileMessage::TextProblems);
    ASSERT_EQ(r.textProblems.size(), 1u);
    EXPECT_EQ(r.textProblems[0].text(),
              "3:19: system.input_channels: Not an allowed value; allowed: 2, 6, 12");
    EXPECT_TRUE(testsupport::sameBytes(*loaded, before, 0, kSettingImageSize));

    // The name alone without a colon, a text without keys, and a different first key are all
    // refused.
    for (const char* notText : {"queld-settings", "# only a comment\n", "settings: 1\n"}) {
        EXPECT_FALSE(isSettingsText(QByteArrayView(notText))) << notText;
    }
}

TEST(SettingsTextSchema, TheCommittedSchemaIsWhatTheTableMakes) {
    QFile file(kSourceDir + QStringLiteral("/../../../src/core/text/queld-settings.schema.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "regenerate: queldctl text-schema -o FILE";
    // The file is opened without text translation, so the comparison covers every byte, line
    // endings included.
    EXPECT_EQ(file.readAll(), settingsTextSchema())
        << "the key table changed: regenerate with queldctl text-schema -o "
           "src/core/text/queld-settings.schema.json";
}

} // namespace
