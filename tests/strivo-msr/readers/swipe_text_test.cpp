// Parsing a swipe's text into raw tracks, and cutting a byte stream into
// swipes at the terminator.
#include "readers/swipe_text.h"
#include "codec/track_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using opos::SwipeAssembler;
using opos::SwipeReading;
using opos::SwipeTerminator;
using opos::TrackCharset;
using opos::codec::DecodeTrack;
using opos::codec::FormatOf;
using opos::codec::Track;
using opos::codec::TrackError;

const std::string kT1 = "B4111111111111111^DOE/JOHN^2512101000000";
const std::string kT2 = "4111111111111111=25121010000000000";

// What a track of a parsed swipe is: its decoded data, "!<code>" for a
// track recorded with a fault the codec finds, or "!<code>:<reason>" for a
// track the service marked failed.
std::string Decoded(const SwipeReading& s, int track)
{
    const opos::TrackReading& t = s.tracks[static_cast<std::size_t>(track - 1)];
    if (t.error != 0) {
        return "!" + std::to_string(t.error) + ":" + t.reason;
    }
    if (t.raw.empty()) {
        return "";
    }
    auto r = DecodeTrack(*FormatOf(static_cast<Track>(track), t.charset), t.raw);
    return r.error == TrackError::None ? r.data : "!" + std::to_string(static_cast<int>(r.error));
}

