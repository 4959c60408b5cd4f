// The control's methods: Open (the device entry, the service and its device
// thread), Close, ClaimDevice and ReleaseDevice (the claim lock across
// processes), ClearInput, CheckHealth, DirectIO, RetrieveCardProperty, and
// enabling the device.
#include "control/msr_control_impl.h"

#include "log/library_log.h"
#include "strivo/msr/device_entries.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/service_factory.h"

#include <optional>

namespace opos {

namespace {

// The name of a CheckHealth level (1 to 3) as the health texts begin.
const char* HealthLevelName(std::int32_t level)
{
    switch (level) {
    case OPOS_CH_INTERNAL:
        return "Internal";
    case OPOS_CH_EXTERNAL:
        return "External";
    default:
        return "Interactive";
    }
}

}  // namespace

std::int32_t MsrControl::Impl::Open(const std::string& name)
{
    if (open) {
        return OPOS_E_ILLEGAL;
    }
    std::optional<DeviceEntry> entry;
    const reg::Status s = lookup ? lookup(name, entry) : DeviceEntries().Find(name, entry);
    if (!s) {
        // The device entries cannot be read. The result code cannot say
        // why, so the reason (the file and the line for a damaged file)
        // goes to the library's log, as the services write theirs.
        strivo::msr::Log(
            strivo::msr::LogLevel::Error, kDescription, name,
            "cannot open \"" + name + "\": " + s.message + "; repair or move the file away, then open again",
            strivo::msr::NameOnLine::InText);
        return OPOS_E_FAILURE;
    }
    if (!entry) {
        return OPOS_E_NOEXIST;
    }
    std::unique_ptr<MsrService> svc = ServiceFactory::Instance().Create(entry->service);
    if (!svc) {
        return OPOS_E_NOSERVICE;
    }
    ++generation;
    auto devThread = std::make_unique<DeviceThread>();
    auto devListener = std::make_unique<Listener>(this, generation, devThread.get());
    // The entry's own spelling names the device from here on, so that
    // the claim lock and the service agree whatever case Open was given.
    const std::string canonical = entry->logicalName;
    if (svc->Open(canonical, entry->settings, devListener.get()) != OPOS_SUCCESS) {
        // What the service reported before it failed may still be queued
        // on the device thread, whose work uses the listener: the thread
        // runs out (without the lock its work waits for; that work finds the
        // session not open) and stops before the listener goes.
        svc->Close();
        Unlocked unlocked(mutex);
        devThread.reset();
        return OPOS_E_NOSERVICE;
    }
    service = std::move(svc);
    thread = std::move(devThread);
    listener = std::move(devListener);
    claimLock = std::make_unique<ClaimLock>(canonical);
    statistics = MsrStatistics::ForDevice(canonical);
    logicalName = canonical;
    open = true;
    ResetForOpen();
    return OPOS_SUCCESS;
}

std::int32_t MsrControl::Impl::CloseDevice()
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    if (p.deviceEnabled) {
        Disable();
    }
    if (p.claimed) {
        Release();
    }
    // No service call reaches the listener after Close. The session ends
    // here (the generation moves on), then the device thread runs out what
    // it holds without the lock its work waits for: that work finds the
    // session gone, and so do deliveries already posted.
    service->Close();
    ++generation;
    open = false;
    std::unique_ptr<DeviceThread> oldThread = std::move(thread);
    std::unique_ptr<Listener> oldListener = std::move(listener);
    {
        Unlocked unlocked(mutex);
        oldThread.reset();
        oldListener.reset();
    }
    service.reset();
    claimLock.reset();
    statistics.reset();
    Props closed;
    closed.resultCode = p.resultCode;
    closed.resultCodeExtended = p.resultCodeExtended;
    p = std::move(closed);
    DiscardInput();
    others.clear();
    deliveryPosted = false;
    return OPOS_SUCCESS;
}

std::int32_t MsrControl::Impl::Claim(std::int32_t timeout)
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    if (timeout < -1) {
        return OPOS_E_ILLEGAL;
    }
    if (p.claimed) {
        return OPOS_SUCCESS;
    }
    // The wait for another holder can be long (-1: for ever); the device
    // thread goes on meanwhile. Only this thread closes the device, so the
    // lock and the session are still there afterwards.
    ClaimLock::Result acquired = ClaimLock::Result::Failed;
    {
        Unlocked unlocked(mutex);
        acquired = claimLock->Acquire(timeout);
    }
    switch (acquired) {
    case ClaimLock::Result::Acquired:
        break;
    case ClaimLock::Result::TimedOut:
        return OPOS_E_TIMEOUT;
    case ClaimLock::Result::Failed:
        // The result code cannot say why; the lock's reason goes to the
        // library's diagnostics.
        Diagnose(strivo::msr::LogLevel::Error, "cannot claim: " + claimLock->error());
        return OPOS_E_FAILURE;
    }
    if (std::int32_t rc = service->Claim(); rc != OPOS_SUCCESS) {
        claimLock->Release();
        return rc;
    }
    p.claimed = true;
    return OPOS_SUCCESS;
}

