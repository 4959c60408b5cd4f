// The Description tab page: six read-only fields filled from the control on
// every refresh, versions as plain signed decimal numbers.
// Texts go to the fields through c_str(), so a value holding a NUL shows
// only up to it.
#include "console/pages/tab_page_description.h"

#include "console/res/page_templates.h"
#include "console/window/msr_test_dlg.h"

#include <string>

namespace ids = res::description_page;

CTabPageDescription::CTabPageDescription(CMsrTestDlg* owner) : ui::Dialog(res::PageTemplate133(), owner), m_pMain(owner)
{}

CTabPageDescription::~CTabPageDescription() = default;

void CTabPageDescription::ShowControlInfo()
{
    SetDlgItemText(ids::IDC_CONTROL_DESCRIPTION, m_pMain->m_msr.GetDeviceControlDescription().c_str());
    SetDlgItemText(ids::IDC_CONTROL_VERSION, std::to_string(m_pMain->m_msr.GetDeviceControlVersion()));
}

void CTabPageDescription::ShowServiceInfo()
{
    SetDlgItemText(ids::IDC_SERVICE_DESCRIPTION, m_pMain->m_msr.GetDeviceServiceDescription().c_str());
    SetDlgItemText(ids::IDC_SERVICE_VERSION, std::to_string(m_pMain->m_msr.GetDeviceServiceVersion()));
    SetDlgItemText(ids::IDC_PHYSICAL_DEVICE_DESCRIPTION, m_pMain->m_msr.GetPhysicalDeviceDescription().c_str());
    SetDlgItemText(ids::IDC_PHYSICAL_DEVICE_NAME, m_pMain->m_msr.GetPhysicalDeviceName().c_str());
}
