/*
 * Runs the check command inside the test process, with string streams for its input and output,
 * and compares exit status and text. The fixture writes a factory record, changed in a few fields,
 * to a setting file in a temporary folder, and the test passes that path to the command. Failed
 * rules are expected on the output stream, unreadable files and wrong use on the error stream.
 */
#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/NumberText.h"
#include "core/record/SystemRules.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

struct CheckRun {
    int status;
    std::string out;
    std::string err;
};

// Puts the command's name ahead of the arguments, so an empty list still runs "check" with no
// file. The input stream is empty.
CheckRun check(std::vector<std::string> args, int languageId = kLangEnglishUs) {
    args.insert(args.begin(), "check");
    std::istringstream in;
    std::ostringstream out, err;
    queldctl::Io io{in, out, err};
    const int status = queldctl::run(args, io, languageId);
    return {status, out.str(), err.str()};
}

class QueldctlCheck : public ::testing::Test {
protected:
    // A factory record changed by `change`, as a setting file.
    std::string settings(const char* name, const std::function<void(SettingImage&)>& change = {}) {
        SettingImage image;
        // The record is built in English even for the Japanese test; there only the language given
        // to the run differs.
        factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        if (change) {
            change(image);
        }
        const std::string path = m_dir.filePath(QString::fromUtf8(name)).toStdString();
        // EXPECT because ASSERT cannot be used in a function that returns a value. Writing the
        // same name again replaces the file, as the loop over the broken records does.
        EXPECT_TRUE(writeSettingFile(QString::fromStdString(path), image).ok());
        return path;
    }

    // Each test has its own fixture object, so files of the same name in two tests do not meet;
    // the folder goes with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(QueldctlCheck, FactorySettingsPass) {
    const std::string in = settings("factory.QDP70");
    const CheckRun r = check({in});
    EXPECT_EQ(r.status, queldctl::kExitOk) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

// A record broken in each family of rules: a line per failure, the setting named as the CSV
// report names it.
TEST_F(QueldctlCheck, EachFailureIsALineNamingFileAndSetting) {
    // Indexes count from 0 and the reported names from 1: inEngLowText[3] is "Input 4" and
    // penPlotHighText[0] is "Input 1".
    const struct {
        const char* name;
        std::function<void(SettingImage&)> breakIt;
        const char* line;
    } cases[] = {
        {"system",
         [](SettingImage& s) {
             s.storeMode = TimeSpecified;
             s.timedDurationMinutes = 75;
         },
         "# Data storing method information # / Storing min.: "
         "Minute are available to use from 0 to 59."},
        {"input pen", [](SettingImage& s) { setNumberText(s.inEngLowText[3], ""); },
         "# Pen setting information # / Input 4 / Eng. range: The Eng. range (L) is not set."},
        {"function pen",
         [](SettingImage& s) {
             // penEnable counts the function pens after the input slots, while the fn arrays start
             // at the first function: both lines with index 1 mean "Function 2". The constant -120
             // lies below the lowest allowed -99.99.
             s.penEnable[kInputPenSlots + 1] = 1;
             s.fnCalcType[1] = CalcPower;
             setNumberText(s.fnA1Text[1], "-120");
         },
         "# Pen setting information # / Function 2 / Constant1(A1): "
         "A1 is available to use from -99.99 to 99.99."},
        {"pen grid", [](SettingImage& s) { setNumberText(s.penPlotHighText[0], "-5"); },
         "# Pen setting information # / Input 1 / Plot range: "
         "Incorrect setting. Set high > low."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = settings("broken.QDP70", c.breakIt);
        const CheckRun r = check({in});
        EXPECT_EQ(r.status, queldctl::kExitFailed);
        // The whole output is compared, so a second line caused by the same broken setting would
        // fail the case.
        EXPECT_EQ(r.out, in + ": " + c.line + "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(QueldctlCheck, EveryFileIsCheckedAndAnyFailureFails) {
    const std::string good = settings("good.QDP70");
    const std::string bad = settings("bad.QDP70", [](SettingImage& s) {
        // Both values are over the limit of 1200, so one file must give two lines: checking goes
        // on after the first failure.
        s.storeMode = EventRecording;
        s.trigPretrigger = 1300;
        s.trigPosttrigger = 1300;
    });
    const std::string missing = m_dir.filePath(QStringLiteral("missing.QDP70")).toStdString();
    // The bad file comes first and the good one last, so a status taken from the last file alone
    // would show. The good file adds no line.
    const CheckRun r = check({bad, missing, good});
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_EQ(r.out, bad +
                         ": # Data storing method information # / Pretrigger: "
                         "available to use from 0 to 1200.\n" +
                         bad +
                         ": # Data storing method information # / Posttrigger: "
                         "available to use from 0 to 1200.\n");
    // Only the path is looked for, so the wording of the error is free to change.
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
}

TEST_F(QueldctlCheck, JapaneseNamesAndMessages) {
    const std::string in =
        settings("broken.QDP70", [](SettingImage& s) { s.penScaleShift[1] = -101; });
    const CheckRun r = check({in}, kLangJapanese);
    EXPECT_EQ(r.status, queldctl::kExitFailed);
    EXPECT_EQ(r.out, in + ": ★ペン設定情報★ / 入力 2 / バイアス: "
                          "ﾊﾞｲｱｽは、-100～100を入力して下さい。\n");
}

TEST_F(QueldctlCheck, WrongUse) {
    // No file at all, then an unknown option followed by a file name.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--bogus", "x"}}) {
        const CheckRun r = check(args);
        EXPECT_EQ(r.status, queldctl::kExitUsage);
        EXPECT_NE(r.err, "");
    }
}

} // namespace
