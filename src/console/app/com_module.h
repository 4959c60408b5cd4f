// The automation module of the application: COM initialisation of the main
// thread and the module object (instance, start-up thread, class-object
// table). The program serves no class of its own, so its class-object table
// is empty and registering or revoking class objects does nothing.
//
// On this platform there is no COM runtime to initialise; initialisation
// stands for what the automation layer needs on the thread that will take
// the control's events: the dialog layer's application must be up, because
// the control posts its events through it. Initialisation fails without it.
#pragma once

#include <string>
#include <vector>

namespace app {

// COM initialisation for the current thread. False when it cannot be done.
// Calls nest as they do on the platform: each successful call needs one
// uninitialisation.
bool CoInitialize();
void CoUninitialize();
// How many initialisations are outstanding (for tests and diagnostics).
int CoInitializeCount();
// Test hook: makes the next CoInitialize calls fail while set.
void SetCoInitializeFailure(bool fail);

// An entry of the class-object table: what the module would register with
// COM for other processes. The program's table is empty.
struct ClassObjectEntry {
    std::string clsid;
};

class ComModule {
public:
    // Takes the (empty) class table.
    void Init(std::vector<ClassObjectEntry> table);
    void Term();

    // Registers every class object of the table for use by other processes
    // (local server, multiple use). Nothing outside this process can ask for
    // one here, so with the program's empty table there is nothing to do and
    // it succeeds; revoking does nothing either.
    bool RegisterClassObjects();
    void RevokeClassObjects();

private:
    std::vector<ClassObjectEntry> table_;
};

}  // namespace app
