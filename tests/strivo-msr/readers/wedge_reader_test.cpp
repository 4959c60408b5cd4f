// The keyboard-wedge reader: input event records to swipes under several
// keyboard layouts, and the service end to end through the control with its events
// fed through a pipe (and through a uinput keyboard where the machine has
// one).
#include "port_service_support.h"
#include "strivo-msr/control/control_fixture.h"
#include "wedge_key_streams.h"

#include "codec/track_codec.h"
#include "readers/port_reader_service.h"
#include "readers/wedge_reader.h"
#include "strivo/msr/service_factory.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

namespace opostest {
namespace {

std::shared_ptr<const opos::WedgeKeymap> Keymap(const std::string& layout, const std::string& variant = "")
{
    std::string why;
    auto keymap = opos::WedgeKeymap::Load(layout, variant, why);
    EXPECT_NE(keymap, nullptr) << why;
    return keymap;
}

// The input events a reader set to US sends to type text ('\r' is Enter).
std::vector<input_event> TypeEvents(const std::string& text) { return StrokeEvents(StrokesFor("us", "", text)); }

const std::string kTrack1 = "B4111111111111111^DOE/JOHN^2512101000000";
const std::string kTrack2 = "4111111111111111=25121010000000000";
const std::string kSwipe = "%" + kTrack1 + "?;" + kTrack2 + "?\r";

// The framing that ends each swipe at its Enter at once, as typed text with
// no pauses between swipes needs (see TerminatorAfterEachTrack in
// swipe_framer_test.cpp).
opos::FramingSettings EnterEndsTheSwipe()
{
    opos::FramingSettings framing;
    framing.trackTerminator = opos::TrackTerminator::No;
    return framing;
}

const opos::SwipeFramer::Clock::time_point kT0{};

TEST(WedgeInputTest, EventRecordsBecomeSwipesWhateverTheReadSizes)
{
    const std::string bytes = Bytes(TypeEvents(kSwipe + ";E?\r" + "%b1^x^?\r"));
    for (std::size_t chunk : {sizeof(input_event), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        opos::WedgeInput input(Keymap("us"), EnterEndsTheSwipe());
        std::vector<opos::SwipeReading> got;
        for (std::size_t i = 0; i < bytes.size(); i += chunk) {
            input.Feed(std::string_view(bytes).substr(i, chunk), kT0,
                       [&](const opos::FramedSwipe& f) { got.push_back(opos::ReadFramedSwipe(f)); });
        }
        ASSERT_EQ(got.size(), 3U) << "chunk " << chunk;
        EXPECT_FALSE(got[0].failed) << "chunk " << chunk << ": " << got[0].reason;
        EXPECT_EQ(got[0].tracks[0].raw.size(), kTrack1.size() + 3) << "chunk " << chunk;
        EXPECT_FALSE(got[1].failed) << "chunk " << chunk << ": " << got[1].reason;
        EXPECT_EQ(got[1].tracks[1].error, OPOS_EMSR_LRC) << "chunk " << chunk;
        EXPECT_NE(got[2].tracks[0].reason.find("track 1 cannot hold 'b'"), std::string::npos)
            << "chunk " << chunk << ": lower case is not a track 1 character: " << got[2].tracks[0].reason;
    }

    // A key the layout types no character for spoils its track, and the
    // reason names the key and the layout (it used to name only the byte
    // that stood for it, 0x1A); the next swipe reads.
    std::vector<input_event> events = TypeEvents(";12");
    events.push_back(Event(EV_KEY, KEY_F3, 1));
    const std::vector<input_event> rest = TypeEvents("?\r;34?\r");
    events.insert(events.end(), rest.begin(), rest.end());
    opos::WedgeInput input(Keymap("us"), EnterEndsTheSwipe());
    std::vector<std::string> got;
    input.Feed(Bytes(events), kT0, [&](const opos::FramedSwipe& f) {
        const opos::SwipeReading s = opos::ReadFramedSwipe(f);
        got.push_back(!s.failed ? (s.tracks[1].error == 0 ? "ok" : s.tracks[1].reason) : s.reason);
    });
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got[0], "track 2: at position 3, KEY_F3 gives F3, no character, on the keyboard layout us; the reader "
                      "likely types in another keyboard layout than the one set (Layout=us)");
    EXPECT_EQ(got[1], "ok");
}

// A reader that types a cut-off swipe and then a whole one without Enter
// between them: the cut track is an end sentinel error (202), the whole
// swipe after the cut is read as it is, and the next swipe reads clean.
TEST(WedgeInputTest, TrackBegunAgainIsAnErrorNeverData)
{
    const std::string typed = "%B4111" + kSwipe + ";4111;" + kTrack2 + "?\r" + kSwipe;
    opos::WedgeInput input(Keymap("us"), EnterEndsTheSwipe());
    std::vector<opos::SwipeReading> got;
    input.Feed(Bytes(TypeEvents(typed)), kT0,
               [&](const opos::FramedSwipe& f) { got.push_back(opos::ReadFramedSwipe(f)); });
    ASSERT_EQ(got.size(), 5U);
    auto decoded = [&](std::size_t swipe, int track) {
        const opos::TrackReading& t = got[swipe].tracks[static_cast<std::size_t>(track - 1)];
        if (t.error != 0) {
            return "!" + std::to_string(t.error);
        }
        const auto r = opos::codec::DecodeTrack(static_cast<opos::codec::Track>(track), t.raw);
        return r.error == opos::codec::TrackError::None ? r.data : "!" + std::to_string(static_cast<int>(r.error));
    };
    for (const auto& s : got) {
        ASSERT_FALSE(s.failed) << s.reason;
    }
    EXPECT_EQ(decoded(0, 1), "!202");
    EXPECT_EQ(decoded(0, 2), "");
    EXPECT_EQ(decoded(1, 1), kTrack1) << "the swipe after the cut";
    EXPECT_EQ(decoded(1, 2), kTrack2) << "the swipe after the cut";
    EXPECT_EQ(decoded(2, 2), "!202");
    EXPECT_EQ(decoded(3, 1), "") << "the track 2 swipe after the cut";
    EXPECT_EQ(decoded(3, 2), kTrack2) << "the track 2 swipe after the cut";
    EXPECT_EQ(decoded(4, 1), kTrack1);
    EXPECT_EQ(decoded(4, 2), kTrack2);
}

// Typed swipes framed as the reader is set, with the time of each key
// report: Enter after each track, no Enter at all (a pause ends the swipe),
// a preamble and a postamble. Every key report counts as the reader typing,
// so that a slow reader's pauses between reports do not end a swipe.
TEST(WedgeInputTest, TypedSwipesAreFramedAsTheReaderIsSet)
{
    // Text typed with one key report (a press, a release, a shift) every
    // step ms from start ms.
    struct Typing {
        int start;
        int step;
        std::string text;
    };
    struct Row {
        const char* name;
        opos::ServiceSettings settings;
        std::vector<Typing> typing;
        std::vector<std::string> want;  // each swipe's tracks 1 to 3, "!<code>" for a failed track
    };
    const std::string a = "%A?;1?";
    const std::string b = "%B?;2?";
    const opos::ServiceSettings none = {{"Terminator", "None"}};
    const std::vector<Row> rows = {
        {"Enter after the swipe", {}, {{0, 2, a + "\r"}, {900, 2, b + "\r"}}, {"A|1|", "B|2|"}},
        {"Enter after each track", {}, {{0, 2, "%A?\r;1?\r"}, {900, 2, "%B?\r;2?\r"}}, {"A|1|", "B|2|"}},
        {"no Enter, swipes a second apart", none, {{0, 2, a}, {1000, 2, b}}, {"A|1|", "B|2|"}},
        // '%' and '?' take four reports each (shift down, key down, key
        // up, shift up): 240 ms from one character to the next.
        {"no Enter, 60 ms between key reports", none, {{0, 60, a}, {3000, 60, b}}, {"A|1|", "B|2|"}},
        {"a key report left out for longer than the gap", none, {{0, 2, "%A"}, {500, 2, "?;1?"}}, {"!202||", "fail"}},
        {"preamble and postamble",
         {{"Preamble", "ID:"}, {"Postamble", "."}},
         {{0, 2, "ID:" + a + ".\r"}, {900, 2, "ID:%B?\r;2?\r."}},
         {"A|1|", "B|2|"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        opos::ServiceSettings settings = row.settings;
        settings.emplace("Device", "/dev/input/event3");
        opos::WedgeSettings parsed;
        std::string why;
        ASSERT_TRUE(opos::ParseWedgeSettings(settings, parsed, why)) << why;
        opos::WedgeInput input(parsed.keymap, parsed.framing);
        std::vector<std::string> got;
        const auto sink = [&](const opos::FramedSwipe& f) {
            const opos::SwipeReading s = opos::ReadFramedSwipe(f);
            std::string shown;
            for (std::size_t t = 0; t < 3 && !s.failed; ++t) {
                const opos::TrackReading& track = s.tracks[t];
                const auto format = opos::codec::FormatOf(static_cast<opos::codec::Track>(t + 1), track.charset);
                shown += (track.error != 0    ? "!" + std::to_string(track.error)
                          : track.raw.empty() ? std::string()
                                              : opos::codec::DecodeTrack(*format, track.raw).data) +
                         (t < 2 ? "|" : "");
            }
            got.push_back(s.failed ? "fail" : shown);
        };
        for (const Typing& typing : row.typing) {
            const std::vector<input_event> events = TypeEvents(typing.text);
            constexpr std::size_t kReport = 3;  // MSC_SCAN, the key, SYN_REPORT
            for (std::size_t i = 0; i < events.size(); i += kReport) {
                const std::vector<input_event> report(events.begin() + static_cast<std::ptrdiff_t>(i),
                                                      events.begin() + static_cast<std::ptrdiff_t>(i + kReport));
                const int ms = typing.start + static_cast<int>(i / kReport) * typing.step;
                input.Feed(Bytes(report), kT0 + std::chrono::milliseconds(ms), sink);
            }
        }
        if (const auto deadline = input.Deadline()) {
            input.Idle(*deadline, sink);
        }
        EXPECT_EQ(got, row.want);
        EXPECT_FALSE(input.Deadline().has_value());
    }
}

// The swipes a key stream types under a layout, track by track: the data
// the codec decodes, "" for a track left out, "!<code>: <reason>" for a
// track that failed; a swipe that failed as a whole is "!swipe: <reason>"
// in its first track.
std::vector<std::array<std::string, 3>> Read(const std::shared_ptr<const opos::WedgeKeymap>& keymap,
                                             const std::vector<input_event>& events)
{
    opos::WedgeInput input(keymap, EnterEndsTheSwipe());
    std::vector<std::array<std::string, 3>> out;
    const auto sink = [&](const opos::FramedSwipe& f) {
        const opos::SwipeReading s = opos::ReadFramedSwipe(f);
        std::array<std::string, 3> tracks;
        if (s.failed) {
            tracks[0] = "!swipe: " + s.reason;
        }
        for (std::size_t t = 0; t < 3 && !s.failed; ++t) {
            const opos::TrackReading& r = s.tracks[t];
            if (r.error != 0) {
                tracks[t] = "!" + std::to_string(r.error) + ": " + r.reason;
            } else if (!r.raw.empty()) {
                const auto d = opos::codec::DecodeTrack(static_cast<opos::codec::Track>(t + 1), r.raw);
                tracks[t] = d.error == opos::codec::TrackError::None ? d.data : "!decode";
            }
        }
        out.push_back(tracks);
    };
    input.Feed(Bytes(events), kT0, sink);
    if (const auto deadline = input.Deadline()) {
        input.Idle(*deadline, sink);
    }
    return out;
}

// A track 1 with the characters that move between layouts: Y and Z, A, Q, W
// and M, the separators '^' and '/', and '[', '@' and '\' (AltGr on German
// and French).
const std::string kLayoutTrack1 = "B4111111111111111^ZYWEK/AMQUIST^2512101000000[@]\\";
const std::string kLayoutSwipe = "%" + kLayoutTrack1 + "?;" + kTrack2 + "?\r";

// The same swipe typed by readers set to several layouts, each stream made
// from its layout (wedge_key_streams.h), in several ways of typing: each
// reads back the same tracks.
TEST(WedgeInputTest, SwipeReadsTheSameUnderEveryLayout)
{
    const std::vector<std::pair<std::string, std::string>> layouts = {
        {"us", ""}, {"de", ""}, {"de", "nodeadkeys"}, {"fr", ""}, {"gb", ""}, {"us", "intl"},
    };
    struct Way {
        const char* name;
        Typing how;
    };
    const Way ways[] = {
        {"key by key", {}},
        {"Caps Lock on, letters typed with Shift", {.capsLockFirst = true}},
        {"Shift held across keys", {.holdShift = true}},
        {"a kernel repeat of every key held", {.repeats = true}},
        {"all of these", {.capsLockFirst = true, .holdShift = true, .repeats = true}},
    };
    const std::array<std::string, 3> want = {kLayoutTrack1, kTrack2, ""};
    for (const auto& [layout, variant] : layouts) {
        const auto keymap = Keymap(layout, variant);
        ASSERT_NE(keymap, nullptr);
        const std::vector<Stroke> strokes = StrokesFor(layout, variant, kLayoutSwipe);
        for (const Way& way : ways) {
            SCOPED_TRACE(keymap->Name() + ", " + way.name);
            const auto got = Read(keymap, StrokeEvents(strokes, way.how));
            ASSERT_EQ(got.size(), 1U);
            EXPECT_EQ(got[0], want);
        }
    }
    // The streams differ where the layouts do ('Y' and 'Z' swap on German).
    EXPECT_NE(Bytes(StrokeEvents(StrokesFor("us", "", "YZ"))), Bytes(StrokeEvents(StrokesFor("de", "", "YZ"))));
}

// Streams written out key by key (1 down, 0 up, 2 a repeat), so that a fault
// in making streams from a layout cannot hide one in reading them.
TEST(WedgeInputTest, LiteralStreamsReadUnderTheirLayouts)
{
    constexpr std::uint16_t kShift = KEY_LEFTSHIFT;
    constexpr std::uint16_t kAltGr = KEY_RIGHTALT;
    struct Row {
        const char* name;
        const char* layout;
        std::vector<std::pair<std::uint16_t, std::int32_t>> keys;
        std::array<std::string, 3> want;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"German: Y and Z swapped, '^' a dead key and space, ';' '=' '?' shifted", "de",
         {{kShift, 1}, {KEY_5, 1}, {KEY_5, 0}, {KEY_A, 1}, {KEY_A, 0}, {KEY_Y, 1}, {KEY_Y, 0}, {kShift, 0},
          {KEY_GRAVE, 1}, {KEY_GRAVE, 0}, {KEY_SPACE, 1}, {KEY_SPACE, 0},
          {kShift, 1}, {KEY_Z, 1}, {KEY_Z, 0}, {KEY_MINUS, 1}, {KEY_MINUS, 0}, {KEY_COMMA, 1}, {KEY_COMMA, 0}, {kShift, 0},
          {KEY_1, 1}, {KEY_1, 0}, {KEY_2, 1}, {KEY_2, 0}, {kShift, 1}, {KEY_0, 1}, {KEY_0, 0}, {kShift, 0},
          {KEY_3, 1}, {KEY_3, 0}, {kShift, 1}, {KEY_MINUS, 1}, {KEY_MINUS, 0}, {kShift, 0}, {KEY_ENTER, 1}, {KEY_ENTER, 0}},
         {"AZ^Y", "12=3", ""}},
        {"French: A and Q, Z and W swapped, digits shifted, '^' with AltGr", "fr",
         {{kShift, 1}, {KEY_APOSTROPHE, 1}, {KEY_APOSTROPHE, 0}, {KEY_Q, 1}, {KEY_Q, 0}, {KEY_Z, 1}, {KEY_Z, 0}, {kShift, 0},
          {kAltGr, 1}, {KEY_9, 1}, {KEY_9, 0}, {kAltGr, 0}, {kShift, 1}, {KEY_M, 1}, {KEY_M, 0}, {kShift, 0},
          {KEY_COMMA, 1}, {KEY_COMMA, 0}, {kShift, 1}, {KEY_1, 1}, {KEY_1, 0}, {kShift, 0}, {KEY_EQUAL, 1}, {KEY_EQUAL, 0},
          {kShift, 1}, {KEY_2, 1}, {KEY_2, 0}, {KEY_M, 1}, {KEY_M, 0}, {kShift, 0}, {KEY_ENTER, 1}, {KEY_ENTER, 0}},
         {"AW^", "1=2", ""}},
        {"British: '\"' on 2, '@' on the quote key, '#' and '\\' on the ISO keys", "gb",
         {{kShift, 1}, {KEY_5, 1}, {KEY_5, 0}, {KEY_2, 1}, {KEY_2, 0}, {kShift, 0}, {KEY_BACKSLASH, 1}, {KEY_BACKSLASH, 0},
          {kShift, 1}, {KEY_APOSTROPHE, 1}, {KEY_APOSTROPHE, 0}, {kShift, 0}, {KEY_102ND, 1}, {KEY_102ND, 0},
          {kShift, 1}, {KEY_SLASH, 1}, {KEY_SLASH, 0}, {kShift, 0}, {KEY_ENTER, 1}, {KEY_ENTER, 0}},
         {"\"#@\\", "", ""}},
        {"US with Caps Lock on, letters typed with Shift and Shift repeating", "us",
         {{KEY_CAPSLOCK, 1}, {KEY_CAPSLOCK, 0}, {kShift, 1}, {KEY_5, 1}, {KEY_5, 0}, {kShift, 2}, {KEY_B, 1}, {KEY_B, 2},
          {KEY_B, 0}, {kShift, 2}, {KEY_6, 1}, {KEY_6, 0}, {KEY_Z, 1}, {KEY_Z, 0}, {KEY_SLASH, 1}, {KEY_SLASH, 0},
          {kShift, 0}, {KEY_ENTER, 1}, {KEY_ENTER, 0}},
         {"B^Z", "", ""}},
        {"US keypad digits with Num Lock on", "us",
         {{KEY_SEMICOLON, 1}, {KEY_SEMICOLON, 0}, {KEY_KP4, 1}, {KEY_KP4, 0}, {KEY_KP1, 1}, {KEY_KP1, 0},
          {kShift, 1}, {KEY_SLASH, 1}, {KEY_SLASH, 0}, {kShift, 0}, {KEY_KPENTER, 1}, {KEY_KPENTER, 0}},
         {"", "41", ""}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto got = Read(Keymap(row.layout), KeyEvents(row.keys));
        ASSERT_EQ(got.size(), 1U);
        EXPECT_EQ(got[0], row.want);
    }
}

// A reader set to one layout and read as another: the reason names the key
// that gave away the difference and says the layout set is the likely cause.
TEST(WedgeInputTest, WrongLayoutSetSaysWhatIsLikelyWrong)
{
    struct Row {
        const char* reader;
        const char* set;
        std::string swipe;
        std::string reason;  // of track 1
    };
    const std::vector<Row> rows = {
        // '^' is German's dead key on the key left of 1, where US has '`'
        // (and Y and Z are swapped, '/' is '&', '?' is '_').
        {"de", "us", kLayoutSwipe,
         "!111: track 1: at position 18, KEY_GRAVE types '`' on the keyboard layout us, a character no track holds; "
         "the reader likely types in another keyboard layout than the one set (Layout=us)"},
        {"us", "de", kLayoutSwipe,
         "!111: track 1: at position 46, KEY_LEFTBRACE types udiaeresis (U+00FC) on the keyboard layout de, a "
         "character no track holds; the reader likely types in another keyboard layout than the one set "
         "(Layout=de)"},
        // '@' with AltGr: US has no AltGr, the right Alt is Alt there.
        {"de", "us", "%B1^A@^?\r",
         "!111: track 1: at position 3, KEY_GRAVE types '`' on the keyboard layout us, a character no track holds; "
         "the reader likely types in another keyboard layout than the one set (Layout=us)"},
        {"de", "us", "%BZY@?\r",
         "!111: track 1: at position 4, KEY_Q was pressed with Control or Alt held, which types no character; the "
         "reader likely types in another keyboard layout than the one set (Layout=us)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.reader) + " read as " + row.set + ": " + row.swipe);
        // What follows the first wrong key may also read as the start of
        // another swipe (']' types '+' on German): the first swipe tells.
        const auto got = Read(Keymap(row.set), StrokeEvents(StrokesFor(row.reader, "", row.swipe)));
        ASSERT_GE(got.size(), 1U);
        EXPECT_EQ(got[0][0], row.reason);
    }
    // Read under the layout it types in, the German reader's card reads.
    const auto right = Read(Keymap("de"), StrokeEvents(StrokesFor("de", "", kLayoutSwipe)));
    ASSERT_EQ(right.size(), 1U);
    EXPECT_EQ(right[0][0], kLayoutTrack1);
}

// A key that types no character stands where it came, in whichever track
// or outside any; the swipe around it and the next swipe still read.
TEST(WedgeInputTest, KeyWithNoCharacterIsToldInItsTrack)
{
    auto with = [](const std::string& before, std::uint16_t code, const std::string& after) {
        std::vector<input_event> events = TypeEvents(before);
        const std::vector<input_event> key = KeyEvents({{code, 1}, {code, 0}});
        events.insert(events.end(), key.begin(), key.end());
        const std::vector<input_event> rest = TypeEvents(after);
        events.insert(events.end(), rest.begin(), rest.end());
        return events;
    };
    const std::string cause = "; the reader likely types in another keyboard layout than the one set (Layout=us)";
    struct Row {
        const char* name;
        std::vector<input_event> events;
        std::vector<std::array<std::string, 3>> want;
    };
    const std::vector<Row> rows = {
        {"in track 1, track 2 reads",
         with("%B12", KEY_F3, "^X^?;12?\r"),
         {{"!111: track 1: at position 4, KEY_F3 gives F3, no character, on the keyboard layout us" + cause, "12",
           ""}}},
        {"in track 2, track 1 reads",
         with("%B1^X^?;12", KEY_F3, "?\r;34?\r"),
         {{"B1^X^", "!111: track 2: at position 3, KEY_F3 gives F3, no character, on the keyboard layout us" + cause,
           ""},
          {"", "34", ""}}},
        {"where the end sentinel should be",
         with(";12", KEY_F12, "\r"),
         {{"", "!111: track 2: at position 3, KEY_F12 gives F12, no character, on the keyboard layout us" + cause,
           ""}}},
        {"before any track",
         with("", KEY_ESC, ";12?\r"),
         {{"!swipe: at position 1, where a track should start with '%', ';' or '+', KEY_ESC types Escape (U+001B) on "
           "the keyboard layout us, a character no track holds" +
               cause,
           "", ""}}},
        {"a character no track holds",
         with(";1", KEY_GRAVE, "2?\r"),
         {{"",
           "!111: track 2: at position 2, KEY_GRAVE types '`' on the keyboard layout us, a character no track "
           "holds" +
               cause,
           ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(Keymap("us"), row.events), row.want);
    }
}

TEST(WedgeServiceTest, PermissionDeniedSaysHowToGetAccess)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to make an unreadable device for another user";
    }
    const std::string node = "/tmp/strivo-wedge-node-" + std::to_string(::getpid());
    ::close(::open(node.c_str(), O_CREAT | O_WRONLY, 0600));
    bool failed = false;
    const std::string log = OpenAsNobody([] { return opos::MakeWedgeService(); }, {{"Device", node}}, failed);
    ::unlink(node.c_str());
    if (log.empty()) {
        GTEST_SKIP() << "cannot run a child as nobody here";
    }
    EXPECT_TRUE(failed);
    EXPECT_NE(log.find("Permission denied; add yourself to the 'input' group or run `sudo setfacl -m u:$USER:r " +
                       node + "`"),
              std::string::npos)
        << log;
}

// A wedge service whose device is a pipe: the test writes input events
// into it, closing the write end unplugs the device.
class WedgeReaderTest : public OposTest {
protected:
    static constexpr const char* kPipeService = "Test.WedgeOverPipe";

    void SetUp() override
    {
        OposTest::SetUp();
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
        opos::PortReaderService::SetReopenInterval(std::chrono::milliseconds(20));
        opos::WedgeDeviceOps ops;
        ops.open = [this](const std::string& path, std::string& name, std::string& why) {
            std::lock_guard lock(mutex_);
            opened.push_back(path);
            if (gone_) {
                why = "gone";
                return -1;
            }
            name = "Pipe Reader";
            const int fd = ::fcntl(readEnd_, F_DUPFD_CLOEXEC, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            return fd;
        };
        ops.probe = [](int, std::string&) { return true; };
        ops.grab = [this](int, bool grab, std::string& why) {
            std::lock_guard lock(mutex_);
            grabs.push_back(grab);
            why = "held by another program";
            return !(grab && grabFails_);
        };
        opos::ServiceFactory::Instance().Register(kPipeService, [ops] { return opos::MakeWedgeService(ops); });
        ASSERT_TRUE(opos::DeviceEntries().Set(
            {"WedgeReader", kPipeService, {{"Device", "/dev/input/by-id/usb-Test-event-kbd"}, {"Layout", "us"}}}));
    }

    void TearDown() override
    {
        OposTest::TearDown();
        opos::ServiceFactory::Instance().Unregister(kPipeService);
        opos::PortReaderService::SetReopenInterval(std::chrono::milliseconds(1000));
        ::close(readEnd_);
        Unplug();
    }

    void Type(const std::string& text)
    {
        const std::string bytes = Bytes(TypeEvents(text));
        ASSERT_EQ(::write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void Unplug()
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
        if (writeEnd_ >= 0) {
            ::close(writeEnd_);
            writeEnd_ = -1;
        }
    }
    // Plugs the reader in again: a new pipe, which the service's next
    // attempt opens.
    void Replug()
    {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        std::lock_guard lock(mutex_);
        ::close(readEnd_);
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
        gone_ = false;
    }
    std::vector<bool> Grabs()
    {
        std::lock_guard lock(mutex_);
        return grabs;
    }

    std::mutex mutex_;
    std::vector<std::string> opened;
    std::vector<bool> grabs;
    bool gone_ = false;
    bool grabFails_ = false;
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

TEST_F(WedgeReaderTest, TypedSwipeBecomesADataEventWhileTheDeviceIsGrabbed)
{
    ASSERT_EQ(c.Open("WedgeReader"), 0);
    EXPECT_EQ(c.Str(msrdisp::PhysicalDeviceName), "Pipe Reader");
    ASSERT_EQ(c.Claim(), 0);
    EXPECT_TRUE(Grabs().empty()) << "no grab before enabling";
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    EXPECT_EQ(Grabs(), std::vector<bool>{true});
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Type(kSwipe);
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track1Data), kTrack1);
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    EXPECT_EQ(c.Str(msrdisp::AccountNumber), "4111111111111111");
    EXPECT_EQ(c.Str(msrdisp::FirstName), "JOHN");

    ASSERT_EQ(c.Enable(false), 0);
    EXPECT_EQ(Grabs(), (std::vector<bool>{true, false})) << "disabling gives the grab back";
    ASSERT_EQ(c.Enable(true), 0);
    ASSERT_EQ(c.Call(msrdisp::Close), 0);
    EXPECT_EQ(Grabs(), (std::vector<bool>{true, false, true, false})) << "closing gives the grab back";
}

// A reader set to a layout and variant, typing with Caps Lock on: its card
// reads as it meant it, and the service says that Caps Lock is on.
TEST_F(WedgeReaderTest, ReadsInTheLayoutSetAndSaysWhenCapsLockGoesOn)
{
    ASSERT_TRUE(opos::DeviceEntries().Set(
        {"WedgeReader",
         kPipeService,
         {{"Device", "/dev/input/by-id/usb-Test-event-kbd"}, {"Layout", "de"}, {"Variant", "nodeadkeys"}}}));
    ASSERT_EQ(c.Open("WedgeReader"), 0);
    EXPECT_EQ(c.Str(msrdisp::PhysicalDeviceDescription),
              "Keyboard-wedge magnetic stripe reader on /dev/input/by-id/usb-Test-event-kbd, keyboard layout "
              "de(nodeadkeys)");
    ASSERT_EQ(c.Claim(), 0);
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    testing::internal::CaptureStderr();
    const std::string bytes =
        Bytes(StrokeEvents(StrokesFor("de", "nodeadkeys", kLayoutSwipe), {.capsLockFirst = true}));
    ASSERT_EQ(::write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const bool read = WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); });
    const std::string track1 = c.Str(msrdisp::Track1Data);
    const std::string track2 = c.Str(msrdisp::Track2Data);
    ASSERT_EQ(c.Call(msrdisp::Close), 0);  // the reading thread has ended: all it wrote is there
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read) << "no DataEvent; " << log;
    EXPECT_EQ(track1, kLayoutTrack1);
    EXPECT_EQ(track2, kTrack2);
    EXPECT_NE(log.find("Strivo.WedgeMSR (WedgeReader): the reader turned Caps Lock on; its letters are read as "
                       "capitals all the same"),
              std::string::npos)
        << log;
}

TEST_F(WedgeReaderTest, UnpluggedDeviceGoesOffline)
{
    ASSERT_EQ(c.Open("WedgeReader"), 0);
    ASSERT_EQ(c.Claim(), 0);
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    testing::internal::CaptureStderr();
    Unplug();
    // The service has PR_STANDARD: off line is OFF_OFFLINE.
    ASSERT_TRUE(WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_OFF_OFFLINE; })) << "still on line";
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex_);
        return opened.size() >= 3;
    })) << "the service tries the device again";
    ASSERT_EQ(c.Enable(false), 0);
    EXPECT_EQ(c.Enable(true), OPOS_E_NOHARDWARE);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Strivo.WedgeMSR (WedgeReader): "), std::string::npos) << log;
    EXPECT_NE(log.find("usb-Test-event-kbd went away"), std::string::npos) << log;
}

