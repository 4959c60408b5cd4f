// The program's entry point: decides from the command line whether a window
// system is needed and brings up the toolkit accordingly (the switches work
// without a display), registers the icon resource, makes the MSR control
// class creatable (with the simulated reader's window and the control's
// face, which opens the reader monitor), routes the Help
// command and runs the application object with the command line as given.
#include "console/app/msr_test_app.h"
#include "console/app/toolkit.h"
#include "console/res/app_icon.h"
#include "dialogkit/application.h"
#include "dialogkit/icons.h"
#include "monitor/control_face.h"
#include "simwindow/sim_reader_window.h"
#include "strivo/msr/control_class.h"

#include <QGuiApplication>
#include <QIcon>
#include <QString>

#include <string>
#include <vector>

// The application object: one for the whole process.
CMsrTestApp theApp;

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);

    if (!app::StartToolkit(args)) return 1;
#ifdef STRIVO_DESKTOP_ID
    // Lets the desktop match the program's windows to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(STRIVO_DESKTOP_ID));
#endif
    ui::RegisterIcon(res::IDR_MAINFRAME, res::AppIcon());
    opos::RegisterMsrControlClass();
    // The simulated reader shows its own small window while it is open.
    simwindow::InstallSimReaderWindow();
    // The control shows its reader's state in its box in the main window,
    // and opens the reader monitor from there.
    monitor::InstallControlFace();
    ui::SetHelpHandler([] { theApp.OnHelp(); });
    return theApp.Run(std::move(args));
}
