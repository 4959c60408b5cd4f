// Whole sessions of the console over the real control and the simulated
// reader, driven as an operator: a card read and shown, a bad swipe answered
// in the Error Response dialog, Close and the saved report; a driver's
// licence's three tracks; FreezeEvents holding the data event back; and the
// refresh timer picking up a change that fires no event.
#include "integration_session.h"

#include "console/pages/tab_page_track_control.h"
#include "console/res/dialogs_error.h"
#include "dialogkit/application.h"
#include "dialogkit/operator.h"
#include "strivo/msr/opos_constants.h"

#include <chrono>

namespace integration {
namespace {

constexpr int kEventWaitMs = 3000;

TEST_F(IntegrationTest, WholeSessionReadsCardAnswersBadSwipeClosesAndSavesReport)
{
    const opos::TestCard& card = Card(0);
    const std::filesystem::path saved = dir_ / "out" / "session.txt";
    std::string savedReport;

    const Step answerError = [&](ui::ModalView& v) {
        EXPECT_EQ(v.TemplateId(), res::IDD_ERROR_RESPONSE);
        // The first entry of the error is written before the operator is asked.
        EXPECT_TRUE(ReportHas("OnMsrErrorEvent", "\r\n\t\tResultCode = \r\n\tTrac1 OPOS_SUCCESS")) << Report();
        v.Click(res::IDC_RESPONSE_CLEAR);
        v.Click(ui::IDOK);
    };
    const Step saveFile = [&](ui::ModalView& v) {
        EXPECT_EQ(v.Kind(), ui::ModalKind::FileDialog);
        v.AcceptFileName(saved.string());
    };

    Run(
        [&](CMsrTestDlg& d) {
            OpenClaimEnable();

            // A good card: the data pages show it as soon as the event has
            // been handled, long before the next refresh tick.
            const auto swiped = reader->Swipe(card);
            ASSERT_TRUE(swiped.read) << swiped.error;
            ASSERT_TRUE(WaitUntil([&] { return ReportHas("OnMsrDataEvent", "DataEvent is received."); }, kEventWaitMs))
                << Report();
            ui::Dialog* trackData = d.Page(CMsrTestDlg::kTrackData);
            ui::Dialog* parsed = d.Page(CMsrTestDlg::kParsedData);
            EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), card.tracks[0]);
            EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK2_DATA), card.tracks[1]);
            EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_ACCOUNT_NUMBER), "4111111111111111");
            EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_SURNAME), "PUBLIC");
            EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_FIRST_NAME), "JOHN");
            EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_EXPIRATION_DATE), "2912");
            EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_SERVICE_CODE), "101");
            EXPECT_EQ(CountEntries("OnMsrDataEvent", "DataEvent is received."), 1);

            // Errors per track, then a parity fault on track 2.
            ChooseErrorReportingType(1);
            ASSERT_TRUE(ReportHas("SetErrorReportingType", "Succeeded!")) << Report();
            const auto bad = reader->BadSwipe(card, opos::BadSwipeKind::Parity, 2);
            ASSERT_TRUE(bad.read) << bad.error;
            ASSERT_TRUE(WaitUntil([&] { return ReportHas("OnMsrErrorEvent", "\r\n\t\tErrorLocus"); }, kEventWaitMs))
                << Report();
            const std::string errorEntries =
                "T\tOnMsrErrorEvent:\t\r\n\t\tResultCode = \r\n\tTrac1 OPOS_SUCCESS\r\n\tTrac2 OPOS_EMSR_PARITY"
                "\r\n\tTrac3 OPOS_SUCCESS\r\n\tTrac4 OPOS_SUCCESS\r\n"
                "T\tOnMsrErrorEvent:\t\r\n\t\tErrorLocus = 2\r\n\t\tErrorResponse = OPOS_ER_CLEAR\r\n";
            EXPECT_NE(Report().find(errorEntries), std::string::npos) << Report();
            // The track read well comes with the error; the bad one is empty.
            EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), card.tracks[0]);
            EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK2_DATA), "");
            EXPECT_EQ(CountEntries("OnMsrDataEvent", ""), 1);

            // Close: disable, release, close, in this order at the end.
            Press(res::IDC_CLOSE);
            const std::string closeEntries =
                "T\tClose:\t...\r\nT\tClose:\tSet DeviceEnabled to FALSE;\r\nT\tClose:\tRelease...\r\n"
                "T\tRelease:\tSucceeded!\r\nT\tClose:\tSucceeded!\r\n";
            const std::string report = Report();
            ASSERT_GE(report.size(), closeEntries.size());
            EXPECT_EQ(report.substr(report.size() - closeEntries.size()), closeEntries) << report;
            EXPECT_FALSE(reader->IsOpen());
            EXPECT_EQ(d.m_bOpened, 0);
            EXPECT_EQ(d.m_bClaimed, 0);

            // The saved file holds the report box's exact bytes.
            Press(res::IDC_SAVE_REPORT);
            savedReport = d.GetDlgItemText(res::IDC_REPORT);
        },
        {answerError, saveFile});

    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(savedReport.empty());
    EXPECT_EQ(ReadBytes(saved), savedReport);
}

