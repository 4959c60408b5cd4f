// Power reporting: what the service says of its reader becomes PowerState
// and StatusUpdateEvent as far as CapPowerReporting and PowerNotify allow.
#include "control/msr_control_impl.h"

#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

namespace opos {

namespace {

// The power state a service reports, in the form its capability allows
// (CapPowerReporting): PR_STANDARD tells only ONLINE from OFF_OFFLINE,
// PR_ADVANCED tells OFF (off or detached) from OFFLINE (powered but not
// answering). A service that cannot tell those two apart reports
// OFF_OFFLINE, which PR_ADVANCED shows as OFFLINE: the reader does not
// answer either way. PR_NONE, and anything that is no power state, gives
// OPOS_PS_UNKNOWN: nothing to report.
std::int32_t ReportablePowerState(std::int32_t capability, std::int32_t reported)
{
    const bool known = reported == OPOS_PS_ONLINE || reported == OPOS_PS_OFF || reported == OPOS_PS_OFFLINE ||
                       reported == OPOS_PS_OFF_OFFLINE;
    if (!known) {
        return OPOS_PS_UNKNOWN;
    }
    switch (capability) {
    case OPOS_PR_STANDARD:
        return reported == OPOS_PS_ONLINE ? OPOS_PS_ONLINE : OPOS_PS_OFF_OFFLINE;
    case OPOS_PR_ADVANCED:
        return reported == OPOS_PS_OFF_OFFLINE ? OPOS_PS_OFFLINE : reported;
    default:
        return OPOS_PS_UNKNOWN;
    }
}

}  // namespace

// Takes the state the service reports: PowerState changes to what the
// capability lets it say, and each change is a StatusUpdateEvent with
// the matching SUE_POWER_* code (which equal the PS_* values).
void MsrControl::Impl::UpdatePower(std::int32_t reported)
{
    const std::int32_t powerState = ReportablePowerState(p.service.capPowerReporting, reported);
    if (powerState == OPOS_PS_UNKNOWN || powerState == p.powerState) {
        return;
    }
    p.powerState = powerState;
    QueueOther({msrdisp::StatusUpdateEvent, powerState, 0, {}});
}

void MsrControl::Impl::OnPower(std::int32_t powerState)
{
    // PowerState is kept up to date only while the application asked for
    // it (PowerNotify) and the device is enabled; otherwise it is unknown.
    if (p.deviceEnabled && p.powerNotify == OPOS_PN_ENABLED) {
        UpdatePower(powerState);
    }
}

}  // namespace opos
