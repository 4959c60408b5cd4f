// The control's input queue and events: DataEvent queueing and delivery,
// AutoDisable, FreezeEvents, ClearInput, the data properties, ErrorEvent in
// card and track mode and the response acted on, power reporting by
// capability and DirectIO events. The exact bytes of the track data are in
// control_data_test.cpp; the bound of the queue and bursts of swipes are in
// input_queue_test.cpp.
#include "strivo-msr/control/control_fixture.h"

#include "strivo/msr/service_factory.h"

#include <atomic>
#include <thread>

namespace opostest {
namespace {

using ControlEventsTest = OposTest;

TEST_F(ControlEventsTest, DataIsQueuedOnlyWhileEnabledAndDeliveredWhenAllowed)
{
    ASSERT_EQ(c.Open(), 0);
    ASSERT_EQ(c.Claim(), 0);
    EXPECT_FALSE(reader->Swipe(Card(0)).read) << "disabled reader reads nothing";
    ASSERT_EQ(c.Enable(), 0);
    Pump();
    EXPECT_TRUE(reader->Swipe(Card(0)).read);
    EXPECT_TRUE(reader->Swipe(Card(1)).read);
    Pump();
    EXPECT_EQ(c.I4(msrdisp::DataCount), 2);
    EXPECT_TRUE(sink.Of(msrdisp::DataEvent).empty()) << "DataEventEnabled is false";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), "") << "data properties are set at delivery";

    // Each DataEventEnabled = TRUE lets one event out, and the control turns
    // it off again just before firing.
    std::vector<std::string> seen;
    sink.during = [&](const FiredEvent&) {
        seen.push_back(c.Str(msrdisp::Track2Data));
        EXPECT_FALSE(c.Bool(msrdisp::DataEventEnabled));
    };
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 1u);
    EXPECT_EQ(c.I4(msrdisp::DataCount), 1);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 2u);
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{Card(0).tracks[1], Card(1).tracks[1]}));
}

TEST_F(ControlEventsTest, HandlerThatReenablesGetsEveryEventInOrder)
{
    OpenClaimEnable(true);
    sink.during = [&](const FiredEvent&) { c.PutBool(msrdisp::DataEventEnabled, true); };
    for (int i = 0; i < 3; ++i) {
        reader->Swipe(Card(static_cast<std::size_t>(i)));
    }
    Pump();
    EXPECT_EQ(sink.Of(msrdisp::DataEvent).size(), 3u);
    EXPECT_EQ(c.Str(msrdisp::Track2Data), Card(2).tracks[1]);
}

TEST_F(ControlEventsTest, AutoDisableStopsAfterOneCard)
{
    OpenClaimEnable(false);
    ASSERT_EQ(c.PutBool(msrdisp::AutoDisable, true), 0);
    EXPECT_TRUE(reader->Swipe(Card(0)).read);
    Pump();
    EXPECT_FALSE(c.Bool(msrdisp::DeviceEnabled));
    EXPECT_FALSE(reader->Swipe(Card(1)).read);
    Pump();
    EXPECT_EQ(c.I4(msrdisp::DataCount), 1);
}

// FreezeEvents holds every kind of event, not only data and errors; what
// the reader did still shows in the properties at once. Thawed, the status
// update and the DirectIO event go out first, then the card.
TEST_F(ControlEventsTest, FreezeEventsHoldsDelivery)
{
    ASSERT_EQ(c.Open(), 0);
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Claim(), 0);
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    sink.events.clear();
    ASSERT_EQ(c.PutBool(msrdisp::FreezeEvents, true), 0);
    reader->Swipe(Card(0));
    ASSERT_TRUE(reader->FireDirectIOEvent(7, 42, "held"));
    reader->Unplug();
    Pump();
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(c.I4(msrdisp::DataCount), 1);
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_OFF_OFFLINE);
    ASSERT_EQ(c.PutBool(msrdisp::FreezeEvents, false), 0);
    Pump();
    std::vector<std::int32_t> order;
    for (const FiredEvent& e : sink.events) {
        order.push_back(e.dispid);
    }
    EXPECT_EQ(order,
              (std::vector<std::int32_t>{msrdisp::DirectIOEvent, msrdisp::StatusUpdateEvent, msrdisp::DataEvent}));
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    reader->Plug();
}

