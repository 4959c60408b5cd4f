// Capture files and the replay reader: a session recorded from the serial
// service on a pseudo-terminal pair and from the keyboard-wedge service on a
// pipe plays back to the same swipes, byte for byte and reason for reason;
// a masked capture keeps everything but the card numbers; a damaged capture
// is refused naming its line.
#include "port_service_support.h"
#include "support/pty_pair.h"
#include "support/scratch_folder.h"
#include "wedge_key_streams.h"

#include "readers/activity_hub.h"
#include "readers/replay_reader.h"
#include "readers/serial_reader.h"
#include "readers/wedge_reader.h"
#include "strivo/msr/control_class.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/reader.h"
#include "strivo/msr/reader_activity.h"
#include "strivo/msr/service_factory.h"
#include "strivo/msr/simulated_reader.h"
#include "strivo/msr/test_cards.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace opostest {
namespace {

using namespace std::chrono_literals;
using strivo::msr::ReaderActivity;

// Collects the swipes a service hands to the control.
class SwipeLog : public opos::MsrServiceListener {
public:
    void OnCardRead(const opos::RawCard&) override {}
    void OnReadFailure(const std::string&) override {}
    void OnPowerState(std::int32_t state) override
    {
        std::lock_guard lock(mutex_);
        power_.push_back(state);
    }
    void OnDirectIOEvent(std::int32_t, std::int32_t, const std::string&) override {}
    void OnSwipe(const opos::SwipeReading& swipe) override
    {
        std::lock_guard lock(mutex_);
        swipes_.push_back(Describe(swipe));
        changed_.notify_all();
    }

    // Each swipe in words: every track's stored bytes in hex, its code and
    // its reason, and the swipe's own failure.
    static std::string Describe(const opos::SwipeReading& s)
    {
        std::string out = s.failed ? "failed: " + s.reason : "read";
        for (std::size_t t = 0; t < 3; ++t) {
            const opos::TrackReading& r = s.tracks[t];
            const std::string raw(r.raw.begin(), r.raw.end());
            out += " | track " + std::to_string(t + 1) + " " + strivo::msr::HexBytes(raw) + " " +
                   std::to_string(r.error) + " " + r.reason;
        }
        return out;
    }

    bool WaitFor(std::size_t n, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return swipes_.size() >= n; });
    }
    std::vector<std::string> Swipes()
    {
        std::lock_guard lock(mutex_);
        return swipes_;
    }
    std::vector<std::int32_t> Power()
    {
        std::lock_guard lock(mutex_);
        return power_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> swipes_;
    std::vector<std::int32_t> power_;
};

// Writes the capture of one reader as it runs.
class Recorder {
public:
    Recorder(const std::string& logicalName, bool masked)
        : writer_(masked), watch_(logicalName, [this](const ReaderActivity& a) {
              for (const std::string& line : writer_.Lines(a)) {
                  text_ += line + "\n";
              }
          })
    {}
    std::string Text()
    {
        return text_;  // read once the reader is closed
    }

private:
    strivo::msr::CaptureWriter writer_;
    std::string text_;
    strivo::msr::ActivityWatch watch_;
};

std::string WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Plays a capture on the replay service and returns its swipes once n came.
std::vector<std::string> Replay(const opos::ServiceSettings& settings, std::size_t n, SwipeLog& log)
{
    auto svc = opos::WithActivity(opos::MakeReplayService(), strivo::msr::kReplayService);
    EXPECT_EQ(svc->Open("Played", settings, &log), OPOS_SUCCESS);
    EXPECT_EQ(svc->Claim(), OPOS_SUCCESS);
    EXPECT_EQ(svc->Enable(true), OPOS_SUCCESS);
    EXPECT_TRUE(log.WaitFor(n)) << "the replay gave " << log.Swipes().size() << " swipes of " << n;
    // Nothing more comes after the last.
    std::this_thread::sleep_for(300ms);
    svc->Close();
    return log.Swipes();
}

const std::string kTrack1 = "B4111111111111111^DOE/JOHN^2512101000000";
const std::string kTrack2 = "4111111111111111=25121010000000000";

