// Parsing a swipe's text into raw tracks.
#include "readers/swipe_text.h"
#include "codec/track_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using opos::SwipeReading;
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

// A text that the framer ended because another swipe began: a last track
// without its end sentinel was cut off, which the reason says; a whole
// swipe reads as any other.
TEST(SwipeTextTest, TextEndedByAnotherSwipe)
{
    struct Row {
        const char* name;
        std::string text;
        bool cut;
        std::array<std::string, 3> tracks;  // as Decoded gives them; a reason is matched by its start
    };
    const std::vector<Row> rows = {
        {"track 1 cut", "%B4111", true, {"!202:track 1: another swipe began after 5 characters, before this", "", ""}},
        {"track 2 cut", "%" + kT1 + "?;41", true, {kT1, "!202:track 2: another swipe began after 2 characters", ""}},
        {"track 2 sent short", "%" + kT1 + "?;41", false, {kT1, "!202:track 2: the text ends without its end", ""}},
        {"whole swipe", "%" + kT1 + "?;" + kT2 + "?", true, {kT1, kT2, ""}},
    };
    for (const Row& row : rows) {
        const SwipeReading s = opos::ParseSwipeText(row.text, row.cut);
        ASSERT_FALSE(s.failed) << row.name << ": " << s.reason;
        for (int t = 1; t <= 3; ++t) {
            const std::string& want = row.tracks[static_cast<std::size_t>(t - 1)];
            EXPECT_EQ(Decoded(s, t).substr(0, want.empty() ? std::string::npos : want.size()), want)
                << row.name << " track " << t;
        }
    }
}

}  // namespace
