// The control's state rules: what a put or method answers in each state,
// the defaults after Open, the ties between properties, and Open's outcomes.
#include "strivo-msr/control/control_fixture.h"

#include "codec/track_codec.h"
#include "strivo/msr/service_factory.h"

#include <fstream>
#include <utility>

namespace opostest {
namespace {

// A service whose description and open result the test chooses.
class ScriptedService : public opos::MsrService {
public:
    // Open answers the openResult_ it was built with, so a nonzero code such as OPOS_E_NOHARDWARE
    // makes the service fail to start. Claim, Enable, CheckHealth and DirectIO always answer 0,
    // and Info always returns the stored info_.
    ScriptedService(std::int32_t openResult, opos::ServiceInfo info) : openResult_(openResult), info_(info) {}
    std::int32_t Open(const std::string&, const opos::ServiceSettings& settings, opos::MsrServiceListener*) override
    {
        // Recorded before the result is returned, so the settings are kept even when Open fails.
        lastSettings = settings;
        return openResult_;
    }
    void Close() override {}
    opos::ServiceInfo Info() const override { return info_; }
    std::int32_t Claim() override { return 0; }
    void Release() override {}
    std::int32_t Enable(bool) override { return 0; }
    std::int32_t PowerState() const override { return OPOS_PS_ONLINE; }
    std::int32_t CheckHealth(std::int32_t, std::string& text) override
    {
        // The fixed text gives a test a way to tell a health check answered by this service from
        // one answered by the simulated reader.
        text = "scripted";
        return 0;
    }
    std::int32_t DirectIO(std::int32_t, std::int32_t&, std::string&) override { return 0; }

