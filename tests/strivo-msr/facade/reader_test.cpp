// The reader library as a program uses it: public headers only, the
// simulated reader from a device table, events through the event descriptor.
#include "strivo/msr/reader.h"
#include "strivo/msr/msr_service.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/service_factory.h"
#include "strivo/msr/simulated.h"

#include "support/busy_program.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using namespace strivo::msr;
using namespace std::chrono_literals;

bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each test has its own runtime folder (claims) and data folder (the
// default store), and a plugged-in simulated reader named after the test.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        name = std::string("Sim") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch = std::make_unique<testsupport::ScratchFolder>("strivo-reader");
        dir = scratch->path();
        SimulatedReader(name).Plug();
        DeliverEvents();
    }
    void TearDown() override
    {
        reader.reset();
        DeliverEvents();
        scratch.reset();
    }

    Reader& Make(DeviceSource source)
    {
        reader = std::make_unique<Reader>(std::move(source));
        return *reader;
    }
    Reader& OpenClaimEnable()
    {
        Reader& r = Make(DeviceSource::Table({{name, kSimulatedService, {}}}));
        EXPECT_EQ(r.Open(name).code, OPOS_SUCCESS);
        EXPECT_EQ(r.Claim(0).code, OPOS_SUCCESS);
        EXPECT_EQ(r.SetDeviceEnabled(true).code, OPOS_SUCCESS);
        EXPECT_EQ(r.SetDataEventEnabled(true).code, OPOS_SUCCESS);
        DeliverEvents();
        return r;
    }
    // Waits up to two seconds for the next event and delivers it.
    int Next() { return WaitForEvents(2s); }

    std::string name;
    std::unique_ptr<testsupport::ScratchFolder> scratch;
    std::filesystem::path dir;
    std::unique_ptr<Reader> reader;
    const std::vector<TestCard> cards = SimulatedReader::TestCards();
};

TEST_F(ReaderTest, SwipeWakesTheDescriptorAndDeliversTheCardOnTheCallingThread)
{
    Reader& r = OpenClaimEnable();
    std::vector<DataEvent> got;
    CardData data;
    r.OnData([&](const DataEvent& e) {
        got.push_back(e);
        data = r.Data();
    });
    const int fd = EventFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd));

    ASSERT_TRUE(SimulatedReader(name).Swipe(cards[0]).read);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1) << "no wake-up after a swipe";
    int delivered = 0;
    for (int i = 0; i < 100 && delivered == 0; ++i) {
        ::poll(&p, 1, 20);
        delivered += DeliverEvents();
    }
    ASSERT_EQ(delivered, 1);
    EXPECT_FALSE(Readable(fd)) << "the descriptor stays readable with nothing pending";

    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Text(data.tracks[0]), cards[0].tracks[0]);
    EXPECT_EQ(Text(data.tracks[1]), cards[0].tracks[1]);
    EXPECT_TRUE(data.tracks[2].empty());
    EXPECT_EQ(got[0].lengths[0], static_cast<std::int32_t>(cards[0].tracks[0].size()));
    EXPECT_EQ(got[0].lengths[1], static_cast<std::int32_t>(cards[0].tracks[1].size()));
    EXPECT_EQ(got[0].status, got[0].lengths[0] | got[0].lengths[1] << 8);
    EXPECT_EQ(data.accountNumber, "4111111111111111");
    EXPECT_EQ(data.expirationDate, "2912");
    EXPECT_EQ(data.firstName, "JOHN");
    EXPECT_EQ(data.surname, "PUBLIC");
    EXPECT_EQ(data.serviceCode, "101");
    EXPECT_FALSE(r.DataEventEnabled()) << "a data event turns DataEventEnabled off";

    // Nothing more comes: the wait runs out and says so.
    EXPECT_EQ(WaitForEvents(30ms), 0);
}

struct CardTypeRow {
    const char* what;
    TestCard card;
    std::string type;
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> values;
};

