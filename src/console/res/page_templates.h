// Dialog templates 129 to 133: the five tab pages of the main console window
// (Control, Track Control, Track Data, Parsed Data, Description). Child
// dialogs without a caption, 10-point "MS Sans Serif".
//
// The pages reuse control numbers (1010 is AutoDisable on the Control page
// and DeviceControlVersion on the Description page), so each page's control
// IDs are IDC_ constants in a namespace of its own named after the page:
// res::control_page::IDC_AUTO_DISABLE, res::description_page::IDC_CONTROL_VERSION.
// A control is named after the property it shows, in capitals with "_"
// between the words.
#pragma once

#include "dialogkit/dialog_template.h"

namespace res {

inline constexpr int IDD_PAGE_CONTROL = 129;
inline constexpr int IDD_PAGE_TRACK_CONTROL = 130;
inline constexpr int IDD_PAGE_TRACK_DATA = 131;
inline constexpr int IDD_PAGE_PARSED_DATA = 132;
inline constexpr int IDD_PAGE_DESCRIPTION = 133;

// Controls of the Control page (IDD_PAGE_CONTROL).
namespace control_page {
inline constexpr int IDC_CLAIMED = 1011;
inline constexpr int IDC_AUTO_DISABLE = 1010;
inline constexpr int IDC_DEVICE_ENABLED = 1013;
inline constexpr int IDC_FREEZE_EVENTS = 1014;
inline constexpr int IDC_DATA_EVENT_ENABLED = 1012;
inline constexpr int IDC_POWER_NOTIFY = 1031;
inline constexpr int IDC_CAP_POWER_REPORTING = 1035;
inline constexpr int IDC_POWER_STATE = 1034;
inline constexpr int IDC_STATE = 1033;
inline constexpr int IDC_DATA_COUNT = 1036;
inline constexpr int IDC_CHECK_HEALTH_TEXT = 1037;
}  // namespace control_page

// Controls of the Track Control page (IDD_PAGE_TRACK_CONTROL).
namespace track_control_page {
inline constexpr int IDC_CAP_ISO = 1015;
inline constexpr int IDC_CAP_JIS_ONE = 1016;
inline constexpr int IDC_CAP_JIS_TWO = 1017;
inline constexpr int IDC_CAP_TRANSMIT_SENTINELS = 1018;
inline constexpr int IDC_DECODE_DATA = 1019;
inline constexpr int IDC_PARSE_DECODE_DATA = 1020;
inline constexpr int IDC_TRANSMIT_SENTINELS = 1021;
inline constexpr int IDC_TRACKS_TO_READ = 1022;
inline constexpr int IDC_ERROR_REPORTING_TYPE = 1024;
inline constexpr int IDC_BINARY_CONVERSION = 1195;
}  // namespace track_control_page

// Controls of the Track Data page (IDD_PAGE_TRACK_DATA).
namespace track_data_page {
inline constexpr int IDC_TRACK1_DATA = 1028;
inline constexpr int IDC_TRACK1_DISCRETIONARY_DATA = 1026;
inline constexpr int IDC_TRACK2_DATA = 1010;
inline constexpr int IDC_TRACK2_DISCRETIONARY_DATA = 1027;
inline constexpr int IDC_TRACK3_DATA = 1011;
inline constexpr int IDC_TRACK4_DATA = 1012;
}  // namespace track_data_page

// Controls of the Parsed Data page (IDD_PAGE_PARSED_DATA).
namespace parsed_data_page {
inline constexpr int IDC_ACCOUNT_NUMBER = 1029;
inline constexpr int IDC_EXPIRATION_DATE = 1010;
inline constexpr int IDC_FIRST_NAME = 1011;
inline constexpr int IDC_MIDDLE_INITIAL = 1012;
inline constexpr int IDC_SURNAME = 1013;
inline constexpr int IDC_TITLE = 1014;
inline constexpr int IDC_SUFFIX = 1015;
inline constexpr int IDC_SERVICE_CODE = 1016;
}  // namespace parsed_data_page

// Controls of the Description page (IDD_PAGE_DESCRIPTION). "Control",
// "Service" and "Physical Device" stand for the DeviceControl...,
// DeviceService... and PhysicalDevice... properties.
namespace description_page {
inline constexpr int IDC_CONTROL_DESCRIPTION = 1038;
inline constexpr int IDC_CONTROL_VERSION = 1010;
inline constexpr int IDC_SERVICE_DESCRIPTION = 1011;
inline constexpr int IDC_SERVICE_VERSION = 1012;
inline constexpr int IDC_PHYSICAL_DEVICE_DESCRIPTION = 1013;
inline constexpr int IDC_PHYSICAL_DEVICE_NAME = 1014;
}  // namespace description_page

const ui::DialogTemplate& PageTemplate129();  // Control
const ui::DialogTemplate& PageTemplate130();  // Track Control
const ui::DialogTemplate& PageTemplate131();  // Track Data
const ui::DialogTemplate& PageTemplate132();  // Parsed Data
const ui::DialogTemplate& PageTemplate133();  // Description

}  // namespace res
