// The control's events as the console handles them, one table per handler:
// the event and the operator's answer -> the exact transcript (the put that
// re-arms data events, the reads, the page refresh, the Error Response
// dialog, the report lines and what the handler leaves behind the
// by-reference arguments); and events arriving while a modal box is up.
#include "console_session.h"

#include "console/pages/tab_page_parsed_data.h"
#include "console/pages/tab_page_track_data.h"
#include "console/res/dialogs_error.h"
#include "console/res/main_dialog_res.h"
#include "console/res/page_templates.h"
#include "dialogkit/application.h"
#include "strivo/com/ui_thread.h"
#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

namespace {

using com::Variant;
using consoletest::ConsoleTest;
using consoletest::DialogStep;
using consoletest::Lines;
using consoletest::Step;

const std::string kRefresh = "refresh";

TEST_F(ConsoleTest, DataEventShowsTheCardAtOnce)
{
    Run([&](CMsrTestDlg& d) {
        script->SetString(msrdisp::Track1Data, "B4111111111111111^DOE/JOHN^3012");
        script->SetString(msrdisp::Surname, "DOE");
        ClearTranscript();
        ASSERT_TRUE(script->Fire(msrdisp::DataEvent, {Variant::FromI4(0)}));
        EXPECT_EQ(Transcript(), (Lines{"event DataEvent(0)", "put DataEventEnabled = TRUE", kRefresh,
                                       "report OnMsrDataEvent:\tDataEvent is received."}));
        EXPECT_EQ(d.PageTrackData()->GetDlgItemText(res::track_data_page::IDC_TRACK1_DATA),
                  "B4111111111111111^DOE/JOHN^3012");
        EXPECT_EQ(d.PageParsedData()->GetDlgItemText(res::parsed_data_page::IDC_SURNAME), "DOE");
    });
}

// The Error Response dialog as the operator sees it when it opens.
const std::string kErrorDialog = "dialog \"Error Response\": [OK] \"There is some error. Please  select  from the "
                                 "following to continue:\" ( )Retry ( )Clear (*)Continue Input";

// One error event: the reporting type the control holds, the event's
// arguments, the operator's answer and the handler's transcript.
struct ErrorRow {
    const char* name;
    std::int32_t reportingType;
    std::int32_t rc;
    std::int32_t ext;
    std::int32_t locus;
    int click;    // radio to click first, 0 none
    bool escape;  // leave with Escape instead of OK
    Lines after;  // the transcript after the event line
};

// The card report: one line, written after the operator answered.
Lines Card(const char* code, std::int32_t response)
{
    return {"put DataEventEnabled = TRUE",
            "get ErrorReportingType",
            kRefresh,
            kErrorDialog,
            std::string("report OnMsrErrorEvent:\tErrorEvent is received.my messag\r\n\t\tResultCode = ") + code,
            "end ErrorEvent: &" + std::to_string(response)};
}

// The per-track report: the codes before the dialog, the locus and the
// response after it.
Lines Track(const std::string& codes, std::int32_t locus, const char* responseName, std::int32_t response)
{
    return {"put DataEventEnabled = TRUE",
            "get ErrorReportingType",
            kRefresh,
            "report OnMsrErrorEvent:\t\r\n\t\tResultCode = " + codes,
            kErrorDialog,
            "report OnMsrErrorEvent:\t\r\n\t\tErrorLocus = " + std::to_string(locus) +
                "\r\n\t\tErrorResponse = " + responseName,
            "end ErrorEvent: &" + std::to_string(response)};
}

TEST_F(ConsoleTest, ErrorEventTranscripts)
{
    using namespace res;
    const Lines untouched = {"put DataEventEnabled = TRUE", "get ErrorReportingType", "end ErrorEvent: &99"};
    const ErrorRow rows[] = {
        {"card, success, OK", MSR_ERT_CARD, 0, 0, 2, 0, false, Card("OPOS_SUCCESS", 13)},
        {"card, 114, retry", MSR_ERT_CARD, 114, 0x00CB00, 2, IDC_RESPONSE_RETRY, false, Card("OPOS_ else", 11)},
        {"card, 111, clear", MSR_ERT_CARD, 111, 0, 1, IDC_RESPONSE_CLEAR, false, Card("OPOS_ else", 12)},
        {"card, escape", MSR_ERT_CARD, 111, 0, 1, 0, true, Card("OPOS_ else", 13)},
        {"card, clear then escape", MSR_ERT_CARD, 0, 0, 4, IDC_RESPONSE_CLEAR, true, Card("OPOS_SUCCESS", 12)},
        {"track, success", MSR_ERT_TRACK, 0, 0, 2, 0, false, Track("OPOS_SUCCESS", 2, "OPOS_ER_CONTINUEINPUT", 13)},
        {"track, parity on track 2, retry", MSR_ERT_TRACK, 114, 203 << 8, 2, IDC_RESPONSE_RETRY, false,
         Track("\r\n\tTrac1 OPOS_SUCCESS\r\n\tTrac2 OPOS_EMSR_PARITY\r\n\tTrac3 OPOS_SUCCESS\r\n\tTrac4 OPOS_SUCCESS",
               2, "OPOS_ER_RETRY", 11)},
        {"track, every byte kind", MSR_ERT_TRACK, 114, static_cast<std::int32_t>(0xFFCCCAC9u), 1, IDC_RESPONSE_CLEAR,
         false,
         Track(
             "\r\n\tTrac1 OPOS_EMSR_START\r\n\tTrac2 OPOS_EMSR_END\r\n\tTrac3 OPOS_EMSR_LRC\r\n\tTrac4 OPOS_E_FAILURE",
             1, "OPOS_ER_CLEAR", 12)},
        {"track, unnamed bytes", MSR_ERT_TRACK, 114, 0x01C8CD05, 3, 0, false,
         Track(
             "\r\n\tTrac1 OPOS_E_FAILURE\r\n\tTrac2 OPOS_E_FAILURE\r\n\tTrac3 OPOS_E_FAILURE\r\n\tTrac4 OPOS_E_FAILURE",
             3, "OPOS_ER_CONTINUEINPUT", 13)},
        {"track, 111 ignores ext", MSR_ERT_TRACK, 111, 203, -7, 0, true,
         Track("OPOS_ ELSE", -7, "OPOS_ER_CONTINUEINPUT", 13)},
        {"track, retry then escape", MSR_ERT_TRACK, 0, 0, 4, IDC_RESPONSE_RETRY, true,
         Track("OPOS_SUCCESS", 4, "OPOS_ER_RETRY", 11)},
        {"reporting type 2 untouched", 2, 114, 203, 2, 0, false, untouched},
        {"reporting type -1 untouched", -1, 0, 0, 2, 0, false, untouched},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        ResetControl();
        script->SetI4(msrdisp::ErrorReportingType, row.reportingType);
        std::vector<Step> answers;
        if (row.reportingType == MSR_ERT_CARD || row.reportingType == MSR_ERT_TRACK) {
            answers.push_back(DialogStep(IDD_ERROR_RESPONSE, [&](ui::ModalView& v) {
                if (row.click != 0) {
                    v.Click(row.click);
                }
                if (row.escape) {
                    v.PressEscape();
                } else {
                    v.Click(ui::IDOK);
                }
            }));
        }
        Lines transcript;
        Run(
            [&](CMsrTestDlg&) {
                ClearTranscript();
                std::int32_t response = 99;
                ASSERT_TRUE(script->Fire(msrdisp::ErrorEvent, {Variant::FromI4(row.rc), Variant::FromI4(row.ext),
                                                               Variant::FromI4(row.locus), Variant::RefI4(&response)}));
                transcript = Transcript();
            },
            answers);
        Lines want = {"event ErrorEvent(" + std::to_string(row.rc) + ", " + std::to_string(row.ext) + ", " +
                      std::to_string(row.locus) + ", &99)"};
        want.insert(want.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(transcript, want);
    }
}

TEST_F(ConsoleTest, StatusUpdateAndDirectIOTranscripts)
{
    struct Row {
        std::int32_t data;
        const char* name;  // null: no line
    };
    const Row rows[] = {
        {2000, nullptr},
        {2001, "OPOS_SUE_POWER_ONLINE"},
        {2002, "OPOS_SUE_POWER_OFF"},
        {2003, "OPOS_SUE_POWER_OFFLINE"},
        {2004, "OPOS_SUE_POWER_OFF_OFFLINE"},
        {2005, nullptr},
        {-2001, nullptr},
    };
    Run(
        [&](CMsrTestDlg&) {
            for (const Row& row : rows) {
                SCOPED_TRACE(row.data);
                ClearTranscript();
                ASSERT_TRUE(script->Fire(msrdisp::StatusUpdateEvent, {Variant::FromI4(row.data)}));
                Lines want = {"event StatusUpdateEvent(" + std::to_string(row.data) + ")", kRefresh};
                if (row.name != nullptr) {
                    want.push_back(
                        std::string("report OnMsrStatusUpdateEvent:\tStatusUpdateEvent is received.\r\n\t\tData = ") +
                        row.name);
                }
                EXPECT_EQ(Transcript(), want);
            }

            // DirectIOEvent: the values behind the references stay as they were.
            ClearTranscript();
            std::int32_t data = 4711;
            com::OleString text = com::OleFromNarrow("keep me");
            ASSERT_TRUE(script->Fire(msrdisp::DirectIOEvent,
                                     {Variant::FromI4(-3), Variant::RefI4(&data), Variant::RefBstr(&text)}));
            EXPECT_EQ(Transcript(),
                      (Lines{"event DirectIOEvent(-3, &4711, &\"keep me\")", kRefresh,
                             "report OnMsrDirectIOEvent:\tDirectIOEvent is received.\r\n\t\tEventNumber = -3",
                             "end DirectIOEvent: &4711, &\"keep me\""}));

            // Unknown DISPIDs and short argument lists do no harm.
            ClearTranscript();
            ASSERT_TRUE(script->Fire(4, {Variant::FromI4(1)}));
            ASSERT_TRUE(script->Fire(99, {}));
            ASSERT_TRUE(script->Fire(msrdisp::ErrorEvent, {}));  // reporting type 0: the dialog, answered below
            EXPECT_EQ(
                Transcript(),
                (Lines{"event #4(1)", "event #99()", "event ErrorEvent()", "put DataEventEnabled = TRUE",
                       "get ErrorReportingType", kRefresh, kErrorDialog,
                       "report OnMsrErrorEvent:\tErrorEvent is received.my messag\r\n\t\tResultCode = OPOS_SUCCESS"}));
        },
        {DialogStep(res::IDD_ERROR_RESPONSE, [](ui::ModalView& v) { v.Click(ui::IDOK); })});
}

TEST_F(ConsoleTest, TempButtonFiresTwoHandlers)
{
    Run([&](CMsrTestDlg& d) {
        ClearTranscript();
        d.SendCommand(res::IDC_TEMP);
        EXPECT_EQ(Transcript(),
                  (Lines{kRefresh,
                         "report OnMsrStatusUpdateEvent:\tStatusUpdateEvent is received.\r\n\t\tData = "
                         "OPOS_SUE_POWER_OFF_OFFLINE",
                         kRefresh, "report OnMsrDirectIOEvent:\tDirectIOEvent is received.\r\n\t\tEventNumber = 100"}));
    });
}

// An event that arrives while a command waits in its message box is handled
// at once; its lines fall between the command's.
TEST_F(ConsoleTest, EventDuringMessageBoxIsHandledInBetween)
{
    Run(
        [&](CMsrTestDlg& d) {
            script->SetMethodResultCode(msrdisp::Open, 0);
            ui::act::Click(d, res::IDC_OPEN);
            script->SetMethodResultCode(msrdisp::ClaimDevice, OPOS_E_ILLEGAL);
            ClearTranscript();
            ui::act::Click(d, res::IDC_CLAIM);
            EXPECT_EQ(Transcript(),
                      (Lines{"call ClaimDevice(1000)", "get ResultCode", kRefresh,
                             "box: Fails to get the exclusive right for the device.", "event DataEvent(0)",
                             "put DataEventEnabled = TRUE", kRefresh, "report OnMsrDataEvent:\tDataEvent is received.",
                             "report Claim:\tFailed!\r\n\t\t ErrorCode = OPOS_E_ILLEGAL"}));
        },
        {[&](ui::ModalView& box) {
            // The control posts its event to the user-interface thread; the
            // box's own loop delivers it.
            com::PostToUiThread([this] { script->Fire(msrdisp::DataEvent, {Variant::FromI4(0)}); });
            ui::PumpEvents(20);
            box.ClickButton("OK");
        }});
}

}  // namespace