    // One static shared by every ScriptedService, so each Open overwrites it; it is not cleared
    // between tests, so a test should read it right after its own Open.
    static inline opos::ServiceSettings lastSettings;

private:
    std::int32_t openResult_;
    opos::ServiceInfo info_;
};

// No sentinel capability and no power reporting, so puts that depend on those capabilities can be
// seen to be refused (CapabilityChecksFollowTheService).
opos::ServiceInfo PlainInfo()
{
    opos::ServiceInfo info;
    info.serviceDescription = "plain";
    info.capTransmitSentinels = false;
    info.capPowerReporting = OPOS_PR_NONE;
    return info;
}

// A service that reports swipes and power changes while it opens and then
// fails to start.
class ReportsThenFailsService : public ScriptedService {
public:
    // Built with OPOS_E_NOHARDWARE as its open result, so the base Open it ends with reports a
    // failure.
    ReportsThenFailsService() : ScriptedService(OPOS_E_NOHARDWARE, PlainInfo()) {}
    std::int32_t Open(const std::string& name, const opos::ServiceSettings& settings,
                      opos::MsrServiceListener* listener) override
    {
        opos::RawCard card;
        // Only tracks[1] is filled, with an encoded track-2 string; the other tracks stay as
        // RawCard left them.
        card.tracks[1] = opos::codec::EncodeTrack(opos::codec::Track::T2, "4111111111111111=2512101").raw;
        // 500 rounds of a swipe and a power change, all reported through the listener before Open
        // returns its failure. The test then expects none of them to reach the sink.
        for (int i = 0; i < 500; ++i) {
            listener->OnCardRead(card);
            listener->OnPowerState(OPOS_PS_OFFLINE);
        }
        // Records the settings and hands back OPOS_E_NOHARDWARE.
        return ScriptedService::Open(name, settings, listener);
    }
};

// Writes a device entry mapping the logical name to a service name with the given settings. The
// ASSERT inside this void helper ends only the helper, so the calling test goes on.
void SetEntry(const std::string& name, const std::string& service, opos::ServiceSettings settings = {})
{
    ASSERT_TRUE(opos::DeviceEntries().Set({name, service, std::move(settings)}).ok);
}

using ControlStateTest = OposTest;

// ---- Before Open --------------------------------------------------------

// Every writable property refuses a put with 101 while closed, and the
// method calls that need an open device do too.
TEST_F(ControlStateTest, PutsAndMethodsBeforeOpenAnswerClosed)
{
    // The read-write properties, each given 1 while the control is closed.
    const std::int32_t writable[] = {
        msrdisp::AutoDisable,     msrdisp::BinaryConversion, msrdisp::DataEventEnabled,  msrdisp::DeviceEnabled,
        msrdisp::FreezeEvents,    msrdisp::PowerNotify,      msrdisp::DecodeData,        msrdisp::ErrorReportingType,
        msrdisp::ParseDecodeData, msrdisp::TracksToRead,     msrdisp::TransmitSentinels,
    };
    // Put answers the ResultCode read after the put, while the Invoke itself must still answer
    // S_OK, so the refusal shows up only as an OPOS code.
    for (std::int32_t dispid : writable) {
        EXPECT_EQ(c.Put(dispid, 1), OPOS_E_CLOSED) << "put of DISPID " << dispid;
    }
    EXPECT_EQ(c.Claim(0), OPOS_E_CLOSED);
    EXPECT_EQ(c.Call(msrdisp::ReleaseDevice), OPOS_E_CLOSED);
    EXPECT_EQ(c.Call(msrdisp::ClearInput), OPOS_E_CLOSED);
    EXPECT_EQ(c.CheckHealth(1), OPOS_E_CLOSED);
    EXPECT_EQ(c.Call(msrdisp::Close), OPOS_E_CLOSED);
    std::string value;
    EXPECT_EQ(c.RetrieveCardProperty("AccountNumber", value), OPOS_E_CLOSED);
    // The refused put left AutoDisable at its default of false.
    EXPECT_FALSE(c.Bool(msrdisp::AutoDisable));
}

// Gets answer while closed: the control's own description and version and
// the closed state; everything else its empty default.
TEST_F(ControlStateTest, GetsBeforeOpen)
{
    EXPECT_EQ(c.Str(msrdisp::DeviceControlDescription), opos::MsrControl::kDescription);
    // The version follows the OPOS encoding of major times 1000000 plus minor times 1000 plus
    // build.
    EXPECT_EQ(c.I4(msrdisp::DeviceControlVersion), 1014000);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_CLOSED);
    EXPECT_EQ(c.Str(msrdisp::DeviceServiceDescription), "");
    EXPECT_EQ(c.I4(msrdisp::TracksToRead), 0);
    EXPECT_EQ(c.I4(msrdisp::PowerState), 0);
    EXPECT_FALSE(c.Bool(msrdisp::DecodeData));
    EXPECT_EQ(c.Str(msrdisp::Track1Data), "");
    EXPECT_EQ(c.Str(msrdisp::CardType), "");
    EXPECT_EQ(c.Str(msrdisp::CardTypeList), "");
}

// ---- Open ----------------------------------------------------------------

struct OpenRow {
    // Text shown by SCOPED_TRACE when a row fails.
    const char* what;
    // Runs before the row's control is made, so any device entry it writes already exists when
    // Open looks the name up.
    std::function<void()> setup;
    const char* name;
    std::int32_t expected;
};

TEST_F(ControlStateTest, OpenOutcomes)
{
    // A maker whose service fails to start; the row for it expects the control to turn that
    // failure into OPOS_E_NOSERVICE.
    opos::ServiceFactory::Instance().Register(
        "Test.Broken", [] { return std::make_unique<ScriptedService>(OPOS_E_NOHARDWARE, PlainInfo()); });
    // A maker that yields no service at all.
    opos::ServiceFactory::Instance().Register("Test.NoMaker", [] { return nullptr; });
    // The first two rows use the default entry, once with its name in lower case, because names
    // compare without case.
    const OpenRow rows[] = {
        {"registered simulated reader", [] {}, "QuellorUSBMiniMSR", 0},
        {"name compares without case", [] {}, "quellorusbminimsr", 0},
        {"unknown name", [] {}, "NoSuchReader", OPOS_E_NOEXIST},
        {"empty name", [] {}, "", OPOS_E_NOEXIST},
        {"service not installed", [] { SetEntry("Ghost", "No.Such.Service"); }, "Ghost", OPOS_E_NOSERVICE},
        {"entry without service", [] { SetEntry("Blank", ""); }, "Blank", OPOS_E_NOSERVICE},
        {"service maker fails", [] { SetEntry("NoMaker", "Test.NoMaker"); }, "NoMaker", OPOS_E_NOSERVICE},
        {"service cannot start", [] { SetEntry("Broken", "Test.Broken"); }, "Broken", OPOS_E_NOSERVICE},
    };
    for (const OpenRow& row : rows) {
        SCOPED_TRACE(row.what);
        row.setup();
        // A new control per row, destroyed at the end of the iteration, so one row's outcome
        // cannot affect the next.
        opos::MsrControl fresh;
        Ctl f(fresh);
        EXPECT_EQ(f.Open(row.name), row.expected);
        // Success leaves the control idle and any failure leaves it closed.
        EXPECT_EQ(f.I4(msrdisp::State), row.expected == 0 ? OPOS_S_IDLE : OPOS_S_CLOSED);
        if (row.expected == 0) {
            // Opening an already open control is refused, and the Close that follows returns it to
            // closed for the destructor.
            EXPECT_EQ(f.Open(row.name), OPOS_E_ILLEGAL) << "second Open";
            EXPECT_EQ(f.Call(msrdisp::Close), 0);
        }
    }
    // The factory is reached through Instance() and is not reset by the fixture, so the makers are
    // removed here. No ASSERT in the loop can skip these lines.
    opos::ServiceFactory::Instance().Unregister("Test.Broken");
    opos::ServiceFactory::Instance().Unregister("Test.NoMaker");
}

// What a service reported before it failed to start is dropped with the
// session that never was, and the control opens a working device afterwards.
TEST_F(ControlStateTest, ServiceThatReportsAndThenFailsToOpenLeavesNothingBehind)
{
    opos::ServiceFactory::Instance().Register("Test.ReportsThenFails",
                                              [] { return std::make_unique<ReportsThenFailsService>(); });
    SetEntry("ReportsThenFails", "Test.ReportsThenFails");
    // Three rounds, so each failed Open has to leave the control closed and ready for the next
    // try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(c.Open("ReportsThenFails"), OPOS_E_NOSERVICE) << "attempt " << attempt;
        Pump();
        EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_CLOSED) << "attempt " << attempt;
    }
    // The 1500 swipes and 1500 power changes reported during the failed opens produced no events,
    // even after Pump delivered the posted work.
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(c.Open(), 0);
    // DataCount 0 shows that no card from the failed sessions carried over into the working one.
    EXPECT_EQ(c.I4(msrdisp::DataCount), 0);
    opos::ServiceFactory::Instance().Unregister("Test.ReportsThenFails");
}