// A reader unplugged and plugged in again while the device is enabled is
// grabbed again as soon as the service has its new input device, before it
// reports the reader back on line: without the grab, the swipes would type
// into the focused window as well.
TEST_F(WedgeReaderTest, ReaderPluggedInAgainWhileEnabledIsGrabbedAgain)
{
    ASSERT_EQ(c.Open("WedgeReader"), 0);
    ASSERT_EQ(c.Claim(), 0);
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    ASSERT_EQ(Grabs(), std::vector<bool>{true});
    testing::internal::CaptureStderr();
    Unplug();
    const bool offline = WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_OFF_OFFLINE; });
    Replug();
    const bool online = WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_ONLINE; });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(offline) << log;
    ASSERT_TRUE(online) << log;
    EXPECT_EQ(Grabs(), (std::vector<bool>{true, true})) << "the new input device is grabbed, nothing given back";
    EXPECT_TRUE(c.Bool(msrdisp::DeviceEnabled));
    Type(kSwipe);
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    ASSERT_EQ(c.Enable(false), 0);
    EXPECT_EQ(Grabs(), (std::vector<bool>{true, true, false}));
}

// A reader not plugged in when the device is opened: the service starts off
// line, Claim and CheckHealth answer OPOS_E_NOHARDWARE, and when its input
// device appears the service takes it and the device works.
TEST_F(WedgeReaderTest, ReaderAbsentAtOpenIsTakenWhenItsDeviceAppears)
{
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(c.Open("WedgeReader"), 0);
    EXPECT_EQ(c.Claim(), OPOS_E_NOHARDWARE);
    EXPECT_EQ(c.CheckHealth(OPOS_CH_EXTERNAL), OPOS_E_NOHARDWARE);
    EXPECT_EQ(c.Str(msrdisp::CheckHealthText), "External HCheck: Failed, no reader is connected");
    {
        std::lock_guard lock(mutex_);
        gone_ = false;
    }
    const bool taken = WaitFor([&] { return c.Claim() == 0; });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(taken) << log;
    EXPECT_NE(log.find("Strivo.WedgeMSR (WedgeReader): gone; the service waits for it"), std::string::npos) << log;
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
    ASSERT_EQ(c.Enable(), 0);
    EXPECT_EQ(c.I4(msrdisp::PowerState), OPOS_PS_ONLINE);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    Type(kSwipe);
    ASSERT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);

    // The real evdev path: a device node that does not exist.
    NullListener listener;
    auto svc = opos::MakeWedgeService();
    testing::internal::CaptureStderr();
    ASSERT_EQ(svc->Open("Dev", {{"Device", "/dev/input/strivo-no-such-event"}}, &listener), 0);
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("check that the reader is plugged in"), std::string::npos) << missing;
    EXPECT_EQ(svc->PowerState(), OPOS_PS_OFF);
    EXPECT_EQ(svc->Claim(), OPOS_E_NOHARDWARE);
    svc->Close();
}