TEST(SwipeTextTest, EachTrackIsReadOnItsOwn)
{
    const std::string t3 = "0112345678901234457247240000000000303000040400099010=12345678901234567";
    // A licence's track 3 in the alphanumeric set (AAMVA).
    const std::string dl3 = "!!92101         C               M180210BRNBLU";
    struct Row {
        const char* name;
        std::string text;
        std::array<std::string, 3> tracks;  // as Decoded gives them; a reason is matched by its start
        TrackCharset track3 = TrackCharset::Numeric;
    };
    const std::vector<Row> rows = {
        {"tracks 1 and 2", "%" + kT1 + "?;" + kT2 + "?", {kT1, kT2, ""}},
        {"three tracks, ';' for track 3", "%" + kT1 + "?;" + kT2 + "?;" + t3 + "?", {kT1, kT2, t3}},
        {"'+' starts track 3", "%" + kT1 + "?;" + kT2 + "?+" + t3 + "?", {kT1, kT2, t3}},
        {"'!' starts track 3", "!" + t3 + "?", {"", "", t3}},
        {"track 2 only", ";" + kT2 + "?", {"", kT2, ""}},
        {"empty track 2 between sentinels", "%" + kT1 + "?;?", {kT1, "", ""}},
        {"track 1 punctuation", "%B1^O'NEIL/A.B-C $#@&()^?", {"B1^O'NEIL/A.B-C $#@&()^", "", ""}},
        // A licence: '%' after track 2 (or '#') is an alphanumeric track 3.
        {"licence",
         "%CAMESA^DOE$JOHN^123 MAIN ST^?;6360231234567=2612199001019?%" + dl3 + "?",
         {"CAMESA^DOE$JOHN^123 MAIN ST^", "6360231234567=2612199001019", dl3},
         TrackCharset::Alphanumeric},
        {"licence, '#' marks track 3",
         "%CAMESA^DOE$JOHN^?;6360231234567=2612?#" + dl3 + "?",
         {"CAMESA^DOE$JOHN^", "6360231234567=2612", dl3},
         TrackCharset::Alphanumeric},
        {"licence without track 2",
         "%CAMESA^DOE$JOHN^?%" + dl3 + "?",
         {"CAMESA^DOE$JOHN^", "", dl3},
         TrackCharset::Alphanumeric},
        // The reader's own "could not read" mark is an LRC fault with a reason.
        {"E tracks",
         "%E?;" + kT2 + "?+E?",
         {"!204:track 1: the reader could not read it", kT2, "!204:track 3: the reader could not read it"}},
        // One bad track never sinks the others.
        {"letter in track 2", "%" + kT1 + "?;41111A?", {kT1, "!111:track 2 cannot hold 'A' at position 6", ""}},
        {"lower case in track 1 (Caps Lock)",
         "%b123^x^?;" + kT2 + "?",
         {"!111:track 1 cannot hold 'b' at position 1; its characters run from ' ' to '_' (lowercase letters: Caps "
          "Lock may be on",
          kT2, ""}},
        {"track 2 too long",
         "%" + kT1 + "?;" + std::string(60, '1') + "?",
         {kT1, "!202:track 2 is 60 characters long; at most 37 fit", ""}},
        {"track 1 too long",
         "%" + std::string(80, 'A') + "?;" + kT2 + "?",
         {"!202:track 1 is 80 characters long; at most 76 fit", kT2, ""}},
        {"no end sentinel", "%" + kT1 + "?;12345", {kT1, "!202:track 2: the text ends without its end sentinel", ""}},
        // A track cut off by a new frame is an end sentinel error (202); the
        // tracks before it stand and nothing after the cut is taken.
        {"track 1 begun again",
         "%B4111%" + kT1 + "?;" + kT2 + "?",
         {"!202:track 1: a new track began at position 6, before this one's end sentinel", "", ""}},
        {"track 2 begun again", ";4111;" + kT2 + "?", {"", "!202:track 2: a new track began at position 5", ""}},
        {"track 1 begun twice at once", "%%" + kT1 + "?", {"!202:track 1: a new track began at position 1", "", ""}},
        {"track 2 cut by a track 1", ";4111%" + kT1 + "?;" + kT2 + "?", {"", "!202:track 2: a new track", ""}},
        {"track 1 read, track 2 cut", "%" + kT1 + "?;41%" + kT1 + "?;" + kT2 + "?", {kT1, "!202:track 2: a new", ""}},
        {"track 1 cut by a track 2 swipe", "%B4111;" + kT2 + "?", {"!202:track 1: a new", "", ""}},
        {"track 1 cut by '+'", "%B41+" + kT2 + "?", {"!202:track 1: a new", "", ""}},
        {"track 3 after '+' begun again with ';'", "%" + kT1 + "?+01;" + t3 + "?", {kT1, "", "!202:track 3: a new"}},
        {"track 3 cut by '!'", ";" + kT2 + "?;01!" + t3 + "?", {"", kT2, "!202:track 3: a new"}},
        {"cut-off fragment outside the set", "%b1%" + kT1 + "?", {"!111:track 1 cannot hold 'b'", "", ""}},
    };
    for (const Row& row : rows) {
        const SwipeReading s = opos::ParseSwipeText(row.text);
        ASSERT_FALSE(s.failed) << row.name << ": " << s.reason;
        EXPECT_TRUE(s.tracks[3].raw.empty()) << row.name;
        for (int t = 1; t <= 3; ++t) {
            const std::string& want = row.tracks[static_cast<std::size_t>(t - 1)];
            const std::string got = Decoded(s, t);
            if (want.find(':') != std::string::npos && want[0] == '!') {
                EXPECT_EQ(got.substr(0, want.size()), want) << row.name << " track " << t;
                EXPECT_TRUE(s.tracks[static_cast<std::size_t>(t - 1)].raw.empty()) << row.name << " track " << t;
            } else {
                EXPECT_EQ(got, want) << row.name << " track " << t;
            }
        }
        if (!row.tracks[2].empty() && row.tracks[2][0] != '!') {
            EXPECT_EQ(s.tracks[2].charset, row.track3) << row.name;
        }
    }
}

TEST(SwipeTextTest, TextThatIsNoSwipeFailsWithAReason)
{
    struct Row {
        const char* name;
        std::string text;
        const char* reasonPart;
    };
    const std::vector<Row> rows = {
        {"empty", "", "no track"},
        {"letters outside a track", "hello", "unexpected 'h' at position 1"},
        {"byte between tracks", "%" + kT1 + "? ;" + kT2 + "?", "unexpected ' ' at position"},
        {"control byte", std::string("\x02;1?"), "byte 0x02 at position 1"},
        {"track 2 twice", ";1?%A?;2?;3?", "more than three tracks"},
        {"three '%' tracks", "%B1^A^?%B2^B^?%C?", "more than three tracks"},
        {"four ';' tracks", ";1?;2?;3?", "more than three tracks"},
        {"'+' after track 3", ";1?;2?+3?", "more than three tracks"},
    };
    for (const Row& row : rows) {
        const SwipeReading s = opos::ParseSwipeText(row.text);
        EXPECT_TRUE(s.failed) << row.name;
        EXPECT_NE(s.reason.find(row.reasonPart), std::string::npos) << row.name << ": " << s.reason;
    }
}