TEST_F(ControlStateTest, OpenPassesTheEntrySettingsToTheService)
{
    opos::ServiceFactory::Instance().Register("Test.Plain",
                                              [] { return std::make_unique<ScriptedService>(0, PlainInfo()); });
    // These values are only passed through: the test checks that the service receives exactly this
    // map.
    SetEntry("Plain", "Test.Plain", {{"Port", "/dev/ttyACM0"}, {"Speed", "9600"}});
    EXPECT_EQ(c.Open("Plain"), 0);
    EXPECT_EQ(ScriptedService::lastSettings, (opos::ServiceSettings{{"Port", "/dev/ttyACM0"}, {"Speed", "9600"}}));
    // The service description comes from the service's Info, here "plain" from PlainInfo.
    EXPECT_EQ(c.Str(msrdisp::DeviceServiceDescription), "plain");
    opos::ServiceFactory::Instance().Unregister("Test.Plain");
}

TEST_F(ControlStateTest, DamagedRegistryFailsOpenSaysWhereAndKeepsTheFile)
{
    // The fixture gives each test its own registry file, so overwriting it here touches no other
    // test.
    const std::string path = reg::Store::DefaultPath();
    {
        // trunc replaces the whole file with one line that cannot be parsed.
        std::ofstream out(path, std::ios::trunc);
        out << "this is no registry file\n";
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.Open(), OPOS_E_FAILURE);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open \"QuellorUSBMiniMSR\": registry file " + path + ", line 1: "), std::string::npos)
        << said;
    // Open must not rewrite or remove a file it cannot read, so the first line is still the text
    // written above.
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "this is no registry file");
}

