// The serial reader service end to end over a pseudo-terminal pair: the
// service opens the slave side as its port, the test writes what a reader
// sends into the master side. Also its settings, its port lock and its
// diagnostics.
#include "port_service_support.h"
#include "strivo-msr/control/control_fixture.h"

#include "readers/port_reader_service.h"
#include "readers/serial_reader.h"
#include "strivo/msr/service_factory.h"

#include "support/pty_pair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <mutex>

namespace opostest {
namespace {

using testsupport::PtyPair;

const std::string kTrack1 = "B4111111111111111^DOE/JOHN^2512101000000";
const std::string kTrack2 = "4111111111111111=25121010000000000";

class SerialReaderTest : public OposTest {
protected:
    void SetUp() override
    {
        OposTest::SetUp();
        ASSERT_TRUE(pty.ok()) << "no pseudo-terminal";
        opos::PortReaderService::SetReopenInterval(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        OposTest::TearDown();
        opos::PortReaderService::SetReopenInterval(std::chrono::milliseconds(1000));
    }

    // Registers the device "SerialReader" on the serial service.
    void AddEntry(opos::ServiceSettings settings)
    {
        ASSERT_TRUE(opos::DeviceEntries().Set({"SerialReader", strivo::msr::kSerialService, std::move(settings)}));
    }

    void OpenClaimEnableSerial()
    {
        ASSERT_EQ(c.Open("SerialReader"), 0);
        ASSERT_EQ(c.Claim(), 0);
        ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
        ASSERT_EQ(c.Enable(), 0);
        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
        Pump();
    }

    std::vector<std::int32_t> StatusUpdates() const
    {
        std::vector<std::int32_t> out;
        for (const FiredEvent& e : sink.Of(msrdisp::StatusUpdateEvent)) {
            out.push_back(e.ints.at(0));
        }
        return out;
    }

    PtyPair pty;
};

TEST_F(SerialReaderTest, SwipeTextBecomesADataEvent)
{
    AddEntry({{"Port", pty.slave()}, {"Baud", "19200"}});
    OpenClaimEnableSerial();
    EXPECT_EQ(c.Str(msrdisp::PhysicalDeviceDescription).find("on " + pty.slave() + ", 19200 8N1"),
              std::string("Serial / USB-CDC magnetic stripe reader ").size());
    // Written in two pieces, the second one with the terminator, as a
    // slow line delivers it.
    pty.Write("%" + kTrack1 + "?;" + kTrack2.substr(0, 10));
    pty.Write(kTrack2.substr(10) + "?\r\n");
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track1Data), kTrack1);
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    EXPECT_EQ(c.Str(msrdisp::AccountNumber), "4111111111111111");
    EXPECT_EQ(c.Str(msrdisp::Surname), "DOE");

    std::string text;
    EXPECT_EQ(c.CheckHealth(OPOS_CH_INTERNAL), 0);
    EXPECT_EQ(c.Str(msrdisp::CheckHealthText), "Internal HCheck: Successful");
    EXPECT_EQ(c.CheckHealth(OPOS_CH_EXTERNAL), 0);
    EXPECT_EQ(c.Str(msrdisp::CheckHealthText), "External HCheck: Successful, " + pty.slave() + " is open and readable");
}

TEST_F(SerialReaderTest, FailedTrackIsAnExtendedErrorInTrackMode)
{
    AddEntry({{"Port", pty.slave()}, {"Terminator", "CRLF"}});
    OpenClaimEnableSerial();
    ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, MSR_ERT_TRACK), 0);
    pty.Write("%E?;" + kTrack2 + "?\r\n");
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::ErrorEvent).empty(); })) << "no ErrorEvent";
    const FiredEvent e = sink.Of(msrdisp::ErrorEvent).at(0);
    EXPECT_EQ(e.ints.at(0), OPOS_E_EXTENDED);
    EXPECT_EQ(e.ints.at(1), 204) << "track 1's byte: OPOS_EMSR_LRC; the others 0";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2) << "the good track comes with the error";

    // Garbage is a read failure: OPOS_E_FAILURE, nothing per track.
    sink.events.clear();
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    pty.Write("\x15\x15 noise\r\n");
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::ErrorEvent).empty(); })) << "no ErrorEvent";
    EXPECT_EQ(sink.Of(msrdisp::ErrorEvent).at(0).ints.at(0), OPOS_E_FAILURE);
    EXPECT_EQ(sink.Of(msrdisp::ErrorEvent).at(0).ints.at(1), 0);
}

