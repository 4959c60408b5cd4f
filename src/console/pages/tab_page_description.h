// CTabPageDescription: the "Description" tab of the main console window. Shows
// the control's, the service's and the physical device's descriptions and
// versions, read through the main window's control wrapper. Display only.
#pragma once

#include "dialogkit/dialog.h"

class CMsrTestDlg;

class CTabPageDescription : public ui::Dialog {
public:
    explicit CTabPageDescription(CMsrTestDlg* owner);
    ~CTabPageDescription() override;

    // DeviceControlDescription and DeviceControlVersion
    // (res::description_page::IDC_CONTROL_DESCRIPTION, IDC_CONTROL_VERSION).
    void ShowControlInfo();
    // DeviceServiceDescription, DeviceServiceVersion,
    // PhysicalDeviceDescription and PhysicalDeviceName
    // (res::description_page::IDC_SERVICE_DESCRIPTION, IDC_SERVICE_VERSION,
    // IDC_PHYSICAL_DEVICE_DESCRIPTION, IDC_PHYSICAL_DEVICE_NAME).
    void ShowServiceInfo();

    // Enter and Escape inside the embedded page do nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    CMsrTestDlg* m_pMain = nullptr;  // not owned
};
