// Cutting a reader's byte stream into swipes: each framing a reader can be
// set to, as bytes with the times they arrive, against the swipes handed on
// (their tracks, and why each ended), before and after the pause that ends
// a swipe nothing else ends.
#include "readers/swipe_framer.h"
#include "codec/track_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using opos::FramedSwipe;
using opos::SwipeFramer;
using Clock = SwipeFramer::Clock;
using std::chrono::milliseconds;

constexpr int kGap = static_cast<int>(SwipeFramer::kIdleGap.count());
const std::string kStx = "\x02";
const std::string kEtx = "\x03";

// Cards with short tracks, so that a row reads at a glance.
const std::string kA = "%A?;1?";      // tracks 1 and 2
const std::string kB = "%B?;2?";      // tracks 1 and 2
const std::string kC = "%C?;3?;33?";  // three tracks
const std::string kD = "%D?;4?;44?";  // three tracks

// A track of a swipe: its data, "!<code>" for a failed track, "" when absent.
std::string Track(const opos::SwipeReading& s, int track)
{
    const opos::TrackReading& t = s.tracks[static_cast<std::size_t>(track - 1)];
    if (t.error != 0) {
        return "!" + std::to_string(t.error);
    }
    if (t.raw.empty()) {
        return "";
    }
    const auto r =
        opos::codec::DecodeTrack(*opos::codec::FormatOf(static_cast<opos::codec::Track>(track), t.charset), t.raw);
    return r.error == opos::codec::TrackError::None ? r.data : "!decode";
}

// A swipe handed on: "track1|track2|track3 @why", or "fail @why".
std::string Show(const FramedSwipe& f)
{
    const opos::SwipeReading s = opos::ReadFramedSwipe(f);
    const std::string tracks = s.failed ? "fail" : Track(s, 1) + "|" + Track(s, 2) + "|" + Track(s, 3);
    return tracks + " @" + opos::SwipeEndName(f.end);
}

opos::FramingSettings Framing(const opos::ServiceSettings& settings)
{
    opos::FramingSettings out;
    for (const auto& [key, value] : settings) {
        std::string why;
        EXPECT_TRUE(opos::ParseFramingSetting(key, value, out, why)) << key;
        EXPECT_EQ(why, "") << key;
    }
    return out;
}

// Bytes that arrive together, ms after the first ones.
struct Piece {
    int ms;
    std::string bytes;
};

// The text sent one byte at a time, step ms apart, from start.
std::vector<Piece> Bytewise(const std::string& text, int start, int step)
{
    std::vector<Piece> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back({start + static_cast<int>(i) * step, text.substr(i, 1)});
    }
    return out;
}

std::vector<Piece> Join(std::vector<Piece> a, const std::vector<Piece>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct StreamRow {
    const char* name;
    opos::ServiceSettings settings;  // the framing settings, as a device entry holds them
    std::vector<Piece> input;
    std::vector<std::string> atOnce;      // handed on while the bytes come
    std::vector<std::string> afterPause;  // handed on when the idle gap has passed after the last bytes
};

void ExpectSwipes(const StreamRow& row)
{
    SCOPED_TRACE(row.name);
    SwipeFramer framer(Framing(row.settings));
    std::vector<std::string> got;
    const auto sink = [&](const FramedSwipe& f) { got.push_back(Show(f)); };
    const Clock::time_point t0{};
    int last = 0;
    for (const Piece& p : row.input) {
        framer.Feed(p.bytes, t0 + milliseconds(p.ms), sink);
        last = p.ms;
    }
    EXPECT_EQ(got, row.atOnce);
    const std::optional<Clock::time_point> deadline = framer.Deadline();
    if (!row.afterPause.empty()) {
        ASSERT_TRUE(deadline.has_value());
    }
    if (deadline) {
        EXPECT_EQ(*deadline, t0 + milliseconds(last + kGap)) << "the gap counts from the last bytes";
        framer.Idle(*deadline - milliseconds(1), sink);
        EXPECT_EQ(got, row.atOnce) << "nothing ends before the gap has passed";
        framer.Idle(*deadline, sink);
    }
    got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), row.atOnce.size())));
    EXPECT_EQ(got, row.afterPause);
    EXPECT_FALSE(framer.Pending());
    EXPECT_FALSE(framer.Deadline().has_value());
}

