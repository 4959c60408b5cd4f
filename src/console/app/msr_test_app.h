// CMsrTestApp: the application object. Its start-up step initialises the
// automation module, acts on the RegServer / UnregServer switches of the raw
// command line, and otherwise runs the main console window modally; the
// program ends when that window ends. With "Embedding" or "Automation" it
// starts no window and runs its message loop until it is told to stop
// (SIGTERM or SIGINT). The exit step undoes the automation set-up.
//
// The program's one instance, theApp, is defined next to main(); tests make
// their own instances and drive the same steps.
#pragma once

#include "console/app/com_module.h"
#include "console/app/command_line.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class Dialog;
}

class CMsrTestApp {
public:
    CMsrTestApp() = default;
    virtual ~CMsrTestApp() = default;
    CMsrTestApp(const CMsrTestApp&) = delete;
    CMsrTestApp& operator=(const CMsrTestApp&) = delete;

    // The command line as main got it: argv[0] (the program path) and the
    // arguments. Builds the raw command line from them. The program file
    // used for the "Module" replacement is the running executable
    // (/proc/self/exe), else argv[0].
    void SetCommandLine(std::vector<std::string> argv);

    // The whole life of the program for the given command line: the
    // start-up step, the windowless message loop when start-up returns true
    // (until SIGTERM or SIGINT), then the exit step. Returns the exit code.
    int Run(std::vector<std::string> argv);

    // Start-up step: true to run the message loop (only the "Embedding" /
    // "Automation" case), false to end the program.
    virtual bool InitInstance();
    // Initialises COM and the module object and handles the registration
    // switches. True to go on with start-up, false to end the program.
    bool InitComModule();
    // Exit step: undoes what InitComModule left set up; returns the exit
    // code: 0, or 1 when a registration switch failed or the windowless
    // message loop could not run.
    virtual int ExitInstance();

    // The handler of the Help command. The program has no help file, so a
    // message box captioned with the program's name tells the operator where
    // the manual is: the installed manual page or the README of the sources.
    void OnHelp();
    // The text of that box.
    static std::string HelpText();

    // 1 while COM and the module object are set up (see InitComModule).
    std::int32_t m_bComInitialised = 0;
    // The main window while it runs modally; null otherwise.
    ui::Dialog* m_pMainWnd = nullptr;

    // Diagnostics for tests: the main window's modal result of the last run
    // (not examined by the program) and how often the window step ran.
    int m_nLastModalResult = 0;
    int m_nWindowRuns = 0;
    const app::ComModule& Module() const { return m_module; }

protected:
    // Step 6 of start-up: makes sure the default device has an entry,
    // constructs the main console window with no parent, makes it the main
    // window and runs it modally. Returns the modal result.
    virtual int RunMainWindow();

    // Applies (or removes) the registry script res::IDR_STRIVO with the
    // "Module" replacement, then the type library step. A failure is described on
    // stderr and makes the program's exit code 1; returns false then.
    bool UpdateRegistry(bool registering);

    // Before the console's first window: the logical device that the
    // console opens is registered on the simulated reader when it has no
    // device entry yet, so that a first start on a fresh machine works at
    // once. An entry that exists is left as it is; a store that cannot be
    // read is reported on stderr and the console starts all the same.
    void EnsureDefaultDevice();

private:
    app::ComModule m_module;
    std::vector<std::string> m_args;  // the arguments after the program path
    std::string m_strCmdLine;
    std::string m_strModulePath;
    int m_nExitCode = 0;
};