TEST_F(ControlEventsTest, ClearInputEmptiesTheQueueAndPendingErrors)
{
    OpenClaimEnable(false);
    reader->Swipe(Card(0));
    reader->BadSwipe(Card(0), opos::BadSwipeKind::Lrc, 1);
    Pump();
    EXPECT_EQ(c.I4(msrdisp::DataCount), 1);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_ERROR);
    EXPECT_EQ(c.Call(msrdisp::ClearInput), 0);
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_IDLE);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(ControlEventsTest, DataPropertiesOfABankCard)
{
    OpenClaimEnable(true);
    reader->Swipe(Card(0));  // Visa - JOHN Q PUBLIC
    Pump();
    ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 1u);
    EXPECT_EQ(c.Str(msrdisp::Track1Data), Card(0).tracks[0]);
    EXPECT_EQ(c.Str(msrdisp::Track2Data), Card(0).tracks[1]);
    EXPECT_EQ(c.Str(msrdisp::Track3Data), "");
    EXPECT_EQ(c.Str(msrdisp::AccountNumber), "4111111111111111");
    EXPECT_EQ(c.Str(msrdisp::ExpirationDate), "2912");
    EXPECT_EQ(c.Str(msrdisp::Surname), "PUBLIC");
    EXPECT_EQ(c.Str(msrdisp::FirstName), "JOHN");
    EXPECT_EQ(c.Str(msrdisp::MiddleInitial), "Q");
    EXPECT_EQ(c.Str(msrdisp::Title), "MR");
    EXPECT_EQ(c.Str(msrdisp::ServiceCode), "101");
    EXPECT_EQ(c.Str(msrdisp::Track1DiscretionaryData), "000000123000000");
    EXPECT_EQ(c.Str(msrdisp::Track2DiscretionaryData), "0000012300");
    // Status: the length of each track's data, track 1 in the lowest byte.
    const std::int32_t status = sink.Of(msrdisp::DataEvent)[0].ints.at(0);
    EXPECT_EQ(status & 0xFF, static_cast<std::int32_t>(Card(0).tracks[0].size()));
    EXPECT_EQ((status >> 8) & 0xFF, static_cast<std::int32_t>(Card(0).tracks[1].size()));
    EXPECT_EQ(status >> 16, 0);
}

struct ShapeRow {
    const char* what;
    std::int32_t tracksToRead;
    bool sentinels;
    bool parse;
    std::size_t card;
    const char* track1;
    const char* track2;
    const char* track3;
    const char* surname;
    const char* account;
};

TEST_F(ControlEventsTest, TracksToReadSentinelsAndParsingShapeTheData)
{
    const ShapeRow rows[] = {
        {"track 2 only", 2, false, true, 0, "", "4111111111111111=29121010000012300", "", "", "4111111111111111"},
        {"sentinels", 3, true, true, 4, "", ";6011000990139424=25121010000000000?", "", "", "6011000990139424"},
        {"no parsing", 7, false, false, 0, "B4111111111111111^PUBLIC/JOHN Q.MR^2912101000000123000000",
         "4111111111111111=29121010000012300", "", "", ""},
        {"track 3 card", 4, false, true, 3, "", "",
         "016011111111111117=724724100000000000030300000000000000000000000000000000", "", ""},
    };
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.what);
        opos::MsrControl fresh;
        RecordingSink s;
        fresh.Advise(&s);
        Ctl k(fresh);
        ASSERT_EQ(k.Open(), 0);
        ASSERT_EQ(k.Claim(), 0);
        ASSERT_EQ(k.Put(msrdisp::TracksToRead, row.tracksToRead), 0);
        ASSERT_EQ(k.PutBool(msrdisp::TransmitSentinels, row.sentinels), 0);
        ASSERT_EQ(k.PutBool(msrdisp::ParseDecodeData, row.parse), 0);
        ASSERT_EQ(k.Enable(), 0);
        ASSERT_EQ(k.PutBool(msrdisp::DataEventEnabled, true), 0);
        ASSERT_TRUE(reader->Swipe(Card(row.card)).read);
        Pump();
        ASSERT_EQ(s.Of(msrdisp::DataEvent).size(), 1u);
        EXPECT_EQ(k.Str(msrdisp::Track1Data), row.track1);
        EXPECT_EQ(k.Str(msrdisp::Track2Data), row.track2);
        EXPECT_EQ(k.Str(msrdisp::Track3Data), row.track3);
        EXPECT_EQ(k.Str(msrdisp::Surname), row.surname);
        EXPECT_EQ(k.Str(msrdisp::AccountNumber), row.account);
    }
}