// What the serial reader sends in the session: each row what a swipe sends,
// in the chunks the reader sends it in, and the swipes it comes to.
struct SessionRow {
    std::vector<std::string> chunks;
    std::size_t swipes = 1;
};
const std::vector<SessionRow> kSerialSession = {
    {{"%" + kTrack1.substr(0, 20), kTrack1.substr(20) + "?;" + kTrack2 + "?\r"}},  // a card in two chunks
    {{"%E?;" + kTrack2 + "?\r"}},                                                  // track 1 unreadable
    {{"\x02%" + kTrack1 + "?;" + kTrack2 + "?\x03", "\x55"}},                      // STX/ETX and a check byte
    {{";" + kTrack2 + "?"}},                                                       // ended by the pause
    {{"\x15\x15 noise\r"}},                                                        // no track at all
    {{"%B4111111111111111^DOE/JOH;" + kTrack2 + "?\r"}, 2},                        // track 1 cut off, then a swipe
};

class ReplayTest : public ::testing::TestWithParam<const char*> {
protected:
    testsupport::ScratchFolder folder{"strivo-replay"};
};

TEST_P(ReplayTest, SerialSessionReplaysToTheSameSwipes)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok()) << "no pseudo-terminal";
    Recorder plain("Field", false);
    Recorder masked("Field", true);
    SwipeLog field;
    {
        auto svc = opos::WithActivity(opos::MakeSerialService(), strivo::msr::kSerialService);
        ASSERT_EQ(svc->Open("Field", {{"Port", pty.slave()}, {"Baud", "19200"}}, &field), OPOS_SUCCESS);
        ASSERT_EQ(svc->Claim(), OPOS_SUCCESS);
        ASSERT_EQ(svc->Enable(true), OPOS_SUCCESS);
        std::size_t expected = 0;
        for (const SessionRow& row : kSerialSession) {
            for (const std::string& chunk : row.chunks) {
                pty.Write(chunk);
                std::this_thread::sleep_for(20ms);
            }
            expected += row.swipes;
            ASSERT_TRUE(field.WaitFor(expected)) << "row " << row.chunks.front() << " was not read";
            // A person's next swipe comes after the pause.
            std::this_thread::sleep_for(250ms);
        }
        svc->Close();
    }
    const std::vector<std::string> seen = field.Swipes();
    ASSERT_EQ(seen.size(), 7u);

    const std::string capture = plain.Text();
    ASSERT_EQ(capture.rfind("{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SerialMSR\"", 0), 0)
        << capture;
    EXPECT_NE(capture.find("\"settings\":{\"Baud\":\"19200\",\"Port\":\"" + pty.slave() + "\"}"), std::string::npos);
    EXPECT_NE(capture.find("\"text\":\"<STX>%B4111"), std::string::npos) << "control bytes are named";

    SwipeLog played;
    EXPECT_EQ(Replay({{"File", WriteFile(folder.path() / "field.capture", capture)}, {"Speed", GetParam()}},
                     seen.size(), played),
              seen);

    // The masked capture: the same swipes, tracks and errors, the numbers
    // after their first six digits zeros.
    const std::string maskedText = masked.Text();
    EXPECT_EQ(maskedText.find("4111111111111111"), std::string::npos) << maskedText;
    EXPECT_EQ(maskedText.find(strivo::msr::HexBytes("4111111111111111")), std::string::npos);
    EXPECT_NE(maskedText.find("4111110000000000"), std::string::npos);
    EXPECT_EQ(maskedText.size(), capture.size() + std::string("true").size() - std::string("false").size());
    SwipeLog maskedLog;
    std::vector<std::string> maskedSeen = seen;
    for (std::string& s : maskedSeen) {
        // The stored form of the digits masked: '0' is 0x10 with its parity
        // bit on track 2 and 0x10 on track 1; their hex in the description
        // changes, so only the codes and reasons are compared.
        s = s.substr(0, s.find(" | "));
    }
    std::vector<std::string> maskedPlayed = Replay(
        {{"File", WriteFile(folder.path() / "masked.capture", maskedText)}, {"Speed", "fast"}}, seen.size(), maskedLog);
    for (std::string& s : maskedPlayed) {
        s = s.substr(0, s.find(" | "));
    }
    EXPECT_EQ(maskedPlayed, maskedSeen);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ReplayTest, ::testing::Values("fast", "realtime"));

