// The device entries of the registry store and the simulated reader's
// built-in cards.
#include "strivo-msr/control/control_fixture.h"

#include "codec/card_parser.h"
#include "codec/card_types.h"
#include "codec/track_codec.h"
#include "strivo/msr/service_factory.h"

#include <fstream>

namespace opostest {
namespace {

using DeviceEntriesTest = OposTest;

TEST_F(DeviceEntriesTest, SetListShowRemove)
{
    opos::DeviceEntries entries;
    ASSERT_TRUE(entries.Set({"Serial1", "Strivo.SerialMSR", {{"Port", "/dev/ttyUSB0"}, {"Baud", "9600"}}}).ok);
    std::vector<opos::DeviceEntry> all;
    ASSERT_TRUE(entries.List(all).ok);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].logicalName, "QuellorUSBMiniMSR");
    EXPECT_EQ(all[0].service, "Strivo.SimulatedMSR");
    EXPECT_EQ(all[1].logicalName, "Serial1");

    // Set replaces the settings as a whole.
    ASSERT_TRUE(entries.Set({"serial1", "Strivo.SerialMSR", {{"Port", "/dev/ttyACM0"}}}).ok);
    std::optional<opos::DeviceEntry> found;
    ASSERT_TRUE(entries.Find("SERIAL1", found).ok);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->settings, (opos::ServiceSettings{{"Port", "/dev/ttyACM0"}}));

    bool removed = false;
    ASSERT_TRUE(entries.Remove("Serial1", removed).ok);
    EXPECT_TRUE(removed);
    ASSERT_TRUE(entries.Remove("Serial1", removed).ok);
    EXPECT_FALSE(removed);
    ASSERT_TRUE(entries.Find("Serial1", found).ok);
    EXPECT_FALSE(found.has_value());
}

TEST_F(DeviceEntriesTest, EnsureDefaultLeavesAnExistingEntryAlone)
{
    opos::DeviceEntries entries;
    bool created = true;
    ASSERT_TRUE(entries.EnsureDefault(created).ok);
    EXPECT_FALSE(created) << "the fixture made it already";
    ASSERT_TRUE(entries.Set({"QuellorUSBMiniMSR", "Strivo.SerialMSR", {}}).ok);
    ASSERT_TRUE(entries.EnsureDefault(created).ok);
    EXPECT_FALSE(created);
    std::optional<opos::DeviceEntry> found;
    ASSERT_TRUE(entries.Find("QuellorUSBMiniMSR", found).ok);
    EXPECT_EQ(found->service, "Strivo.SerialMSR");
}

TEST_F(DeviceEntriesTest, BadNamesAreRefused)
{
    opos::DeviceEntries entries;
    for (const char* name : {"", "a\\b", "tab\there"}) {
        SCOPED_TRACE(name);
        reg::Status s = entries.Set({name, "Strivo.SimulatedMSR", {}});
        EXPECT_FALSE(s.ok);
        EXPECT_FALSE(s.message.empty());
    }
    EXPECT_FALSE(entries.Set({"ok", "svc", {{"", "v"}}}).ok) << "a setting without a name";
}

TEST_F(DeviceEntriesTest, DamagedStoreIsReportedNotReplaced)
{
    {
        std::ofstream out(reg::Store::DefaultPath(), std::ios::trunc);
        out << "garbage\n";
    }
    opos::DeviceEntries entries;
    std::vector<opos::DeviceEntry> all;
    EXPECT_FALSE(entries.List(all).ok);
    bool created = false;
    EXPECT_FALSE(entries.EnsureDefault(created).ok);
    EXPECT_FALSE(created);
}