// ---- Error events -------------------------------------------------------------

struct ErrorRow {
    const char* what;
    std::int32_t reportingType;
    opos::BadSwipeKind kind;
    int track;
    std::size_t card;
    std::int32_t rc, ext;
    const char* track1;  // after the event (track mode fills the good tracks)
    const char* track2;
};

TEST_F(ControlEventsTest, ErrorEventInCardAndTrackMode)
{
    const std::string visa1 = Card(0).tracks[0];
    const std::string visa2 = Card(0).tracks[1];
    const ErrorRow rows[] = {
        {"card mode parity", MSR_ERT_CARD, opos::BadSwipeKind::Parity, 2, 0, OPOS_E_FAILURE, 0, "", ""},
        {"card mode start", MSR_ERT_CARD, opos::BadSwipeKind::Start, 1, 0, OPOS_E_FAILURE, 0, "", ""},
        {"track mode parity 2", MSR_ERT_TRACK, opos::BadSwipeKind::Parity, 2, 0, OPOS_E_EXTENDED, 203 << 8,
         visa1.c_str(), ""},
        {"track mode start 1", MSR_ERT_TRACK, opos::BadSwipeKind::Start, 1, 0, OPOS_E_EXTENDED, 201, "", visa2.c_str()},
        {"track mode LRC 1", MSR_ERT_TRACK, opos::BadSwipeKind::Lrc, 1, 0, OPOS_E_EXTENDED, 204, "", visa2.c_str()},
        {"track mode end 3", MSR_ERT_TRACK, opos::BadSwipeKind::End, 3, 3, OPOS_E_EXTENDED, 202 << 16,
         "B6011111111111117^CHAN/LEE K^2703101000000789", "6011111111111117=27031010000078900"},
        // The licence's track 3, recorded in the alphanumeric set, with a fault.
        {"track mode parity 3 of a licence", MSR_ERT_TRACK, opos::BadSwipeKind::Parity, 3, 5, OPOS_E_EXTENDED,
         203 << 16, "ORPORTLAND^SAMPLE$JANE$Q^1200 MAIN ST^", "6360291234567=270119850704="},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.what);
        opos::MsrControl fresh;
        RecordingSink s;
        fresh.Advise(&s);
        Ctl k(fresh);
        ASSERT_EQ(k.Open(), 0);
        ASSERT_EQ(k.Claim(), 0);
        ASSERT_EQ(k.Put(msrdisp::ErrorReportingType, row.reportingType), 0);
        ASSERT_EQ(k.Enable(), 0);
        ASSERT_EQ(k.PutBool(msrdisp::DataEventEnabled, true), 0);
        std::string during1, during2;
        s.during = [&](const FiredEvent&) {
            during1 = k.Str(msrdisp::Track1Data);
            during2 = k.Str(msrdisp::Track2Data);
            EXPECT_EQ(k.I4(msrdisp::State), OPOS_S_ERROR);
            EXPECT_FALSE(k.Bool(msrdisp::DataEventEnabled));
        };
        const auto swipe = reader->BadSwipe(Card(row.card), row.kind, row.track);
        ASSERT_TRUE(swipe.error.empty()) << swipe.error;
        ASSERT_TRUE(swipe.read);
        Pump();
        ASSERT_EQ(s.events.size(), 1u);
        const FiredEvent& e = s.events[0];
        ASSERT_EQ(e.dispid, msrdisp::ErrorEvent);
        ASSERT_EQ(e.ints.size(), 4u);
        EXPECT_EQ(e.ints[0], row.rc);
        EXPECT_EQ(e.ints[1], row.ext);
        EXPECT_EQ(e.ints[2], 2) << "locus: input, nothing queued";
        EXPECT_EQ(e.ints[3], OPOS_ER_CLEAR) << "default response for locus 2";
        EXPECT_EQ(during1, row.track1);
        EXPECT_EQ(during2, row.track2);
        EXPECT_EQ(k.I4(msrdisp::State), OPOS_S_IDLE) << "cleared after the handler";
    }
}