TEST_F(ControlStateTest, DefaultsAfterOpen)
{
    // Spoil the properties first, so that a second Open has to reset them.
    ASSERT_EQ(c.Open(), 0);
    ASSERT_EQ(c.Claim(), 0);
    ASSERT_EQ(c.PutBool(msrdisp::AutoDisable, true), 0);
    ASSERT_EQ(c.PutBool(msrdisp::DecodeData, false), 0);
    ASSERT_EQ(c.Put(msrdisp::TracksToRead, 2), 0);
    ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, 1), 0);
    ASSERT_EQ(c.Put(msrdisp::PowerNotify, 1), 0);
    ASSERT_EQ(c.PutBool(msrdisp::TransmitSentinels, true), 0);
    ASSERT_EQ(c.Call(msrdisp::Close), 0);
    ASSERT_EQ(c.Open(), 0);

    struct Row {
        std::int32_t dispid;
        std::int32_t expected;  // booleans as 0/1
    };
    // Capability values here are those of the simulated reader, which transmits sentinels, unlike
    // the plain service.
    const Row bools[] = {
        {msrdisp::AutoDisable, 0},     {msrdisp::DataEventEnabled, 0},  {msrdisp::FreezeEvents, 0},
        {msrdisp::DeviceEnabled, 0},   {msrdisp::Claimed, 0},           {msrdisp::DecodeData, 1},
        {msrdisp::ParseDecodeData, 1}, {msrdisp::TransmitSentinels, 0}, {msrdisp::CapISO, 1},
        {msrdisp::CapJISOne, 0},       {msrdisp::CapJISTwo, 0},         {msrdisp::CapTransmitSentinels, 1},
    };
    for (const Row& r : bools) {
        EXPECT_EQ(c.Bool(r.dispid) ? 1 : 0, r.expected) << "DISPID " << r.dispid;
    }
    // clang-format off
    const Row numbers[] = {
        {msrdisp::DataCount, 0},          {msrdisp::PowerNotify, 0},
        {msrdisp::PowerState, 2000},      {msrdisp::TracksToRead, 7},
        {msrdisp::ErrorReportingType, 0}, {msrdisp::BinaryConversion, 0},
        {msrdisp::State, OPOS_S_IDLE},    {msrdisp::CapPowerReporting, OPOS_PR_STANDARD},
        {msrdisp::DeviceServiceVersion, 1014000},
    };
    // clang-format on
    for (const Row& r : numbers) {
        // TracksToRead opens at 7, inside the range that RulesByState accepts (15 and 4 pass; 0,
        // 16 and -1 are refused).
        EXPECT_EQ(c.I4(r.dispid), r.expected) << "DISPID " << r.dispid;
    }
    // clang-format off
    const std::int32_t emptyStrings[] = {
        msrdisp::Track1Data,     msrdisp::Track2Data,  msrdisp::Track3Data,
        msrdisp::Track4Data,     msrdisp::Track1DiscretionaryData, msrdisp::Track2DiscretionaryData,
        msrdisp::AccountNumber,  msrdisp::ExpirationDate, msrdisp::FirstName,
        msrdisp::MiddleInitial,  msrdisp::Surname,     msrdisp::Suffix,
        msrdisp::Title,          msrdisp::ServiceCode, msrdisp::CheckHealthText,
        msrdisp::CardType,       msrdisp::CardPropertyList,
    };
    // clang-format on
    for (std::int32_t dispid : emptyStrings) {
        EXPECT_EQ(c.Str(dispid), "") << "DISPID " << dispid;
    }
    // The only string with content after Open: the two card types of the simulated reader,
    // comma-separated.
    EXPECT_EQ(c.Str(msrdisp::CardTypeList), "BANK,AAMVA");
    EXPECT_NE(c.Str(msrdisp::DeviceServiceDescription), "");
    EXPECT_NE(c.Str(msrdisp::PhysicalDeviceName), "");
    EXPECT_NE(c.Str(msrdisp::PhysicalDeviceDescription), "");
}

// ---- Rules by state --------------------------------------------------------

// Before the row's action the control is opened, claimed or enabled; or
// another instance holds the claim (for good, until it releases it before
// the action, or until a moment after the action began).
enum Stage { OtherHolds, OtherReleased, OtherReleasesLater, Opened, Claimed, Enabled };

// One case: the label for SCOPED_TRACE, how far the setup goes, the call under test, and the code
// it must return.
struct RuleRow {
    const char* what;
    Stage stage;
    std::function<std::int32_t(Ctl&)> action;
    std::int32_t expected;
};