// The built-in driver's licence read with tracks 1, 2 and 3 chosen in the
// TracksToRead list (Open leaves track 3 out): the Track Data page shows the
// three tracks (track 3 recorded in the alphanumeric set), and the Parsed
// Data page's bank fields stay empty.
TEST_F(IntegrationTest, LicenceShowsItsThreeTracks)
{
    const opos::TestCard& licence = Card(5);
    Run([&](CMsrTestDlg& d) {
        OpenClaimEnable();
        constexpr std::int32_t kTracks123 = MSR_TR_1 | MSR_TR_2 | MSR_TR_3;
        ui::act::SelectTab(d, res::IDC_PROPERTY_TAB, CMsrTestDlg::kTrackControl);
        ui::act::SelectComboItem(*d.Page(CMsrTestDlg::kTrackControl), track_control_ids::IDC_TRACKS_TO_READ,
                                 CTabPageTrackControl::TracksToReadIndex(kTracks123));
        ASSERT_TRUE(ReportHas("SetTracksToRead", "Succeeded!")) << Report();
        ASSERT_EQ(d.m_msr.GetTracksToRead(), kTracks123);
        const auto swiped = reader->Swipe(licence);
        ASSERT_TRUE(swiped.read) << swiped.error;
        ASSERT_TRUE(WaitUntil([&] { return ReportHas("OnMsrDataEvent", "DataEvent is received."); }, kEventWaitMs))
            << Report();
        ui::Dialog* trackData = d.Page(CMsrTestDlg::kTrackData);
        EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), licence.tracks[0]);
        EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK2_DATA), licence.tracks[1]);
        EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK3_DATA), licence.tracks[2]);
        ui::Dialog* parsed = d.Page(CMsrTestDlg::kParsedData);
        EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_ACCOUNT_NUMBER), "");
        EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_SURNAME), "");
        EXPECT_EQ(parsed->GetDlgItemText(parsed_data_ids::IDC_EXPIRATION_DATE), "");
        EXPECT_EQ(d.m_msr.GetCardType(), "AAMVA");
        Press(res::IDC_CLOSE);
    });
}