TEST_F(ControlEventsTest, ErrorOnATrackNotReadIsNoError)
{
    OpenClaimEnable(false);
    ASSERT_EQ(c.Put(msrdisp::TracksToRead, 2), 0);
    reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 1);
    Pump();
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 1u);
    EXPECT_TRUE(sink.Of(msrdisp::ErrorEvent).empty());
    EXPECT_EQ(c.Str(msrdisp::Track2Data), Card(0).tracks[1]);
}

// One scripted sequence per answer to an input error: two good cards (A, B)
// wait when a bad one comes, and the handler, which re-enables data events as
// the console does, answers each ErrorEvent in turn. Each line is an event as
// the handler saw it, with State and DataCount while it ran.
struct ResponseScript {
    const char* what;
    bool dataQueued;                    // A and B wait when the bad card comes
    std::vector<std::int32_t> answers;  // to each ErrorEvent in turn; 0 leaves the default
    std::vector<std::string> events;
    std::int32_t stateAfter;
};

TEST_F(ControlEventsTest, ErrorResponseScripts)
{
    const std::string firstError = "ErrorEvent 111 locus 3 default 13, State 4, DataCount 2";
    const std::string secondError = "ErrorEvent 111 locus 2 default 12, State 4, DataCount 0";
    const std::vector<std::string> continued = {firstError, "DataEvent A, State 4, DataCount 1",
                                                "DataEvent B, State 4, DataCount 0", secondError};
    // clang-format off
    const ResponseScript scripts[] = {
        {"clear drops the queued cards", true, {OPOS_ER_CLEAR}, {firstError}, OPOS_S_IDLE},
        {"continue input delivers them in the error state, then the error again at locus 2", true,
         {OPOS_ER_CONTINUEINPUT, OPOS_ER_CLEAR}, continued, OPOS_S_IDLE},
        {"retry leaves the error state and keeps them", true, {OPOS_ER_RETRY},
         {firstError, "DataEvent A, State 2, DataCount 1", "DataEvent B, State 2, DataCount 0"}, OPOS_S_IDLE},
        {"the defaults: continue input, then clear", true, {0, 0}, continued, OPOS_S_IDLE},
        {"continue input at locus 2 also ends the error", true, {OPOS_ER_CONTINUEINPUT, OPOS_ER_CONTINUEINPUT},
         continued, OPOS_S_IDLE},
        {"no response gets the default", true, {99, 99}, continued, OPOS_S_IDLE},
        {"nothing queued: locus 2, clear", false, {0}, {"ErrorEvent 111 locus 2 default 12, State 4, DataCount 0"},
         OPOS_S_IDLE},
        {"nothing queued: retry", false, {OPOS_ER_RETRY},
         {"ErrorEvent 111 locus 2 default 12, State 4, DataCount 0"}, OPOS_S_IDLE},
    };
    // clang-format on
    for (const ResponseScript& script : scripts) {
        SCOPED_TRACE(script.what);
        opos::MsrControl fresh;
        RecordingSink s;
        fresh.Advise(&s);
        Ctl k(fresh);
        ASSERT_EQ(k.Open(), 0);
        ASSERT_EQ(k.Claim(), 0);
        ASSERT_EQ(k.Enable(), 0);
        std::size_t answered = 0;
        s.errorResponse = script.answers.at(0);
        std::vector<std::string> seen;
        s.during = [&](const FiredEvent& e) {
            const std::string during = ", State " + std::to_string(k.I4(msrdisp::State)) + ", DataCount " +
                                       std::to_string(k.I4(msrdisp::DataCount));
            if (e.dispid == msrdisp::ErrorEvent) {
                seen.push_back("ErrorEvent " + std::to_string(e.ints.at(0)) + " locus " + std::to_string(e.ints.at(2)) +
                               " default " + std::to_string(e.ints.at(3)) + during);
                ++answered;
                s.errorResponse = answered < script.answers.size() ? script.answers[answered] : 0;
            } else {
                const std::string track2 = k.Str(msrdisp::Track2Data);
                const char* card = track2 == Card(1).tracks[1] ? "A" : track2 == Card(2).tracks[1] ? "B" : "?";
                seen.push_back(std::string("DataEvent ") + card + during);
            }
            k.PutBool(msrdisp::DataEventEnabled, true);
        };
        if (script.dataQueued) {
            ASSERT_TRUE(reader->Swipe(Card(1)).read);
            ASSERT_TRUE(reader->Swipe(Card(2)).read);
        }
        ASSERT_TRUE(reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 2).read);
        Pump();
        EXPECT_EQ(k.I4(msrdisp::State), OPOS_S_ERROR) << "an error waits";
        ASSERT_EQ(k.PutBool(msrdisp::DataEventEnabled, true), 0);
        Pump();
        EXPECT_EQ(seen, script.events);
        EXPECT_EQ(k.I4(msrdisp::State), script.stateAfter);
        EXPECT_EQ(k.I4(msrdisp::DataCount), 0);
        // The device takes the next card as usual.
        seen.clear();
        ASSERT_TRUE(reader->Swipe(Card(1)).read);
        Pump();
        EXPECT_EQ(seen, std::vector<std::string>{"DataEvent A, State 2, DataCount 0"});
    }
}

