// The main() of every GUI test program: Qt's offscreen platform (with a
// screen of a set size) unless the environment names another platform, the
// dialog layer's application, the operator
// seam armed so that a modal nobody answers fails instead of waiting for a
// person, then all tests.
#include "dialogkit/application.h"
#include "dialogkit/operator.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Seam failures that no test took (a test that ran modals without an
// OperatorScript) still fail the program.
class SeamFailureListener : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& info) override
    {
        for (const std::string& failure : ui::Operator::TakeFailures()) {
            std::cerr << info.test_suite_name() << "." << info.name() << ": " << failure << "\n";
            failed = true;
        }
    }
    bool failed = false;
};

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns about every window feature it lacks (raise,
// keyboard grabs, size hints); those lines say nothing about the test.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

}  // namespace

// Leak-checker suppressions for sanitizer builds: the system font library
// keeps caches for the life of the process. Unused in other builds.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

// The offscreen platform's screen: 1280x1024 like the accessibility check's
// X server (the platform's own 800x600 is smaller than the console's
// window), or the size STRIVO_TEST_SCREEN gives ("1024x768"). Written to a
// configuration file in the temporary folder that the platform reads.
std::string OffscreenPlatform()
{
    int width = 1280;
    int height = 1024;
    if (const char* size = std::getenv("STRIVO_TEST_SCREEN")) {
        std::sscanf(size, "%dx%d", &width, &height);
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("strivo-screen-" + std::to_string(width) + "x" + std::to_string(height) + ".json"))
                                 .string();
    // Written whole under a name of its own and renamed into place: test
    // programs started side by side never read half a file.
    const std::string mine = path + "." + std::to_string(::getpid());
    std::ofstream(mine) << "{\"screens\": [{\"name\": \"Offscreen\", \"x\": 0, \"y\": 0, \"width\": " << width
                        << ", \"height\": " << height << "}]}\n";
    std::filesystem::rename(mine, path);
    return "offscreen:configfile=" + path;
}

int main(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string(platform) == "offscreen") {
        setenv("QT_QPA_PLATFORM", OffscreenPlatform().c_str(), 1);
    }
    previousHandler = qInstallMessageHandler(QuietOffscreen);
    ui::InitApplication(argc, argv);
    ui::Operator::SetArmedByDefault(true);
    testing::InitGoogleTest(&argc, argv);
    auto* listener = new SeamFailureListener;
    testing::UnitTest::GetInstance()->listeners().Append(listener);  // owned by gtest
    const int rc = RUN_ALL_TESTS();
    return rc != 0 ? rc : (listener->failed ? 1 : 0);
}