TEST_F(WedgeReaderTest, EnableFailsWhenTheGrabIsRefused)
{
    ASSERT_EQ(c.Open("WedgeReader"), 0);
    ASSERT_EQ(c.Claim(), 0);
    grabFails_ = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.Enable(), OPOS_E_FAILURE);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("held by another program"), std::string::npos) << log;
    EXPECT_FALSE(c.Bool(msrdisp::DeviceEnabled));
    grabFails_ = false;
    EXPECT_EQ(c.Enable(), 0);
}

TEST(WedgeServiceTest, OpenFailsWithAMessageThatSaysWhatToDo)
{
    NullListener listener;
    struct Row {
        const char* name;
        opos::ServiceSettings settings;
        const char* messagePart;
    };
    const std::vector<Row> rows = {
        {"no device", {}, "no Device is set"},
        {"unknown layout", {{"Device", "/dev/null"}, {"Layout", "xx"}}, "Layout \"xx\" is not a keyboard layout"},
        {"unknown variant",
         {{"Device", "/dev/null"}, {"Layout", "fr"}, {"Variant", "nosuch"}},
         "Variant \"nosuch\" is not a variant of the keyboard layout fr"},
        {"misspelt setting",
         {{"device", "/dev/null"}},
         "unknown setting \"device\"; the settings are Device, Layout, Variant, Terminator, TrackTerminator, "
         "LrcAfterEtx, Preamble and Postamble"},
        {"bad terminator", {{"Device", "/dev/null"}, {"Terminator", "Tab"}}, "Terminator \"Tab\" must be CR, LF, CRLF"},
        {"bad track terminator",
         {{"Device", "/dev/null"}, {"TrackTerminator", "Always"}},
         "TrackTerminator \"Always\" must be Auto, Yes or No"},
        {"bad preamble", {{"Device", "/dev/null"}, {"Preamble", "%%"}}, "Preamble \"%%\" must be at most 15"},
        {"not an input device", {{"Device", "/dev/null"}}, "/dev/null is not an input event device"},
    };
    for (const Row& row : rows) {
        auto svc = opos::MakeWedgeService();
        testing::internal::CaptureStderr();
        EXPECT_NE(svc->Open("Dev", row.settings, &listener), 0) << row.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Strivo.WedgeMSR (Dev): "), std::string::npos) << row.name << ": " << log;
        EXPECT_NE(log.find(row.messagePart), std::string::npos) << row.name << ": " << log;
        svc->Close();
    }
}