// While the queued data goes out after continue input, the second ErrorEvent
// waits until the application sets DataEventEnabled again; in track mode it
// carries the same per-track codes and the tracks read well.
// The answer acts on what was queued when the ErrorEvent went out: a card
// already waiting is cleared with the error, a card swiped again while the
// handler made up its mind (and queued at once, before it answered) stays
// and is delivered next. ClearInput called in the handler clears both.
TEST_F(ControlEventsTest, ClearAnswerLeavesTheCardSwipedWhileTheHandlerRan)
{
    struct Row {
        const char* what;
        bool clearInputInHandler;
        std::vector<std::int32_t> events;
    };
    const Row rows[] = {
        {"Clear answered", false, {msrdisp::ErrorEvent, msrdisp::DataEvent}},
        {"ClearInput in the handler", true, {msrdisp::ErrorEvent}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        control = std::make_unique<opos::MsrControl>();
        control->Advise(&sink);
        sink.events.clear();
        OpenClaimEnable(false);
        ASSERT_TRUE(reader->BadSwipe(Card(0), opos::BadSwipeKind::Lrc, 1).read);
        ASSERT_TRUE(reader->Swipe(Card(1)).read);
        Pump();
        ASSERT_EQ(c.I4(msrdisp::DataCount), 1);
        sink.errorResponse = OPOS_ER_CLEAR;
        sink.during = [&](const FiredEvent& e) {
            if (e.dispid == msrdisp::ErrorEvent) {
                ASSERT_TRUE(reader->Swipe(Card(2)).read);
                opos::MsrControl::WaitForDeviceThreads();
                EXPECT_EQ(c.I4(msrdisp::DataCount), 2) << "queued while the handler runs";
                if (row.clearInputInHandler) {
                    EXPECT_EQ(c.Call(msrdisp::ClearInput), 0);
                }
            } else {
                EXPECT_EQ(c.Str(msrdisp::Track2Data), Card(2).tracks[1]);
            }
            c.PutBool(msrdisp::DataEventEnabled, true);
        };
        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
        opos::MsrControl::WaitForDeviceThreads();
        com::RunPostedTasks();
        std::vector<std::int32_t> order;
        for (const FiredEvent& e : sink.events) {
            order.push_back(e.dispid);
        }
        EXPECT_EQ(order, row.events);
        EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
        EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_IDLE);
        sink.during = nullptr;
        sink.errorResponse = 0;
    }
}

TEST_F(ControlEventsTest, ContinueInputWaitsForDataEventEnabledBeforeTheSecondError)
{
    OpenClaimEnable(false);
    ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, MSR_ERT_TRACK), 0);
    ASSERT_TRUE(reader->Swipe(Card(1)).read);
    ASSERT_TRUE(reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 2).read);
    Pump();
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].ints, (std::vector<std::int32_t>{OPOS_E_EXTENDED, 203 << 8, 3, OPOS_ER_CONTINUEINPUT}));
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].dispid, msrdisp::DataEvent);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_ERROR);
    EXPECT_EQ(c.Str(msrdisp::Track1Data), Card(1).tracks[0]);
    Pump();
    EXPECT_EQ(sink.events.size(), 2u) << "DataEventEnabled is false after the DataEvent";
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Pump();
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[2].ints, (std::vector<std::int32_t>{OPOS_E_EXTENDED, 203 << 8, 2, OPOS_ER_CLEAR}));
    EXPECT_EQ(c.Str(msrdisp::Track1Data), Card(0).tracks[0]) << "the good track of the bad card, again";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), "");
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_IDLE);
}

