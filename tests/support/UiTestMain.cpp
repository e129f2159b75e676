#include "support/IsolatedProfile.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Each test starts with an empty script and record in the default prompter.
class ResetPrompter : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        testsupport::defaultPrompter().reset();
        Prompter::install(&testsupport::defaultPrompter());
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!testsupport::isolateProfile()) {
        std::fputs("the test profile could not be moved away from the user's\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    Prompter::install(&testsupport::defaultPrompter());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetPrompter);
    return RUN_ALL_TESTS();
}
