// The command line of strivo-swipe: every option's values, and a specific
// message for each kind of bad value.
#include "strivo-swipe/swipe_options.h"

#include "strivo/msr/opos_constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the arguments by value and hands them to ParseOptions, so each test can write its list
// inline as a braced list of string literals.
swipe::ParsedOptions Parse(std::vector<std::string> args) { return swipe::ParseOptions(args); }

// Both forms are mixed in one call: "--name=value" (as in --decode-data=false) and "--name value"
// (as in --transmit-sentinels YES). That shows a value word is taken by the option before it, not
// as the logical name.
TEST(SwipeOptionsTest, ReadsEveryOptionInBothForms)
{
    const swipe::ParsedOptions r =
        Parse({"--decode-data=false", "--transmit-sentinels", "YES", "--tracks=MSR_TR_1_3", "--error-reporting",
               "track", "--binary-conversion=OPOS_BC_DECIMAL", "--count", "3", "--show-account", "Reader"});
    ASSERT_TRUE(r.ok) << r.error;
    const swipe::Options& o = r.options;
    EXPECT_EQ(o.logicalName, "Reader");
    EXPECT_EQ(o.decodeData, false);
    EXPECT_EQ(o.transmitSentinels, true);
    // The name MSR_TR_1_3 gives the bitwise OR of the two track constants it lists.
    EXPECT_EQ(o.tracksToRead, MSR_TR_1 | MSR_TR_3);
    EXPECT_EQ(o.errorReportingType, MSR_ERT_TRACK);
    EXPECT_EQ(o.binaryConversion, OPOS_BC_DECIMAL);
    EXPECT_EQ(o.count, 3u);
    EXPECT_TRUE(o.showAccount);
    // --mask is given with --raw and --record here because it is refused on its own (see the
    // bad-command-line rows).
    const swipe::ParsedOptions capture = Parse({"--raw", "--record", "out.capture", "--mask", "Reader"});
    ASSERT_TRUE(capture.ok) << capture.error;
    EXPECT_TRUE(capture.options.raw);
    EXPECT_EQ(capture.options.record, "out.capture");
    EXPECT_TRUE(capture.options.mask);

    // Nothing given: the control keeps its defaults.
    const swipe::ParsedOptions bare = Parse({"--", "-odd-name"});
    // The "--" ends the options, so "-odd-name" becomes the logical name even though it starts
    // with a dash.
    ASSERT_TRUE(bare.ok) << bare.error;
    EXPECT_EQ(bare.options.logicalName, "-odd-name");
    // All five are combined with || so that a single false check shows each of them is zero or
    // false.
    EXPECT_FALSE(bare.options.decodeData || bare.options.transmitSentinels || bare.options.tracksToRead ||
                 bare.options.errorReportingType || bare.options.binaryConversion);
    EXPECT_EQ(bare.options.count, 0u);
    EXPECT_FALSE(bare.options.showAccount);

    // Only the help flag is checked, not ok, so this does not show whether --help alone counts as
    // a complete command line.
    EXPECT_TRUE(Parse({"--help"}).options.help);
    // --version parses as ok with no logical device name given.
    EXPECT_TRUE(Parse({"--version"}).ok);
}

TEST(SwipeOptionsTest, TrackListsAndNames)
{
    struct Row {
        const char* text;
        // A negative mask marks a row that ParseTracks must refuse; every accepted mask is zero or
        // more.
        std::int32_t mask;  // -1: refused
        const char* why;
    };
    // Tracks may come in any order ("4,1") and names are not case-sensitive ("msr_tr_2_3"). Each
    // refused row is a different case: an out-of-range digit, a number above one digit, an empty
    // place, a repeat, or a name prefix with nothing or a list after it.
    const std::vector<Row> rows = {
        {"1,2,3", MSR_TR_1 | MSR_TR_2 | MSR_TR_3, ""},
        {"2", MSR_TR_2, ""},
        {"4,1", MSR_TR_1 | MSR_TR_4, ""},
        {"MSR_TR_1_2_3_4", 15, ""},
        {"msr_tr_2_3", MSR_TR_2 | MSR_TR_3, ""},
        {"5", -1, "\"5\" is not a track"},
        {"0", -1, "\"0\" is not a track"},
        {"12", -1, "\"12\" is not a track"},
        {"1,,2", -1, "an empty place in the track list \"1,,2\""},
        {"", -1, "an empty place in the track list \"\""},
        {"1,2,1", -1, "track 1 is given twice"},
        {"MSR_TR_", -1, "an empty place"},
        {"MSR_TR_1,2", -1, "\"1,2\" is not a track"},
    };
    for (const Row& row : rows) {
        // The mask starts at -1, but it is only compared when ParseTracks returns true, so the
        // starting value does not matter for refused rows.
        std::int32_t mask = -1;
        std::string why;
        const bool ok = swipe::ParseTracks(row.text, mask, why);
        EXPECT_EQ(ok, row.mask >= 0) << row.text;
        if (ok) {
            EXPECT_EQ(mask, row.mask) << row.text;
        } else {
            // The test looks for the row's text anywhere in the message, so the message may say
            // more around it.
            EXPECT_NE(why.find(row.why), std::string::npos) << row.text << ": " << why;
        }
    }
}

TEST(SwipeOptionsTest, BadCommandLinesSayWhatIsWrong)
{
    struct Row {
        std::vector<std::string> args;
        const char* error;
    };
    // Each row is one way a command line can be wrong. The large count 2147483648 is one past the
    // top of the allowed range and is reported as "not a number", not as out of range.
    const std::vector<Row> rows = {
        {{}, "no logical device name given (\"strivo-devices list\" shows them)"},
        {{"A", "B"}, "one logical device name only; \"B\" is one too many"},
        {{""}, "the logical device name is empty"},
        {{"--decode-data=maybe", "A"}, "--decode-data: \"maybe\" is not true or false (yes/no, on/off, 1/0 also do)"},
        {{"--transmit-sentinels"}, "--transmit-sentinels needs a value"},
        {{"--tracks=7", "A"},
         "--tracks: \"7\" is not a track; give track numbers 1 to 4 separated by commas (1,2,3) or a name such "
         "as MSR_TR_1_2"},
        {{"--error-reporting=swipe", "A"}, "--error-reporting: \"swipe\" is not card or track"},
        {{"--binary-conversion=hex", "A"}, "--binary-conversion: \"hex\" is not none, nibble or decimal"},
        {{"--count=0", "A"}, "--count: \"0\" is not a number of events from 1 to 2147483647"},
        {{"--count", "-1", "A"}, "--count: \"-1\" is not a number of events from 1 to 2147483647"},
        {{"--mask", "A"}, "--mask masks the capture of --raw or --record; give one of them too"},
        {{"--record=", "A"}, "--record: give the name of a new file to write the capture into"},
        {{"--raw=yes", "A"}, "--raw takes no value"},
        {{"--count=2x", "A"}, "--count: \"2x\" is not a number"},
        {{"--count=2147483648", "A"}, "--count: \"2147483648\" is not a number"},
        {{"--show-account=yes", "A"}, "--show-account takes no value"},
        {{"--tracks-to-read=1", "A"}, "unknown option \"--tracks-to-read\""},
        {{"-x", "A"}, "unknown option \"-x\""},
    };
    for (const Row& row : rows) {
        const swipe::ParsedOptions r = swipe::ParseOptions(row.args);
        EXPECT_FALSE(r.ok) << row.error;
        // Only the start of the error is checked, so text after the row's message does not fail
        // the test.
        EXPECT_TRUE(r.error.starts_with(row.error)) << r.error;
    }
}

}  // namespace