// Each service's settings are checked as the service checks them at Open;
// a tool writing an entry refuses bad ones with the values they take.
TEST_F(DeviceEntriesTest, SettingsAreCheckedByTheirService)
{
    struct Row {
        const char* what;
        const char* service;
        opos::ServiceSettings settings;
        const char* problem;  // nullptr: accepted
    };
    // clang-format off
    const Row rows[] = {
        {"serial, all settings", "Strivo.SerialMSR",
         {{"Port", "/dev/ttyACM0"}, {"Baud", "19200"}, {"DataBits", "7"}, {"Parity", "e"}, {"StopBits", "2"},
          {"Terminator", "crlf"}},
         nullptr},
        {"serial baud not a number", "Strivo.SerialMSR", {{"Port", "/dev/ttyACM0"}, {"Baud", "abc"}},
         "Baud \"abc\" is not a speed the service sets; use 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"},
        {"serial baud not offered", "Strivo.SerialMSR", {{"Port", "/dev/ttyACM0"}, {"Baud", "300"}}, "use 1200"},
        {"serial data bits", "Strivo.SerialMSR", {{"Port", "p"}, {"DataBits", "9"}}, "must be 7 or 8"},
        {"serial parity", "Strivo.SerialMSR", {{"Port", "p"}, {"Parity", "X"}}, "must be N (none), E (even) or O"},
        {"serial stop bits", "Strivo.SerialMSR", {{"Port", "p"}, {"StopBits", "0"}}, "must be 1 or 2"},
        {"serial terminator", "Strivo.SerialMSR", {{"Port", "p"}, {"Terminator", "ETX"}}, "must be CR, LF, CRLF or None"},
        {"serial framing", "Strivo.SerialMSR",
         {{"Port", "p"}, {"Terminator", "none"}, {"TrackTerminator", "no"}, {"LrcAfterEtx", "yes"}, {"Preamble", ">>"},
          {"Postamble", "<<"}},
         nullptr},
        {"serial preamble", "Strivo.SerialMSR", {{"Port", "p"}, {"Preamble", "%B"}}, "must be at most 15 printable"},
        {"wedge framing", "Strivo.WedgeMSR", {{"Device", "/dev/input/event3"}, {"Terminator", "None"}}, nullptr},
        {"wedge check byte", "Strivo.WedgeMSR", {{"Device", "/dev/input/event3"}, {"LrcAfterEtx", "0"}},
         "must be Auto, Yes or No"},
        {"serial misspelt name", "Strivo.SerialMSR", {{"Port", "p"}, {"baud", "9600"}},
         "unknown setting \"baud\"; the settings are Port, Baud"},
        {"serial without port", "Strivo.SerialMSR", {}, "no Port is set"},
        {"wedge", "Strivo.WedgeMSR", {{"Device", "/dev/input/event3"}, {"Layout", "us"}}, nullptr},
        {"wedge layout", "Strivo.WedgeMSR", {{"Device", "/dev/input/event3"}, {"Layout", "de"}}, nullptr},
        {"wedge layout and variant", "Strivo.WedgeMSR",
         {{"Device", "/dev/input/event3"}, {"Layout", "fr"}, {"Variant", "oss"}}, nullptr},
        {"wedge layout the system lacks", "Strivo.WedgeMSR", {{"Device", "/dev/input/event3"}, {"Layout", "xx"}},
         "Layout \"xx\" is not a keyboard layout of this system's keymaps"},
        {"wedge variant the layout lacks", "Strivo.WedgeMSR",
         {{"Device", "/dev/input/event3"}, {"Layout", "de"}, {"Variant", "nosuch"}},
         "Variant \"nosuch\" is not a variant of the keyboard layout de"},
        {"wedge without device", "Strivo.WedgeMSR", {}, "no Device is set"},
        {"simulated", "Strivo.SimulatedMSR", {}, nullptr},
        {"simulated with a setting it lacks", "Strivo.SimulatedMSR", {{"Port", "x"}},
         "unknown setting \"Port\"; the settings are FailureRate1, FailureRate2, FailureRate3 and Seed"},
        {"simulated failure rates and seed", "Strivo.SimulatedMSR",
         {{"FailureRate1", "0"}, {"FailureRate2", "0.02"}, {"FailureRate3", "1"}, {"Seed", "18446744073709551615"}}, nullptr},
        {"simulated failure rate above 1", "Strivo.SimulatedMSR", {{"FailureRate2", "1.5"}},
         "FailureRate2 \"1.5\" must be a number from 0 to 1"},
        {"simulated failure rate not a number", "Strivo.SimulatedMSR", {{"FailureRate1", "2%"}},
         "FailureRate1 \"2%\" must be a number from 0 to 1"},
        {"simulated seed negative", "Strivo.SimulatedMSR", {{"Seed", "-1"}}, "Seed \"-1\" must be a whole number"},
        {"unknown service: nothing to check against", "Other.MSR", {{"Anything", "x"}}, nullptr},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string why;
        const bool ok = opos::ServiceFactory::Instance().CheckSettings(row.service, row.settings, why);
        EXPECT_EQ(ok, row.problem == nullptr) << why;
        if (row.problem != nullptr) {
            EXPECT_NE(why.find(row.problem), std::string::npos) << why;
        }
    }
}