// The card types through the typed Reader: the type, the names in order,
// and each name's value; a name the card has not is empty and
// OPOS_E_ILLEGAL, a closed reader OPOS_E_CLOSED.
TEST_F(ReaderTest, CardTypesAndTheirProperties)
{
    const std::vector<std::string> bank = {"AccountNumber", "ExpirationDate", "FirstName", "MiddleInitial",
                                           "ServiceCode",   "Suffix",         "Surname",   "Title"};
    const std::vector<std::string> licence = {
        "Address",      "BirthDate", "City",      "Class",   "Endorsements",  "ExpirationDate", "EyeColor",
        "FirstName",    "Gender",    "HairColor", "Height",  "LicenseNumber", "MiddleInitial",  "PostalCode",
        "Restrictions", "State",     "Suffix",    "Surname", "Weight"};
    // clang-format off
    const CardTypeRow rows[] = {
        {"bank card", cards[0], "BANK", bank,
         {{"AccountNumber", "4111111111111111"}, {"Surname", "PUBLIC"}, {"Title", "MR"}}},
        {"licence", {"licence", {"CASACRAMENTO^ROE$CHERYL$A^123 SOMETHING ST^", "636014987654321=281019800229=", "", ""}},
         "AAMVA", licence,
         {{"LicenseNumber", "987654321"}, {"State", "CA"}, {"FirstName", "CHERYL"}, {"BirthDate", "19800229"}}},
        {"built-in licence", cards.at(5), "AAMVA", licence,
         {{"LicenseNumber", "1234567"}, {"City", "PORTLAND"}, {"Class", "C"}, {"Gender", "2"}, {"EyeColor", "HAZ"}}},
        {"neither", {"neither", {"", "1234", "", ""}}, "", {}, {}},
    };
    // clang-format on
    Reader& r = OpenClaimEnable();
    EXPECT_EQ(r.CardType(), "");
    EXPECT_TRUE(r.CardPropertyList().empty());
    for (const CardTypeRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(r.SetDataEventEnabled(true));
        ASSERT_TRUE(SimulatedReader(name).Swipe(row.card).read);
        ASSERT_EQ(Next(), 1);
        EXPECT_EQ(r.CardType(), row.type);
        EXPECT_EQ(r.CardPropertyList(), row.names);
        for (const auto& [property, value] : row.values) {
            EXPECT_EQ(r.RetrieveCardProperty(property), value) << property;
            EXPECT_EQ(r.ResultCode(), OPOS_SUCCESS) << property;
        }
        EXPECT_EQ(r.RetrieveCardProperty("NoSuchProperty"), "");
        EXPECT_EQ(r.ResultCode(), OPOS_E_ILLEGAL);
        if (row.type == "AAMVA") {
            EXPECT_EQ(r.AccountNumber(), "") << "a licence fills no bank field";
            EXPECT_EQ(r.Surname(), "");
        }
    }
    ASSERT_TRUE(r.Close());
    EXPECT_EQ(r.RetrieveCardProperty("AccountNumber"), "");
    EXPECT_EQ(r.ResultCode(), OPOS_E_CLOSED);
    EXPECT_EQ(r.CardType(), "");
}