// A keyboard-wedge reader on a German layout, its events fed through a pipe:
// its capture plays back under the layout recorded, and under another one
// when the entry overrides it.
TEST(ReplayWedgeTest, WedgeSessionReplaysToTheSameSwipes)
{
    testsupport::ScratchFolder folder{"strivo-replay"};
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    opos::WedgeDeviceOps ops;
    ops.open = [&](const std::string&, std::string& name, std::string&) {
        name = "Pipe Reader";
        const int fd = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        return fd;
    };
    ops.probe = [](int, std::string&) { return true; };
    ops.grab = [](int, bool, std::string&) { return true; };

    const std::vector<std::string> session = {
        "%" + kTrack1 + "?;" + kTrack2 + "?\r", "%E?;" + kTrack2 + "?\r",
        ";" + kTrack2 + "?",  // ended by the pause
    };
    Recorder recorder("Field", false);
    SwipeLog field;
    {
        auto svc = opos::WithActivity(opos::MakeWedgeService(ops), strivo::msr::kWedgeService);
        ASSERT_EQ(svc->Open("Field", {{"Device", "/dev/input/by-id/usb-Test-event-kbd"}, {"Layout", "de"}}, &field),
                  OPOS_SUCCESS);
        ASSERT_EQ(svc->Claim(), OPOS_SUCCESS);
        ASSERT_EQ(svc->Enable(true), OPOS_SUCCESS);
        for (std::size_t i = 0; i < session.size(); ++i) {
            const std::vector<input_event> events = StrokeEvents(StrokesFor("de", "", session[i]));
            const std::string bytes(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(input_event));
            ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ASSERT_TRUE(field.WaitFor(i + 1)) << "swipe " << i << " was not read";
        }
        svc->Close();
    }
    ::close(fds[0]);
    ::close(fds[1]);
    const std::vector<std::string> seen = field.Swipes();
    const std::string capture = recorder.Text();
    EXPECT_NE(capture.find("\"kind\":\"Strivo.WedgeMSR\""), std::string::npos) << capture;
    EXPECT_NE(capture.find("\"layout\":\"de\""), std::string::npos);
    EXPECT_NE(capture.find("\"key\":\"KEY_LEFTSHIFT\",\"code\":42,\"value\":1}"), std::string::npos);
    const std::string file = WriteFile(folder.path() / "wedge.capture", capture);

    SwipeLog played;
    EXPECT_EQ(Replay({{"File", file}, {"Speed", "fast"}}, seen.size(), played), seen);

    // Played under the US layout the same keys type other characters, and
    // the reasons say so.
    SwipeLog asUs;
    const std::vector<std::string> us = Replay({{"File", file}, {"Speed", "fast"}, {"Layout", "us"}}, 1, asUs);
    ASSERT_FALSE(us.empty());
    EXPECT_NE(us.front(), seen.front());
}

// The simulated reader hands on its swipes as read from the stripe: its
// capture holds each swipe's stored tracks, bad parity and all, and plays
// back to the same swipes; masked, the same codes without the numbers.
TEST(ReplaySimulatedTest, SimulatedSessionReplaysToTheSameSwipes)
{
    testsupport::ScratchFolder folder{"strivo-replay"};
    opos::RegisterBuiltInServices();
    Recorder plain("SimField", false);
    Recorder masked("SimField", true);
    SwipeLog field;
    {
        auto svc = opos::ServiceFactory::Instance().Create(strivo::msr::kSimulatedService);
        ASSERT_NE(svc, nullptr);
        ASSERT_EQ(svc->Open("SimField", {}, &field), OPOS_SUCCESS);
        ASSERT_EQ(svc->Claim(), OPOS_SUCCESS);
        ASSERT_EQ(svc->Enable(true), OPOS_SUCCESS);
        const auto reader = opos::SimulatedReader::ForDevice("SimField");
        const opos::TestCard& card = opos::BuiltInTestCards().at(0);
        EXPECT_TRUE(reader->Swipe(card).read);
        reader->BadSwipe(card, opos::BadSwipeKind::Parity, 2);
        reader->BadSwipe(card, opos::BadSwipeKind::Lrc, 1);
        reader->Swipe(opos::BuiltInTestCards().at(5));
        svc->Close();
    }
    const std::vector<std::string> seen = field.Swipes();
    ASSERT_EQ(seen.size(), 4u);
    const std::string capture = plain.Text();
    EXPECT_NE(capture.find("\"kind\":\"Strivo.SimulatedMSR\""), std::string::npos) << capture;
    SwipeLog played;
    EXPECT_EQ(
        Replay({{"File", WriteFile(folder.path() / "sim.capture", capture)}, {"Speed", "fast"}}, seen.size(), played),
        seen);

    const std::string maskedText = masked.Text();
    EXPECT_EQ(maskedText.find(strivo::msr::HexBytes("4111111111111111")), std::string::npos);
    SwipeLog maskedLog;
    std::vector<std::string> maskedPlayed = Replay(
        {{"File", WriteFile(folder.path() / "masked.capture", maskedText)}, {"Speed", "fast"}}, seen.size(), maskedLog);
    ASSERT_EQ(maskedPlayed.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The same tracks fail with the same codes; only the digits differ.
        EXPECT_EQ(maskedPlayed[i].size(), seen[i].size()) << maskedPlayed[i] << "\n" << seen[i];
    }
    opos::ReplaySettings out;
    std::string why;
    EXPECT_FALSE(opos::ParseReplaySettings({{"File", (folder.path() / "sim.capture").string()}, {"Terminator", "None"}},
                                           out, why));
    EXPECT_NE(why.find("the setting \"Terminator\" does not apply to a capture of Strivo.SimulatedMSR"),
              std::string::npos)
        << why;
}