TEST_F(ControlStateTest, RulesByState)
{
    // Builds an action that puts the captured dispid and value and answers the ResultCode that
    // follows.
    auto put = [](std::int32_t dispid, std::int32_t v) { return [=](Ctl& k) { return k.Put(dispid, v); }; };
    const RuleRow rows[] = {
        {"enable without claim", Opened, put(msrdisp::DeviceEnabled, 1), OPOS_E_NOTCLAIMED},
        {"disable without claim", Opened, put(msrdisp::DeviceEnabled, 0), OPOS_E_NOTCLAIMED},
        {"enable with claim", Claimed, put(msrdisp::DeviceEnabled, 1), 0},
        {"ClearInput without claim", Opened, [](Ctl& k) { return k.Call(msrdisp::ClearInput); }, OPOS_E_NOTCLAIMED},
        {"ClearInput with claim", Claimed, [](Ctl& k) { return k.Call(msrdisp::ClearInput); }, 0},
        {"Release without claim", Opened, [](Ctl& k) { return k.Call(msrdisp::ReleaseDevice); }, OPOS_E_NOTCLAIMED},
        {"Release with claim", Claimed, [](Ctl& k) { return k.Call(msrdisp::ReleaseDevice); }, 0},
        {"claim again", Claimed, [](Ctl& k) { return k.Claim(0); }, 0},
        {"claim timeout below -1", Opened, [](Ctl& k) { return k.Claim(-2); }, OPOS_E_ILLEGAL},
        {"claim held by another instance", OtherHolds, [](Ctl& k) { return k.Claim(0); }, OPOS_E_TIMEOUT},
        {"claim given up by another instance", OtherReleased, [](Ctl& k) { return k.Claim(0); }, 0},
        {"claim -1 waits for the other instance", OtherReleasesLater, [](Ctl& k) { return k.Claim(-1); }, 0},
        {"ClearInput while another instance claims", OtherHolds, [](Ctl& k) { return k.Call(msrdisp::ClearInput); },
         OPOS_E_CLAIMED},
        {"ClearInput after another instance released", OtherReleased,
         [](Ctl& k) { return k.Call(msrdisp::ClearInput); }, OPOS_E_NOTCLAIMED},
        {"CheckHealth without claim", Opened, [](Ctl& k) { return k.CheckHealth(1); }, OPOS_E_NOTCLAIMED},
        {"CheckHealth disabled", Claimed, [](Ctl& k) { return k.CheckHealth(1); }, OPOS_E_DISABLED},
        {"CheckHealth level 0", Enabled, [](Ctl& k) { return k.CheckHealth(0); }, OPOS_E_ILLEGAL},
        {"CheckHealth level 4", Enabled, [](Ctl& k) { return k.CheckHealth(4); }, OPOS_E_ILLEGAL},
        {"CheckHealth internal", Enabled, [](Ctl& k) { return k.CheckHealth(1); }, 0},
        {"TracksToRead 0", Opened, put(msrdisp::TracksToRead, 0), OPOS_E_ILLEGAL},
        {"TracksToRead 16", Opened, put(msrdisp::TracksToRead, 16), OPOS_E_ILLEGAL},
        {"TracksToRead -1", Opened, put(msrdisp::TracksToRead, -1), OPOS_E_ILLEGAL},
        {"TracksToRead 15", Opened, put(msrdisp::TracksToRead, 15), 0},
        {"TracksToRead 4", Opened, put(msrdisp::TracksToRead, 4), 0},
        {"ErrorReportingType 2", Opened, put(msrdisp::ErrorReportingType, 2), OPOS_E_ILLEGAL},
        {"ErrorReportingType -1", Opened, put(msrdisp::ErrorReportingType, -1), OPOS_E_ILLEGAL},
        {"ErrorReportingType 1", Opened, put(msrdisp::ErrorReportingType, 1), 0},
        {"BinaryConversion 3", Opened, put(msrdisp::BinaryConversion, 3), OPOS_E_ILLEGAL},
        {"BinaryConversion 2", Opened, put(msrdisp::BinaryConversion, 2), 0},
        {"TransmitSentinels with capability", Opened, put(msrdisp::TransmitSentinels, 1), 0},
        {"PowerNotify while disabled", Claimed, put(msrdisp::PowerNotify, 1), 0},
        {"PowerNotify while enabled", Enabled, put(msrdisp::PowerNotify, 1), OPOS_E_ILLEGAL},
        {"PowerNotify 2", Opened, put(msrdisp::PowerNotify, 2), OPOS_E_ILLEGAL},
        {"AutoDisable without claim", Opened, put(msrdisp::AutoDisable, 1), 0},
        {"DataEventEnabled without claim", Opened, put(msrdisp::DataEventEnabled, 1), 0},
        {"DirectIO echo", Opened,
         [](Ctl& k) {
             // Command 0 is expected to succeed.
             return k.Call(msrdisp::DirectIO,
                           {com::Variant::FromI4(0), com::Variant::FromI4(5), com::Variant::FromNarrow("x")});
         },
         0},
        {"DirectIO unknown command", Opened,
         [](Ctl& k) {
             // Command 9 is expected to be refused with OPOS_E_ILLEGAL.
             return k.Call(msrdisp::DirectIO,
                           {com::Variant::FromI4(9), com::Variant::FromI4(5), com::Variant::FromNarrow("x")});
         },
         OPOS_E_ILLEGAL},
    };
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A second instance on the same device is made for every row, but it opens and claims only
        // for the three Other stages, which come before Opened in the enum. The checks rely on
        // that order.
        opos::MsrControl other;
        Ctl o(other);
        if (row.stage < Opened) {
            ASSERT_EQ(o.Open(), 0);
            ASSERT_EQ(o.Claim(0), 0);
        }
        // Released before the row's own control opens, so the claim is free again.
        if (row.stage == OtherReleased) {
            ASSERT_EQ(o.Call(msrdisp::ReleaseDevice), 0);
        }
        opos::MsrControl fresh;
        Ctl k(fresh);
        std::thread releaser;
        // Every row opens; the >= checks below then claim for Claimed and Enabled and enable only
        // for Enabled.
        ASSERT_EQ(k.Open(), 0);
        if (row.stage >= Claimed) {
            ASSERT_EQ(k.Claim(0), 0);
        }
        if (row.stage >= Enabled) {
            ASSERT_EQ(k.Enable(), 0);
        }
        // The other instance releases 300 ms after the action starts, so only a Claim that waits
        // without limit (-1) can succeed. A Claim(0) would already have timed out.
        if (row.stage == OtherReleasesLater) {
            // Long after a timeout taken for 0 would have run out.
            releaser = std::thread([&o] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                o.Call(msrdisp::ReleaseDevice);
            });
        }
        EXPECT_EQ(row.action(k), row.expected);
        // No row, refused or not, may leave an extended result code behind.
        EXPECT_EQ(k.I4(msrdisp::ResultCodeExtended), 0);
        // Joined before o and other go out of scope, since the thread uses o. A std::thread
        // destroyed while still joinable would end the process.
        if (releaser.joinable()) {
            releaser.join();
        }
    }
}