using V = std::vector<std::string>;

// The terminators one by one, as the reader's setting says them. Most
// rows here set TrackTerminator=No, so that the terminator ends the swipe
// at once; the rows after them show the default, which waits for a track
// that may follow.
TEST(SwipeFramerTest, TerminatorEndsTheSwipe)
{
    const opos::ServiceSettings no = {{"TrackTerminator", "No"}};
    const std::vector<StreamRow> rows = {
        {"CR", no, {{0, ";1?\r;2?\r"}}, {"|1| @terminator", "|2| @terminator"}, {}},
        {"CR setting takes LF and CRLF",
         no,
         {{0, ";1?\n;2?\r\n\r\n;3?\n"}},
         {"|1| @terminator", "|2| @terminator", "|3| @terminator"},
         {}},
        {"split across reads",
         no,
         {{0, ";12"}, {5, "34"}, {10, "?"}, {15, "\r;5"}, {20, "?\r"}},
         {"|1234| @terminator", "|5| @terminator"},
         {}},
        {"no terminator yet", no, {{0, ";1?"}}, {}, {"|1| @idle gap"}},
        {"LF ignores CR",
         {{"Terminator", "LF"}, {"TrackTerminator", "No"}},
         {{0, ";1\r2?\r\n;3?\n"}},
         {"|12| @terminator", "|3| @terminator"},
         {}},
        {"LF setting does not end at CR",
         {{"Terminator", "lf"}, {"TrackTerminator", "no"}},
         {{0, ";1?\r;2?\n"}},
         {"|1|2 @terminator"},
         {}},
        {"CRLF",
         {{"Terminator", "CRLF"}, {"TrackTerminator", "No"}},
         {{0, ";1?\r"}, {5, "\n;2?\r\n"}},
         {"|1| @terminator", "|2| @terminator"},
         {}},
        {"CRLF: lone LF is a bad byte",
         {{"Terminator", "CRLF"}, {"TrackTerminator", "No"}},
         {{0, ";1?\n;2?\r\n;3?\r\n"}},
         {"fail @terminator", "|3| @terminator"},
         {}},
        {"CRLF: lone CR is a bad byte",
         {{"Terminator", "CRLF"}, {"TrackTerminator", "No"}},
         {{0, ";1?\r;2?\r\n"}},
         {"fail @terminator"},
         {}},
        {"CRLF: a lone CR before a pause is a bad byte",
         {{"Terminator", "CRLF"}, {"TrackTerminator", "No"}},
         {{0, ";1?\r"}},
         {},
         {"fail @idle gap"}},
        // STX (0x02) begins a frame: the SOH before it is a swipe of its
        // own, the garbage after it one more, and in the frame, which no
        // ETX ends, the good swipe waits for the pause.
        {"garbage swipe, then a good one",
         no,
         {{0, "\x01\x02zz\r;7?\r"}},
         {"fail @new frame", "fail @terminator"},
         {"|7| @terminator"}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

TEST(SwipeFramerTest, TerminatorAfterEachTrack)
{
    const std::vector<StreamRow> rows = {
        // A swipe that another track may still follow waits for the gap.
        {"CR after the swipe", {}, {{0, kA + "\r"}}, {}, {"A|1| @terminator"}},
        {"CR after each track", {}, {{0, "%A?\r;1?\r"}}, {}, {"A|1| @terminator"}},
        {"each track in a read of its own", {}, {{0, "%A?\r"}, {40, ";1?\r"}}, {}, {"A|1| @terminator"}},
        {"LF after each track", {{"Terminator", "LF"}}, {{0, "%A?\n;1?\n"}}, {}, {"A|1| @terminator"}},
        {"CR LF after each track", {{"Terminator", "CRLF"}}, {{0, "%A?\r\n;1?\r\n"}}, {}, {"A|1| @terminator"}},
        {"Yes is Auto", {{"TrackTerminator", "Yes"}}, {{0, "%A?\r;1?\r"}}, {}, {"A|1| @terminator"}},
        // Nothing follows track 3: the swipe ends at once.
        {"CR after track 3", {}, {{0, "%C?\r;3?\r;33?\r"}}, {"C|3|33 @terminator"}, {}},
        {"each track, swipes a pause apart",
         {},
         {{0, "%A?\r;1?\r"}, {kGap + 300, "%B?\r;2?\r"}},
         {"A|1| @terminator"},
         {"B|2| @terminator"}},
        // A '%' track after track 2 is a licence's track 3 unless more
        // tracks follow it.
        {"each track, bank cards back to back",
         {},
         {{0, "%A?\r;1?\r%B?\r;2?\r"}},
         {"A|1| @terminator"},
         {"B|2| @terminator"}},
        {"each track, a licence", {}, {{0, "%L1?\r;9?\r%L3?\r"}}, {}, {"L1|9|L3 @terminator"}},
        {"a swipe then garbage", {}, {{0, kA + "\rzz\r"}}, {"A|1| @terminator", "fail @terminator"}, {}},
        {"garbage between swipes",
         {},
         {{0, kA + "\r"}, {10, "\x7f\x7f\r"}, {20, kB + "\r"}},
         {"A|1| @terminator", "fail @terminator"},
         {"B|2| @terminator"}},
        // A swipe that cannot be continued (garbage, a track without its
        // end sentinel) ends at its terminator.
        {"garbage ends at once", {}, {{0, "noise\r"}}, {"fail @terminator"}, {}},
        {"track without end sentinel", {}, {{0, "%A?;12\r"}}, {"A|!202| @terminator"}, {}},
        // Where a following track-2 swipe cannot be told from track 3, the
        // setting decides.
        {"No: the terminator ends the swipe",
         {{"TrackTerminator", "No"}},
         {{0, "%A?\r;1?\r"}},
         {"A|| @terminator", "|1| @terminator"},
         {}},
        {"No: track-2 swipes back to back",
         {{"TrackTerminator", "No"}},
         {{0, ";1?\r;2?\r"}},
         {"|1| @terminator", "|2| @terminator"},
         {}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

TEST(SwipeFramerTest, StxEtxFrames)
{
    const std::vector<StreamRow> rows = {
        {"STX and ETX", {}, {{0, kStx + kA + kEtx}}, {"A|1| @ETX"}, {}},
        {"CR before ETX", {}, {{0, kStx + kA + "\r" + kEtx}}, {"A|1| @ETX"}, {}},
        {"CR after each track", {}, {{0, kStx + "%A?\r;1?\r" + kEtx}}, {"A|1| @ETX"}, {}},
        {"ETX without STX", {}, {{0, kA + kEtx}}, {"A|1| @ETX"}, {}},
        {"STX without ETX, then a pause", {}, {{0, kStx + kA}}, {}, {"A|1| @idle gap"}},
        {"frames back to back", {}, {{0, kStx + kA + kEtx + kStx + kB + kEtx}}, {"A|1| @ETX", "B|2| @ETX"}, {}},
        {"STX cuts a frame", {}, {{0, kStx + "%A4" + kStx + kA + kEtx}}, {"!202|| @new frame", "A|1| @ETX"}, {}},
        {"STX ends a swipe sent without it", {}, {{0, kA + kStx + kB + kEtx}}, {"A|1| @new frame", "B|2| @ETX"}, {}},
        {"empty frame", {}, {{0, kStx + kEtx + kStx + "\r" + kEtx}}, {}, {}},
        {"garbage between frames",
         {},
         {{0, kStx + kA + kEtx + "zz" + kStx + kB + kEtx}},
         {"A|1| @ETX", "fail @new frame", "B|2| @ETX"},
         {}},
        {"frame sent a byte at a time", {}, Bytewise(kStx + "%C?\r;3?\r;33?\r" + kEtx, 0, 9), {"C|3|33 @ETX"}, {}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

// A check byte (LRC or BCC) after ETX, whatever its value, is no swipe.
TEST(SwipeFramerTest, CheckByteAfterEtx)
{
    const std::vector<StreamRow> rows = {
        {"LRC, then a pause", {}, {{0, kStx + kA + kEtx + "W"}}, {"A|1| @ETX"}, {}},
        {"LRC that looks like a track", {}, {{0, kStx + kA + kEtx + "%"}}, {"A|1| @ETX"}, {}},
        {"LRC, next frame at once",
         {},
         {{0, kStx + kA + kEtx + ";" + kStx + kB + kEtx + "+"}},
         {"A|1| @ETX", "B|2| @ETX"},
         {}},
        {"LRC in a read of its own",
         {},
         {{0, kStx + kA + kEtx}, {3, "?"}, {400, kStx + kB + kEtx}},
         {"A|1| @ETX", "B|2| @ETX"},
         {}},
        {"LRC that is STX", {}, {{0, kStx + kA + kEtx + kStx + kStx + kB + kEtx}}, {"A|1| @ETX", "B|2| @ETX"}, {}},
        {"LRC that is CR", {}, {{0, kStx + kA + kEtx + "\r" + kStx + kB + kEtx}}, {"A|1| @ETX", "B|2| @ETX"}, {}},
        {"LRC, then CR", {}, {{0, kStx + kA + kEtx + "Q\r"}}, {"A|1| @ETX"}, {}},
        {"no LRC", {}, {{0, kStx + kA + kEtx}, {500, kStx + kB + kEtx}}, {"A|1| @ETX", "B|2| @ETX"}, {}},
        // Two bytes are not a check byte.
        {"bytes after ETX", {}, {{0, kStx + kA + kEtx + "zz"}}, {"A|1| @ETX"}, {"fail @idle gap"}},
        // A check byte after ETX is taken only at once: after a pause the
        // bytes are the next swipe.
        {"a swipe after a pause", {}, {{0, kStx + kA + kEtx}, {kGap, kB + "\r"}}, {"A|1| @ETX"}, {"B|2| @terminator"}},
        {"No: a byte after ETX is reported",
         {{"LrcAfterEtx", "No"}},
         {{0, kStx + kA + kEtx + "W"}},
         {"A|1| @ETX"},
         {"fail @idle gap"}},
        // A reader sending swipes without STX after its check byte: only
        // the setting can tell ";" from the start of the next swipe.
        {"Yes: the byte after ETX is dropped whatever it is",
         {{"LrcAfterEtx", "Yes"}},
         {{0, kA + kEtx + ";" + kB + kEtx + "%"}},
         {"A|1| @ETX", "B|2| @ETX"},
         {}},
        {"Auto: a check byte followed by a swipe without STX",
         {},
         {{0, kA + kEtx + ";" + kB + kEtx}},
         {"A|1| @ETX", "|!202| @new frame", "B|2| @ETX"},
         {}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

// No terminator: a pause ends the swipe, and so does a track that cannot
// follow the ones read. The pause counts from the last bytes, and a pause
// of exactly the gap is one.
TEST(SwipeFramerTest, IdleGapEndsASwipeWithoutTerminator)
{
    const opos::ServiceSettings none = {{"Terminator", "None"}};
    const std::vector<StreamRow> rows = {
        {"one swipe", none, {{0, kA}}, {}, {"A|1| @idle gap"}},
        {"two swipes just over the gap apart", none, {{0, kA}, {kGap + 1, kB}}, {"A|1| @idle gap"}, {"B|2| @idle gap"}},
        {"two swipes exactly the gap apart", none, {{0, kA}, {kGap, kB}}, {"A|1| @idle gap"}, {"B|2| @idle gap"}},
        // Closer than the gap: the tracks tell the swipes apart.
        {"two swipes just under the gap apart",
         none,
         {{0, kA}, {kGap - 1, kB}},
         {"A|1| @new frame"},
         {"B|2| @idle gap"}},
        {"bank cards back to back",
         none,
         {{0, kA + kB + kA}},
         {"A|1| @new frame", "B|2| @new frame"},
         {"A|1| @idle gap"}},
        {"three-track cards back to back", none, {{0, kC + kD}}, {"C|3|33 @new frame"}, {"D|4|44 @idle gap"}},
        {"a licence", none, {{0, "%L1?;9?%L3?"}}, {}, {"L1|9|L3 @idle gap"}},
        {"a slow reader: a byte every 190 ms", none, Bytewise(kA, 0, kGap - 10), {}, {"A|1| @idle gap"}},
        {"a byte after a pause",
         none,
         Join(Bytewise(kA, 0, 8), {{kGap + 100, "%"}}),
         {"A|1| @idle gap"},
         {"!202|| @idle gap"}},
        {"CR and LF are ignored", none, {{0, "%A?\r\n;1?\r\n"}}, {}, {"A|1| @idle gap"}},
        {"garbage between swipes",
         none,
         {{0, kA}, {500, "zz"}, {1000, kB}},
         {"A|1| @idle gap", "fail @idle gap"},
         {"B|2| @idle gap"}},
        // With a terminator set, a swipe without one still ends at the gap.
        {"terminator missing", {}, {{0, kA}, {kGap + 50, kB + "\r"}}, {"A|1| @idle gap"}, {"B|2| @terminator"}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

// A track that a new swipe cuts off is an end sentinel error (202) and the
// new swipe is read whole: nothing is glued, nothing lost.
TEST(SwipeFramerTest, NewSwipeCutsATrack)
{
    const std::vector<StreamRow> rows = {
        {"track 1 cut", {}, {{0, "%B4111"}, {5, kA + "\r"}}, {"!202|| @new frame"}, {"A|1| @terminator"}},
        {"track 2 cut", {}, {{0, "%B?;41" + kA + "\r"}}, {"B|!202| @new frame"}, {"A|1| @terminator"}},
        {"track 1 cut by a track 2 swipe", {}, {{0, "%B41;1?\r"}}, {"!202|| @new frame"}, {"|1| @terminator"}},
        {"track 1 begun twice", {}, {{0, "%%A?\r"}}, {"!202|| @new frame"}, {"A|| @terminator"}},
        // '+' is data on a licence's track 3.
        {"licence track 3 keeps '+'", {}, {{0, "%L1?;9?%L+3?\r"}}, {}, {"L1|9|L+3 @terminator"}},
        {"without terminator",
         {{"Terminator", "None"}},
         {{0, "%B41" + kC}},
         {"!202|| @new frame"},
         {"C|3|33 @idle gap"}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

TEST(SwipeFramerTest, PreambleAndPostambleAreStripped)
{
    const opos::ServiceSettings both = {{"Preamble", ">>"}, {"Postamble", "<<"}};
    const std::vector<StreamRow> rows = {
        {"before the terminator", both, {{0, ">>" + kA + "<<\r"}}, {"A|1| @postamble"}, {}},
        {"postamble after the terminator", both, {{0, ">>" + kA + "\r<<"}}, {"A|1| @terminator"}, {}},
        {"postamble after each track's terminator",
         both,
         {{0, ">>%A?\r;1?\r<<"}, {400, ">>%B?\r;2?\r<<"}},
         {"A|1| @terminator", "B|2| @terminator"},
         {}},
        {"no terminator",
         {{"Preamble", ">>"}, {"Postamble", "<<"}, {"Terminator", "None"}},
         {{0, ">>" + kA + "<<>>" + kB + "<<"}},
         {"A|1| @postamble", "B|2| @postamble"},
         {}},
        {"preamble only, no terminator",
         {{"Preamble", "R1:"}, {"Terminator", "None"}},
         {{0, "R1:" + kA + "R1:" + kB}},
         {"A|1| @new frame"},
         {"B|2| @idle gap"}},
        {"in an STX frame", both, {{0, kStx + ">>" + kA + "<<" + kEtx}}, {"A|1| @postamble"}, {}},
        {"longer texts",
         {{"Preamble", "READER 7 "}, {"Postamble", " END"}},
         {{0, "READER 7 " + kC + " END\r"}},
         {"C|3|33 @postamble"},
         {}},
        {"preamble missing", both, {{0, kA + "<<"}}, {"A|1| @postamble"}, {}},
        {"garbage before the preamble", both, {{0, "zz>>" + kA + "\r"}}, {"fail @new frame"}, {"A|1| @terminator"}},
        {"a preamble and no track", both, {{0, ">>\r"}}, {"fail @terminator"}, {}},
        {"'>' in track 1 is data", both, {{0, ">>%A>>B?;1?<<"}}, {"A>>B|1| @postamble"}, {}},
    };
    for (const StreamRow& row : rows) {
        ExpectSwipes(row);
    }
}

TEST(SwipeFramerTest, FramingSettingsAreRead)
{
    struct Row {
        const char* key;
        const char* value;
        const char* why;  // the start of the complaint; "" when the value is taken
    };
    const std::vector<Row> rows = {
        {"Terminator", "CR", ""},
        {"Terminator", "lf", ""},
        {"Terminator", "CrLf", ""},
        {"Terminator", "none", ""},
        {"Terminator", "", "Terminator \"\" must be CR, LF, CRLF or None"},
        {"Terminator", "CR LF", "Terminator \"CR LF\" must be CR, LF, CRLF or None"},
        {"Terminator", "\\r", "Terminator \"\\r\" must be"},
        {"Terminator", "ETX", "Terminator \"ETX\" must be"},
        {"TrackTerminator", "auto", ""},
        {"TrackTerminator", "Yes", ""},
        {"TrackTerminator", "NO", ""},
        {"TrackTerminator", "1", "TrackTerminator \"1\" must be Auto, Yes or No"},
        {"LrcAfterEtx", "Auto", ""},
        {"LrcAfterEtx", "yes", ""},
        {"LrcAfterEtx", "no", ""},
        {"LrcAfterEtx", "BCC", "LrcAfterEtx \"BCC\" must be Auto, Yes or No"},
        {"Preamble", ">>", ""},
        {"Preamble", "", ""},
        {"Preamble", "123456789012345", ""},
        {"Preamble", "1234567890123456", "Preamble \"1234567890123456\" must be at most 15 printable characters"},
        {"Postamble", "end%",
         "Postamble \"end%\" must be at most 15 printable characters, none of them % ; + ! # or ?"},
        {"Postamble", "?", "Postamble \"?\" must be"},
        {"Postamble", "a\tb", "Postamble \"a\tb\" must be"},
        {"Preamble", "\xC3\xA9", "Preamble \"\xC3\xA9\" must be"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        opos::FramingSettings s;
        std::string why;
        EXPECT_TRUE(opos::ParseFramingSetting(row.key, row.value, s, why));
        EXPECT_EQ(why.substr(0, std::string(row.why).size()), row.why) << why;
        EXPECT_EQ(why.empty(), std::string(row.why).empty()) << why;
    }
    opos::FramingSettings s;
    std::string why;
    EXPECT_FALSE(opos::ParseFramingSetting("Port", "/dev/ttyACM0", s, why)) << "not a framing setting";
    EXPECT_TRUE(why.empty());

    ASSERT_TRUE(opos::ParseFramingSetting("Terminator", "None", s, why));
    ASSERT_TRUE(opos::ParseFramingSetting("TrackTerminator", "No", s, why));
    ASSERT_TRUE(opos::ParseFramingSetting("LrcAfterEtx", "Yes", s, why));
    ASSERT_TRUE(opos::ParseFramingSetting("Preamble", ">>", s, why));
    ASSERT_TRUE(opos::ParseFramingSetting("Postamble", "<<", s, why));
    EXPECT_EQ(s, (opos::FramingSettings{opos::SwipeTerminator::None, opos::TrackTerminator::No, opos::CheckByte::Yes,
                                        ">>", "<<"}));
    EXPECT_EQ(opos::FramingSettings{}, (opos::FramingSettings{opos::SwipeTerminator::CR, opos::TrackTerminator::Auto,
                                                              opos::CheckByte::Auto, "", ""}))
        << "the defaults";
}

TEST(SwipeFramerTest, OverlongSwipeFailsOnceAndResyncs)
{
    // Ends the overlong swipe's dropped part as each framing does.
    struct Row {
        const char* name;
        opos::ServiceSettings settings;
        std::string end;  // what ends the dropped part
        int ms;           // when it comes
    };
    const std::vector<Row> rows = {
        {"terminator", {{"TrackTerminator", "No"}}, "111\r", 0},
        {"ETX", {}, "111" + kEtx, 0},
        {"STX", {}, "111" + kStx + kEtx, 0},
        {"idle gap", {{"Terminator", "None"}}, "", kGap},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SwipeFramer framer(Framing(row.settings));
        std::vector<std::string> out;
        const auto sink = [&](const FramedSwipe& f) {
            const opos::SwipeReading s = opos::ReadFramedSwipe(f);
            out.push_back(s.failed ? s.reason : Track(s, 2));
        };
        const Clock::time_point t0{};
        const std::string flood = ";" + std::string(SwipeFramer::kMaxSwipeBytes - 1, '1');
        framer.Feed(flood, t0, sink);
        EXPECT_TRUE(out.empty()) << "exactly the bound is still one swipe";
        framer.Feed(std::string(5000, '1'), t0, sink);
        ASSERT_EQ(out.size(), 1U);
        EXPECT_NE(out[0].find("more than 1024 bytes"), std::string::npos) << out[0];
        framer.Feed(row.end, t0 + milliseconds(row.ms), sink);
        framer.Feed(";42?\r", t0 + milliseconds(row.ms), sink);
        framer.Idle(t0 + milliseconds(row.ms + kGap), sink);
        ASSERT_EQ(out.size(), 2U) << "nothing more is reported for the dropped part";
        EXPECT_EQ(out[1], "42");
    }
}

TEST(SwipeFramerTest, ResetDropsWhatHasBegun)
{
    SwipeFramer framer(Framing({{"TrackTerminator", "No"}}));
    std::vector<std::string> out;
    const auto sink = [&](const FramedSwipe& f) {
        const opos::SwipeReading s = opos::ReadFramedSwipe(f);
        out.push_back(s.failed ? s.reason : Track(s, 2));
    };
    const Clock::time_point t0{};
    for (const std::string& begun : {std::string(";99"), kStx, kA + kEtx, std::string(";1?\r\r")}) {
        SCOPED_TRACE(begun);
        out.clear();
        framer.Feed(begun, t0, sink);
        framer.Reset();
        EXPECT_FALSE(framer.Pending());
        EXPECT_FALSE(framer.Deadline().has_value());
    }
    out.clear();
    framer.Feed("?\r;5?\r", t0, sink);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_NE(out[0].find("unexpected '?'"), std::string::npos) << out[0];
    EXPECT_EQ(out[1], "5");
}

// Bytes that stand for keys told in words (a keyboard-wedge reader's keys
// that typed no character): the words replace the byte in the reason of the
// track or swipe where it falls, and go with their swipe, never into the
// next one, also where the framer splits a swipe or replays its bytes.
TEST(SwipeFramerTest, UntypedKeysAreToldWhereTheyFall)
{
    struct Step {
        std::string text;     // bytes fed
        const char* untyped;  // then a kUntypedKey byte with these words, when not null
    };
    struct Row {
        const char* name;
        opos::ServiceSettings settings;
        std::vector<Step> steps;
        V want;  // "<track 1>|<track 2>" per swipe, with a failed track's reason, or "!swipe:<reason>"
    };
    const std::string flood(SwipeFramer::kMaxSwipeBytes + 10, '1');
    const std::string plain0x1A = "cannot hold byte 0x1A at position 2; its characters run from '0' to '?' (the "
                                  "reader's keyboard layout or framing setting may not match the reader)";
    const std::vector<Row> rows = {
        {"in a track",
         {},
         {{"%A", "key A"}, {"?;1", "key B"}, {"?\r", nullptr}},
         {"!111:track 1: at position 2, key A|!111:track 2: at position 2, key B"}},
        {"a 0x1A with no words is a byte, also in the next swipe",
         {{"TrackTerminator", "No"}},
         {{";1", "key A"}, {"?\r;2\x1A?\r", nullptr}},
         {"|!111:track 2: at position 2, key A", "|!111:track 2 " + plain0x1A}},
        {"where a track should start",
         {},
         {{"", "key E"}, {";1?\r", nullptr}},
         {"!swipe:at position 1, where a track should start with '%', ';' or '+', key E"}},
        {"where the end sentinel should be",
         {},
         {{";12", "key F"}, {"\r", nullptr}},
         {"|!111:track 2: at position 3, key F"}},
        {"after a cut-off track",
         {},
         {{";12;", "key G"}, {"?\r", nullptr}},
         {"|!202:track 2: another swipe began after 2 characters, before this track's end sentinel: the reader sent "
          "part of a swipe and then another one",
          "|!111:track 2: at position 1, key G"}},
        {"CRLF",
         {{"Terminator", "CRLF"}},
         {{"%A", "key C"}, {"?\r\n", nullptr}},
         {"!111:track 1: at position 2, key C|"}},
        {"a '%' track taken for track 3 and replayed as the next swipe's track 1",
         {},
         {{"%A?;1?\r%", "key X"}, {"?;2?\r", nullptr}},
         {"A|1", "!111:track 1: at position 1, key X|2"}},
        {"a swipe too long drops its words",
         {},
         {{";", "key H"}, {flood, nullptr}, {"\r;5\x1A?\r", nullptr}},
         {"!swipe:more than 1024 bytes without an end (is the reader's Terminator setting right?); the rest up to the "
          "next terminator, ETX or pause is dropped",
          "|!111:track 2 " + plain0x1A}},
    };
    const auto show = [](const FramedSwipe& f) {
        const opos::SwipeReading s = opos::ReadFramedSwipe(f);
        if (s.failed) {
            return "!swipe:" + s.reason;
        }
        const auto track = [&](int n) {
            const opos::TrackReading& t = s.tracks[static_cast<std::size_t>(n - 1)];
            return t.error != 0 ? "!" + std::to_string(t.error) + ":" + t.reason : Track(s, n);
        };
        return track(1) + "|" + track(2);
    };
    const Clock::time_point t0{};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SwipeFramer framer(Framing(row.settings));
        V got;
        const auto sink = [&](const FramedSwipe& f) { got.push_back(show(f)); };
        for (const Step& step : row.steps) {
            framer.Feed(step.text, t0, sink);
            if (step.untyped != nullptr) {
                framer.FeedUntyped(step.untyped, t0, sink);
            }
        }
        framer.Idle(t0 + SwipeFramer::kIdleGap, sink);
        EXPECT_EQ(got, row.want);
    }

    // Reset drops the words with the swipe begun.
    SwipeFramer framer;
    V got;
    const auto sink = [&](const FramedSwipe& f) { got.push_back(show(f)); };
    framer.FeedUntyped("key R", t0, sink);
    framer.Reset();
    framer.Feed(";\x1A?\r", t0, sink);
    framer.Idle(t0 + SwipeFramer::kIdleGap, sink);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_NE(got[0].find("cannot hold byte 0x1A at position 1"), std::string::npos) << got[0];
}

// Why a swipe ended, in words for a reader monitor.
TEST(SwipeFramerTest, EndsHaveNames)
{
    using E = opos::SwipeEnd;
    const std::vector<std::pair<E, std::string>> rows = {
        {E::Terminator, "terminator"}, {E::Etx, "ETX"},           {E::Postamble, "postamble"}, {E::IdleGap, "idle gap"},
        {E::NewFrame, "new frame"},    {E::Overflow, "too long"},
    };
    for (const auto& [end, name] : rows) {
        EXPECT_EQ(opos::SwipeEndName(end), name);
    }
}

}  // namespace