TEST_F(ControlEventsTest, ReadFailureReportsFailureInBothModes)
{
    OpenClaimEnable(true);
    ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, MSR_ERT_TRACK), 0);
    ASSERT_TRUE(reader->FailRead());
    Pump();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].ints.at(0), OPOS_E_FAILURE);
    EXPECT_EQ(sink.events[0].ints.at(1), 0);
}

TEST_F(ControlEventsTest, BadSwipeInputIsRefusedWithAReason)
{
    OpenClaimEnable(true);
    struct Row {
        const char* what;
        opos::TestCard card;
        int track;
        const char* mentions;
    };
    const Row rows[] = {
        {"empty track", Card(4), 1, "empty"},
        {"no such track", Card(0), 5, "track 5"},
        {"bad character", {"x", {"", "12A4", "", ""}}, 2, "track 2"},
        // Lower case is in neither set a track 3 is recorded in.
        {"track 3 in no set", {"x", {"", "", "01abc", ""}}, 3, "track 3 cannot hold 'a'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto result = reader->BadSwipe(r.card, opos::BadSwipeKind::Parity, r.track);
        EXPECT_FALSE(result.read);
        EXPECT_NE(result.error.find(r.mentions), std::string::npos) << result.error;
    }
    const auto bad = reader->Swipe({"x", {"", "12A4", "", ""}});
    EXPECT_FALSE(bad.read);
    EXPECT_FALSE(bad.error.empty());
    Pump();
    EXPECT_TRUE(sink.events.empty());
}

// ---- Power, DirectIO, threads -----------------------------------------------

// A service with the power reporting capability the test chooses, whose
// reader the test plugs and unplugs by reporting power states.
class PowerService final : public opos::MsrService {
public:
    static inline std::int32_t capability = OPOS_PR_NONE;
    static inline PowerService* current = nullptr;

    ~PowerService() override { current = nullptr; }
    std::int32_t Open(const std::string&, const opos::ServiceSettings&, opos::MsrServiceListener* l) override
    {
        listener_ = l;
        current = this;
        return 0;
    }
    void Close() override { listener_ = nullptr; }
    opos::ServiceInfo Info() const override
    {
        opos::ServiceInfo info;
        info.capPowerReporting = capability;
        return info;
    }
    std::int32_t Claim() override { return 0; }
    void Release() override {}
    std::int32_t Enable(bool) override { return 0; }
    std::int32_t PowerState() const override { return state_; }
    std::int32_t CheckHealth(std::int32_t, std::string&) override { return 0; }
    std::int32_t DirectIO(std::int32_t, std::int32_t&, std::string&) override { return 0; }

    void Report(std::int32_t state)
    {
        state_ = state;
        listener_->OnPowerState(state);
    }

private:
    opos::MsrServiceListener* listener_ = nullptr;
    std::atomic<std::int32_t> state_{OPOS_PS_ONLINE};
};

// What the reader does in each column of the power table, as its service
// reports it; "disable" is the application setting DeviceEnabled false.
struct PowerStep {
    const char* what;
    std::int32_t reported;  // 0: disable the device instead
};
const PowerStep kPowerSteps[] = {
    {"enable", OPOS_PS_ONLINE},
    {"unplug", OPOS_PS_OFF},
    {"plug", OPOS_PS_ONLINE},
    {"port hangs up", OPOS_PS_OFFLINE},
    {"cannot tell off from off line", OPOS_PS_OFF_OFFLINE},
    {"plug", OPOS_PS_ONLINE},
    {"unplug", OPOS_PS_OFF},
    {"disable", 0},
    {"plug while disabled", OPOS_PS_ONLINE},
    {"unplug while disabled", OPOS_PS_OFF},
};

struct PowerRow {
    const char* what;
    std::int32_t capability;
    bool notify;                                                  // the application sets PowerNotify to PN_ENABLED
    std::array<std::int32_t, std::size(kPowerSteps)> powerState;  // after each step
    std::vector<std::int32_t> updates;                            // StatusUpdateEvent data, in order
};

// The capability decides which states the control reports: PR_STANDARD only
// ONLINE and OFF_OFFLINE, PR_ADVANCED ONLINE, OFF and OFFLINE; PR_NONE and
// PowerNotify off none at all, and PowerState is unknown while disabled: a
// disabled device reports no power change, neither in PowerState nor as an
// event.
TEST_F(ControlEventsTest, PowerReportingByCapability)
{
    constexpr std::int32_t U = OPOS_PS_UNKNOWN, ON = OPOS_PS_ONLINE, OFF = OPOS_PS_OFF, OL = OPOS_PS_OFFLINE,
                           OO = OPOS_PS_OFF_OFFLINE;
    const PowerRow rows[] = {
        {"standard", OPOS_PR_STANDARD, true, {ON, OO, ON, OO, OO, ON, OO, U, U, U}, {ON, OO, ON, OO, ON, OO}},
        {"advanced", OPOS_PR_ADVANCED, true, {ON, OFF, ON, OL, OL, ON, OFF, U, U, U}, {ON, OFF, ON, OL, ON, OFF}},
        {"standard, PowerNotify off", OPOS_PR_STANDARD, false, {U, U, U, U, U, U, U, U, U, U}, {}},
        {"none (PowerNotify refused)", OPOS_PR_NONE, true, {U, U, U, U, U, U, U, U, U, U}, {}},
    };
    opos::ServiceFactory::Instance().Register("Test.Power", [] { return std::make_unique<PowerService>(); });
    ASSERT_TRUE(opos::DeviceEntries().Set({"PowerReader", "Test.Power", {}}).ok);
    for (const PowerRow& row : rows) {
        SCOPED_TRACE(row.what);
        PowerService::capability = row.capability;
        opos::MsrControl fresh;
        RecordingSink s;
        fresh.Advise(&s);
        Ctl k(fresh);
        ASSERT_EQ(k.Open("PowerReader"), 0);
        ASSERT_EQ(k.Claim(), 0);
        EXPECT_EQ(k.I4(msrdisp::CapPowerReporting), row.capability);
        if (row.notify) {
            EXPECT_EQ(k.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED),
                      row.capability == OPOS_PR_NONE ? OPOS_E_ILLEGAL : OPOS_SUCCESS);
        }
        for (std::size_t i = 0; i < std::size(kPowerSteps); ++i) {
            const PowerStep& step = kPowerSteps[i];
            if (i == 0) {
                ASSERT_EQ(k.Enable(), 0);
            } else if (step.reported == 0) {
                ASSERT_EQ(k.Enable(false), 0);
            } else {
                PowerService::current->Report(step.reported);
            }
            Pump();
            EXPECT_EQ(k.I4(msrdisp::PowerState), row.powerState[i]) << "after step " << i << ", " << step.what;
        }
        std::vector<std::int32_t> updates;
        for (const FiredEvent& e : s.Of(msrdisp::StatusUpdateEvent)) {
            updates.push_back(e.ints.at(0));
        }
        EXPECT_EQ(updates, row.updates);
        ASSERT_EQ(k.Call(msrdisp::Close), 0);
    }
    opos::ServiceFactory::Instance().Unregister("Test.Power");
}