// A refused put leaves the property as it was.
TEST_F(ControlStateTest, RefusedPutKeepsTheValue)
{
    ASSERT_EQ(c.Open(), 0);
    // 3 is a valid value that the refused puts below must leave in place.
    ASSERT_EQ(c.Put(msrdisp::TracksToRead, 3), 0);
    ASSERT_EQ(c.Put(msrdisp::TracksToRead, 32), OPOS_E_ILLEGAL);
    EXPECT_EQ(c.I4(msrdisp::TracksToRead), 3);
    ASSERT_EQ(c.Put(msrdisp::ErrorReportingType, 7), OPOS_E_ILLEGAL);
    // ErrorReportingType still holds its default of 0 after the refused 7.
    EXPECT_EQ(c.I4(msrdisp::ErrorReportingType), 0);
}

// PlainInfo has CapTransmitSentinels false and OPOS_PR_NONE, so turning sentinels on is refused
// while turning them off is accepted.
TEST_F(ControlStateTest, CapabilityChecksFollowTheService)
{
    opos::ServiceFactory::Instance().Register("Test.Plain",
                                              [] { return std::make_unique<ScriptedService>(0, PlainInfo()); });
    SetEntry("Plain", "Test.Plain");
    ASSERT_EQ(c.Open("Plain"), 0);
    EXPECT_FALSE(c.Bool(msrdisp::CapTransmitSentinels));
    EXPECT_EQ(c.PutBool(msrdisp::TransmitSentinels, true), OPOS_E_ILLEGAL);
    EXPECT_EQ(c.PutBool(msrdisp::TransmitSentinels, false), 0);
    // PowerNotify 1 needs power reporting, which this service does not have.
    EXPECT_EQ(c.Put(msrdisp::PowerNotify, 1), OPOS_E_ILLEGAL) << "no power reporting";
    opos::ServiceFactory::Instance().Unregister("Test.Plain");
}