// A cut-off frame followed by a whole swipe with no terminator between them
// (as from a reader that was interrupted mid-swipe) is never glued into
// data: the cut track gives an ErrorEvent with OPOS_EMSR_END (202) for that
// track in track mode, the tracks before it come with the error, the whole
// swipe after the cut is read on its own, and the next swipe reads clean.
TEST_F(SerialReaderTest, CutOffFrameIsAnErrorNeverData)
{
    struct Row {
        const char* what;
        std::int32_t reportingType;
        std::string fragment;
        std::int32_t rc, ext;
        std::string track1, track2;  // delivered with the error
    };
    const std::string swipe = "%" + kTrack1 + "?;" + kTrack2 + "?\r";
    const Row rows[] = {
        {"track 1, card mode", MSR_ERT_CARD, "%B4111", OPOS_E_FAILURE, 0, "", ""},
        {"track 1, track mode", MSR_ERT_TRACK, "%B4111", OPOS_E_EXTENDED, 202, "", ""},
        {"track 2, track mode", MSR_ERT_TRACK, "%" + kTrack1 + "?;4111", OPOS_E_EXTENDED, 202 << 8, kTrack1, ""},
    };
    AddEntry({{"Port", pty.slave()}});
    OpenClaimEnableSerial();
    // The application keeps the swipe queued behind the error (the default
    // response would clear it).
    sink.errorResponse = OPOS_ER_RETRY;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, row.reportingType), 0);
        sink.events.clear();
        std::string track1 = "unset", track2 = "unset";
        sink.during = [&](const FiredEvent& e) {
            if (e.dispid == msrdisp::ErrorEvent) {
                track1 = c.Str(msrdisp::Track1Data);
                track2 = c.Str(msrdisp::Track2Data);
            }
        };
        pty.Write(row.fragment);
        pty.Write(swipe);
        ASSERT_TRUE(WaitFor([&] { return !sink.events.empty(); })) << "no event";
        ASSERT_EQ(sink.events[0].dispid, msrdisp::ErrorEvent);
        EXPECT_EQ(sink.events[0].ints.at(0), row.rc);
        EXPECT_EQ(sink.events[0].ints.at(1), row.ext);
        EXPECT_EQ(track1, row.track1);
        EXPECT_EQ(track2, row.track2);

        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
        ASSERT_TRUE(WaitFor([&] { return sink.events.size() >= 2; })) << "no second event";
        EXPECT_EQ(sink.events[1].dispid, msrdisp::DataEvent) << "the swipe after the cut is not lost";
        EXPECT_EQ(c.Str(msrdisp::Track1Data), kTrack1);
        EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);

        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
        pty.Write(swipe);
        ASSERT_TRUE(WaitFor([&] { return sink.events.size() >= 3; })) << "no third event";
        ASSERT_EQ(sink.events.size(), 3U);
        EXPECT_EQ(sink.events[2].dispid, msrdisp::DataEvent) << "the next swipe reads clean";
        EXPECT_EQ(c.Str(msrdisp::Track1Data), kTrack1);
        EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    }
}