TEST(SwipeTextTest, TerminatorNamesAreRead)
{
    struct Row {
        const char* text;
        bool ok;
        SwipeTerminator want;
    };
    const std::vector<Row> rows = {{"CR", true, SwipeTerminator::CR},     {"lf", true, SwipeTerminator::LF},
                                   {"CrLf", true, SwipeTerminator::CRLF}, {"", false, SwipeTerminator::CR},
                                   {"CR LF", false, SwipeTerminator::CR}, {"\\r", false, SwipeTerminator::CR}};
    for (const Row& row : rows) {
        SwipeTerminator t = SwipeTerminator::CR;
        EXPECT_EQ(opos::ParseSwipeTerminator(row.text, t), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(t, row.want) << row.text;
        }
    }
}

// What an assembler made of a stream: "ok:<track 2>" or "fail" per swipe.
std::vector<std::string> Assemble(SwipeTerminator term, const std::vector<std::string>& chunks)
{
    SwipeAssembler a(term);
    std::vector<std::string> out;
    for (const std::string& chunk : chunks) {
        a.Feed(chunk, [&](const SwipeReading& s) { out.push_back(!s.failed ? "ok:" + Decoded(s, 2) : "fail"); });
    }
    return out;
}

TEST(SwipeTextTest, AssemblerCutsSwipesAtTheTerminator)
{
    using V = std::vector<std::string>;
    struct Row {
        const char* name;
        SwipeTerminator term;
        V chunks;
        V want;
    };
    const std::vector<Row> rows = {
        {"CR", SwipeTerminator::CR, {";1?\r;2?\r"}, {"ok:1", "ok:2"}},
        {"CR setting takes LF and CRLF", SwipeTerminator::CR, {";1?\n;2?\r\n\r\n;3?\n"}, {"ok:1", "ok:2", "ok:3"}},
        {"split across reads", SwipeTerminator::CR, {";12", "34", "?", "\r;5", "?\r"}, {"ok:1234", "ok:5"}},
        {"no terminator yet", SwipeTerminator::CR, {";1?"}, {}},
        {"LF ignores CR", SwipeTerminator::LF, {";1\r2?\r\n;3?\n"}, {"ok:12", "ok:3"}},
        {"LF setting does not end at CR", SwipeTerminator::LF, {";1?\r;2?\n"}, {"ok:1"}},
        {"CRLF", SwipeTerminator::CRLF, {";1?\r", "\n;2?\r\n"}, {"ok:1", "ok:2"}},
        {"CRLF: lone LF is a bad byte", SwipeTerminator::CRLF, {";1?\n;2?\r\n;3?\r\n"}, {"fail", "ok:3"}},
        {"CRLF: lone CR is a bad byte", SwipeTerminator::CRLF, {";1?\r;2?\r\n"}, {"fail"}},
        {"garbage swipe, then a good one", SwipeTerminator::CR, {"\x01\x02zz\r;7?\r"}, {"fail", "ok:7"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Assemble(row.term, row.chunks), row.want) << row.name;
    }
}

TEST(SwipeTextTest, OverlongSwipeFailsOnceAndResyncsAtTheTerminator)
{
    SwipeAssembler a;
    std::vector<std::string> out;
    auto sink = [&](const SwipeReading& s) { out.push_back(!s.failed ? Decoded(s, 2) : s.reason); };
    const std::string flood(SwipeAssembler::kMaxSwipeBytes, ';');
    a.Feed(flood, sink);
    EXPECT_TRUE(out.empty()) << "exactly the bound is still one swipe";
    a.Feed(std::string(5000, '1'), sink);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_NE(out[0].find("more than 1024 bytes"), std::string::npos) << out[0];
    a.Feed("111\r;42?\r", sink);
    ASSERT_EQ(out.size(), 2U) << "nothing more is reported for the dropped part";
    EXPECT_EQ(out[1], "42");

    // Reset drops a swipe begun.
    a.Feed(";99", sink);
    EXPECT_TRUE(a.Pending());
    a.Reset();
    EXPECT_FALSE(a.Pending());
    a.Feed("?\r;5?\r", sink);
    ASSERT_EQ(out.size(), 4U);
    EXPECT_NE(out[2].find("unexpected '?'"), std::string::npos) << out[2];
    EXPECT_EQ(out[3], "5");
}

// Bytes that stand for keys told in words (a keyboard-wedge reader's keys
// that typed no character): the words replace the byte in the reason of the
// track or swipe where it falls, and go with their swipe, never into the
// next one.
TEST(SwipeTextTest, UntypedKeysAreToldWhereTheyFall)
{
    struct Step {
        const char* text;     // bytes fed
        const char* untyped;  // then a kUntypedKey byte with these words, when not null
    };
    struct Row {
        const char* name;
        SwipeTerminator term;
        std::vector<Step> steps;
        std::vector<std::string> want;  // "<track 1>|<track 2>" per swipe, or "!swipe:<reason>"
    };
    const std::string flood(SwipeAssembler::kMaxSwipeBytes + 10, '1');
    const std::vector<Row> rows = {
        {"in a track",
         SwipeTerminator::CR,
         {{"%A", "key A"}, {"?;1", "key B"}, {"?\r", nullptr}},
         {"!111:track 1: at position 2, key A|!111:track 2: at position 2, key B"}},
        {"a 0x1A with no words is a byte, also in the next swipe",
         SwipeTerminator::CR,
         {{";1", "key A"}, {"?\r;2\x1A?\r", nullptr}},
         {"|!111:track 2: at position 2, key A",
          "|!111:track 2 cannot hold byte 0x1A at position 2; its characters run from '0' to '?' (the reader's "
          "keyboard layout or framing setting may not match the reader)"}},
        {"where a track should start",
         SwipeTerminator::CR,
         {{"", "key E"}, {";1?\r", nullptr}},
         {"!swipe:at position 1, where a track should start with '%', ';' or '+', key E"}},
        {"where the end sentinel should be",
         SwipeTerminator::CR,
         {{";12", "key F"}, {"\r", nullptr}},
         {"|!111:track 2: at position 3, key F"}},
        {"after a cut-off track",
         SwipeTerminator::CR,
         {{";12;", "key G"}, {"?\r", nullptr}},
         {"|!202:track 2: a new track began at position 3, before this one's end sentinel: the reader sent part of a "
          "swipe and then another one (is the reader's terminator setting right?)"}},
        {"CRLF", SwipeTerminator::CRLF, {{"%A", "key C"}, {"?\r\n", nullptr}}, {"!111:track 1: at position 2, key C|"}},
        {"a swipe too long drops its words",
         SwipeTerminator::CR,
         {{";", "key H"}, {flood.c_str(), nullptr}, {"\r;5\x1A?\r", nullptr}},
         {"!swipe:more than 1024 bytes without a terminator (is the reader's terminator setting right?); the rest up "
          "to the next terminator is dropped",
          "|!111:track 2 cannot hold byte 0x1A at position 2; its characters run from '0' to '?' (the reader's "
          "keyboard layout or framing setting may not match the reader)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SwipeAssembler a(row.term);
        std::vector<std::string> got;
        auto sink = [&](const SwipeReading& s) {
            got.push_back(s.failed ? "!swipe:" + s.reason : Decoded(s, 1) + "|" + Decoded(s, 2));
        };
        for (const Step& step : row.steps) {
            a.Feed(step.text, sink);
            if (step.untyped != nullptr) {
                a.FeedUntyped(step.untyped, sink);
            }
        }
        EXPECT_EQ(got, row.want);
    }

    // Reset drops the words with the swipe begun.
    SwipeAssembler a;
    std::vector<std::string> got;
    auto sink = [&](const SwipeReading& s) { got.push_back(Decoded(s, 2)); };
    a.FeedUntyped("key R", sink);
    a.Reset();
    a.Feed(";\x1A?\r", sink);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_NE(got[0].find("cannot hold byte 0x1A at position 1"), std::string::npos) << got[0];
}

}  // namespace
