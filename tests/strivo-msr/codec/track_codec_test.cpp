// Tests of the track encoder and decoder: stored form, round trips, the four
// per-track read errors on every track, malformed stored tracks (a frame cut
// by a new start sentinel among them), bounds, and the character codes of
// undecoded data.
#include "codec/track_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace opos::codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr Track kTracks[] = {Track::T1, Track::T2, Track::T3};

std::string TrackName(Track t) { return "track " + std::to_string(static_cast<int>(t)); }

// Every character of the track's set except the sentinels.
std::string AllDataChars(Track t)
{
    const TrackFormat& f = *FormatOf(t);
    std::string chars;
    for (int code = 0; code <= f.dataMask; ++code) {
        const char ch = static_cast<char>(f.firstChar + code);
        if (ch != f.endSentinel && ch != f.startSentinel) {
            chars.push_back(ch);
        }
    }
    return chars;
}

// Stored forms worked out by hand from the character tables.
struct KnownRow {
    const char* name;
    Track track;
    std::string data;
    Bytes raw;
};

TEST(TrackCodec, EncodesKnownTracksBitForBit)
{
    const KnownRow rows[] = {
        // '%' code 05 +parity, 'A' code 21 +parity, '?' code 1F, LRC 05^21^1F = 3B.
        {"track 1 A", Track::T1, "A", {0x45, 0x61, 0x1F, 0x3B}},
        // LRC 05^1F = 1A, three ones: no parity bit.
        {"track 1 empty", Track::T1, "", {0x45, 0x1F, 0x1A}},
        // ';' code B, '1' code 1, '?' code F +parity, LRC B^1^F = 5 +parity.
        {"track 2 1", Track::T2, "1", {0x0B, 0x01, 0x1F, 0x15}},
        {"track 2 empty", Track::T2, "", {0x0B, 0x1F, 0x04}},
        // '0' code 0 and the LRC B^0^D^F = 9 take the parity bit; '=' code D does not.
        {"track 3 0=", Track::T3, "0=", {0x0B, 0x10, 0x0D, 0x1F, 0x19}},
    };
    for (const KnownRow& row : rows) {
        SCOPED_TRACE(row.name);
        const EncodeResult enc = EncodeTrack(row.track, row.data);
        ASSERT_TRUE(enc.ok) << enc.error;
        EXPECT_EQ(enc.raw, row.raw);
        const DecodeResult dec = DecodeTrack(row.track, row.raw);
        EXPECT_EQ(dec.error, TrackError::None);
        EXPECT_EQ(dec.data, row.data);
    }
}

struct RoundTripRow {
    Track track;
    std::string data;
};

TEST(TrackCodec, RoundTripsEveryCharacterAndTheLongestData)
{
    std::vector<RoundTripRow> rows = {
        {Track::T1, "B4111111111111111^DOE/JOHN Q.MR^2512101123456789"},
        {Track::T2, "4111111111111111=25121011234567890"},
        {Track::T3, "011234567890123456789=724724100000"},
    };
    for (const Track t : kTracks) {
        const std::size_t max = FormatOf(t)->MaxDataLength();
        const std::string all = AllDataChars(t);
        rows.push_back({t, ""});
        rows.push_back({t, all.substr(0, max)});
        std::string longest;
        while (longest.size() < max) {
            longest += all;
        }
        longest.resize(max);
        rows.push_back({t, longest});
    }
    for (const RoundTripRow& row : rows) {
        SCOPED_TRACE(TrackName(row.track) + " \"" + row.data + "\"");
        const TrackFormat& f = *FormatOf(row.track);
        const EncodeResult enc = EncodeTrack(row.track, row.data);
        ASSERT_TRUE(enc.ok) << enc.error;
        ASSERT_EQ(enc.raw.size(), row.data.size() + 3);
        for (const std::uint8_t b : enc.raw) {
            EXPECT_TRUE(f.IsValidRaw(b)) << "byte " << int(b);
        }
        const DecodeResult dec = DecodeTrack(row.track, enc.raw);
        EXPECT_EQ(dec.error, TrackError::None);
        EXPECT_EQ(dec.data, row.data);
        EXPECT_EQ(dec.withSentinels, f.startSentinel + row.data + f.endSentinel);
    }
}