// The simulated reader reports PR_STANDARD: unplugging it is OFF_OFFLINE
// (2004), never OFFLINE (2003), which that capability does not know.
TEST_F(ControlEventsTest, SimulatedReaderUnpluggedIsOffOffline)
{
    ASSERT_EQ(c.Open(), 0);
    ASSERT_EQ(c.Claim(), 0);
    EXPECT_EQ(c.I4(msrdisp::CapPowerReporting), OPOS_PR_STANDARD);
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    Pump();
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_ONLINE);
    reader->Unplug();
    Pump();
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_OFF_OFFLINE);
    reader->Plug();
    Pump();
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_ONLINE);
    std::vector<std::int32_t> updates;
    for (const FiredEvent& e : sink.Of(msrdisp::StatusUpdateEvent)) {
        updates.push_back(e.ints.at(0));
    }
    EXPECT_EQ(updates,
              (std::vector<std::int32_t>{OPOS_SUE_POWER_ONLINE, OPOS_SUE_POWER_OFF_OFFLINE, OPOS_SUE_POWER_ONLINE}));
}

TEST_F(ControlEventsTest, NoPowerReportingWhileNotifyIsOff)
{
    OpenClaimEnable(true);
    reader->Unplug();
    Pump();
    reader->Plug();
    Pump();
    EXPECT_TRUE(sink.Of(msrdisp::StatusUpdateEvent).empty());
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_UNKNOWN);
}