TEST_F(ReaderTest, PropertyChangesAnswerTheControlsResult)
{
    Reader& r = Make(DeviceSource::Table({{name, kSimulatedService, {}}}));
    struct Case {
        const char* what;
        std::function<Result()> change;
        std::int32_t expected;
    };
    const std::vector<Case> closed = {
        {"DeviceEnabled closed", [&] { return r.SetDeviceEnabled(true); }, OPOS_E_CLOSED},
        {"Claim closed", [&] { return r.Claim(0); }, OPOS_E_CLOSED},
    };
    for (const Case& c : closed) {
        EXPECT_EQ(c.change().code, c.expected) << c.what;
    }
    ASSERT_TRUE(r.Open(name));
    const std::vector<Case> open = {
        {"DeviceEnabled unclaimed", [&] { return r.SetDeviceEnabled(true); }, OPOS_E_NOTCLAIMED},
        {"TracksToRead none", [&] { return r.SetTracksToRead(0); }, OPOS_E_ILLEGAL},
        {"TracksToRead 2+3", [&] { return r.SetTracksToRead(kTrack2 | kTrack3); }, OPOS_SUCCESS},
        {"ErrorReportingType out of range", [&] { return r.SetErrorReportingType(ErrorReportingType{7}); },
         OPOS_E_ILLEGAL},
        {"ErrorReportingType track", [&] { return r.SetErrorReportingType(ErrorReportingType::Track); }, OPOS_SUCCESS},
        {"BinaryConversion nibble", [&] { return r.SetBinaryConversion(BinaryConversion::Nibble); }, OPOS_SUCCESS},
        {"TransmitSentinels", [&] { return r.SetTransmitSentinels(true); }, OPOS_SUCCESS},
        {"CheckHealth unclaimed", [&] { return r.CheckHealth(HealthLevel::Internal); }, OPOS_E_NOTCLAIMED},
        {"Open twice", [&] { return r.Open(name); }, OPOS_E_ILLEGAL},
    };
    for (const Case& c : open) {
        const Result got = c.change();
        EXPECT_EQ(got.code, c.expected) << c.what;
        EXPECT_EQ(r.ResultCode(), c.expected) << c.what;
    }
    EXPECT_EQ(r.TracksToRead(), kTrack2 | kTrack3);
    EXPECT_EQ(r.GetErrorReportingType(), ErrorReportingType::Track);
    EXPECT_EQ(r.GetBinaryConversion(), BinaryConversion::Nibble);
    EXPECT_TRUE(r.TransmitSentinels());
    const Capabilities caps = r.GetCapabilities();
    EXPECT_TRUE(caps.iso);
    EXPECT_TRUE(caps.transmitSentinels);
    EXPECT_EQ(caps.powerReporting, OPOS_PR_STANDARD);
    EXPECT_EQ(r.State(), OPOS_S_IDLE);
    EXPECT_FALSE(r.DeviceServiceDescription().empty());
    EXPECT_TRUE(r.Close());
    EXPECT_EQ(r.State(), OPOS_S_CLOSED);
}

// A bad track in track mode: the error event carries each track's code and
// the tracks read well, and the response the callback sets is what the
// device does with the card queued behind the error.
TEST_F(ReaderTest, ErrorEventGivesTrackCodesAndTakesTheCallbacksResponse)
{
    struct Case {
        ErrorResponse response;
        std::int32_t cardsLeft;
    };
    for (const Case c : {Case{ErrorResponse::Clear, 0}, Case{ErrorResponse::Retry, 1}}) {
        Reader& r = OpenClaimEnable();
        ASSERT_TRUE(r.SetErrorReportingType(ErrorReportingType::Track));
        ASSERT_TRUE(r.SetDataEventEnabled(false));
        std::vector<ErrorEvent> errors;
        std::string track1;
        r.OnError([&](ErrorEvent& e) {
            errors.push_back(e);
            track1 = Text(r.TrackData(1));
            e.response = c.response;
        });
        ASSERT_TRUE(SimulatedReader(name).BadSwipe(cards[0], BadSwipe::Parity, 2).read);
        ASSERT_TRUE(SimulatedReader(name).Swipe(cards[1]).read);
        for (int i = 0; i < 100 && r.DataCount() < 1; ++i) {
            WaitForEvents(20ms);
        }
        ASSERT_TRUE(r.SetDataEventEnabled(true));
        ASSERT_EQ(Next(), 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].resultCode, OPOS_E_EXTENDED);
        EXPECT_EQ(errors[0].locus, OPOS_EL_INPUT);
        EXPECT_EQ(errors[0].trackErrors, (std::array<std::int32_t, 4>{0, OPOS_EMSR_PARITY, 0, 0}));
        EXPECT_EQ(r.TrackErrors(), errors[0].trackErrors);
        EXPECT_EQ(errors[0].response, ErrorResponse::Clear) << "the default for locus EL_INPUT";
        EXPECT_EQ(track1, cards[0].tracks[0]) << "the good track comes with the error";
        EXPECT_EQ(r.DataCount(), c.cardsLeft) << static_cast<int>(c.response);
        reader.reset();
    }
}