// Each track stands on its own: with ErrorReportingType Track a bad track is
// its own code and the good ones come with the error; with Card the swipe is
// one error. A bad track outside TracksToRead is no error at all. Either way
// the reason names the track, where it went wrong and what was expected.
TEST_F(SerialReaderTest, OneBadTrackIsOneBadTrack)
{
    constexpr std::int32_t kThreeTracks = MSR_TR_1 | MSR_TR_2 | MSR_TR_3;
    const std::string t1 = "%" + kTrack1 + "?";
    const std::string t2 = ";" + kTrack2 + "?";
    const std::string licence1 = "CAMESA^DOE$JOHN^123 MAIN ST^";
    const std::string licence2 = "6360231234567=2612199001019";
    const std::string licence3 = "!!92101         C               M180210BRNBLU";
    struct Row {
        const char* what;
        std::string text;
        std::int32_t reportingType, tracks;
        std::int32_t dispid, rc, ext;
        // Track1Data .. Track3Data during the event; an error of the whole
        // card leaves them as they were, so they are not looked at then.
        std::array<std::string, 3> data;
        std::string reason;  // the start of ErrorReason during an ErrorEvent
    };
    const Row rows[] = {
        {"letter on track 2, by track",
         t1 + ";41111A?",
         MSR_ERT_TRACK,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_EXTENDED,
         OPOS_E_FAILURE << 8,
         {kTrack1, "", ""},
         "track 2 cannot hold 'A' at position 6; its characters run from '0' to '?' (this track holds digits only"},
        {"letter on track 2, by card",
         t1 + ";41111A?",
         MSR_ERT_CARD,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_FAILURE,
         0,
         {"", "", ""},
         "track 2 cannot hold 'A' at position 6"},
        {"letter on track 2, not read",
         t1 + ";41111A?",
         MSR_ERT_TRACK,
         MSR_TR_1,
         msrdisp::DataEvent,
         0,
         0,
         {kTrack1, "", ""},
         ""},
        {"track 1 too long",
         "%" + std::string(80, 'A') + "?" + t2,
         MSR_ERT_TRACK,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_EXTENDED,
         OPOS_EMSR_END,
         {"", kTrack2, ""},
         "track 1 is 80 characters long; at most 76 fit"},
        {"track 2 without its end sentinel",
         t1 + ";41111",
         MSR_ERT_TRACK,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_EXTENDED,
         OPOS_EMSR_END << 8,
         {kTrack1, "", ""},
         "track 2: the text ends without its end sentinel '?'"},
        {"Caps Lock on a keyboard reader",
         "%b4111^doe/john^2512?" + t2,
         MSR_ERT_TRACK,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_EXTENDED,
         OPOS_E_FAILURE,
         {"", kTrack2, ""},
         "track 1 cannot hold 'b' at position 1; its characters run from ' ' to '_' (lowercase letters: Caps Lock"},
        {"two bad tracks, by card",
         "%E?;E?",
         MSR_ERT_CARD,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_FAILURE,
         0,
         {"", "", ""},
         "track 1: the reader could not read it (it sent the track as 'E'); track 2: the reader could not read it"},
        {"a driver's licence",
         "%" + licence1 + "?;" + licence2 + "?%" + licence3 + "?",
         MSR_ERT_TRACK,
         kThreeTracks,
         msrdisp::DataEvent,
         0,
         0,
         {licence1, licence2, licence3},
         ""},
        {"noise",
         "\x15\x15 noise",
         MSR_ERT_TRACK,
         kThreeTracks,
         msrdisp::ErrorEvent,
         OPOS_E_FAILURE,
         0,
         {"", "", ""},
         "unexpected byte 0x15 at position 1 outside a track"},
    };
    AddEntry({{"Port", pty.slave()}});
    OpenClaimEnableSerial();
    // The application keeps the swipe queued behind the error (the default
    // response would clear it).
    sink.errorResponse = OPOS_ER_RETRY;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, row.reportingType), 0);
        ASSERT_EQ(c.Put(msrdisp::TracksToRead, row.tracks), 0);
        sink.events.clear();
        std::array<std::string, 3> data;
        std::string reason;
        sink.during = [&](const FiredEvent&) {
            data = {c.Str(msrdisp::Track1Data), c.Str(msrdisp::Track2Data), c.Str(msrdisp::Track3Data)};
            reason = control->ErrorReason();
        };
        pty.Write(row.text + "\r");
        ASSERT_TRUE(WaitFor([&] { return !sink.events.empty(); })) << "no event";
        ASSERT_EQ(sink.events.size(), 1U);
        EXPECT_EQ(sink.events[0].dispid, row.dispid);
        if (row.dispid == msrdisp::ErrorEvent) {
            EXPECT_EQ(sink.events[0].ints.at(0), row.rc);
            EXPECT_EQ(sink.events[0].ints.at(1), row.ext);
            EXPECT_EQ(reason.substr(0, row.reason.size()), row.reason) << reason;
        }
        if (row.dispid == msrdisp::DataEvent || row.rc == OPOS_E_EXTENDED) {
            EXPECT_EQ(data, row.data);
        }
        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    }
}

