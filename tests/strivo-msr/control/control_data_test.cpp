// The exact contents of the track data properties: decoded and undecoded
// (character codes without parity), with and without sentinels, in each
// binary conversion; a raw track cut by a new start sentinel; track 4.
#include "strivo-msr/control/control_fixture.h"

#include <string_view>

namespace opostest {
namespace {

using namespace std::string_view_literals;
using ControlDataTest = OposTest;

// A card whose tracks are short enough to write out every byte by hand.
const opos::TestCard kShortCard{"short", {"A1", "0123", "9=", ""}};

// One byte per UTF-16 unit, as the control's string properties carry them.
com::OleString Units(std::string_view bytes)
{
    com::OleString s;
    for (const char b : bytes) {
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(b)));
    }
    return s;
}

struct DataRow {
    bool decode;
    bool sentinels;
    std::int32_t conversion;
    std::string_view track1, track2, track3;
};

// Track 1 "A1": 'A' is code 0x21, '1' code 0x11, '%' 0x05, '?' 0x1F.
// Track 2 "0123": codes 0x00-0x03, ';' 0x0B, '?' 0x0F. Track 3 "9=": 0x09, 0x0D.
// Undecoded data never holds a parity bit or the LRC character; sentinels add
// exactly two codes. The binary conversions apply to undecoded data.
TEST_F(ControlDataTest, DecodeSentinelsAndConversionGiveTheExactBytes)
{
    const DataRow rows[] = {
        {true, false, OPOS_BC_NONE, "A1", "0123", "9="},
        {true, true, OPOS_BC_NONE, "%A1?", ";0123?", ";9=?"},
        {true, false, OPOS_BC_NIBBLE, "A1", "0123", "9="},
        {true, true, OPOS_BC_DECIMAL, "%A1?", ";0123?", ";9=?"},
        {false, false, OPOS_BC_NONE, "\x21\x11"sv, "\x00\x01\x02\x03"sv, "\x09\x0D"sv},
        {false, true, OPOS_BC_NONE, "\x05\x21\x11\x1F"sv, "\x0B\x00\x01\x02\x03\x0F"sv, "\x0B\x09\x0D\x0F"sv},
        {false, false, OPOS_BC_NIBBLE, "2111", "00010203", "090="},
        {false, true, OPOS_BC_NIBBLE, "0521111?", "0;000102030?", "0;090=0?"},
        {false, false, OPOS_BC_DECIMAL, "033017", "000001002003", "009013"},
        {false, true, OPOS_BC_DECIMAL, "005033017031", "011000001002003015", "011009013015"},
    };
    OpenClaimEnable(false);
    ASSERT_EQ(c.Put(msrdisp::TracksToRead, MSR_TR_1 | MSR_TR_2 | MSR_TR_3 | MSR_TR_4), 0);
    for (const DataRow& row : rows) {
        SCOPED_TRACE(std::string("DecodeData ") + (row.decode ? "on" : "off") + ", TransmitSentinels " +
                     (row.sentinels ? "on" : "off") + ", BinaryConversion " + std::to_string(row.conversion));
        ASSERT_EQ(c.PutBool(msrdisp::DecodeData, row.decode), 0);
        ASSERT_EQ(c.PutBool(msrdisp::TransmitSentinels, row.sentinels), 0);
        ASSERT_EQ(c.Put(msrdisp::BinaryConversion, row.conversion), 0);
        sink.events.clear();
        ASSERT_TRUE(reader->Swipe(kShortCard).read);
        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
        Pump();
        ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 1U);
        const com::OleString got[] = {c.Ole(msrdisp::Track1Data), c.Ole(msrdisp::Track2Data),
                                      c.Ole(msrdisp::Track3Data), c.Ole(msrdisp::Track4Data)};
        EXPECT_TRUE(got[0] == Units(row.track1)) << "track 1: " << com::NarrowFromOle(got[0]);
        EXPECT_TRUE(got[1] == Units(row.track2)) << "track 2: " << com::NarrowFromOle(got[1]);
        EXPECT_TRUE(got[2] == Units(row.track3)) << "track 3: " << com::NarrowFromOle(got[2]);
        EXPECT_TRUE(got[3].empty()) << "track 4 is never recorded";
        // DataEvent's Status gives each track's length, track 1 in the lowest byte.
        const std::int32_t status = sink.Of(msrdisp::DataEvent)[0].ints.at(0);
        EXPECT_EQ(status,
                  static_cast<std::int32_t>(row.track1.size() | row.track2.size() << 8 | row.track3.size() << 16));
    }
}