TEST(TrackCodec, LongestTracksAre79And40And107Characters)
{
    EXPECT_EQ(FormatOf(Track::T1)->maxCharacters, 79U);
    EXPECT_EQ(FormatOf(Track::T2)->maxCharacters, 40U);
    EXPECT_EQ(FormatOf(Track::T3)->maxCharacters, 107U);
    EXPECT_EQ(FormatOf(static_cast<Track>(0)), nullptr);
    EXPECT_EQ(FormatOf(static_cast<Track>(4)), nullptr) << "track 4 (JIS-II) has no format";
    EXPECT_EQ(FormatOf(static_cast<Track>(5)), nullptr);
}

// Where a corrupted track's fault is reported, relative to data of n characters.
enum class At { StartSentinel, FirstData, EndSentinel, AfterData, LrcChar };

std::size_t IndexOf(At at, std::size_t n)
{
    switch (at) {
    case At::StartSentinel:
        return 0;
    case At::FirstData:
        return 1;
    case At::EndSentinel:
    case At::AfterData:
        return n + 1;
    case At::LrcChar:
        return n + 2;
    }
    return 0;
}

struct CorruptionRow {
    const char* name;
    Corruption corruption;
    At parityAt;  // the character whose parity is flipped (Corruption::Parity only)
    TrackError expected;
    At reportedAt;
};

TEST(TrackCodec, EachBadSwipeGivesItsErrorOnEveryTrack)
{
    // clang-format off
    const CorruptionRow rows[] = {
        {"start", Corruption::Start, At::FirstData, TrackError::Start, At::StartSentinel},
        {"end", Corruption::End, At::FirstData, TrackError::End, At::AfterData},
        {"parity of a data character", Corruption::Parity, At::FirstData, TrackError::Parity, At::FirstData},
        {"parity of the start sentinel", Corruption::Parity, At::StartSentinel, TrackError::Parity,
         At::StartSentinel},
        {"parity of the end sentinel", Corruption::Parity, At::EndSentinel, TrackError::Parity, At::EndSentinel},
        {"parity of the LRC", Corruption::Parity, At::LrcChar, TrackError::Parity, At::LrcChar},
        {"LRC", Corruption::Lrc, At::FirstData, TrackError::Lrc, At::LrcChar},
    };
    // clang-format on
    for (const Track t : kTracks) {
        // Some data that uses the field separator.
        const std::string data = t == Track::T1 ? "B4111^DOE/J^2512" : "4111=2512";
        for (const CorruptionRow& row : rows) {
            SCOPED_TRACE(TrackName(t) + ": " + row.name);
            const EncodeResult enc = EncodeTrack(t, data, row.corruption, IndexOf(row.parityAt, data.size()));
            ASSERT_TRUE(enc.ok) << enc.error;
            const DecodeResult dec = DecodeTrack(t, enc.raw);
            EXPECT_EQ(dec.error, row.expected);
            EXPECT_EQ(dec.position, IndexOf(row.reportedAt, data.size()));
            EXPECT_TRUE(dec.data.empty());
            EXPECT_TRUE(dec.withSentinels.empty());
        }
    }
}

struct MalformedRow {
    const char* name;
    Track track;
    Bytes raw;
    TrackError expected;
    std::size_t position;
};