// What a reader sends, framed as its configuration sheet says, end to end:
// one event per swipe with its data, whichever framing the reader uses. The
// defaults find STX/ETX (with a check byte after it) and a CR after each
// track by themselves; no terminator, a preamble and a postamble are set.
TEST_F(SerialReaderTest, EachFramingGivesOneEventPerSwipe)
{
    struct Write {
        int pauseMs;  // before the bytes are written
        std::string bytes;
    };
    struct Row {
        const char* what;
        opos::ServiceSettings framing;
        std::vector<Write> writes;
        std::vector<std::string> events;  // "data <Track1Data>|<Track2Data>" or "error <rc> <extended>"
    };
    const std::string t1 = "%" + kTrack1 + "?";
    const std::string t2 = ";" + kTrack2 + "?";
    const std::string both = "data " + kTrack1 + "|" + kTrack2;
    const std::string stx = "\x02";
    const std::string etx = "\x03";
    const std::vector<Row> rows = {
        {"STX and ETX with a check byte", {}, {{0, stx + t1 + t2 + etx + "%"}}, {both}},
        {"STX and ETX, CR before ETX",
         {},
         {{0, stx + t1 + t2 + "\r" + etx}, {0, stx + t2 + etx}},
         {both, "data |" + kTrack2}},
        {"CR after each track", {}, {{0, t1 + "\r"}, {10, t2 + "\r"}}, {both}},
        {"no terminator, swipes a pause apart",
         {{"Terminator", "None"}},
         {{0, t1 + t2}, {400, t2}},
         {both, "data |" + kTrack2}},
        {"preamble and postamble",
         {{"Preamble", ">>"}, {"Postamble", "<<"}},
         {{0, ">>" + t1 + t2 + "\r<<"}, {0, ">>" + t2 + "\r<<"}},
         {both, "data |" + kTrack2}},
        {"a frame cut by the next",
         {},
         {{0, stx + "%B4111"}, {0, stx + t1 + t2 + etx}},
         {"error 114 " + std::to_string(OPOS_EMSR_END), both}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        opos::ServiceSettings settings = row.framing;
        settings.emplace("Port", pty.slave());
        AddEntry(settings);
        OpenClaimEnableSerial();
        ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, MSR_ERT_TRACK), 0);
        // The application keeps what is queued behind an error (the
        // default response would clear it).
        sink.errorResponse = OPOS_ER_RETRY;
        sink.events.clear();
        std::vector<std::string> got;
        sink.during = [&](const FiredEvent& e) {
            if (e.dispid == msrdisp::DataEvent) {
                got.push_back("data " + c.Str(msrdisp::Track1Data) + "|" + c.Str(msrdisp::Track2Data));
            } else if (e.dispid == msrdisp::ErrorEvent) {
                got.push_back("error " + std::to_string(e.ints.at(0)) + " " + std::to_string(e.ints.at(1)));
            } else {
                return;
            }
            c.PutBool(msrdisp::DataEventEnabled, true);
        };
        for (const Write& w : row.writes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(w.pauseMs));
            pty.Write(w.bytes);
        }
        ASSERT_TRUE(WaitFor([&] { return got.size() >= row.events.size(); })) << "events so far: " << got.size();
        // Whatever else would come comes within a pause.
        std::this_thread::sleep_for(opos::SwipeFramer::kIdleGap * 2);
        Pump();
        EXPECT_EQ(got, row.events);
        sink.during = nullptr;
        sink.errorResponse = 0;
        ASSERT_EQ(c.Call(msrdisp::Close), 0);
    }
}