TEST_F(IntegrationTest, FreezeEventsHoldsTheDataEventUntilCleared)
{
    const opos::TestCard& card = Card(2);
    Run([&](CMsrTestDlg& d) {
        OpenClaimEnable();
        TickControlPage(control_ids::IDC_FREEZE_EVENTS);
        ASSERT_TRUE(ReportHas("SetFreezeEvents", "Succeeded!")) << Report();
        ui::Dialog* control = d.Page(CMsrTestDlg::kControl);
        ASSERT_EQ(control->IsDlgButtonChecked(control_ids::IDC_FREEZE_EVENTS), 1);

        ASSERT_TRUE(reader->Swipe(card).read);
        // The data waits in the control: the refresh tick shows the count,
        // and no event comes however long the operator waits.
        EXPECT_TRUE(WaitUntil([&] { return control->GetDlgItemText(control_ids::IDC_DATA_COUNT) == "1"; }, 2500))
            << "DataCount shows \"" << control->GetDlgItemText(control_ids::IDC_DATA_COUNT) << "\"";
        ui::PumpEvents(200);
        EXPECT_EQ(CountEntries("OnMsrDataEvent", ""), 0) << Report();
        EXPECT_EQ(d.Page(CMsrTestDlg::kTrackData)->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), "");

        TickControlPage(control_ids::IDC_FREEZE_EVENTS);  // untick
        ASSERT_EQ(control->IsDlgButtonChecked(control_ids::IDC_FREEZE_EVENTS), 0);
        ASSERT_TRUE(WaitUntil([&] { return ReportHas("OnMsrDataEvent", "DataEvent is received."); }, kEventWaitMs))
            << Report();
        EXPECT_EQ(CountEntries("OnMsrDataEvent", ""), 1);
        EXPECT_EQ(d.Page(CMsrTestDlg::kTrackData)->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), card.tracks[0]);
        EXPECT_EQ(d.Page(CMsrTestDlg::kTrackData)->GetDlgItemText(track_data_ids::IDC_TRACK2_DATA), card.tracks[1]);
        EXPECT_EQ(d.Page(CMsrTestDlg::kParsedData)->GetDlgItemText(parsed_data_ids::IDC_ACCOUNT_NUMBER),
                  "378282246310005");
        EXPECT_EQ(d.Page(CMsrTestDlg::kParsedData)->GetDlgItemText(parsed_data_ids::IDC_SURNAME), "DOE");
        EXPECT_EQ(control->GetDlgItemText(control_ids::IDC_DATA_COUNT), "0");
        Press(res::IDC_CLOSE);
    });
}

TEST_F(IntegrationTest, RefreshTimerShowsChangesThatFireNoEvent)
{
    Run([&](CMsrTestDlg& d) {
        OpenClaimEnable();
        ui::Dialog* control = d.Page(CMsrTestDlg::kControl);
        // Open enabled data events; the operator turns them off.
        ASSERT_EQ(control->IsDlgButtonChecked(control_ids::IDC_DATA_EVENT_ENABLED), 1);
        TickControlPage(control_ids::IDC_DATA_EVENT_ENABLED);
        ASSERT_TRUE(ReportHas("SetDataEventEnabled", "Succeeded!")) << Report();
        ASSERT_EQ(control->IsDlgButtonChecked(control_ids::IDC_DATA_EVENT_ENABLED), 0);
        ASSERT_EQ(control->GetDlgItemText(control_ids::IDC_DATA_COUNT), "0");

        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(reader->Swipe(Card(0)).read);
        const bool shown = WaitUntil([&] { return control->GetDlgItemText(control_ids::IDC_DATA_COUNT) == "1"; }, 1200);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(shown) << "DataCount still shows \"" << control->GetDlgItemText(control_ids::IDC_DATA_COUNT)
                           << "\" after " << ms << " ms";
        EXPECT_EQ(CountEntries("OnMsrDataEvent", ""), 0) << Report();
        Press(res::IDC_CLOSE);
    });
}