TEST(TrackCodec, MalformedStoredTracksGiveTheFirstFault)
{
    // clang-format off
    const MalformedRow rows[] = {
        {"nothing recorded", Track::T2, {}, TrackError::None, 0},
        {"zero byte first", Track::T2, {0x00, 0x0B, 0x01, 0x1F, 0x15}, TrackError::Start, 0},
        {"start sentinel with a high bit", Track::T2, {0x8B, 0x01, 0x1F, 0x15}, TrackError::Start, 0},
        {"track 1 read as track 2", Track::T2, {0x45, 0x61, 0x1F, 0x3B}, TrackError::Start, 0},
        {"track 2 read as track 1", Track::T1, {0x0B, 0x01, 0x1F, 0x15}, TrackError::Start, 0},
        {"unknown track", static_cast<Track>(9), {0x0B, 0x01, 0x1F, 0x15}, TrackError::Start, 0},
        {"start sentinel alone", Track::T2, {0x0B}, TrackError::End, 1},
        {"no end sentinel", Track::T2, {0x0B, 0x01, 0x02, 0x13}, TrackError::End, 4},
        {"end sentinel with a high bit is no end", Track::T2, {0x0B, 0x01, 0x3F, 0x15}, TrackError::End, 4},
        {"characters after the LRC", Track::T2, {0x0B, 0x01, 0x1F, 0x15, 0x00}, TrackError::End, 4},
        {"end before a parity fault", Track::T2, {0x0B, 0x00, 0x02}, TrackError::End, 3},
        // A frame begun again before it ended: the fragment is never data.
        {"track 2 start sentinel inside", Track::T2, {0x0B, 0x04, 0x0B, 0x04, 0x1F, 0x15}, TrackError::End, 2},
        {"track 2 start sentinel with even parity inside", Track::T2, {0x0B, 0x04, 0x1B, 0x04, 0x1F, 0x15},
         TrackError::End, 2},
        {"track 1 start sentinel inside", Track::T1, {0x45, 0x62, 0x45, 0x62, 0x1F, 0x1A}, TrackError::End, 2},
        {"start sentinel right after the start", Track::T3, {0x0B, 0x0B, 0x1F, 0x04}, TrackError::End, 1},
        {"start sentinel with even parity", Track::T2, {0x1B, 0x01, 0x1F, 0x15}, TrackError::Parity, 0},
        {"data character with a high bit", Track::T2, {0x0B, 0x21, 0x1F, 0x15}, TrackError::Parity, 1},
        {"end sentinel with even parity", Track::T2, {0x0B, 0x01, 0x0F, 0x15}, TrackError::Parity, 2},
        {"LRC with even parity", Track::T2, {0x0B, 0x01, 0x1F, 0x05}, TrackError::Parity, 3},
        {"parity before a missing LRC", Track::T2, {0x0B, 0x00, 0x1F}, TrackError::Parity, 1},
        {"LRC missing", Track::T2, {0x0B, 0x01, 0x1F}, TrackError::Lrc, 3},
        {"LRC wrong", Track::T2, {0x0B, 0x01, 0x1F, 0x13}, TrackError::Lrc, 3},
        {"track 1 LRC with bit 7", Track::T1, {0x45, 0x61, 0x1F, 0xBB}, TrackError::Parity, 3},
        {"track 1 LRC wrong", Track::T1, {0x45, 0x61, 0x1F, 0x3D}, TrackError::Lrc, 3},
    };
    // clang-format on
    for (const MalformedRow& row : rows) {
        SCOPED_TRACE(row.name);
        const DecodeResult dec = DecodeTrack(row.track, row.raw);
        EXPECT_EQ(dec.error, row.expected);
        EXPECT_EQ(dec.position, row.position);
        EXPECT_TRUE(dec.data.empty());
        EXPECT_TRUE(dec.withSentinels.empty());
    }
}