TEST_F(SerialReaderTest, SwipesWhileDisabledAreDropped)
{
    AddEntry({{"Port", pty.slave()}});
    ASSERT_EQ(c.Open("SerialReader"), 0);
    ASSERT_EQ(c.Claim(), 0);
    pty.Write(";1111?\r");
    pty.Write(";22");  // a swipe begun before enabling is dropped
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.Write("22?\r");
    // The rest of the cut swipe is an error (its default response clears
    // the input, so the next swipe is sent after it).
    ASSERT_TRUE(WaitFor([&] { return !sink.events.empty(); }));
    ASSERT_EQ(sink.events[0].dispid, msrdisp::ErrorEvent);
    EXPECT_EQ(sink.events[0].ints.at(0), OPOS_E_FAILURE);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    pty.Write(";3333?\r");
    ASSERT_TRUE(WaitFor([&] { return sink.events.size() >= 2; }));
    ASSERT_EQ(sink.events.size(), 2U) << "the swipe sent while disabled never arrives";
    EXPECT_EQ(sink.events[1].dispid, msrdisp::DataEvent);
    EXPECT_EQ(c.Str(msrdisp::Track2Data), "3333");
}

TEST_F(SerialReaderTest, HangupTakesTheDeviceOfflineUntilThePortComesBack)
{
    // The port is a link, so the test can point it at a new terminal the
    // way a reader plugged in again gets its device node back.
    const std::filesystem::path link = dir_ / "ttyReader";
    std::filesystem::create_symlink(pty.slave(), link);
    AddEntry({{"Port", link.string()}});
    OpenClaimEnableSerial();
    ASSERT_TRUE(WaitFor([&] { return StatusUpdates().size() == 1; }));

    testing::internal::CaptureStderr();
    pty.CloseMaster();
    // The service has PR_STANDARD: off line is OFF_OFFLINE.
    const bool offline = WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_OFF_OFFLINE; });
    if (!offline) {
        testing::internal::GetCapturedStderr();
    }
    ASSERT_TRUE(offline) << "still on line";
    EXPECT_EQ(c.CheckHealth(OPOS_CH_EXTERNAL), OPOS_E_NOHARDWARE);
    EXPECT_EQ(c.Str(msrdisp::CheckHealthText),
              "External HCheck: Failed, the reader on " + link.string() + " is not connected");
    ASSERT_EQ(c.Enable(false), 0);
    EXPECT_EQ(c.Enable(true), OPOS_E_NOHARDWARE);
    ASSERT_EQ(c.Call(msrdisp::ReleaseDevice), 0);
    EXPECT_EQ(c.Claim(), OPOS_E_NOHARDWARE);

    PtyPair again;
    ASSERT_TRUE(again.ok());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(again.slave(), link);
    ASSERT_TRUE(WaitFor([&] { return c.Claim() == 0; })) << "the port did not come back";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(link.string() + " went away"), std::string::npos) << log;
    EXPECT_NE(log.find(link.string() + " is back"), std::string::npos) << log;

    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    again.Write(";" + kTrack2 + "?\r");
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    EXPECT_EQ(StatusUpdates(),
              (std::vector<std::int32_t>{OPOS_SUE_POWER_ONLINE, OPOS_SUE_POWER_OFF_OFFLINE, OPOS_SUE_POWER_ONLINE}));
}