// A simulated reader set with failure rates fails each track at its rate,
// the same tracks of the same swipes in every run with the same seed.
TEST_F(ReaderTest, SimulatedFailureRatesAreRepeatable)
{
    // The swipes of one run, one letter per swipe: '.' read, or the failed
    // tracks' numbers.
    const auto run = [&](const std::map<std::string, std::string>& settings) {
        Reader r(DeviceSource::Table({{name, kSimulatedService, settings}}));
        EXPECT_EQ(r.Open(name).code, OPOS_SUCCESS);
        EXPECT_EQ(r.Claim(0).code, OPOS_SUCCESS);
        EXPECT_TRUE(r.SetDeviceEnabled(true));
        EXPECT_TRUE(r.SetErrorReportingType(ErrorReportingType::Track));
        std::string outcome;
        r.OnData([&](const DataEvent&) { outcome += '.'; });
        r.OnError([&](ErrorEvent& e) {
            for (std::size_t t = 0; t < 3; ++t) {
                outcome += e.trackErrors[t] == OPOS_EMSR_PARITY ? static_cast<char>('1' + t) : ' ';
            }
            outcome += '|';
        });
        for (int i = 0; i < 200; ++i) {
            EXPECT_TRUE(r.SetDataEventEnabled(true));
            EXPECT_TRUE(SimulatedReader(name).Swipe(cards[0]).read);
            EXPECT_EQ(WaitForEvents(2s), 1);
        }
        return outcome;
    };
    const std::string clean = run({});
    EXPECT_EQ(clean, std::string(200, '.'));
    const std::map<std::string, std::string> worn = {{"FailureRate1", "0.1"}, {"FailureRate2", "0.25"}, {"Seed", "7"}};
    const std::string first = run(worn);
    EXPECT_EQ(run(worn), first) << "the same seed fails the same swipes";
    std::map<std::string, std::string> other = worn;
    other["Seed"] = "8";
    EXPECT_NE(run(other), first);
    const auto count = [&](char track) { return std::count(first.begin(), first.end(), track); };
    EXPECT_GT(count('1'), 5);
    EXPECT_LT(count('1'), 40);
    EXPECT_GT(count('2'), 30);
    EXPECT_LT(count('2'), 80);
    EXPECT_EQ(run({{"FailureRate2", "1"}}).find('.'), std::string::npos) << "a rate of 1 fails every swipe";
}

TEST_F(ReaderTest, PowerChangesReachTheStatusUpdateCallback)
{
    Reader& r = Make(DeviceSource::Table({{name, kSimulatedService, {}}}));
    ASSERT_TRUE(r.Open(name));
    ASSERT_TRUE(r.SetPowerNotify(PowerNotify::Enabled));
    ASSERT_TRUE(r.Claim(0));
    ASSERT_TRUE(r.SetDeviceEnabled(true));
    std::vector<std::int32_t> statuses;
    r.OnStatusUpdate([&](const StatusUpdateEvent& e) { statuses.push_back(e.status); });
    while (WaitForEvents(50ms) > 0) {
    }
    statuses.clear();
    SimulatedReader(name).Unplug();
    ASSERT_EQ(Next(), 1);
    EXPECT_EQ(statuses, std::vector<std::int32_t>{OPOS_SUE_POWER_OFF_OFFLINE}) << "standard power reporting";
    EXPECT_EQ(r.PowerState(), OPOS_PS_OFF_OFFLINE);
    SimulatedReader(name).Plug();
    ASSERT_EQ(Next(), 1);
    EXPECT_EQ(statuses.back(), OPOS_SUE_POWER_ONLINE);
}

TEST_F(ReaderTest, DirectIOEventReachesItsCallbackWithNumberDataAndText)
{
    Reader& r = OpenClaimEnable();
    std::vector<DirectIOEvent> got;
    r.OnDirectIO([&](DirectIOEvent& e) {
        got.push_back(e);
        e.data = 0;
        e.text = "answered";
    });
    ASSERT_TRUE(SimulatedReader(name).FireDirectIOEvent(7, 42, "caf\xC3\xA9 text"));
    ASSERT_EQ(Next(), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].eventNumber, 7);
    EXPECT_EQ(got[0].data, 42);
    EXPECT_EQ(got[0].text, "caf\xC3\xA9 text") << "UTF-8 in, UTF-8 out";
    r.Close();
    EXPECT_FALSE(SimulatedReader(name).FireDirectIOEvent(1, 0, "")) << "no device has the reader open";
}