// The operator's answer to a bad swipe that comes while a good card waits
// (locus 3) is what the control does: Retry delivers the waiting card and
// ends the error; Continue Input delivers it in the error state and then
// asks again for the same error at locus 2.
TEST_F(IntegrationTest, ErrorResponseReportedIsWhatTheControlDoes)
{
    const opos::TestCard& good = Card(1);
    // The operator picks a response in the Error Response dialog; the
    // device is in the error state while it is asked.
    auto answer = [&](int radio) -> Step {
        return [&, radio](ui::ModalView& v) {
            EXPECT_EQ(v.TemplateId(), res::IDD_ERROR_RESPONSE);
            EXPECT_EQ(dlg->m_msr.GetState(), OPOS_S_ERROR);
            v.Click(radio);
            v.Click(ui::IDOK);
        };
    };
    // Turns data events off, queues the good card and then the bad one, and
    // turns data events on again, which lets the ErrorEvent out.
    auto goodThenBad = [&](CMsrTestDlg& d) {
        ASSERT_EQ(d.Page(CMsrTestDlg::kControl)->IsDlgButtonChecked(control_ids::IDC_DATA_EVENT_ENABLED), 1);
        TickControlPage(control_ids::IDC_DATA_EVENT_ENABLED);
        ASSERT_TRUE(reader->Swipe(good).read);
        ASSERT_TRUE(reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 2).read);
        ASSERT_TRUE(
            WaitUntil([&] { return d.m_msr.GetDataCount() == 1 && d.m_msr.GetState() == OPOS_S_ERROR; }, kEventWaitMs));
        TickControlPage(control_ids::IDC_DATA_EVENT_ENABLED);
    };
    const std::string asked =
        "T\tOnMsrErrorEvent:\t\r\n\t\tResultCode = \r\n\tTrac1 OPOS_SUCCESS\r\n\tTrac2 OPOS_EMSR_PARITY"
        "\r\n\tTrac3 OPOS_SUCCESS\r\n\tTrac4 OPOS_SUCCESS\r\n";
    const std::string dataEvent = "T\tOnMsrDataEvent:\tDataEvent is received.\r\n";
    const std::string retried =
        asked + "T\tOnMsrErrorEvent:\t\r\n\t\tErrorLocus = 3\r\n\t\tErrorResponse = OPOS_ER_RETRY\r\n" + dataEvent;
    const std::string continued =
        asked + "T\tOnMsrErrorEvent:\t\r\n\t\tErrorLocus = 3\r\n\t\tErrorResponse = OPOS_ER_CONTINUEINPUT\r\n" +
        dataEvent + asked +
        "T\tOnMsrErrorEvent:\t\r\n\t\tErrorLocus = 2\r\n\t\tErrorResponse = OPOS_ER_CONTINUEINPUT\r\n";

    Run(
        [&](CMsrTestDlg& d) {
            OpenClaimEnable();
            ChooseErrorReportingType(1);
            ui::Dialog* trackData = d.Page(CMsrTestDlg::kTrackData);

            goodThenBad(d);
            ASSERT_TRUE(WaitUntil([&] { return Report().find(retried) != std::string::npos; }, kEventWaitMs))
                << Report();
            EXPECT_EQ(trackData->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), good.tracks[0])
                << "the waiting card was kept";
            EXPECT_EQ(d.m_msr.GetState(), OPOS_S_IDLE);
            EXPECT_EQ(d.m_msr.GetDataCount(), 0);
            EXPECT_EQ(CountEntries("OnMsrErrorEvent", "\r\n\t\tErrorLocus"), 1);

            goodThenBad(d);
            ASSERT_TRUE(WaitUntil([&] { return Report().find(continued) != std::string::npos; }, kEventWaitMs))
                << Report();
            EXPECT_EQ(d.m_msr.GetState(), OPOS_S_IDLE);
            EXPECT_EQ(d.m_msr.GetDataCount(), 0);
            EXPECT_EQ(CountEntries("OnMsrErrorEvent", "\r\n\t\tErrorLocus"), 3);
            EXPECT_EQ(CountEntries("OnMsrDataEvent", "DataEvent is received."), 2);
            Press(res::IDC_CLOSE);
        },
        {answer(res::IDC_RESPONSE_RETRY), answer(res::IDC_RESPONSE_CONTINUE), answer(res::IDC_RESPONSE_CONTINUE)});
}

}  // namespace
}  // namespace integration