// A raw track in which a second start sentinel comes before the end
// sentinel is a frame cut short and begun again: an end sentinel error on
// that track, never data glued from the two frames.
TEST_F(ControlDataTest, RawTrackBegunAgainIsAnEndSentinelError)
{
    // ';' 0x0B, '4' 0x04, ';' 0x0B, '4' 0x04, '?' 0x1F, LRC 0x1F: parity and LRC are right.
    opos::RawCard cut;
    cut.tracks[1] = {0x0B, 0x04, 0x0B, 0x04, 0x1F, 0x1F};
    cut.tracks[0] = {0x45, 0x61, 0x1F, 0x3B};  // "A", read well
    struct Row {
        const char* what;
        std::int32_t reportingType;
        std::int32_t rc, ext;
        const char* track1;
    };
    const Row rows[] = {
        {"card mode", MSR_ERT_CARD, OPOS_E_FAILURE, 0, ""},
        {"track mode", MSR_ERT_TRACK, OPOS_E_EXTENDED, 202 << 8, "A"},
    };
    OpenClaimEnable(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, row.reportingType), 0);
        sink.events.clear();
        std::string track1, track2;
        sink.during = [&](const FiredEvent&) {
            track1 = c.Str(msrdisp::Track1Data);
            track2 = c.Str(msrdisp::Track2Data);
        };
        ASSERT_TRUE(reader->SwipeRaw(cut));
        Pump();
        ASSERT_EQ(sink.events.size(), 1U);
        ASSERT_EQ(sink.events[0].dispid, msrdisp::ErrorEvent);
        EXPECT_EQ(sink.events[0].ints.at(0), row.rc);
        EXPECT_EQ(sink.events[0].ints.at(1), row.ext);
        EXPECT_EQ(track1, row.track1);
        EXPECT_EQ(track2, "") << "nothing of the cut track becomes data";
        ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    }
}

// Track 4 is the JIS-II track; no reader here records it (CapJISTwo is
// false): raw track 4 bytes are ignored and Track4Data stays empty even when
// TracksToRead asks for it, and the simulated reader refuses a card with one.
TEST_F(ControlDataTest, TrackFourIsNeverRecorded)
{
    OpenClaimEnable(true);
    EXPECT_FALSE(c.Bool(msrdisp::CapJISTwo));
    ASSERT_EQ(c.Put(msrdisp::TracksToRead, MSR_TR_2 | MSR_TR_4), 0);
    opos::RawCard card;
    card.tracks[1] = {0x0B, 0x01, 0x1F, 0x15};        // ";1?" and its LRC
    card.tracks[3] = {0x0B, 0x01, 0x1F, 0x15, 0xFF};  // anything at all
    ASSERT_TRUE(reader->SwipeRaw(card));
    Pump();
    ASSERT_EQ(sink.Of(msrdisp::DataEvent).size(), 1U);
    EXPECT_TRUE(sink.Of(msrdisp::ErrorEvent).empty());
    EXPECT_EQ(c.Str(msrdisp::Track2Data), "1");
    EXPECT_EQ(c.Str(msrdisp::Track4Data), "");

    const auto swiped = reader->Swipe({"jis", {"", "1", "", "1234"}});
    EXPECT_FALSE(swiped.read);
    EXPECT_NE(swiped.error.find("track 4"), std::string::npos) << swiped.error;
    const auto bad = reader->BadSwipe({"jis", {"", "1", "", "1234"}}, opos::BadSwipeKind::Lrc, 4);
    EXPECT_FALSE(bad.read);
    EXPECT_NE(bad.error.find("track 4"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace opostest
