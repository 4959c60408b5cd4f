// Bringing up the toolkit for the command line: the application object, the
// dialog layer on it, and the check for a display.
#include "console/app/toolkit.h"

#include "console/app/command_line.h"
#include "dialogkit/application.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

namespace app {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string MissingDisplayReason()
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return {};
    return "no display to show the console on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

bool StartToolkit(const std::vector<std::string>& argv)
{
    const bool windows = NeedsWindowSystem(argv);
    if (windows) {
        if (const std::string why = MissingDisplayReason(); !why.empty()) {
            std::cerr << "Strivo: " << why
                      << ".\nStart it in a desktop session, or over ssh with X forwarding (ssh -X); "
                         "QT_QPA_PLATFORM=offscreen runs it without showing anything.\n";
            return false;
        }
    }

    // The toolkit keeps argc and argv for the life of the application
    // object, so they live as long as the process. It gets the program path
    // alone.
    static std::string programPath;
    programPath = argv.empty() || argv[0].empty() ? std::string("Strivo") : argv[0];
    static char* toolkitArgv[] = {programPath.data(), nullptr};
    static int toolkitArgc = 1;

    if (!windows && QCoreApplication::instance() == nullptr) {
        // Never deleted, like the widget application the dialog layer makes.
        (void)new QCoreApplication(toolkitArgc, toolkitArgv);
    }
    ui::InitApplication(toolkitArgc, toolkitArgv);
    return true;
}

}  // namespace app
