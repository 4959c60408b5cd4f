// Dialog templates 138 to 143 of the reader settings sheet. Group boxes are
// placed so that they enclose the buttons listed after them, and nothing else
// overlaps. On the General Settings page the radio buttons of one box form
// one exclusive group; on the five other pages every radio button starts a
// group of its own, so checking one never clears another.
#include "console/res/settings_templates.h"

#include <string>
#include <utility>

namespace res {
namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;
using ui::Rect;

constexpr std::uint32_t kGroupBox = ui::CS_Group;
constexpr std::uint32_t kButton = ui::CS_Group | ui::CS_TabStop;
constexpr std::uint32_t kLoneRadio = ui::CS_Auto | ui::CS_Group | ui::CS_TabStop;
constexpr std::uint32_t kAutoCheck = ui::CS_Auto | ui::CS_Group | ui::CS_TabStop;
constexpr std::uint32_t kEdit = ui::CS_Border | ui::CS_TabStop | ui::CS_AutoHScroll | ui::CS_Group;
constexpr std::uint32_t kDropList = ui::CS_VScroll | ui::CS_TabStop | ui::CS_Group;

ControlTemplate Make(int id, ControlKind kind, std::string text, Rect r, std::uint32_t style)
{
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.rect = r;
    c.style = style;
    return c;
}

ControlTemplate Group(int id, std::string text, Rect r)
{
    return Make(id, ControlKind::GroupBox, std::move(text), r, kGroupBox);
}

ControlTemplate Label(std::string text, Rect r)
{
    return Make(ui::IDC_STATIC, ControlKind::Static, std::move(text), r, ui::CS_None);
}

ControlTemplate Button(int id, std::string text, Rect r, std::uint32_t extra = ui::CS_None)
{
    return Make(id, ControlKind::PushButton, std::move(text), r, kButton | extra);
}
ControlTemplate Radio(int id, std::string text, Rect r, std::uint32_t style = kLoneRadio)
{
    return Make(id, ControlKind::RadioButton, std::move(text), r, style);
}

DialogTemplate SheetPage(int id, const char* caption, int cx, int cy, std::uint32_t style = ui::DS_Child)
{
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = cx;
    t.cy = cy;
    t.style = style;
    return t;
}

struct RadioRow {
    int id;
    const char* text;
};

// A run of radio buttons stacked in a group box, 13 units apart; y is the
// line under the box's title, the first button sits 2 units below it. On the
// General Settings page the first starts the group and the rest join it.
void AddStacked(DialogTemplate& t, std::initializer_list<RadioRow> rows, int x, int y, int cx, bool exclusive)
{
    y += 2;
    bool first = true;
    for (const RadioRow& r : rows) {
        std::uint32_t style = kLoneRadio;
        if (exclusive && !first) {
            style = ui::CS_Auto;
        }
        t.controls.push_back(Radio(r.id, r.text, {x, y, cx, 10}, style));
        first = false;
        y += 13;
    }
}

DialogTemplate BuildGeneralSet()
{
    using namespace general_set_page;
    DialogTemplate t = SheetPage(IDD_PP_GENERAL_SET, "General Settings", 324, 183);
    auto& c = t.controls;
    c.push_back(Group(ui::IDC_STATIC, "MSR Reading", {7, 7, 130, 40}));
    AddStacked(t, {{IDC_READING_ENABLED, "MSR Reading Enabled"}, {IDC_READING_DISABLED, "MSR Reading Disabled"}}, 15,
               18, 114, true);
    c.push_back(Group(ui::IDC_STATIC, "Terminal Type", {7, 52, 130, 92}));
    AddStacked(t,
               {{IDC_TERMINAL_PC_AT, "IBM PC/AT"},
                {IDC_TERMINAL_PS2_25_30, "IBM PS/2, models 25,30"},
                {IDC_TERMINAL_PS2_50_60_80, "IBM PS/2, models 50,60,80"},
                {IDC_TERMINAL_PS2_70, "IBM PS/2, models 70"},
                {IDC_TERMINAL_MAC_ADB, "Macintosh with ADB"},
                {IDC_TERMINAL_RS232, "RS232 Interface"}},
               15, 63, 114, true);
    c.push_back(Group(ui::IDC_STATIC, "Deocding Method", {143, 7, 174, 66}));
    AddStacked(t,
               {{IDC_DECODE_RAW, "Raw Data, Not Decoded"},
                {IDC_DECODE_BOTH_DIRECTIONS, "Decoding In Two Swiping Direction"},
                {IDC_DECODE_ALONG, "Magnetic Head Move Along Encoding Way"},
                {IDC_DECODE_AGAINST, "Magnetic Head Move Against Encoding Way"}},
               151, 18, 160, true);
    c.push_back(Group(ui::IDC_STATIC, "Beep", {143, 78, 80, 53}));
    AddStacked(t, {{IDC_BEEP_OFF, "OFF"}, {IDC_BEEP_LOW, "LOW"}, {IDC_BEEP_HIGH, "HIGH"}}, 151, 89, 64, true);
    // Inter-Character Delay: two columns of three.
    c.push_back(Group(IDC_DELAY_GROUP, "Inter-Character Delay", {229, 78, 88, 53}));
    c.push_back(Radio(IDC_DELAY_2_MS, "2 ms", {235, 91, 38, 10}));
    c.push_back(Radio(IDC_DELAY_5_MS, "5 ms", {235, 104, 38, 10}, ui::CS_Auto));
    c.push_back(Radio(IDC_DELAY_10_MS, "10 ms", {235, 117, 38, 10}, ui::CS_Auto));
    c.push_back(Radio(IDC_DELAY_20_MS, "20 ms", {276, 91, 38, 10}, ui::CS_Auto));
    c.push_back(Radio(IDC_DELAY_50_MS, "50 ms", {276, 104, 38, 10}, ui::CS_Auto));
    c.push_back(Radio(IDC_DELAY_100_MS, "100 ms", {276, 117, 38, 10}, ui::CS_Auto));
    c.push_back(Button(IDC_DEFAULT, "Default  ", {7, 152, 60, 14}));
    c.push_back(Button(ui::ID_HELP, "Help", {73, 152, 50, 14}, ui::CS_Disabled));
    c.push_back(Button(IDC_KEYBOARD_REFERENCE, "Keyboard Reference", {129, 152, 80, 14}, ui::CS_Disabled));
    return t;
}

DialogTemplate BuildTerminator()
{
    using namespace terminator_page;
    DialogTemplate t = SheetPage(IDD_PP_TERMINATOR, "Pre/Postamble", 326, 204);
    auto& c = t.controls;
    c.push_back(Group(IDC_TERMINATOR_GROUP, "Terminator", {7, 7, 150, 70}));
    AddStacked(t,
               {{IDC_TERMINATOR_CR_LF, "Enter(CR/LF)"},
                {IDC_TERMINATOR_CR, "CR"},
                {IDC_TERMINATOR_LF, "LF"},
                {IDC_TERMINATOR_NONE, "None"}},
               15, 19, 134, false);
    c.push_back(Make(IDC_PREAMBLE_LABEL, ControlKind::Static, "Preamble:", {7, 88, 45, 8}, ui::CS_None));
    c.push_back(Make(IDC_PREAMBLE, ControlKind::Edit, "", {55, 86, 102, 12}, kEdit));
    c.push_back(Make(IDC_POSTAMBLE_LABEL, ControlKind::Static, "Postamble:", {167, 88, 45, 8}, ui::CS_None));
    c.push_back(Make(IDC_POSTAMBLE, ControlKind::Edit, "", {215, 86, 104, 12}, kEdit));
    c.push_back(Label("Non-Printable Char Input:", {7, 106, 150, 8}));
    c.push_back(Make(IDC_PREAMBLE_CHAR_INPUT, ControlKind::ComboBox, "", {7, 116, 150, 12}, kDropList));
    c.push_back(Label("Non-Printable Char Input:", {167, 106, 152, 8}));
    c.push_back(Make(IDC_POSTAMBLE_CHAR_INPUT, ControlKind::ComboBox, "", {167, 116, 152, 12}, kDropList));
    c.push_back(Button(IDC_KEYBOARD_REFERENCE, "Keyboard Reference", {7, 182, 80, 14}));
    c.push_back(Button(IDC_DEFAULT, "Default", {93, 182, 50, 14}));
    c.push_back(Button(ui::ID_HELP, "Help", {269, 182, 50, 14}));
    return t;
}

DialogTemplate BuildRS232Param()
{
    using namespace rs232_param_page;
    DialogTemplate t = SheetPage(IDD_PP_RS232_PARAM, "RS232", 326, 177);
    auto& c = t.controls;
    c.push_back(Group(IDC_BAUD_RATE_GROUP, "Baud Rate", {7, 7, 70, 66}));
    AddStacked(t,
               {{IDC_BAUD_2400, "2400"}, {IDC_BAUD_4800, "4800"}, {IDC_BAUD_9600, "9600"}, {IDC_BAUD_19200, "19200"}},
               15, 19, 55, false);
    c.push_back(Group(IDC_PARITY_GROUP, "Parity", {83, 7, 70, 79}));
    AddStacked(t,
               {{IDC_PARITY_ODD, "Odd"},
                {IDC_PARITY_EVEN, "Even"},
                {IDC_PARITY_MARK, "Mark"},
                {IDC_PARITY_SPACE, "Space"},
                {IDC_PARITY_NONE, "None"}},
               91, 19, 55, false);
    c.push_back(Group(IDC_DATA_BITS_GROUP, "Data Bits", {159, 7, 75, 40}));
    AddStacked(t, {{IDC_DATA_BITS_7, "7 Bits"}, {IDC_DATA_BITS_8, "8 Bits"}}, 167, 19, 60, false);
    c.push_back(Group(IDC_HANDSHAKING_GROUP, "Handshaking", {240, 7, 79, 40}));
    AddStacked(t, {{IDC_HANDSHAKING_XON_XOFF, "X-On/X-Off"}, {IDC_HANDSHAKING_RTS_CTS, "RTS/CTS"}}, 248, 19, 64, false);
    c.push_back(Group(ui::IDC_STATIC, "Stop Bits", {159, 52, 75, 40}));
    AddStacked(t, {{IDC_STOP_BITS_1, "1 Bit"}, {IDC_STOP_BITS_2, "2 Bit"}}, 167, 64, 60, false);
    c.push_back(Label("X-On(Decimal):", {240, 56, 58, 8}));
    c.push_back(Make(IDC_XON, ControlKind::Edit, "", {300, 54, 19, 12}, kEdit));
    c.push_back(Label("X-Off(Decimal):", {240, 74, 58, 8}));
    c.push_back(Make(IDC_XOFF, ControlKind::Edit, "", {300, 72, 19, 12}, kEdit));
    c.push_back(Button(IDC_DEFAULT, "Default  ", {7, 156, 60, 14}));
    c.push_back(Button(ui::ID_HELP, "Help", {269, 156, 50, 14}));
    return t;
}

DialogTemplate BuildTrackSet()
{
    using namespace track_set_page;
    DialogTemplate t = SheetPage(IDD_PP_TRACK_SET, "Track Settings", 320, 182, ui::DS_Child | ui::DS_Disabled);
    auto& c = t.controls;
    c.push_back(Group(ui::IDC_STATIC, "Track Select", {7, 7, 306, 62}));
    // Three rows inside the box.
    const int cols[] = {15, 110, 205};
    const RadioRow rows[3][3] = {
        {{IDC_TRACK1_ONLY, "Track1 Only"}, {IDC_TRACK2_ONLY, "Track2 Only"}, {IDC_TRACK3_ONLY, "Track3 Only"}},
        {{IDC_TRACKS_1_2, "Track1 And Track2"},
         {IDC_TRACKS_2_3, "Track2 And Track3"},
         {IDC_TRACKS_1_3, "Track1 And Track3"}},
        {{IDC_ALL_TRACKS, "All Three Tracks"}, {IDC_ANY_TRACK, "Any Track"}, {0, nullptr}},
    };
    int y = 21;
    for (const auto& row : rows) {
        for (int i = 0; i < 3; ++i) {
            if (row[i].text != nullptr) {
                c.push_back(Radio(row[i].id, row[i].text, {cols[i], y, 90, 10}));
            }
        }
        y += 15;
    }
    c.push_back(
        Make(IDC_SEND_SENTINELS, ControlKind::CheckBox, "Send Start/End Sentinel", {7, 78, 150, 10}, kAutoCheck));
    c.push_back(Make(IDC_TRACK2_ACCOUNT_ONLY, ControlKind::CheckBox, "Only Send Account Number For Track 2",
                     {7, 92, 180, 10}, kAutoCheck));
    c.push_back(Label("Select TrackSeparator:", {7, 110, 85, 8}));
    c.push_back(Make(IDC_TRACK_SEPARATOR, ControlKind::Edit, "", {95, 108, 40, 12}, kEdit));
    c.push_back(Label("Non-Printable Char Input:", {145, 110, 100, 8}));
    c.push_back(Make(IDC_SEPARATOR_CHAR_INPUT, ControlKind::ComboBox, "", {248, 108, 65, 12}, kDropList));
    c.push_back(Button(IDC_KEYBOARD_REFERENCE, "Keyboard Reference", {7, 160, 80, 14}));
    c.push_back(Button(IDC_DEFAULT, "Default", {93, 160, 50, 14}));
    c.push_back(Button(ui::ID_HELP, "Help", {263, 160, 50, 14}));
    return t;
}

DialogTemplate BuildOutputFmt()
{
    using namespace output_fmt_page;
    DialogTemplate t = SheetPage(IDD_PP_OUTPUT_FMT, "Output Format", 324, 180, ui::DS_Child | ui::DS_Disabled);
    auto& c = t.controls;
    c.push_back(Group(ui::IDC_STATIC, "Data Format", {7, 7, 110, 53}));
    AddStacked(t,
               {{IDC_FORMAT_QLR, "QLR Format"},
                {IDC_FORMAT_UVX, "UVX RS232 Format"},
                {IDC_FORMAT_MAGNOR, "Magnor RS232 Format"}},
               15, 19, 96, false);
    c.push_back(Group(ui::IDC_STATIC, "UVX LRC Option", {7, 65, 110, 40}));
    AddStacked(t, {{IDC_SEND_LRC, "Send  LRC"}, {IDC_NO_LRC, "Do Not Send LRC"}}, 15, 77, 96, false);
    // Magnor options: six untitled boxes, one pair of radios side by side in
    // each.
    c.push_back(Group(ui::IDC_STATIC, "Magnor Options", {123, 7, 194, 159}));
    const RadioRow pairs[6][2] = {
        {{IDC_UNBUFFERED, "Unbuffered mode"}, {IDC_BUFFERED, "Buffered mode"}},
        {{IDC_IR_COMMAND, "I/R command"}, {IDC_PLUS_MINUS_COMMAND, "+/- command"}},
        {{IDC_SEND_STX, "Send STX"}, {IDC_NO_STX, "Not send STX"}},
        {{IDC_SEND_ESC, "Send  ESC"}, {IDC_NO_ESC, "Not send ESC"}},
        {{IDC_SEND_CR, "Send CR"}, {IDC_NO_CR, "Not send CR"}},
        {{IDC_SEND_ETX, "Send ETX"}, {IDC_NO_ETX, "Not send ETX"}},
    };
    int y = 18;
    for (const auto& pair : pairs) {
        c.push_back(Group(ui::IDC_STATIC, "", {129, y, 182, 22}));
        c.push_back(Radio(pair[0].id, pair[0].text, {135, y + 8, 85, 10}));
        c.push_back(Radio(pair[1].id, pair[1].text, {223, y + 8, 85, 10}));
        y += 24;
    }
    c.push_back(Button(IDC_DEFAULT, "Default", {7, 140, 50, 14}));
    c.push_back(Button(ui::ID_HELP, "Help", {63, 140, 50, 14}));
    return t;
}

DialogTemplate BuildMSREdit()
{
    using namespace msr_edit_page;
    DialogTemplate t = SheetPage(IDD_PP_MSR_EDIT, "MSR Data Edit", 325, 180, ui::DS_Child | ui::DS_Disabled);
    auto& c = t.controls;
    c.push_back(Group(ui::IDC_STATIC, "Data Format", {7, 7, 100, 66}));
    AddStacked(t,
               {{IDC_FORMAT_CREDIT_CARD, "Credit Card"},
                {IDC_FORMAT_DMV, "DMV"},
                {IDC_FORMAT_AAMVA, "AAMVA"},
                {IDC_FORMAT_OTHERS, "Others"}},
               15, 19, 84, false);
    c.push_back(Group(ui::IDC_STATIC, "Track Setting", {113, 7, 100, 53}));
    c.push_back(Make(IDC_TRACK1, ControlKind::CheckBox, "Track1", {121, 21, 84, 10}, kAutoCheck));
    c.push_back(Make(IDC_TRACK2, ControlKind::CheckBox, "Track2", {121, 34, 84, 10}, kAutoCheck));
    c.push_back(Make(IDC_TRACK3, ControlKind::CheckBox, "Track3", {121, 47, 84, 10}, kAutoCheck | ui::CS_Disabled));
    c.push_back(Group(ui::IDC_STATIC, "Output Method", {219, 7, 99, 40}));
    AddStacked(t, {{IDC_MATCHED, "Matched"}, {IDC_UNMATCHED, "Unmatched"}}, 227, 19, 84, false);
    c.push_back(Group(ui::IDC_STATIC, "Data Edit", {219, 52, 99, 40}));
    AddStacked(t, {{IDC_EDIT_ENABLE, "Enable"}, {IDC_EDIT_DISABLE, "Disable"}}, 227, 64, 84, false);
    c.push_back(Label("Formula:", {7, 80, 100, 8}));
    c.push_back(Make(IDC_FORMULA, ControlKind::ListBox, "", {7, 90, 206, 66},
                     ui::CS_Notify | ui::CS_VScroll | ui::CS_Border | ui::CS_TabStop | ui::CS_Group));
    c.push_back(Button(IDC_KEYBOARD_REFERENCE, "Keyboard Reference", {219, 98, 99, 14}));
    c.push_back(Button(ui::ID_HELP, "Help", {7, 160, 50, 14}));
    c.push_back(Button(IDC_NEW_FIELD, "New Field", {219, 116, 48, 14}));
    c.push_back(Button(IDC_ADD, "Add", {270, 116, 48, 14}));
    c.push_back(Button(IDC_EDIT, "Edit", {219, 134, 48, 14}));
    c.push_back(Button(IDC_DELETE, "Delete", {270, 134, 48, 14}));
    c.push_back(Button(IDC_CLEAR, "Clear", {219, 152, 48, 14}));
    c.push_back(Button(IDC_TEST, "Test", {270, 152, 48, 14}, ui::CS_Disabled));
    return t;
}

}  // namespace

const DialogTemplate& SettingsTemplate138()
{
    static const DialogTemplate t = BuildGeneralSet();
    return t;
}

const DialogTemplate& SettingsTemplate139()
{
    static const DialogTemplate t = BuildTerminator();
    return t;
}

const DialogTemplate& SettingsTemplate140()
{
    static const DialogTemplate t = BuildRS232Param();
    return t;
}

const DialogTemplate& SettingsTemplate141()
{
    static const DialogTemplate t = BuildTrackSet();
    return t;
}

const DialogTemplate& SettingsTemplate142()
{
    static const DialogTemplate t = BuildOutputFmt();
    return t;
}

const DialogTemplate& SettingsTemplate143()
{
    static const DialogTemplate t = BuildMSREdit();
    return t;
}

}  // namespace res
