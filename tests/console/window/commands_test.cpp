// The setter commands and the device lifecycle commands, one table each:
// the control's answers -> the exact transcript of the command (calls on the
// control, page refreshes, message boxes and dialogs, report lines, the
// refresh timer) and the open/claimed state it leaves.
#include "console_session.h"

#include "console/pages/tab_page_control.h"
#include "console/res/dialogs_health.h"
#include "console/res/main_dialog_res.h"
#include "console/res/page_templates.h"
#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

namespace {

using consoletest::ConsoleTest;
using consoletest::DialogStep;
using consoletest::Lines;
using consoletest::MethodAnswer;
using consoletest::ResultCodeOf;
using consoletest::Returns;
using consoletest::Step;
using Setter = std::int32_t (CMsrTestDlg::*)(std::int32_t);

const std::string kRefresh = "refresh";

// ---- setters ---------------------------------------------------------------

struct SetterRow {
    const char* name;
    Setter setter;
    std::int32_t dispid;
    bool boolean;
};

const SetterRow kSetters[] = {
    {"SetAutoDisable", &CMsrTestDlg::SetAutoDisable, msrdisp::AutoDisable, true},
    {"SetDeviceEnabled", &CMsrTestDlg::SetDeviceEnabled, msrdisp::DeviceEnabled, true},
    {"SetFreezeEvents", &CMsrTestDlg::SetFreezeEvents, msrdisp::FreezeEvents, true},
    {"SetDataEventEnabled", &CMsrTestDlg::SetDataEventEnabled, msrdisp::DataEventEnabled, true},
    {"SetPowerNotify", &CMsrTestDlg::SetPowerNotify, msrdisp::PowerNotify, false},
    {"SetDecodeData", &CMsrTestDlg::SetDecodeData, msrdisp::DecodeData, true},
    {"SetParseDecodeData", &CMsrTestDlg::SetParseDecodeData, msrdisp::ParseDecodeData, true},
    {"SetTransmitSentinels", &CMsrTestDlg::SetTransmitSentinels, msrdisp::TransmitSentinels, true},
    {"SetTracksToRead", &CMsrTestDlg::SetTracksToRead, msrdisp::TracksToRead, false},
    {"SetErrorReportingType", &CMsrTestDlg::SetErrorReportingType, msrdisp::ErrorReportingType, false},
    {"SetBinaryConversion", &CMsrTestDlg::SetBinaryConversion, msrdisp::BinaryConversion, false},
};

// Each setter puts its property once, reads ResultCode right after, then
// refreshes all pages unless the code is 101, and only then reports under
// its own name; it returns the code.
TEST_F(ConsoleTest, SetterTranscripts)
{
    struct RcRow {
        std::int32_t rc;
        bool refresh;
        const char* text;
    };
    const RcRow codes[] = {
        {0, true, "Succeeded!"},
        {OPOS_E_CLOSED, false, "Failed!\r\n\t\t ErrorCode = OPOS_E_CLOSED"},
        {OPOS_E_ILLEGAL, true, "Failed!\r\n\t\t ErrorCode = OPOS_E_ILLEGAL"},
        {OPOS_E_EXTENDED, true, "Failed!\r\n\t\t ErrorCode = OPOS_E_EXTENDED\r\n\t\t ErrorCodeExtended = 0"},
    };
    Run([&](CMsrTestDlg& d) {
        for (const SetterRow& s : kSetters) {
            for (const RcRow& c : codes) {
                SCOPED_TRACE(std::string(s.name) + " rc " + std::to_string(c.rc));
                script->SetPutResult(s.dispid, c.rc);
                ClearTranscript();

                const std::int32_t value = s.boolean ? 1 : 3;
                EXPECT_EQ((d.*s.setter)(value), c.rc);

                const std::string property = testsupport::DispidName(s.dispid);
                Lines want = {"put " + property + " = " + (s.boolean ? "TRUE" : "3"), "get ResultCode"};
                if (c.refresh) {
                    want.push_back(kRefresh);
                }
                want.push_back(std::string("report ") + s.name + ":\t" + c.text);
                EXPECT_EQ(Transcript(), want);
            }
        }
    });
}

// ---- lifecycle ---------------------------------------------------------------

// One run of a lifecycle command: the state it starts from, how the control
// answers, and what must follow.
struct CommandRow {
    const char* name;
    bool opened;   // before: a successful Open (so the refresh timer runs)
    bool claimed;  // before: a successful Claim; while closed, the flag alone
    std::vector<MethodAnswer> answers;
    Lines transcript;
    int openedAfter;
    int claimedAfter;
    // The operator's answers to modals other than message boxes; every
    // message box of the transcript is answered with OK.
    std::vector<Step> steps = {};
    // What ResultCode reads after a put (dispid, code).
    std::vector<std::pair<std::int32_t, std::int32_t>> putResults = {};
};

class CommandTest : public ConsoleTest {
protected:
    void RunTable(int button, const std::vector<CommandRow>& rows)
    {
        for (const CommandRow& row : rows) {
            SCOPED_TRACE(row.name);
            ResetControl();
            script->SetI4(msrdisp::TracksToRead, MSR_TR_1 | MSR_TR_2 | MSR_TR_3);
            std::vector<Step> answers = row.steps;
            for (const std::string& line : row.transcript) {
                if (line.starts_with("box")) {
                    answers.push_back(testsupport::ClickOk());
                }
            }
            Lines transcript;
            int opened = -1;
            int claimed = -1;
            Run(
                [&](CMsrTestDlg& d) {
                    if (row.opened) {
                        script->SetMethodResultCode(msrdisp::Open, 0);
                        ui::act::Click(d, res::IDC_OPEN);
                        ASSERT_EQ(d.m_bOpened, 1);
                    }
                    if (row.claimed && row.opened) {
                        script->SetMethodResultCode(msrdisp::ClaimDevice, 0);
                        ui::act::Click(d, res::IDC_CLAIM);
                        ASSERT_EQ(d.m_bClaimed, 1);
                    } else if (row.claimed) {
                        d.m_bClaimed = 1;
                    }
                    consoletest::Apply(*script, row.answers);
                    for (const auto& [dispid, rc] : row.putResults) {
                        script->SetPutResult(dispid, rc);
                    }
                    ClearTranscript();
                    ui::act::Click(d, button);
                    transcript = Transcript();
                    opened = d.m_bOpened;
                    claimed = d.m_bClaimed;
                },
                answers);
            EXPECT_EQ(transcript, row.transcript);
            EXPECT_EQ(opened, row.openedAfter);
            EXPECT_EQ(claimed, row.claimedAfter);
        }
    }
};

const std::string kMustOpen = "box: You must open the device at first!";

Lines Join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST_F(CommandTest, Open)
{
    using namespace msrdisp;
    // clang-format off
    const Lines opened = {"call Open(\"QuellorUSBMiniMSR\")", "get ResultCode", "timer 10 start 1000ms",
                          "get TracksToRead", "put TracksToRead = 3", "get ResultCode"};
    // clang-format on
    auto fails = [](const char* name) {
        Lines lines = {"call Open(\"QuellorUSBMiniMSR\")", "get ResultCode",
                       "box: This device has not been registered, or cannot use.", "report Open:\tFailed!"};
        if (name != nullptr) {
            lines.push_back(std::string("report Open:\t") + name);
        }
        return lines;
    };
    // clang-format off
    RunTable(res::IDC_OPEN,
             {
                 {"success", false, false, {ResultCodeOf(Open, 0)},
                  Join({opened,
                        {kRefresh, "report SetTracksToRead:\tSucceeded!", "put DataEventEnabled = TRUE",
                         "report Open:\tSucceeded!"}}),
                  1, 0},
                 {"success, tracks refused as closed", false, false, {ResultCodeOf(Open, 0)},
                  Join({opened,
                        {"report SetTracksToRead:\tFailed!\r\n\t\t ErrorCode = OPOS_E_CLOSED",
                         "put DataEventEnabled = TRUE", "report Open:\tSucceeded!"}}),
                  1, 0, {}, {{TracksToRead, OPOS_E_CLOSED}}},
                 {"already open", true, false, {ResultCodeOf(Open, 0)}, {}, 1, 0},
                 {"fails 104", false, false, {ResultCodeOf(Open, 104)}, fails("OPOS_E_NOSERVICE"), 0, 0},
                 {"fails 101", false, false, {ResultCodeOf(Open, 101)}, fails("OPOS_E_CLOSED"), 0, 0},
                 {"fails 114", false, false, {ResultCodeOf(Open, 114)}, fails("OPOS_E_EXTENDED"), 0, 0},
                 {"fails 100", false, false, {ResultCodeOf(Open, 100)}, fails("OPOSERR"), 0, 0},
                 {"fails 200", false, false, {ResultCodeOf(Open, 200)}, fails("OPOSERREXT"), 0, 0},
                 {"fails 115", false, false, {ResultCodeOf(Open, 115)}, fails(nullptr), 0, 0},
                 {"fails -1", false, false, {ResultCodeOf(Open, -1)}, fails(nullptr), 0, 0},
             });
    // clang-format on
}

TEST_F(CommandTest, Claim)
{
    using namespace msrdisp;
    const Lines call = {"call ClaimDevice(1000)", "get ResultCode", kRefresh};
    const std::string noRight = "box: Fails to get the exclusive right for the device.";
    // clang-format off
    RunTable(res::IDC_CLAIM,
             {
                 {"not open", false, false, {ResultCodeOf(ClaimDevice, 0)}, {kMustOpen}, 0, 0},
                 {"success", true, false, {ResultCodeOf(ClaimDevice, 0)},
                  Join({call, {"report Claim:\tSucceeded!"}}), 1, 1},
                 {"already claimed", true, true, {ResultCodeOf(ClaimDevice, 0)}, {}, 1, 1},
                 {"fails 107", true, false, {ResultCodeOf(ClaimDevice, 107)},
                  Join({call,
                        {"box:  Connect The Msr Reader To Computer !",
                         "report Claim:\tFailed!\r\n\t\t ErrorCode = OPOS_E_NOHARDWARE"}}),
                  1, 0},
                 {"fails 106", true, false, {ResultCodeOf(ClaimDevice, 106)},
                  Join({call, {noRight, "report Claim:\tFailed!\r\n\t\t ErrorCode = OPOS_E_ILLEGAL"}}), 1, 0},
                 {"fails 114", true, false, {ResultCodeOf(ClaimDevice, 114)},
                  Join({call,
                        {noRight, "report Claim:\tFailed!\r\n\t\t ErrorCode = OPOS_E_EXTENDED\r\n\t\t "
                                  "ErrorCodeExtended = 0"}}),
                  1, 0},
                 {"fails 300", true, false, {ResultCodeOf(ClaimDevice, 300)},
                  Join({call, {noRight, "report Claim:\tFailed!"}}), 1, 0},
             });
    // clang-format on
}

TEST_F(CommandTest, Release)
{
    using namespace msrdisp;
    const Lines call = {"call ReleaseDevice()", kRefresh};
    // clang-format off
    RunTable(res::IDC_RELEASE,
             {
                 {"not open", false, true, {Returns(ReleaseDevice, 0)}, {kMustOpen}, 0, 1},
                 {"success", true, true, {Returns(ReleaseDevice, 0)}, Join({call, {"report Release:\tSucceeded!"}}),
                  1, 0},
                 {"unclaimed still calls", true, false, {Returns(ReleaseDevice, 0)},
                  Join({call, {"report Release:\tSucceeded!"}}), 1, 0},
                 {"not claimed 103", true, true, {Returns(ReleaseDevice, 103)},
                  Join({call, {"report Release:\tFailed!\r\n\t\t ErrorCode = OPOS_E_NOTCLAIMED"}}), 1, 1},
                 {"fails 111", true, true, {Returns(ReleaseDevice, 111)},
                  Join({call,
                        {"box: Could not Release the exclusive right of the device. Some error occurs! ",
                         "report Release:\tFailed!"}}),
                  1, 1},
             });
    // clang-format on
}

TEST_F(CommandTest, Close)
{
    using namespace msrdisp;
    const Lines head = {"report Close:\t...", "put DeviceEnabled = FALSE", "report Close:\tSet DeviceEnabled to FALSE;",
                        "report Close:\tRelease..."};
    const Lines released = {"call ReleaseDevice()", kRefresh, "report Release:\tSucceeded!"};
    const Lines closed = {"call Close()", "timer 10 stop", "get State", "get DataEventEnabled",
                          "report Close:\tSucceeded!"};
    const Lines closeFails = {"call Close()", "box: Could not close the device. Some error occurs!", kRefresh,
                              "report Close:\tFailed!"};
    // clang-format off
    RunTable(res::IDC_CLOSE,
             {
                 {"not open", false, false, {Returns(Close, 0)}, {kMustOpen}, 0, 0},
                 {"unclaimed", true, false, {Returns(Close, 0)}, Join({head, closed}), 0, 0},
                 {"claimed", true, true, {Returns(ReleaseDevice, 0), Returns(Close, 0)},
                  Join({head, released, closed}), 0, 0},
                 // A successful close ends the claim even when the release
                 // before it failed: nothing is claimed after a reopen.
                 {"release answers 103, close succeeds", true, true, {Returns(ReleaseDevice, 103), Returns(Close, 0)},
                  Join({head,
                        {"call ReleaseDevice()", kRefresh,
                         "report Release:\tFailed!\r\n\t\t ErrorCode = OPOS_E_NOTCLAIMED"},
                        closed}),
                  0, 0},
                 {"release fails, close succeeds", true, true, {Returns(ReleaseDevice, 111), Returns(Close, 0)},
                  Join({head,
                        {"call ReleaseDevice()", kRefresh,
                         "box: Could not Release the exclusive right of the device. Some error occurs! ",
                         "report Release:\tFailed!"},
                        closed}),
                  0, 0},
                 // The timer keeps running after a failed close.
                 {"close fails", true, false, {Returns(Close, 111)}, Join({head, closeFails}), 1, 0},
                 {"claimed, close fails", true, true, {Returns(ReleaseDevice, 0), Returns(Close, 111)},
                  Join({head, released, closeFails}), 1, 0},
             });
    // clang-format on
}

TEST_F(CommandTest, ClearInput)
{
    using namespace msrdisp;
    const Lines call = {"call ClearInput()", kRefresh};
    // clang-format off
    RunTable(res::IDC_CLEAR_INPUT,
             {
                 {"not open", false, false, {Returns(ClearInput, 0)}, {kMustOpen}, 0, 0},
                 {"success", true, false, {Returns(ClearInput, 0)}, Join({call, {"report ClearInput:\tSucceeded!"}}),
                  1, 0},
                 {"fails 105", true, false, {Returns(ClearInput, 105)},
                  Join({call, {"report ClearInput:\tFailed!\r\n\t\t ErrorCode = OPOS_E_DISABLED"}}), 1, 0},
             });
    // clang-format on
}

// The level dialog as the operator sees it when it opens.
const std::string kHealthDialog = "dialog \"Check Health Level\": [OK] \"Please select the level of  the  "
                                  "CheckHealth Level:\" (*)Internal ( )External ( )InterActive";

// An answer to the level dialog: the radio buttons clicked, then OK, Enter
// or Escape.
Step Levels(std::vector<int> clicks, const char* end = "OK")
{
    return DialogStep(res::IDD_HEALTH_LEVEL, [clicks, end = std::string(end)](ui::ModalView& v) {
        for (int id : clicks) {
            v.Click(id);
        }
        if (end == "Escape") {
            v.PressEscape();
        } else if (end == "Enter") {
            v.PressEnter();
        } else {
            v.Click(ui::IDOK);
        }
    });
}

TEST_F(CommandTest, CheckHealth)
{
    using namespace msrdisp;
    auto checked = [](int level, const char* name, const char* outcome, const char* result) {
        return Lines{kHealthDialog, "call CheckHealth(" + std::to_string(level) + ")", kRefresh,
                     std::string("report CheckHealth:\tLevel = ") + name + "\t" + outcome,
                     std::string("report CheckHealth:\t") + result};
    };
    // clang-format off
    RunTable(res::IDC_CHECK_HEALTH,
             {
                 {"not open", false, false, {Returns(CheckHealth, 0)}, {kMustOpen}, 0, 0},
                 {"OK untouched", true, false, {Returns(CheckHealth, 0)},
                  checked(1, "INTERNAL", "Succeeded!", "Succeeded!"), 1, 0, {Levels({})}},
                 {"Enter untouched", true, false, {Returns(CheckHealth, 0)},
                  checked(1, "INTERNAL", "Succeeded!", "Succeeded!"), 1, 0, {Levels({}, "Enter")}},
                 {"external", true, false, {Returns(CheckHealth, 0)},
                  checked(2, "EXTERNAL", "Succeeded!", "Succeeded!"), 1, 0, {Levels({res::IDC_LEVEL_EXTERNAL})}},
                 {"interactive fails", true, false, {Returns(CheckHealth, 111)},
                  checked(3, "INTERACTIVE", "Failed!", "Failed!\r\n\t\t ErrorCode = OPOS_E_FAILURE"), 1, 0,
                  {Levels({res::IDC_LEVEL_INTERACTIVE})}},
                 {"back to internal", true, false, {Returns(CheckHealth, 0)},
                  checked(1, "INTERNAL", "Succeeded!", "Succeeded!"), 1, 0,
                  {Levels({res::IDC_LEVEL_EXTERNAL, res::IDC_LEVEL_INTERNAL})}},
                 {"escape calls nothing", true, false, {Returns(CheckHealth, 0)}, {kHealthDialog}, 1, 0,
                  {Levels({res::IDC_LEVEL_EXTERNAL}, "Escape")}},
             });
    // clang-format on
}

// The text that the control keeps from a check reaches the Control page
// with the refresh that follows the check.
TEST_F(ConsoleTest, CheckHealthTextShownAfterTheCheck)
{
    Run(
        [&](CMsrTestDlg& d) {
            script->SetMethodResultCode(msrdisp::Open, 0);
            ui::act::Click(d, res::IDC_OPEN);
            script->SetMethodReturns(msrdisp::CheckHealth, 0);
            script->SetHook([&](const testsupport::RecordedCall& call) {
                if (call.dispid == msrdisp::CheckHealth) {
                    script->SetString(msrdisp::CheckHealthText, "Internal HCheck: Successful");
                }
            });
            ui::act::Click(d, res::IDC_CHECK_HEALTH);
            EXPECT_EQ(d.PageControl()->GetDlgItemText(res::control_page::IDC_CHECK_HEALTH_TEXT),
                      "Internal HCheck: Successful");
            script->SetHook(nullptr);
        },
        {Levels({})});
}

}  // namespace