// A reader unplugged while the device is claimed and enabled reads again by
// itself once its port is back: no new claim, and the power reports say so.
TEST_F(SerialReaderTest, EnabledDeviceReadsAgainWhenThePortIsBack)
{
    const std::filesystem::path link = dir_ / "ttyReader";
    std::filesystem::create_symlink(pty.slave(), link);
    AddEntry({{"Port", link.string()}});
    OpenClaimEnableSerial();
    testing::internal::CaptureStderr();
    pty.CloseMaster();
    const bool offline = WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_OFF_OFFLINE; });
    PtyPair again;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(again.slave(), link);
    const bool online = WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_ONLINE; });
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(offline);
    ASSERT_TRUE(online);
    EXPECT_TRUE(c.Bool(msrdisp::Claimed));
    EXPECT_TRUE(c.Bool(msrdisp::DeviceEnabled));
    again.Write(";" + kTrack2 + "?\r");
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    EXPECT_EQ(StatusUpdates(),
              (std::vector<std::int32_t>{OPOS_SUE_POWER_ONLINE, OPOS_SUE_POWER_OFF_OFFLINE, OPOS_SUE_POWER_ONLINE}));
}

// A reader not plugged in when the device is opened: the service starts off
// line, Claim and CheckHealth answer OPOS_E_NOHARDWARE, and when its port
// appears the service takes it and the device works.
TEST_F(SerialReaderTest, ReaderAbsentAtOpenIsTakenWhenItsPortAppears)
{
    const std::filesystem::path link = dir_ / "ttyLater";
    AddEntry({{"Port", link.string()}});
    testing::internal::CaptureStderr();
    ASSERT_EQ(c.Open("SerialReader"), 0);
    EXPECT_EQ(c.Claim(), OPOS_E_NOHARDWARE);
    EXPECT_EQ(c.CheckHealth(OPOS_CH_INTERNAL), OPOS_E_NOHARDWARE);
    EXPECT_EQ(c.Str(msrdisp::CheckHealthText), "Internal HCheck: Failed, no reader is connected");
    EXPECT_EQ(c.CheckHealth(OPOS_CH_EXTERNAL), OPOS_E_NOHARDWARE);
    // PowerState is reported only while the device is enabled; until then
    // it stays unknown.
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_UNKNOWN);

    std::filesystem::create_symlink(pty.slave(), link);
    const bool taken = WaitFor([&] { return c.Claim() == 0; });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(taken) << "the port was not taken: " << log;
    EXPECT_NE(log.find("Strivo.SerialMSR (SerialReader): cannot open " + link.string() +
                       ": No such file or directory; check that the reader is plugged in"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the service waits for it and takes the reader when it appears"), std::string::npos) << log;
    EXPECT_NE(log.find(link.string() + " is back"), std::string::npos) << log;

    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_ONLINE);
    pty.Write(";" + kTrack2 + "?\r");
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    EXPECT_EQ(StatusUpdates(), std::vector<std::int32_t>{OPOS_SUE_POWER_ONLINE});
    EXPECT_EQ(c.CheckHealth(OPOS_CH_EXTERNAL), 0);

    // The service itself says off (its node is missing) until then.
    NullListener listener;
    auto svc = opos::MakeSerialService();
    testing::internal::CaptureStderr();
    ASSERT_EQ(svc->Open("Dev", {{"Port", (dir_ / "ttyNever").string()}}, &listener), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(svc->PowerState(), OPOS_PS_OFF);
    EXPECT_EQ(svc->Claim(), OPOS_E_NOHARDWARE);
    EXPECT_EQ(svc->Enable(true), OPOS_E_NOHARDWARE);
    svc->Close();
}

TEST(SerialServiceTest, PermissionDeniedNamesTheDialoutGroup)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to make an unreadable port for another user";
    }
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(::chmod(pty.slave().c_str(), 0600), 0);
    bool failed = false;
    const std::string log = OpenAsNobody([] { return opos::MakeSerialService(); }, {{"Port", pty.slave()}}, failed);
    if (log.empty()) {
        GTEST_SKIP() << "cannot run a child as nobody here";
    }
    EXPECT_TRUE(failed);
    EXPECT_NE(log.find("cannot open " + pty.slave() + ": Permission denied; join the 'dialout' group"),
              std::string::npos)
        << log;
}