// DecodeData false turns parsing off; ParseDecodeData true turns decoding on.
TEST_F(ControlStateTest, DecodeAndParseAreTied)
{
    // A put, then the values both properties must hold after it.
    struct Step {
        std::int32_t dispid;
        bool value;
        bool decode, parse;  // afterwards
    };
    // For example, step 0 turns parsing off and leaves decoding on. Step 5 turns decoding back on
    // after both were off, and parsing stays off: turning decoding on does not turn parsing on.
    const Step steps[] = {
        {msrdisp::ParseDecodeData, false, true, false}, {msrdisp::DecodeData, false, false, false},
        {msrdisp::ParseDecodeData, true, true, true},   {msrdisp::DecodeData, true, true, true},
        {msrdisp::DecodeData, false, false, false},     {msrdisp::DecodeData, true, true, false},
    };
    ASSERT_EQ(c.Open(), 0);
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        EXPECT_EQ(c.PutBool(s.dispid, s.value), 0);
        EXPECT_EQ(c.Bool(msrdisp::DecodeData), s.decode);
        EXPECT_EQ(c.Bool(msrdisp::ParseDecodeData), s.parse);
    }
}

TEST_F(ControlStateTest, ReleaseAndCloseDisableAndGiveUpTheClaim)
{
    // Opened, claimed and enabled, so the release has to undo both the claim and the enable.
    OpenClaimEnable();
    EXPECT_EQ(c.Call(msrdisp::ReleaseDevice), 0);
    EXPECT_FALSE(c.Bool(msrdisp::DeviceEnabled));
    EXPECT_FALSE(c.Bool(msrdisp::Claimed));

    // The claim is taken again so that Close, not Release, is what has to give it up.
    ASSERT_EQ(c.Claim(0), 0);
    opos::MsrControl other;
    Ctl o(other);
    ASSERT_EQ(o.Open(), 0);
    // A claim held by this process's first control makes the second one time out at once with
    // timeout 0.
    EXPECT_EQ(o.Claim(0), OPOS_E_TIMEOUT) << "claimed by the first control";
    EXPECT_EQ(c.Call(msrdisp::Close), 0);
    EXPECT_EQ(c.I4(msrdisp::State), OPOS_S_CLOSED);
    EXPECT_FALSE(c.Bool(msrdisp::Claimed));
    // With the first control closed, the second can take the claim.
    EXPECT_EQ(o.Claim(0), 0) << "Close gave the claim up";
}