TEST_F(ReaderTest, OpenFindsItsEntryInTheSourceTheProgramGave)
{
    const std::filesystem::path store = dir / "devices.reg";
    {
        std::ofstream out(store);
        out << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\OLEforRetail\\ServiceOPOS\\MSR\\" << name
            << "]\n@=\"Strivo.SimulatedMSR\"\n\n";
    }
    const std::filesystem::path damaged = dir / "damaged.reg";
    std::ofstream(damaged) << "REGEDIT4\n\nthis is no section\n";
    struct Case {
        const char* what;
        DeviceSource source;
        std::string logicalName;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"table", DeviceSource::Table({{name, kSimulatedService, {}}}), name, OPOS_SUCCESS},
        {"table, other case", DeviceSource::Table({{name, kSimulatedService, {}}}), "sIM" + name.substr(3),
         OPOS_SUCCESS},
        {"table without the name", DeviceSource::Table({}), name, OPOS_E_NOEXIST},
        {"table with an unknown service", DeviceSource::Table({{name, "No.Such.Service", {}}}), name, OPOS_E_NOSERVICE},
        {"store file", DeviceSource::StoreFile(store.string()), name, OPOS_SUCCESS},
        {"missing store file", DeviceSource::StoreFile((dir / "none.reg").string()), name, OPOS_E_NOEXIST},
        {"damaged store file", DeviceSource::StoreFile(damaged.string()), name, OPOS_E_FAILURE},
        {"default store, which has no such entry", DeviceSource::DefaultStore(), name, OPOS_E_NOEXIST},
    };
    for (const Case& c : cases) {
        Reader r(c.source);
        EXPECT_EQ(r.Open(c.logicalName).code, c.expected) << c.what;
    }
}

// A service whose DirectIO command 1 answers with data and text of its own
// and refuses any other command, leaving both as they were.
class AnsweringService final : public opos::MsrService {
public:
    std::int32_t Open(const std::string&, const opos::ServiceSettings&, opos::MsrServiceListener*) override
    {
        return OPOS_SUCCESS;
    }
    void Close() override {}
    opos::ServiceInfo Info() const override
    {
        return {"answering", 1, "answering", "answering", true, false, false, false, 0};
    }
    std::int32_t Claim() override { return OPOS_SUCCESS; }
    void Release() override {}
    std::int32_t Enable(bool) override { return OPOS_SUCCESS; }
    std::int32_t PowerState() const override { return OPOS_PS_ONLINE; }
    std::int32_t CheckHealth(std::int32_t, std::string& text) override
    {
        text = "ok";
        return OPOS_SUCCESS;
    }
    std::int32_t DirectIO(std::int32_t command, std::int32_t& data, std::string& text) override
    {
        if (command != 1) {
            return OPOS_E_ILLEGAL;
        }
        data *= 2;
        text = "answer to " + text + " \xE2\x9C\x93";
        return OPOS_SUCCESS;
    }
};

