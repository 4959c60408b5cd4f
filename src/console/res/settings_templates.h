// Dialog templates 138 to 143: the six pages of the reader settings sheet.
// The caption of each template is its tab text; 8-point "MS Sans Serif".
//
// The pages reuse control numbers (1067 is Default on three of them, and
// Default is 1089 on Pre/Postamble), so each page's control IDs are IDC_
// constants in a namespace of its own named after the page, as its IDD_
// constant names it: res::general_set_page::IDC_DEFAULT,
// res::terminator_page::IDC_DEFAULT. A control is named after its text,
// shortened (IDC_DECODE_ALONG is "Magnetic Head Move Along Encoding Way"); a
// group box with an ID ends in _GROUP, a label with an ID in _LABEL.
#pragma once

#include "dialogkit/dialog_template.h"

namespace res {

inline constexpr int IDD_PP_GENERAL_SET = 138;
inline constexpr int IDD_PP_TERMINATOR = 139;
inline constexpr int IDD_PP_RS232_PARAM = 140;
inline constexpr int IDD_PP_TRACK_SET = 141;
inline constexpr int IDD_PP_OUTPUT_FMT = 142;
inline constexpr int IDD_PP_MSR_EDIT = 143;

// Controls of "General Settings" (IDD_PP_GENERAL_SET).
namespace general_set_page {
// MSR Reading
inline constexpr int IDC_READING_ENABLED = 1069;
inline constexpr int IDC_READING_DISABLED = 1070;
// Terminal Type
inline constexpr int IDC_TERMINAL_PC_AT = 1050;
inline constexpr int IDC_TERMINAL_PS2_25_30 = 1053;
inline constexpr int IDC_TERMINAL_PS2_50_60_80 = 1054;
inline constexpr int IDC_TERMINAL_PS2_70 = 1055;
inline constexpr int IDC_TERMINAL_MAC_ADB = 1051;
inline constexpr int IDC_TERMINAL_RS232 = 1052;
// Decoding Method
inline constexpr int IDC_DECODE_RAW = 1071;
inline constexpr int IDC_DECODE_BOTH_DIRECTIONS = 1074;
inline constexpr int IDC_DECODE_ALONG = 1072;
inline constexpr int IDC_DECODE_AGAINST = 1073;
// Beep
inline constexpr int IDC_BEEP_OFF = 1056;
inline constexpr int IDC_BEEP_LOW = 1057;
inline constexpr int IDC_BEEP_HIGH = 1058;
// Inter-Character Delay
inline constexpr int IDC_DELAY_GROUP = 1059;
inline constexpr int IDC_DELAY_2_MS = 1060;
inline constexpr int IDC_DELAY_5_MS = 1061;
inline constexpr int IDC_DELAY_10_MS = 1062;
inline constexpr int IDC_DELAY_20_MS = 1063;
inline constexpr int IDC_DELAY_50_MS = 1064;
inline constexpr int IDC_DELAY_100_MS = 1065;
// Buttons
inline constexpr int IDC_DEFAULT = 1067;
inline constexpr int IDC_KEYBOARD_REFERENCE = 1068;
}  // namespace general_set_page

// Controls of "Pre/Postamble" (IDD_PP_TERMINATOR).
namespace terminator_page {
inline constexpr int IDC_TERMINATOR_GROUP = 1078;
inline constexpr int IDC_TERMINATOR_CR_LF = 1079;
inline constexpr int IDC_TERMINATOR_CR = 1080;
inline constexpr int IDC_TERMINATOR_LF = 1081;
inline constexpr int IDC_TERMINATOR_NONE = 1082;
inline constexpr int IDC_PREAMBLE_LABEL = 1083;
inline constexpr int IDC_PREAMBLE = 1084;
inline constexpr int IDC_POSTAMBLE_LABEL = 1085;
inline constexpr int IDC_POSTAMBLE = 1086;
// The "Non-Printable Char Input" lists under Preamble and under Postamble.
inline constexpr int IDC_PREAMBLE_CHAR_INPUT = 1087;
inline constexpr int IDC_POSTAMBLE_CHAR_INPUT = 1088;
inline constexpr int IDC_KEYBOARD_REFERENCE = 1068;
inline constexpr int IDC_DEFAULT = 1089;
}  // namespace terminator_page

// Controls of "RS232" (IDD_PP_RS232_PARAM).
namespace rs232_param_page {
inline constexpr int IDC_BAUD_RATE_GROUP = 1093;
inline constexpr int IDC_BAUD_2400 = 1110;
inline constexpr int IDC_BAUD_4800 = 1111;
inline constexpr int IDC_BAUD_9600 = 1112;
inline constexpr int IDC_BAUD_19200 = 1113;
inline constexpr int IDC_PARITY_GROUP = 1094;
inline constexpr int IDC_PARITY_ODD = 1095;
inline constexpr int IDC_PARITY_EVEN = 1096;
inline constexpr int IDC_PARITY_MARK = 1097;
inline constexpr int IDC_PARITY_SPACE = 1098;
inline constexpr int IDC_PARITY_NONE = 1099;
inline constexpr int IDC_DATA_BITS_GROUP = 1100;
inline constexpr int IDC_DATA_BITS_7 = 1101;
inline constexpr int IDC_DATA_BITS_8 = 1102;
inline constexpr int IDC_HANDSHAKING_GROUP = 1103;
inline constexpr int IDC_HANDSHAKING_XON_XOFF = 1104;
inline constexpr int IDC_HANDSHAKING_RTS_CTS = 1105;
inline constexpr int IDC_STOP_BITS_1 = 1106;
inline constexpr int IDC_STOP_BITS_2 = 1107;
inline constexpr int IDC_XON = 1108;
inline constexpr int IDC_XOFF = 1109;
inline constexpr int IDC_DEFAULT = 1092;
}  // namespace rs232_param_page

// Controls of "Track Settings" (IDD_PP_TRACK_SET).
namespace track_set_page {
// Track Select
inline constexpr int IDC_TRACK1_ONLY = 1115;
inline constexpr int IDC_TRACK2_ONLY = 1116;
inline constexpr int IDC_TRACK3_ONLY = 1117;
inline constexpr int IDC_TRACKS_1_2 = 1118;
inline constexpr int IDC_TRACKS_2_3 = 1119;
inline constexpr int IDC_TRACKS_1_3 = 1120;
inline constexpr int IDC_ALL_TRACKS = 1121;
inline constexpr int IDC_ANY_TRACK = 1122;
inline constexpr int IDC_SEND_SENTINELS = 1128;
inline constexpr int IDC_TRACK2_ACCOUNT_ONLY = 1129;
inline constexpr int IDC_TRACK_SEPARATOR = 1123;
inline constexpr int IDC_SEPARATOR_CHAR_INPUT = 1124;
inline constexpr int IDC_KEYBOARD_REFERENCE = 1068;
inline constexpr int IDC_DEFAULT = 1067;
}  // namespace track_set_page

// Controls of "Output Format" (IDD_PP_OUTPUT_FMT).
namespace output_fmt_page {
// Data Format
inline constexpr int IDC_FORMAT_QLR = 1130;
inline constexpr int IDC_FORMAT_UVX = 1131;
inline constexpr int IDC_FORMAT_MAGNOR = 1132;
// UVX LRC Option
inline constexpr int IDC_SEND_LRC = 1133;
inline constexpr int IDC_NO_LRC = 1134;
// Magnor Options, in pairs
inline constexpr int IDC_UNBUFFERED = 1135;
inline constexpr int IDC_BUFFERED = 1136;
inline constexpr int IDC_IR_COMMAND = 1137;
inline constexpr int IDC_PLUS_MINUS_COMMAND = 1138;
inline constexpr int IDC_SEND_STX = 1139;
inline constexpr int IDC_NO_STX = 1140;
inline constexpr int IDC_SEND_ESC = 1141;
inline constexpr int IDC_NO_ESC = 1142;
inline constexpr int IDC_SEND_CR = 1143;
inline constexpr int IDC_NO_CR = 1144;
inline constexpr int IDC_SEND_ETX = 1145;
inline constexpr int IDC_NO_ETX = 1146;
inline constexpr int IDC_DEFAULT = 1067;
}  // namespace output_fmt_page

// Controls of "MSR Data Edit" (IDD_PP_MSR_EDIT).
namespace msr_edit_page {
// Data Format
inline constexpr int IDC_FORMAT_CREDIT_CARD = 1150;
inline constexpr int IDC_FORMAT_DMV = 1151;
inline constexpr int IDC_FORMAT_AAMVA = 1152;
inline constexpr int IDC_FORMAT_OTHERS = 1153;
// Track Setting
inline constexpr int IDC_TRACK1 = 1156;
inline constexpr int IDC_TRACK2 = 1157;
inline constexpr int IDC_TRACK3 = 1158;
// Output Method
inline constexpr int IDC_MATCHED = 1167;
inline constexpr int IDC_UNMATCHED = 1168;
// Data Edit
inline constexpr int IDC_EDIT_ENABLE = 1154;
inline constexpr int IDC_EDIT_DISABLE = 1155;
// The Formula list and its buttons
inline constexpr int IDC_FORMULA = 1149;
inline constexpr int IDC_KEYBOARD_REFERENCE = 1165;
inline constexpr int IDC_NEW_FIELD = 1166;
inline constexpr int IDC_ADD = 1159;
inline constexpr int IDC_EDIT = 1160;
inline constexpr int IDC_DELETE = 1161;
inline constexpr int IDC_CLEAR = 1162;
inline constexpr int IDC_TEST = 1163;
}  // namespace msr_edit_page

const ui::DialogTemplate& SettingsTemplate138();  // "General Settings"
const ui::DialogTemplate& SettingsTemplate139();  // "Pre/Postamble"
const ui::DialogTemplate& SettingsTemplate140();  // "RS232"
const ui::DialogTemplate& SettingsTemplate141();  // "Track Settings"
const ui::DialogTemplate& SettingsTemplate142();  // "Output Format"
const ui::DialogTemplate& SettingsTemplate143();  // "MSR Data Edit"

}  // namespace res