// Every track encodes in the set of its number, but a driver's licence's
// track 3, which holds letters: that one encodes in the alphanumeric set
// (and not in the numeric one), as the simulated reader records it.
TEST(TestCards, BankCardsAreLuhnValidAndEncodable)
{
    for (const opos::TestCard& card : opos::BuiltInTestCards()) {
        SCOPED_TRACE(card.label);
        const opos::codec::CardReading reading = opos::codec::ReadCard(card.tracks[0], card.tracks[1], card.tracks[2]);
        const bool licence = reading.type == opos::codec::kCardTypeAamva;
        EXPECT_TRUE(licence || reading.type == opos::codec::kCardTypeBank) << "of a known type: " << reading.type;
        for (int t = 1; t <= 4; ++t) {
            const std::string& data = card.tracks[static_cast<std::size_t>(t - 1)];
            if (!data.empty()) {
                auto r = opos::codec::EncodeTrack(static_cast<opos::codec::Track>(t), data);
                if (licence && t == 3) {
                    EXPECT_FALSE(r.ok) << "a licence's track 3 needs the alphanumeric set";
                    r = opos::codec::EncodeTrack(
                        *opos::codec::FormatOf(opos::codec::Track::T3, opos::TrackCharset::Alphanumeric), data);
                }
                EXPECT_TRUE(r.ok) << "track " << t << ": " << r.error;
            }
        }
        const auto parsed = opos::codec::ParseTracks(card.tracks[0], card.tracks[1]);
        if (!licence) {
            EXPECT_TRUE(opos::LuhnValid(parsed.accountNumber)) << parsed.accountNumber;
        }
        EXPECT_EQ(reading.bank.accountNumber.empty(), licence) << "a licence has no account number";
    }
    EXPECT_FALSE(opos::LuhnValid("4111111111111112"));
    EXPECT_FALSE(opos::LuhnValid("41a1"));
    EXPECT_FALSE(opos::LuhnValid("0"));
}

TEST(TestCards, TheListHasTheKindsOfCardsTheWindowOffers)
{
    const auto& cards = opos::BuiltInTestCards();
    auto has = [&](auto pred) { return std::any_of(cards.begin(), cards.end(), pred); };
    EXPECT_TRUE(has([](const opos::TestCard& k) { return !k.tracks[2].empty(); })) << "a track 3 card";
    EXPECT_TRUE(has([](const opos::TestCard& k) {
        return k.tracks[0].empty() && !k.tracks[1].empty() && k.tracks[2].empty();
    })) << "a track 2 only card";
    EXPECT_TRUE(has([](const opos::TestCard& k) {
        return !k.tracks[0].empty() && !k.tracks[1].empty() && !k.tracks[2].empty() &&
               opos::codec::ReadCard(k.tracks[0], k.tracks[1], k.tracks[2]).type == opos::codec::kCardTypeAamva;
    })) << "a driver's licence with its three tracks";
}

}  // namespace
}  // namespace opostest