// Reader::DirectIO hands the service's data and text back to the program.
TEST_F(ReaderTest, DirectIOHandsBackWhatTheServiceAnswers)
{
    opos::ServiceFactory::Instance().Register("Test.Answering", [] { return std::make_unique<AnsweringService>(); });
    struct Row {
        const char* what;
        bool open;
        std::int32_t command;
        std::int32_t code;
        std::int32_t data;
        std::string text;
    };
    const Row rows[] = {
        {"answered", true, 1, OPOS_SUCCESS, 42, "answer to caf\xC3\xA9 \xE2\x9C\x93"},
        {"refused command", true, 9, OPOS_E_ILLEGAL, 21, "caf\xC3\xA9"},
        {"closed", false, 1, OPOS_E_CLOSED, 21, "caf\xC3\xA9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Reader r(DeviceSource::Table({{"Answering", "Test.Answering", {}}}));
        if (row.open) {
            ASSERT_TRUE(r.Open("Answering"));
        }
        std::int32_t data = 21;
        std::string text = "caf\xC3\xA9";
        EXPECT_EQ(r.DirectIO(row.command, data, text).code, row.code);
        EXPECT_EQ(data, row.data);
        EXPECT_EQ(text, row.text);
    }
    opos::ServiceFactory::Instance().Unregister("Test.Answering");
}

// The overflow report is OPOS_E_FAILURE with the swipes lost in
// ResultCodeExtended, also in track mode: TrackErrors() does not read that
// count as track codes.
TEST_F(ReaderTest, OverflowErrorEventHasNoTrackErrors)
{
    Reader& r = OpenClaimEnable();
    ASSERT_TRUE(r.SetErrorReportingType(ErrorReportingType::Track));
    ASSERT_TRUE(r.SetDataEventEnabled(false));
    std::vector<ErrorEvent> errors;
    std::array<std::int32_t, 4> trackErrors{1, 1, 1, 1};
    r.OnData([&](const DataEvent&) { r.SetDataEventEnabled(true); });
    r.OnError([&](ErrorEvent& e) {
        errors.push_back(e);
        trackErrors = r.TrackErrors();
    });
    testing::internal::CaptureStderr();
    constexpr int kSwipes = 256 + 3;  // the bound, and three swipes lost
    for (int i = 0; i < kSwipes; ++i) {
        ASSERT_TRUE(SimulatedReader(name).Swipe(cards[static_cast<std::size_t>(i) % 2]).read);
    }
    ASSERT_TRUE(testsupport::PollFor([&] { return r.DataCount() == 256; }));
    ASSERT_TRUE(r.SetDataEventEnabled(true));
    for (int i = 0; i < 100 && errors.empty(); ++i) {
        WaitForEvents(50ms);
    }
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].resultCode, OPOS_E_FAILURE);
    EXPECT_EQ(errors[0].resultCodeExtended, 3);
    EXPECT_EQ(errors[0].trackErrors, (std::array<std::int32_t, 4>{}));
    EXPECT_EQ(trackErrors, (std::array<std::int32_t, 4>{}));
}

// The library's messages go to the program's log sink, with their level and
// the device's logical name, and nothing of them to stderr; without a sink
// they are stderr's lines, as before.
TEST_F(ReaderTest, LogSinkTakesTheLibrarysMessages)
{
    struct Message {
        LogLevel level;
        std::string name;
        std::string text;
    };
    std::vector<Message> got;
    std::mutex gotMutex;  // the device thread speaks too
    struct BackToStderr {
        ~BackToStderr() { SetLogSink(nullptr); }
    } backToStderr;
    SetLogSink([&](LogLevel level, const std::string& logicalName, const std::string& text) {
        std::lock_guard lock(gotMutex);
        got.push_back({level, logicalName, text});
    });
    const std::filesystem::path damaged = dir / "damaged.reg";
    std::ofstream(damaged) << "REGEDIT4\n\nthis is no section\n";
    struct Row {
        const char* what;
        std::function<void()> act;
        LogLevel level;
        std::string name;
        std::string textBegins;
    };
    const Row rows[] = {
        {"damaged store file",
         [&] {
             Reader r(DeviceSource::StoreFile(damaged.string()));
             EXPECT_EQ(r.Open("Somewhere").code, OPOS_E_FAILURE);
         },
         LogLevel::Error, "Somewhere", "cannot open \"Somewhere\": "},
        {"a swipe that cannot be read",
         [&] {
             Reader& r = OpenClaimEnable();
             ASSERT_TRUE(r.SetDataEventEnabled(false));
             ASSERT_TRUE(SimulatedReader(name).BadSwipe(cards[0], BadSwipe::Lrc, 1).read);
             ASSERT_TRUE(testsupport::PollFor([&] { return r.State() == OPOS_S_ERROR; }));
             reader.reset();
         },
         LogLevel::Info, name, "a swipe could not be read: track 1: "},
        {"the input queue overflows",
         [&] {
             Reader& r = OpenClaimEnable();
             ASSERT_TRUE(r.SetDataEventEnabled(false));
             for (int i = 0; i < 257; ++i) {
                 ASSERT_TRUE(SimulatedReader(name).Swipe(cards[0]).read);
             }
             ASSERT_TRUE(testsupport::PollFor([&] { return r.State() == OPOS_S_ERROR; }));
             reader.reset();
         },
         LogLevel::Warning, name, "256 input events wait undelivered"},
    };
    testing::internal::CaptureStderr();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            std::lock_guard lock(gotMutex);
            got.clear();
        }
        row.act();
        std::lock_guard lock(gotMutex);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].level, row.level);
        EXPECT_EQ(got[0].name, row.name);
        EXPECT_EQ(got[0].text.rfind(row.textBegins, 0), 0u) << got[0].text;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a sink takes the lines stderr had";

    SetLogSink(nullptr);
    testing::internal::CaptureStderr();
    rows[0].act();
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Strivo OPOS MSR control: cannot open \"Somewhere\": ", 0),
              0u);
}