TEST_F(ControlStateTest, CheckHealthTextNamesLevelAndOutcome)
{
    OpenClaimEnable();
    struct Row {
        std::int32_t level;
        bool plugged;
        std::int32_t rc;
        const char* level_word;
        const char* outcome;
    };
    // The first three rows succeed with the reader plugged in; the last unplugs it, so the level-2
    // check fails with OPOS_E_NOHARDWARE.
    const Row rows[] = {
        {1, true, 0, "Internal", "Successful"},
        {2, true, 0, "External", "Successful"},
        {3, true, 0, "Interactive", "Successful"},
        {2, false, OPOS_E_NOHARDWARE, "External", "Failed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level_word);
        r.plugged ? reader->Plug() : reader->Unplug();
        EXPECT_EQ(c.CheckHealth(r.level), r.rc);
        // The text must hold both the level word and the outcome word, whatever else it says.
        const std::string text = c.Str(msrdisp::CheckHealthText);
        EXPECT_NE(text.find(r.level_word), std::string::npos) << text;
        EXPECT_NE(text.find(r.outcome), std::string::npos) << text;
    }
}

TEST_F(ControlStateTest, UnpluggedReaderAnswersNoHardware)
{
    // The reader is plugged in by SetUp, so Open succeeds; the unplug comes only afterwards.
    ASSERT_EQ(c.Open(), 0);
    reader->Unplug();
    // Claim checks the hardware, and a failed Claim leaves Claimed false.
    EXPECT_EQ(c.Claim(0), OPOS_E_NOHARDWARE);
    EXPECT_FALSE(c.Bool(msrdisp::Claimed));
    reader->Plug();
    ASSERT_EQ(c.Claim(0), 0);
    reader->Unplug();
    // Enable also checks the hardware, so it fails after a successful Claim once the reader is
    // gone.
    EXPECT_EQ(c.Enable(), OPOS_E_NOHARDWARE);
    EXPECT_FALSE(c.Bool(msrdisp::DeviceEnabled));
    reader->Plug();
    // Plugging the reader back in lets the same claim enable.
    EXPECT_EQ(c.Enable(), 0);
}

// Every member of the member list reaches the control: a get of each
// property answers in the list's type, a put is taken by exactly the
// read-write ones, and a method is dispatched as one (too many arguments are
// a wrong count, not an unknown member) and is no property.
TEST_F(ControlStateTest, AnswersEveryListedMember)
{
    struct Listed {
        const char* name;
        std::int32_t dispid;
        com::VarType type;
        bool writable;
    };
    // These names are chosen so that kType##type and kWritable##access in LISTED_PROPERTY paste
    // the member list's type and access words into these constants.
    constexpr com::VarType kTypeBool = com::VarType::Bool;
    constexpr com::VarType kTypeI4 = com::VarType::I4;
    constexpr com::VarType kTypeString = com::VarType::Bstr;
    constexpr bool kWritableReadOnly = false;
    constexpr bool kWritableReadWrite = true;
// STRIVO_MSR_MEMBERS takes one macro per kind of member. STRIVO_MSR_SKIP drops the kinds not
// wanted, and #name turns each property into the text shown by SCOPED_TRACE.
#define LISTED_PROPERTY(name, dispid, type, access) {#name, msrdisp::name, kType##type, kWritable##access},
    const Listed properties[] = {STRIVO_MSR_MEMBERS(LISTED_PROPERTY, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP)};
#undef LISTED_PROPERTY
// The same list, keeping only the methods.
#define LISTED_METHOD(name, dispid) {#name, msrdisp::name},
    const std::pair<const char*, std::int32_t> methods[] = {
        STRIVO_MSR_MEMBERS(STRIVO_MSR_SKIP, LISTED_METHOD, STRIVO_MSR_SKIP)};
#undef LISTED_METHOD

    // The control is still closed, so a put reaches the dispatch layer with S_OK even where its
    // OPOS result would be OPOS_E_CLOSED. Read-only properties are refused at the dispatch level.
    const com::Variant zero = com::Variant::FromI4(0);
    for (const Listed& p : properties) {
        SCOPED_TRACE(p.name);
        com::Variant r;
        EXPECT_EQ(control->Invoke(p.dispid, com::InvokeKind::PropertyGet, {}, &r), com::S_OK);
        EXPECT_EQ(r.type(), p.type);
        EXPECT_EQ(control->Invoke(p.dispid, com::InvokeKind::PropertyPut, std::span(&zero, 1), nullptr),
                  p.writable ? com::S_OK : com::DISP_E_MEMBERNOTFOUND);
    }
    // The test expects five arguments to be more than any listed method takes.
    const std::vector<com::Variant> tooMany(5, zero);
    for (const auto& [name, dispid] : methods) {
        SCOPED_TRACE(name);
        com::Variant r;
        EXPECT_EQ(control->Invoke(dispid, com::InvokeKind::Method, tooMany, &r), com::DISP_E_BADPARAMCOUNT);
        // A method's dispid does not answer a property get.
        EXPECT_EQ(control->Invoke(dispid, com::InvokeKind::PropertyGet, {}, &r), com::DISP_E_MEMBERNOTFOUND);
    }
}

// Dispatch-level faults are answered below the OPOS result codes.
TEST_F(ControlStateTest, DispatchFaults)
{
    com::Variant r;
    com::Variant one = com::Variant::FromI4(1);
    com::Variant text = com::Variant::FromNarrow("x");
    // 999 is no member of the list, so dispatch answers with no member.
    EXPECT_EQ(control->Invoke(999, com::InvokeKind::PropertyGet, {}, &r), com::DISP_E_MEMBERNOTFOUND);
    // State is read-only, so a put finds no member.
    EXPECT_EQ(control->Invoke(msrdisp::State, com::InvokeKind::PropertyPut, std::span(&one, 1), nullptr),
              com::DISP_E_MEMBERNOTFOUND);
    // A string where TracksToRead expects an I4 is a type mismatch, not an OPOS refusal.
    EXPECT_EQ(control->Invoke(msrdisp::TracksToRead, com::InvokeKind::PropertyPut, std::span(&text, 1), nullptr),
              com::DISP_E_TYPEMISMATCH);
    // Open gets the right count but an I4 where it takes a string.
    EXPECT_EQ(control->Invoke(msrdisp::Open, com::InvokeKind::Method, std::span(&one, 1), &r),
              com::DISP_E_TYPEMISMATCH);
    // Close takes no arguments, so one argument is a wrong count.
    EXPECT_EQ(control->Invoke(msrdisp::Close, com::InvokeKind::Method, std::span(&one, 1), &r),
              com::DISP_E_BADPARAMCOUNT);
}

}  // namespace
}  // namespace opostest