TEST_F(SerialReaderTest, OpenFailsWithAMessageThatSaysWhatToDo)
{
    PtyPair held;
    ASSERT_TRUE(held.ok());
    NullListener listener;
    auto holder = opos::MakeSerialService();
    ASSERT_EQ(holder->Open("Held", {{"Port", held.slave()}}, &listener), 0);

    struct Row {
        const char* name;
        opos::ServiceSettings settings;
        const char* messagePart;
    };
    const std::vector<Row> rows = {
        {"no port", {}, "no Port is set"},
        {"not a tty", {{"Port", "/dev/null"}}, "/dev/null is not a serial port"},
        {"port held by another device of this program",
         {{"Port", held.slave()}},
         "is in use by another device open in this program (process "},
        {"bad baud", {{"Port", "/dev/null"}, {"Baud", "9601"}}, "Baud \"9601\" is not a speed"},
        {"bad data bits", {{"Port", "/dev/null"}, {"DataBits", "6"}}, "DataBits \"6\" must be 7 or 8"},
        {"bad parity", {{"Port", "/dev/null"}, {"Parity", "M"}}, "Parity \"M\" must be N"},
        {"bad stop bits", {{"Port", "/dev/null"}, {"StopBits", "1.5"}}, "StopBits \"1.5\" must be 1 or 2"},
        {"bad terminator", {{"Port", "/dev/null"}, {"Terminator", "ETX"}}, "Terminator \"ETX\" must be"},
        {"bad track terminator",
         {{"Port", "/dev/null"}, {"TrackTerminator", "2"}},
         "TrackTerminator \"2\" must be Auto, Yes or No"},
        {"bad check byte", {{"Port", "/dev/null"}, {"LrcAfterEtx", "X"}}, "LrcAfterEtx \"X\" must be Auto, Yes or No"},
        {"bad postamble",
         {{"Port", "/dev/null"}, {"Postamble", "<<?"}},
         "Postamble \"<<?\" must be at most 15 printable characters, none of them % ; + ! # or ?"},
        {"misspelt setting",
         {{"port", "/dev/null"}},
         "unknown setting \"port\"; the settings are Port, Baud, DataBits, Parity, StopBits, Terminator, "
         "TrackTerminator, LrcAfterEtx, Preamble and Postamble"},
    };
    for (const Row& row : rows) {
        auto svc = opos::MakeSerialService();
        testing::internal::CaptureStderr();
        EXPECT_NE(svc->Open("Dev", row.settings, &listener), 0) << row.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Strivo.SerialMSR (Dev): "), std::string::npos) << row.name << ": " << log;
        EXPECT_NE(log.find(row.messagePart), std::string::npos) << row.name << ": " << log;
        svc->Close();
    }
    holder->Close();

    // Through the control, a port that cannot be opened is OPOS_E_NOSERVICE.
    AddEntry({{"Port", "/dev/null"}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.Open("SerialReader"), OPOS_E_NOSERVICE);
    testing::internal::GetCapturedStderr();
}

TEST(SerialSettingsTest, SettingsAreReadWithTheirDefaults)
{
    opos::SerialSettings s;
    std::string why;
    ASSERT_TRUE(opos::ParseSerialSettings({{"Port", "/dev/ttyACM0"}}, s, why)) << why;
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, 'N');
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_EQ(s.framing, opos::FramingSettings{});
    ASSERT_TRUE(opos::ParseSerialSettings({{"Port", "/dev/ttyUSB0"},
                                           {"Baud", "115200"},
                                           {"DataBits", "7"},
                                           {"Parity", "e"},
                                           {"StopBits", "2"},
                                           {"Terminator", "lf"},
                                           {"TrackTerminator", "No"},
                                           {"LrcAfterEtx", "Yes"},
                                           {"Preamble", ">>"},
                                           {"Postamble", "<<"}},
                                          s, why))
        << why;
    EXPECT_EQ(s.port, "/dev/ttyUSB0");
    EXPECT_EQ(s.baud, 115200);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_EQ(s.framing, (opos::FramingSettings{opos::SwipeTerminator::LF, opos::TrackTerminator::No,
                                                opos::CheckByte::Yes, ">>", "<<"}));
}

}  // namespace
}  // namespace opostest