// The reason of each fault names the track, what is wrong and where.
TEST(TrackCodec, FaultsSayWhatIsWrongAndWhere)
{
    struct Row {
        const char* name;
        Track track;
        Bytes raw;
        std::string reason;
    };
    const Bytes tooLong(41, 0x01);
    Bytes track2TooLong = tooLong;
    track2TooLong[0] = 0x0B;
    const Row rows[] = {
        {"no start sentinel",
         Track::T2,
         {0x01, 0x01, 0x1F, 0x15},
         "track 2: it does not begin with the start sentinel ';' (it begins with '1')"},
        {"begun again",
         Track::T2,
         {0x0B, 0x04, 0x0B, 0x04, 0x1F, 0x15},
         "track 2: a start sentinel at character 3 cut it off: the reader began another swipe before this one ended"},
        {"ends early",
         Track::T2,
         {0x0B, 0x01, 0x02, 0x13},
         "track 2: no end sentinel '?': the track ends after 4 characters"},
        {"too long", Track::T2, track2TooLong, "track 2: no end sentinel '?' within the 40 characters the track holds"},
        {"after the LRC",
         Track::T2,
         {0x0B, 0x01, 0x1F, 0x15, 0x00},
         "track 2: characters follow the LRC character, from character 5"},
        {"parity", Track::T2, {0x0B, 0x21, 0x1F, 0x15}, "track 2: parity error at character 2 (a bad read"},
        {"LRC missing", Track::T2, {0x0B, 0x01, 0x1F}, "track 2: the LRC character after the end sentinel is missing"},
        {"LRC wrong", Track::T1, {0x45, 0x61, 0x1F, 0x3D}, "track 1: the LRC character does not match the data"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TrackFormat& f = *FormatOf(row.track);
        const DecodeResult d = DecodeTrack(f, row.raw);
        ASSERT_NE(d.error, TrackError::None);
        const std::string reason = FaultReason(f, row.raw, d);
        EXPECT_EQ(reason.substr(0, row.reason.size()), row.reason) << reason;
    }
    EXPECT_EQ(FaultReason(*FormatOf(Track::T2), {}, DecodeResult{}), "");
}

// A driver's licence carries track 3 in the alphanumeric set of track 1
// (AAMVA): 7-bit characters, '%' start sentinel, up to 79 characters. Only
// track 3 has two sets.
TEST(TrackCodec, LicenceTrack3IsAlphanumeric)
{
    const TrackFormat* alpha = FormatOf(Track::T3, TrackCharset::Alphanumeric);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->track, Track::T3);
    EXPECT_EQ(alpha->startSentinel, '%');
    EXPECT_EQ(alpha->maxCharacters, 79U);
    EXPECT_EQ(CharsetOf(*alpha), TrackCharset::Alphanumeric);
    EXPECT_EQ(FormatOf(Track::T3, TrackCharset::Numeric), FormatOf(Track::T3));
    EXPECT_EQ(FormatOf(Track::T3, TrackCharset::Standard), FormatOf(Track::T3));
    EXPECT_EQ(FormatOf(Track::T1, TrackCharset::Alphanumeric), FormatOf(Track::T1));
    EXPECT_EQ(FormatOf(Track::T1, TrackCharset::Numeric), nullptr);
    EXPECT_EQ(FormatOf(Track::T2, TrackCharset::Alphanumeric), nullptr);

    const std::string data = "!!92101         C               M180210BRNBLU";
    const EncodeResult e = EncodeTrack(*alpha, data);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.raw.front(), 0x45) << "'%' with its parity bit";
    const DecodeResult d = DecodeTrack(*alpha, e.raw);
    EXPECT_EQ(d.error, TrackError::None);
    EXPECT_EQ(d.data, data);
    EXPECT_EQ(d.withSentinels, "%" + data + "?");
    EXPECT_EQ(DecodeTrack(Track::T3, e.raw).error, TrackError::Start) << "not a numeric track 3";
    EXPECT_FALSE(EncodeTrack(*alpha, std::string(77, 'A')).ok) << "76 characters fit between the sentinels";
    EXPECT_EQ(CharacterCodes(*alpha, "!A"), (Bytes{0x01, 0x21}));
}

TEST(TrackCodec, TracksLongerThanTheirMaximumAreEndErrors)
{
    for (const Track t : kTracks) {
        SCOPED_TRACE(TrackName(t));
        const TrackFormat& f = *FormatOf(t);
        const std::string tooLong(f.MaxDataLength() + 1, '1');

        const EncodeResult enc = EncodeTrack(t, tooLong);
        EXPECT_FALSE(enc.ok);
        EXPECT_TRUE(enc.raw.empty());
        EXPECT_NE(enc.error.find(std::to_string(f.MaxDataLength() + 1) + " characters long; at most " +
                                 std::to_string(f.MaxDataLength())),
                  std::string::npos)
            << enc.error;

        // A well-formed track with one character too many: sentinels, parity and LRC all fine.
        Bytes raw{f.ToRaw(f.startSentinel)};
        std::uint8_t lrc = f.CodeOf(f.startSentinel);
        for (const char ch : tooLong) {
            raw.push_back(f.ToRaw(ch));
            lrc = static_cast<std::uint8_t>(lrc ^ f.CodeOf(ch));
        }
        raw.push_back(f.ToRaw(f.endSentinel));
        lrc = static_cast<std::uint8_t>(lrc ^ f.CodeOf(f.endSentinel));
        raw.push_back(f.WithParity(lrc));
        const DecodeResult dec = DecodeTrack(t, raw);
        EXPECT_EQ(dec.error, TrackError::End);
        EXPECT_EQ(dec.position, f.maxCharacters - 1);

        // A huge buffer is rejected without reading past the bound.
        Bytes huge(1'000'000, f.ToRaw('1'));
        huge[0] = f.ToRaw(f.startSentinel);
        EXPECT_EQ(DecodeTrack(t, huge).error, TrackError::End);
    }
}