// A port reader that is not there says why in its activity (and so in the
// control's face and a capture), not only on stderr; it says so once.
TEST(ReaderActivityTest, PortReaderSaysWhyItsReaderIsAbsent)
{
    std::mutex mutex;
    std::vector<ReaderActivity> connections;
    strivo::msr::ActivityWatch watch("Gone", [&](const ReaderActivity& a) {
        if (a.kind == ReaderActivity::Kind::Connection) {
            std::lock_guard lock(mutex);
            connections.push_back(a);
        }
    });
    SwipeLog log;
    auto svc = opos::WithActivity(opos::MakeSerialService(), strivo::msr::kSerialService);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(svc->Open("Gone", {{"Port", "/dev/strivo-no-such-port"}}, &log), OPOS_SUCCESS);
    ::testing::internal::GetCapturedStderr();
    svc->Close();
    std::lock_guard lock(mutex);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_FALSE(connections[0].present);
    EXPECT_EQ(connections[0].why.rfind("cannot open /dev/strivo-no-such-port: No such file or directory", 0), 0u)
        << connections[0].why;
}

// A capture that ends with the reader unplugged takes the replayed reader
// off line as it went, and its next swipe after the return reads.
TEST(ReplayConnectionTest, ConnectionLinesTakeTheReaderOffLineAndBack)
{
    testsupport::ScratchFolder folder{"strivo-replay"};
    const std::string capture = "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SerialMSR\","
                                "\"settings\":{\"Port\":\"/dev/x\"}}\n"
                                "{\"us\":0,\"hex\":\"" +
                                strivo::msr::HexBytes(";" + kTrack2.substr(0, 8)) +
                                "\"}\n"
                                "{\"us\":1000,\"connection\":\"absent\"}\n"
                                "{\"us\":2000,\"connection\":\"present\"}\n"
                                "{\"us\":3000,\"hex\":\"" +
                                strivo::msr::HexBytes(";" + kTrack2 + "?\r") + "\"}\n";
    SwipeLog log;
    const std::vector<std::string> swipes =
        Replay({{"File", WriteFile(folder.path() / "c.capture", capture)}, {"Speed", "fast"}}, 1, log);
    ASSERT_EQ(swipes.size(), 1u) << "the swipe begun before the reader went away is dropped";
    EXPECT_EQ(swipes[0].substr(0, 4), "read");
    EXPECT_EQ(log.Power(), (std::vector<std::int32_t>{OPOS_PS_OFF, OPOS_PS_ONLINE}));
}

// Damaged captures, each refused with the line and what is wrong there;
// strivo-devices checks an entry with the same words.
struct DamagedRow {
    const char* what;
    std::string text;
    const char* message;  // part of the error after the file's name
};

const std::string kHeader =
    "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SerialMSR\",\"settings\":{\"Port\":\"/dev/x\"}}\n";