// The busy program's cases (support/busy_program.h) through the Reader: the
// program waits for nothing but the device's own properties, and runs its
// loop (WaitForEvents) only at the end.
class ReaderProgram final : public testsupport::BusyProgram {
public:
    explicit ReaderProgram(std::string name)
        : name_(std::move(name)), reader_(DeviceSource::Table({{name_, kSimulatedService, {}}}))
    {
        reader_.OnData([this](const DataEvent&) {
            events.push_back("DataEvent " + reader_.AccountNumber());
            reader_.SetDataEventEnabled(true);
        });
        reader_.OnError([this](ErrorEvent&) { events.emplace_back("ErrorEvent"); });
        reader_.OnStatusUpdate(
            [this](const StatusUpdateEvent& e) { events.push_back("StatusUpdateEvent " + std::to_string(e.status)); });
        reader_.OnDirectIO([this](DirectIOEvent&) { events.emplace_back("DirectIOEvent"); });
    }

    std::string Name() const override { return name_; }
    void Start(bool autoDisable, bool powerNotify) override
    {
        ASSERT_TRUE(reader_.Open(name_));
        ASSERT_TRUE(reader_.SetAutoDisable(autoDisable));
        ASSERT_TRUE(reader_.SetPowerNotify(powerNotify ? PowerNotify::Enabled : PowerNotify::Disabled));
        ASSERT_TRUE(reader_.Claim(0));
        ASSERT_TRUE(reader_.SetDeviceEnabled(true));
        ASSERT_TRUE(reader_.SetDataEventEnabled(true));
        while (WaitForEvents(50ms) > 0) {
        }
        events.clear();
    }
    bool WaitForTheDevice(const std::function<bool()>& arrived) override { return testsupport::PollFor(arrived); }
    void RunLoop(std::size_t expected) override
    {
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (events.size() < expected && std::chrono::steady_clock::now() < until) {
            WaitForEvents(50ms);
        }
        while (WaitForEvents(30ms) > 0) {
        }
    }

    std::int32_t DataCount() override { return reader_.DataCount(); }
    std::int32_t State() override { return reader_.State(); }
    bool DeviceEnabled() override { return reader_.DeviceEnabled(); }
    std::int32_t PowerState() override { return reader_.PowerState(); }
    std::int32_t ClearInput() override { return reader_.ClearInput().code; }
    std::int32_t SetDeviceEnabled(bool enabled) override { return reader_.SetDeviceEnabled(enabled).code; }

private:
    std::string name_;
    Reader reader_;
};

TEST_F(ReaderTest, DeviceStateFollowsTheReaderWhileTheLoopDoesNotRun)
{
    for (const testsupport::BusyRow& row : testsupport::BusyRows()) {
        ReaderProgram program(name);
        testsupport::RunBusyRow(program, row);
    }
}

TEST(ReaderNames, ResultAndTrackErrorNames)
{
    // clang-format off
    const std::vector<std::pair<std::int32_t, std::string>> results = {
        {0, "OPOS_SUCCESS"}, {101, "OPOS_E_CLOSED"}, {107, "OPOS_E_NOHARDWARE"},
        {114, "OPOS_E_EXTENDED"}, {100, "100"}, {115, "115"}, {-1, "-1"},
    };
    // clang-format on
    for (const auto& [code, text] : results) {
        EXPECT_EQ(ResultCodeName(code), text) << code;
    }
    // clang-format off
    const std::vector<std::pair<std::int32_t, std::string>> tracks = {
        {0, "OPOS_SUCCESS"}, {201, "OPOS_EMSR_START"}, {204, "OPOS_EMSR_LRC"}, {205, "205"},
    };
    // clang-format on
    for (const auto& [code, text] : tracks) {
        EXPECT_EQ(TrackErrorName(code), text) << code;
    }
    EXPECT_STREQ(LibraryVersion(), "1.0.0");
}

}  // namespace