struct EncodeErrorRow {
    const char* name;
    Track track;
    std::string data;
    Corruption corruption;
    std::size_t parityIndex;
    std::string message;
};

TEST(TrackCodec, UnencodableDataGivesASpecificError)
{
    const EncodeErrorRow rows[] = {
        {"letter on track 2", Track::T2, "12A", Corruption::None, 1,
         "track 2 cannot hold 'A' at position 3; its characters run from '0' to '?'"},
        {"lower case on track 1", Track::T1, "Ab", Corruption::None, 1,
         "track 1 cannot hold 'b' at position 2; its characters run from ' ' to '_'"},
        {"control byte on track 1", Track::T1, std::string("A\x01", 2), Corruption::None, 1,
         "track 1 cannot hold byte 0x01 at position 2"},
        {"high byte on track 3", Track::T3, "\xC3", Corruption::None, 1, "track 3 cannot hold byte 0xC3 at position 1"},
        {"end sentinel in track 1 data", Track::T1, "AB?C", Corruption::None, 1,
         "track 1 data holds the end sentinel '?' at position 3"},
        {"end sentinel in track 3 data", Track::T3, "?", Corruption::None, 1,
         "track 3 data holds the end sentinel '?' at position 1"},
        {"start sentinel in track 1 data", Track::T1, "B41%B4", Corruption::None, 1,
         "track 1 data holds the start sentinel '%' at position 4"},
        {"start sentinel in track 2 data", Track::T2, "41;41", Corruption::None, 1,
         "track 2 data holds the start sentinel ';' at position 3"},
        {"unknown track", static_cast<Track>(0), "1", Corruption::None, 1, "unknown track 0"},
        {"track 4", static_cast<Track>(4), "1", Corruption::None, 1, "unknown track 4"},
        {"parity fault past the LRC", Track::T2, "1", Corruption::Parity, 4,
         "parity fault at character 4 is past the end of track 2, which has 4 characters"},
    };
    for (const EncodeErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const EncodeResult enc = EncodeTrack(row.track, row.data, row.corruption, row.parityIndex);
        EXPECT_FALSE(enc.ok);
        EXPECT_TRUE(enc.raw.empty());
        EXPECT_EQ(enc.error.substr(0, row.message.size()), row.message);
    }
}

struct CodesRow {
    const char* name;
    Track track;
    std::string text;
    Bytes codes;
};

// Undecoded data is each character's code without its parity bit.
TEST(TrackCodec, CharacterCodesHaveNoParity)
{
    const CodesRow rows[] = {
        {"track 2 digits", Track::T2, "0123", {0x00, 0x01, 0x02, 0x03}},
        {"track 2 with sentinels", Track::T2, ";0123?", {0x0B, 0x00, 0x01, 0x02, 0x03, 0x0F}},
        {"track 3 separator", Track::T3, "9=", {0x09, 0x0D}},
        {"track 1 first, middle and last codes", Track::T1, " A_", {0x00, 0x21, 0x3F}},
        {"track 1 with sentinels", Track::T1, "%B1^?", {0x05, 0x22, 0x11, 0x3E, 0x1F}},
        {"empty", Track::T1, "", {}},
        {"a character outside the set", Track::T2, "12A", {}},
        {"unknown track", static_cast<Track>(4), "1", {}},
    };
    for (const CodesRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CharacterCodes(row.track, row.text), row.codes);
    }
}

}  // namespace
}  // namespace opos::codec