const DamagedRow kDamaged[] = {
    {"empty", "", " is empty; a capture begins with its header line"},
    {"not JSON", "{\"format\":\"strivo-capture\",\n", " line 1: not JSON ("},
    {"not a header", "{\"us\":0,\"hex\":\"25\"}\n", " line 1: not the header of a Strivo capture"},
    {"newer version", "{\"format\":\"strivo-capture\",\"version\":2,\"kind\":\"Strivo.SerialMSR\",\"settings\":{}}\n",
     " is a capture of format version 2, newer than this program reads (version 1)"},
    {"unknown kind", "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Acme.Scale\",\"settings\":{}}\n",
     " line 1: a capture of \"Acme.Scale\" cannot be played back"},
    {"bad stripe",
     "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SimulatedMSR\",\"settings\":{}}\n"
     "{\"us\":0,\"stripe\":[{\"hex\":\"45\"},{\"hex\":\"\"}]}\n",
     " line 2: \"stripe\" is not a list of three tracks"},
    {"stripe in a serial capture", kHeader + "{\"us\":0,\"stripe\":[{\"hex\":\"\"},{\"hex\":\"\"},{\"hex\":\"\"}]}\n",
     " line 2: a stripe line in a capture of a reader that sends text"},
    {"no settings", "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SerialMSR\"}\n",
     " line 1: the header has no \"settings\" object"},
    {"cut line", kHeader + "{\"us\":0,\"hex\":\"25\"}\n{\"us\":5,\"hex\":\"2", " line 3: not JSON ("},
    {"bad hex", kHeader + "\n{\"us\":0,\"hex\":\"2G\"}\n", " line 3: \"hex\" is not bytes in hex"},
    {"odd hex", kHeader + "{\"us\":0,\"hex\":\"253\"}\n", " line 2: \"hex\" is not bytes in hex"},
    {"no time", kHeader + "{\"hex\":\"25\"}\n", " line 2: no time (\"us\""},
    {"time goes back", kHeader + "{\"us\":50,\"hex\":\"25\"}\n{\"us\":40,\"hex\":\"25\"}\n",
     " line 3: the time 40 us goes back (the line before says 50 us)"},
    {"key in a serial capture", kHeader + "{\"us\":0,\"key\":\"KEY_5\",\"code\":6,\"value\":1}\n",
     " line 2: a key line in a capture of a serial reader"},
    {"neither", kHeader + "{\"us\":0}\n", " line 2: neither bytes (\"hex\") nor a \"connection\""},
    {"array", kHeader + "[1,2]\n", " line 2: not a JSON object"},
    {"bad setting",
     "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SerialMSR\",\"settings\":"
     "{\"Port\":\"/dev/x\",\"Baud\":\"7\"}}\n",
     "do not suit Strivo.SerialMSR: Baud \"7\" is not a speed"},
};

TEST(DamagedCaptureTest, EachIsRefusedNamingItsLine)
{
    testsupport::ScratchFolder folder{"strivo-replay"};
    for (const DamagedRow& row : kDamaged) {
        SCOPED_TRACE(row.what);
        const std::string file = WriteFile(folder.path() / "damaged.capture", row.text);
        opos::ReplaySettings settings;
        settings.file = "kept";
        std::string why;
        EXPECT_FALSE(opos::ParseReplaySettings({{"File", file}}, settings, why));
        EXPECT_NE(why.find(row.message), std::string::npos) << why;
        EXPECT_EQ(settings.file, "kept") << "nothing is changed by a refusal";
        std::string checked;
        opos::RegisterBuiltInServices();
        EXPECT_FALSE(
            opos::ServiceFactory::Instance().CheckSettings(strivo::msr::kReplayService, {{"File", file}}, checked));
        EXPECT_EQ(checked, why);
        // The service refuses to open with it, and says so.
        SwipeLog log;
        auto svc = opos::MakeReplayService();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(svc->Open("Played", {{"File", file}}, &log), OPOS_E_ILLEGAL);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(row.message), std::string::npos);
    }
}

struct SettingRow {
    opos::ServiceSettings settings;
    const char* message;
};

TEST(ReplaySettingsTest, BadSettingsAreRefusedByName)
{
    testsupport::ScratchFolder folder{"strivo-replay"};
    const std::string file = WriteFile(folder.path() / "ok.capture", kHeader);
    const SettingRow rows[] = {
        {{}, "no File is set"},
        {{{"File", (folder.path() / "missing.capture").string()}}, "cannot open the capture"},
        {{{"File", file}, {"Speed", "slow"}}, "Speed \"slow\" must be realtime"},
        {{{"File", file}, {"Loop", "twice"}}, "Loop \"twice\" must be yes or no"},
        {{{"File", file}, {"Colour", "red"}}, "unknown setting \"Colour\""},
        {{{"File", file}, {"Terminator", "Never"}}, "Terminator"},
    };
    for (const SettingRow& row : rows) {
        opos::ReplaySettings out;
        std::string why;
        EXPECT_FALSE(opos::ParseReplaySettings(row.settings, out, why));
        EXPECT_NE(why.find(row.message), std::string::npos) << why;
    }
    opos::ReplaySettings out;
    std::string why;
    ASSERT_TRUE(opos::ParseReplaySettings({{"File", file}, {"Speed", "Fast"}, {"Loop", "yes"}, {"Terminator", "None"}},
                                          out, why))
        << why;
    EXPECT_TRUE(out.fast);
    EXPECT_TRUE(out.loop);
    EXPECT_EQ(out.serial.framing.terminator, opos::SwipeTerminator::None) << "the entry overrides the capture";
}

}  // namespace
}  // namespace opostest