// The real evdev path: a uinput keyboard typed into, opened as the wedge
// device. Needs /dev/uinput (the uinput module and write access).
TEST_F(WedgeReaderTest, UinputKeyboardEndToEnd)
{
    const int ui = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (ui < 0) {
        GTEST_SKIP() << "/dev/uinput cannot be opened (" << std::strerror(errno)
                     << "); the evdev path is covered through a pipe";
    }
    ::ioctl(ui, UI_SET_EVBIT, EV_KEY);
    ::ioctl(ui, UI_SET_EVBIT, EV_SYN);
    for (int code = KEY_ESC; code <= KEY_KPDOT; ++code) {
        ::ioctl(ui, UI_SET_KEYBIT, code);
    }
    uinput_setup setup{};
    setup.id.bustype = BUS_USB;
    setup.id.vendor = 0x5354;
    setup.id.product = 0x4d53;
    std::strncpy(setup.name, "Strivo test wedge reader", UINPUT_MAX_NAME_SIZE - 1);
    ASSERT_EQ(::ioctl(ui, UI_DEV_SETUP, &setup), 0);
    ASSERT_EQ(::ioctl(ui, UI_DEV_CREATE), 0);
    std::array<char, 64> sysName{};
    ASSERT_GE(::ioctl(ui, UI_GET_SYSNAME(sysName.size()), sysName.data()), 0);
    std::string node;
    const auto sysDir = std::filesystem::path("/sys/devices/virtual/input") / sysName.data();
    for (int i = 0; i < 100 && node.empty(); ++i) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(sysDir, ec)) {
            const std::string leaf = entry.path().filename().string();
            if (leaf.rfind("event", 0) == 0) {
                node = "/dev/input/" + leaf;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(node.empty()) << "no event node for " << sysDir;
    ASSERT_TRUE(opos::DeviceEntries().Set({"UinputReader", strivo::msr::kWedgeService, {{"Device", node}}}));
    ASSERT_TRUE(WaitFor([&] { return ::access(node.c_str(), R_OK) == 0; }));
    ASSERT_EQ(c.Open("UinputReader"), 0);
    ASSERT_EQ(c.Claim(), 0);
    ASSERT_EQ(c.Enable(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    const std::string bytes = Bytes(TypeEvents(kSwipe));
    ASSERT_EQ(::write(ui, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_TRUE(WaitFor([&] { return !sink.Of(msrdisp::DataEvent).empty(); })) << "no DataEvent";
    EXPECT_EQ(c.Str(msrdisp::Track2Data), kTrack2);
    ASSERT_EQ(c.Call(msrdisp::Close), 0);
    ::ioctl(ui, UI_DEV_DESTROY);
    ::close(ui);
}

}  // namespace
}  // namespace opostest