std::int32_t MsrControl::Impl::Release()
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    if (!p.claimed) {
        return OPOS_E_NOTCLAIMED;
    }
    if (p.deviceEnabled) {
        Disable();
    }
    service->Release();
    claimLock->Release();
    p.claimed = false;
    return OPOS_SUCCESS;
}

std::int32_t MsrControl::Impl::ClearInput()
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    if (!p.claimed) {
        // Another instance (of this or another program) holding the claim
        // is told apart from nobody holding it.
        return claimLock->HeldElsewhere() ? OPOS_E_CLAIMED : OPOS_E_NOTCLAIMED;
    }
    ClearInputQueue();
    return OPOS_SUCCESS;
}

std::int32_t MsrControl::Impl::CheckHealth(std::int32_t level)
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    // A device that cannot be claimed or enabled because its reader is
    // not there answers that first: the missing reader is what is wrong,
    // not the missing claim.
    const bool knownLevel = level >= OPOS_CH_INTERNAL && level <= OPOS_CH_INTERACTIVE;
    if (knownLevel && (!p.claimed || !p.deviceEnabled) && ReaderAbsent()) {
        p.checkHealthText = std::string(HealthLevelName(level)) + " HCheck: Failed, no reader is connected";
        return OPOS_E_NOHARDWARE;
    }
    if (!p.claimed) {
        return OPOS_E_NOTCLAIMED;
    }
    if (!p.deviceEnabled) {
        return OPOS_E_DISABLED;
    }
    if (!knownLevel) {
        return OPOS_E_ILLEGAL;
    }
    std::string text;
    const std::int32_t rc = service->CheckHealth(level, text);
    p.checkHealthText = text;
    return rc;
}

std::int32_t MsrControl::Impl::DirectIO(std::int32_t command, std::int32_t& data, std::string& text)
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    return service->DirectIO(command, data, text);
}

// The value of one of CardPropertyList's names (compared exactly), from the
// card last delivered: OPOS_E_ILLEGAL, and an empty value, for a name that is
// not in the list (so any name before the first card, and for a card of no
// known type or read with ParseDecodeData false). Like the other data
// properties it needs only the device open.
std::int32_t MsrControl::Impl::RetrieveCardProperty(const std::string& name, std::string& value) const
{
    value.clear();
    if (!open) {
        return OPOS_E_CLOSED;
    }
    for (const codec::CardProperty& prop : p.cardProperties) {
        if (prop.name == name) {
            value = prop.value;
            return OPOS_SUCCESS;
        }
    }
    return OPOS_E_ILLEGAL;
}

// The statistics methods need the device open, claimed by this control and
// enabled, as the other methods that reach the device do.
std::int32_t MsrControl::Impl::StatisticsAllowed() const
{
    if (!open) {
        return OPOS_E_CLOSED;
    }
    if (!p.claimed) {
        return OPOS_E_NOTCLAIMED;
    }
    if (!p.deviceEnabled) {
        return OPOS_E_DISABLED;
    }
    return OPOS_SUCCESS;
}

std::int32_t MsrControl::Impl::RetrieveStatistics(const std::string& request, std::string& xml) const
{
    if (const std::int32_t rc = StatisticsAllowed(); rc != OPOS_SUCCESS) {
        return rc;
    }
    const ServiceInfo& info = p.service;
    StatisticsEquipment equipment{"Strivo", info.physicalDeviceName, info.physicalDeviceDescription};
    return statistics->Retrieve(request, equipment, xml);
}

std::int32_t MsrControl::Impl::ResetStatistics(const std::string& request)
{
    if (const std::int32_t rc = StatisticsAllowed(); rc != OPOS_SUCCESS) {
        return rc;
    }
    return statistics->Reset(request);
}

std::int32_t MsrControl::Impl::UpdateStatistics(const std::string& namesAndValues)
{
    if (const std::int32_t rc = StatisticsAllowed(); rc != OPOS_SUCCESS) {
        return rc;
    }
    return statistics->Update(namesAndValues);
}

// Whether the service says its reader is off or off line (unplugged,
// its port or input node gone).
bool MsrControl::Impl::ReaderAbsent() const
{
    const std::int32_t state = service->PowerState();
    return state == OPOS_PS_OFF || state == OPOS_PS_OFFLINE || state == OPOS_PS_OFF_OFFLINE;
}

std::int32_t MsrControl::Impl::Enable()
{
    if (std::int32_t rc = service->Enable(true); rc != OPOS_SUCCESS) {
        return rc;
    }
    p.deviceEnabled = true;
    if (p.powerNotify == OPOS_PN_ENABLED) {
        UpdatePower(service->PowerState());
    }
    return OPOS_SUCCESS;
}

void MsrControl::Impl::Disable()
{
    service->Enable(false);
    p.deviceEnabled = false;
    p.powerState = OPOS_PS_UNKNOWN;
}

}  // namespace opos
