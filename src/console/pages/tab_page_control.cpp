// The Control tab page. Refreshes only write what the control reports (a
// named field keeps its text when the value has no name); operator changes go
// through the main window's setters, and the page puts its own widget back
// only when a setter answers OPOS_E_CLOSED, because then nothing refreshed it.
#include "console/pages/tab_page_control.h"

#include "binding/opos_names.h"
#include "console/pages/setter_widgets.h"
#include "console/res/page_templates.h"
#include "console/window/msr_test_dlg.h"

#include <string>

namespace ids = res::control_page;

CTabPageControl::CTabPageControl(CMsrTestDlg* owner) : ui::Dialog(res::PageTemplate129(), owner), m_pMain(owner)
{
    MapCommand(ids::IDC_AUTO_DISABLE, [this] { OnCheckClicked(ids::IDC_AUTO_DISABLE, &CMsrTestDlg::SetAutoDisable); });
    MapCommand(ids::IDC_DEVICE_ENABLED,
               [this] { OnCheckClicked(ids::IDC_DEVICE_ENABLED, &CMsrTestDlg::SetDeviceEnabled); });
    MapCommand(ids::IDC_FREEZE_EVENTS,
               [this] { OnCheckClicked(ids::IDC_FREEZE_EVENTS, &CMsrTestDlg::SetFreezeEvents); });
    MapCommand(ids::IDC_DATA_EVENT_ENABLED,
               [this] { OnCheckClicked(ids::IDC_DATA_EVENT_ENABLED, &CMsrTestDlg::SetDataEventEnabled); });
    // The PowerNotify list holds "DISABLED", "ENABLED": the index is the value.
    MapSelChange(ids::IDC_POWER_NOTIFY, [this] {
        pages::ValueListThroughSetter(*this, *m_pMain, ids::IDC_POWER_NOTIFY, &CMsrTestDlg::SetPowerNotify,
                                      m_lastPowerNotify);
    });
}

CTabPageControl::~CTabPageControl() = default;

void CTabPageControl::ShowClaimed() { CheckDlgButton(ids::IDC_CLAIMED, m_pMain->m_msr.GetClaimed() ? 1 : 0); }

void CTabPageControl::ShowAutoDisable()
{
    CheckDlgButton(ids::IDC_AUTO_DISABLE, m_pMain->m_msr.GetAutoDisable() ? 1 : 0);
}

void CTabPageControl::ShowDeviceEnabled()
{
    CheckDlgButton(ids::IDC_DEVICE_ENABLED, m_pMain->m_msr.GetDeviceEnabled() ? 1 : 0);
}

void CTabPageControl::ShowFreezeEvents()
{
    CheckDlgButton(ids::IDC_FREEZE_EVENTS, m_pMain->m_msr.GetFreezeEvents() ? 1 : 0);
}

void CTabPageControl::ShowDataEventEnabled()
{
    CheckDlgButton(ids::IDC_DATA_EVENT_ENABLED, m_pMain->m_msr.GetDataEventEnabled() ? 1 : 0);
}

void CTabPageControl::ShowNamed(int id, const char* name)
{
    // A value outside the name table leaves the previous text in place.
    if (name != nullptr) {
        SetDlgItemText(id, name);
    }
}

void CTabPageControl::ShowCapPowerReporting()
{
    ShowNamed(ids::IDC_CAP_POWER_REPORTING, PowerReportingName(m_pMain->m_msr.GetCapPowerReporting()));
}

void CTabPageControl::ShowPowerNotify()
{
    const std::int32_t value = m_pMain->m_msr.GetPowerNotify();
    pages::SelectValueItem(*this, ids::IDC_POWER_NOTIFY, value);
    m_lastPowerNotify = value;  // stored even when no item shows it
}

void CTabPageControl::ShowPowerState()
{
    ShowNamed(ids::IDC_POWER_STATE, PowerStateName(m_pMain->m_msr.GetPowerState()));
}

void CTabPageControl::ShowState() { ShowNamed(ids::IDC_STATE, DeviceStateName(m_pMain->m_msr.GetState())); }

void CTabPageControl::ShowDataCount()
{
    SetDlgItemText(ids::IDC_DATA_COUNT, std::to_string(m_pMain->m_msr.GetDataCount()));
}

void CTabPageControl::ShowCheckHealthText()
{
    // c_str(): a text holding a NUL shows only up to it.
    SetDlgItemText(ids::IDC_CHECK_HEALTH_TEXT, m_pMain->m_msr.GetCheckHealthText().c_str());
}

void CTabPageControl::OnCheckClicked(int id, pages::Setter setter)
{
    pages::CheckBoxThroughSetter(*this, *m_pMain, id, setter);
}
