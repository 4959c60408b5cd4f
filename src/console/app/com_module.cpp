// COM initialisation stand-in and the application's module object.
#include "console/app/com_module.h"

#include "dialogkit/application.h"

#include <atomic>

namespace app {

namespace {

std::atomic<int> g_initCount{0};
std::atomic<bool> g_failInit{false};

}  // namespace

bool CoInitialize()
{
    if (g_failInit.load() || !ui::HasApplication()) return false;
    ++g_initCount;
    return true;
}

void CoUninitialize()
{
    if (g_initCount.load() > 0) --g_initCount;
}

int CoInitializeCount() { return g_initCount.load(); }

void SetCoInitializeFailure(bool fail) { g_failInit.store(fail); }

void ComModule::Init(std::vector<ClassObjectEntry> table) { table_ = std::move(table); }

void ComModule::Term() { RevokeClassObjects(); }

bool ComModule::RegisterClassObjects() { return true; }

void ComModule::RevokeClassObjects() {}

}  // namespace app