TEST_F(ControlEventsTest, DirectIOEventCarriesItsArguments)
{
    OpenClaimEnable(false);
    ASSERT_TRUE(reader->FireDirectIOEvent(7, 42, "hello"));
    Pump();
    const auto events = sink.Of(msrdisp::DirectIOEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ints, (std::vector<std::int32_t>{7, 42}));
    EXPECT_EQ(events[0].text, "hello");
}

// A swipe from another thread is delivered on the thread that runs the
// posted tasks (the user-interface thread), never on the swiping thread.
TEST_F(ControlEventsTest, EventsFireOnTheUserInterfaceThread)
{
    OpenClaimEnable(true);
    std::thread swiper([&] { reader->Swipe(Card(0)); });
    swiper.join();
    Pump();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].thread, std::this_thread::get_id());
}

// A handler that closes the device and opens it again (from a modal loop it
// runs) still gets the events of the new session: deliveries posted while it
// ran found it busy, and go out once it returns.
TEST_F(ControlEventsTest, HandlerThatReopensTheDeviceGetsTheNewSessionsEvents)
{
    OpenClaimEnable(true);
    bool reopened = false;
    sink.during = [&](const FiredEvent& e) {
        if (reopened || e.dispid != msrdisp::DataEvent) {
            return;
        }
        reopened = true;
        ASSERT_EQ(c.Call(msrdisp::Close), 0);
        OpenClaimEnable(true);  // runs the posted tasks, as a nested modal loop does
        ASSERT_TRUE(reader->Swipe(Card(1)).read);
        Pump();
    };
    ASSERT_TRUE(reader->Swipe(Card(0)).read);
    Pump();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 2u);
    EXPECT_EQ(c.Str(msrdisp::Track2Data), Card(1).tracks[1]);
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
}

// The control may be destroyed while what its reader reported still waits on
// the device thread or in the posted tasks, or from inside one of its own
// event calls: nothing is fired afterwards and the reader is let go.
TEST_F(ControlEventsTest, ControlDestroyedWithEventsPendingOrInsideAHandler)
{
    struct Row {
        const char* what;
        bool insideHandler;
        std::size_t eventsFired;
    };
    const Row rows[] = {
        {"destroyed with events pending", false, 0},
        {"destroyed inside the ErrorEvent handler", true, 2},  // DirectIOEvent, then ErrorEvent
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        control = std::make_unique<opos::MsrControl>();
        control->Advise(&sink);
        sink.events.clear();
        sink.during = nullptr;
        OpenClaimEnable(true);
        if (row.insideHandler) {
            sink.during = [&](const FiredEvent& e) {
                if (e.dispid == msrdisp::ErrorEvent) {
                    control.reset();
                }
            };
        }
        ASSERT_TRUE(reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 2).read);
        ASSERT_TRUE(reader->Swipe(Card(1)).read);
        ASSERT_TRUE(reader->FireDirectIOEvent(3, 4, "pending"));
        if (!row.insideHandler) {
            control.reset();
        }
        Pump();
        EXPECT_EQ(control, nullptr);
        EXPECT_EQ(sink.events.size(), row.eventsFired);
        EXPECT_FALSE(reader->IsOpen());
        EXPECT_FALSE(reader->Swipe(Card(0)).read);
    }
}

TEST_F(ControlEventsTest, NothingArrivesAfterClose)
{
    OpenClaimEnable(true);
    reader->Swipe(Card(0));
    EXPECT_EQ(c.Call(msrdisp::Close), 0);
    Pump();
    EXPECT_TRUE(sink.events.empty());
    EXPECT_FALSE(reader->IsOpen());
}

}  // namespace
}  // namespace opostest
