// strivo-swipe's session on the simulated reader, run on a thread of the
// test so that the test can swipe: the exact lines for good and bad swipes
// in each form, --count, the stop descriptor, and the messages when the
// reader cannot be had.
#include "tool_support.h"

#include "strivo-swipe/swipe_session.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/simulated.h"

#include <fstream>
#include <future>
#include <thread>
#include <vector>

namespace {

namespace msr = strivo::msr;
using tooltest::LinePipe;

// A session on its own thread, on a simulated reader of the given name.
class Session {
public:
    // The device table holds a simulated reader named tableName, by
    // default the name opened.
    Session(const std::string& name, std::vector<std::string> args, std::string tableName = "")
    {
        // An empty tableName makes the table hold the very name that is opened. A different one
        // leaves that name missing, which is how the unknown-name case is made.
        if (tableName.empty()) {
            tableName = name;
        }
        // The logical name goes last, after the row's options, in the same position it takes on a
        // command line.
        args.push_back(name);
        const swipe::ParsedOptions parsed = swipe::ParseOptions(args);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        // The session writes its events to the out pipe and its messages to the err pipe. It
        // watches the read end of the stop pipe, and Stop writes a byte to the other end.
        swipe::SessionIo io;
        io.outFd = out.writeFd();
        io.errFd = err.writeFd();
        io.stopFd = stop.readFd();
        // 130 is the exit code the session returns when the stop descriptor ends it;
        // StopsOnTheStopDescriptorWithItsExitCode expects exactly this value.
        io.stopExitCode = [] { return 130; };
        // The table has one entry: the name, the simulated service and no settings.
        const auto source = msr::DeviceSource::Table({{tableName, msr::kSimulatedService, {}}});
        // std::launch::async runs RunSession on a thread of its own. The [=] capture copies
        // parsed, source and io, so the thread does not use the constructor's locals after they
        // are gone. The future carries the session's exit code.
        exit_ = std::async(std::launch::async, [=] { return swipe::RunSession(parsed.options, source, io); });
    }
    // Every Session is stopped when it goes out of scope, including after a failed ASSERT, so no
    // session thread is left waiting for a card.
    ~Session() { Stop(); }

    // Waits for the reader to be enabled; false (with the messages) when it
    // never is.
    bool Reading()
    {
        const std::string line = err.Line();
        EXPECT_TRUE(line.starts_with("strivo-swipe: reading ")) << line;
        // Returns false when the first error line is anything else, so that
        // ASSERT_TRUE(s.Reading()) ends the test there.
        return line.starts_with("strivo-swipe: reading ");
    }
    // Asks the session to stop and returns its exit code.
    int Stop()
    {
        // After get() the future is no longer valid. A second call (for example, the destructor
        // after Exit) then returns the stored code and writes nothing to the stop pipe.
        if (!exit_.valid()) {
            return exitCode_;
        }
        const char byte = 1;
        // A write result of 1 means the single byte reached the stop pipe.
        EXPECT_EQ(::write(stop.writeFd(), &byte, 1), 1);
        return Exit();
    }
    // The exit code once the session ends by itself (5 s at most).
    int Exit()
    {
        if (exit_.valid()) {
            // If the wait times out, a failure is recorded and a stop byte is sent. The following
            // get() still waits for the session to finish, so the thread is always joined here.
            if (exit_.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the session did not end";
                const char byte = 1;
                [[maybe_unused]] ssize_t n = ::write(stop.writeFd(), &byte, 1);
            }
            exitCode_ = exit_.get();
        }
        return exitCode_;
    }

    LinePipe out, err, stop;

private:
    std::future<int> exit_;
    int exitCode_ = -1;
};

// Each test drives its own simulated reader under a name built from the test's name.
class SwipeSessionTest : public ::testing::Test {
protected:
    // A logical name of the test's own, so that no simulated reader is shared.
    std::string Name() const
    {
        // For example, the test StopsOnTheStopDescriptorWithItsExitCode uses the name
        // "Sim.StopsOnTheStopDescriptorWithItsExitCode".
        return std::string("Sim.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // at() throws std::out_of_range when i is past the end of the simulated reader's test cards.
    msr::TestCard Card(std::size_t i) const { return msr::SimulatedReader::TestCards().at(i); }

    tooltest::ScratchFolder scratch;
};

// The first test card with its account number repeated in the
// discretionary data of track 1.
const msr::TestCard kRepeatsAccount = {
    "Visa - account repeated",
    {"B4111111111111111^PUBLIC/JOHN Q.MR^29121014111111111111111000", "4111111111111111=29121010000012300", "", ""}};

// Each session writes this line first once reading starts, before any swipe.
const std::string kPowerOnline = R"({"event":"StatusUpdateEvent","status":2001,"statusName":"OPOS_SUE_POWER_ONLINE"})";

TEST_F(SwipeSessionTest, PrintsTheExactLineOfEachSwipe)
{
    // Picks which simulated reader call each row makes. Only Other uses the row's own card.
    enum class Swipe { Good, RepeatsAccount, BadParityTrack2, FailedRead, Other };
    struct Row {
        const char* what;
        std::vector<std::string> args;
        Swipe swipe;
        std::string line;
        msr::TestCard card{};  // what Swipe::Other swipes
    };
    const msr::TestCard licence{
        "licence", {"CASACRAMENTO^ROE$CHERYL$A^123 SOMETHING ST^", "6360141234567890123=281019800229=", "", ""}};
    const msr::TestCard twoAccounts{"two accounts",
                                    {"B4111111111111111^DOE/JOHN^2512101", "5555555555554444=3012201", "", ""}};
    // These empty bank-card fields are spliced into the licence rows, whose fields go into
    // cardProperties instead.
    const std::string noBankFields =
        R"("accountNumber":"","expirationDate":"","title":"","firstName":"","middleInitial":"","surname":"",)"
        R"("suffix":"","serviceCode":"","track1DiscretionaryData":"","track2DiscretionaryData":"",)";
    // Masking keeps the first six and the last four digits and stars the rest. For example,
    // 4111111111111111 (16 digits) becomes 411111, six stars and 1111. Undecoded data is masked
    // digit by digit, with two star characters per hidden digit in hex and three in decimal text.
    const std::vector<Row> rows = {
        {"masked by default",
         {},
         Swipe::Good,
         R"({"event":"DataEvent","status":8761,"trackEncoding":"text",)"
         R"("track1":"B411111******1111^PUBLIC/JOHN Q.MR^2912101000000123000000",)"
         R"("track2":"411111******1111=29121010000012300","track3":"","track4":"",)"
         R"("accountNumber":"411111******1111","expirationDate":"2912","title":"MR","firstName":"JOHN",)"
         R"("middleInitial":"Q","surname":"PUBLIC","suffix":"","serviceCode":"101",)"
         R"("track1DiscretionaryData":"000000123000000","track2DiscretionaryData":"0000012300",)"
         R"("cardType":"BANK","cardProperties":{"AccountNumber":"411111******1111","ExpirationDate":"2912",)"
         R"("FirstName":"JOHN","MiddleInitial":"Q","ServiceCode":"101","Suffix":"","Surname":"PUBLIC","Title":"MR"}})"},
        {"shown whole",
         {"--show-account"},
         Swipe::Good,
         R"({"event":"DataEvent","status":8761,"trackEncoding":"text",)"
         R"("track1":"B4111111111111111^PUBLIC/JOHN Q.MR^2912101000000123000000",)"
         R"("track2":"4111111111111111=29121010000012300","track3":"","track4":"",)"
         R"("accountNumber":"4111111111111111","expirationDate":"2912","title":"MR","firstName":"JOHN",)"
         R"("middleInitial":"Q","surname":"PUBLIC","suffix":"","serviceCode":"101",)"
         R"("track1DiscretionaryData":"000000123000000","track2DiscretionaryData":"0000012300",)"
         R"("cardType":"BANK","cardProperties":{"AccountNumber":"4111111111111111","ExpirationDate":"2912",)"
         R"("FirstName":"JOHN","MiddleInitial":"Q","ServiceCode":"101","Suffix":"","Surname":"PUBLIC","Title":"MR"}})"},
        {"sentinels, track 2 only",
         {"--transmit-sentinels=true", "--tracks=MSR_TR_2"},
         Swipe::Good,
         R"({"event":"DataEvent","status":9216,"trackEncoding":"text","track1":"",)"
         R"("track2":";411111******1111=29121010000012300?","track3":"","track4":"",)"
         R"("accountNumber":"411111******1111","expirationDate":"2912","title":"","firstName":"",)"
         R"("middleInitial":"","surname":"","suffix":"","serviceCode":"101",)"
         R"("track1DiscretionaryData":"","track2DiscretionaryData":"0000012300",)"
         R"("cardType":"BANK","cardProperties":{"AccountNumber":"411111******1111","ExpirationDate":"2912",)"
         R"("FirstName":"","MiddleInitial":"","ServiceCode":"101","Suffix":"","Surname":"","Title":""}})"},
        // Undecoded codes, track 2: '4' is 04, '=' 0d; the hidden digits'
        // codes are "**".
        {"undecoded in hex",
         {"--decode-data=false", "--tracks=2"},
         Swipe::Good,
         R"({"event":"DataEvent","status":8704,"trackEncoding":"hex","track1":"",)"
         R"("track2":"040101010101************010101010d0209010201000100000000000102030000","track3":"","track4":"",)"
         R"("accountNumber":"","expirationDate":"","title":"","firstName":"","middleInitial":"","surname":"",)"
         R"("suffix":"","serviceCode":"","track1DiscretionaryData":"","track2DiscretionaryData":"",)"
         R"("cardType":"","cardProperties":{}})"},
        {"undecoded in decimal text",
         {"--decode-data=0", "--tracks=2", "--binary-conversion=decimal"},
         Swipe::Good,
         R"({"event":"DataEvent","status":26112,"trackEncoding":"text","track1":"",)"
         R"("track2":"004001001001001001******************001001001001013002009001002001000001000000000000000001002003000000",)"
         R"("track3":"","track4":"","accountNumber":"","expirationDate":"","title":"","firstName":"",)"
         R"("middleInitial":"","surname":"","suffix":"","serviceCode":"","track1DiscretionaryData":"",)"
         R"("track2DiscretionaryData":"","cardType":"","cardProperties":{}})"},
        // A card whose track 1 discretionary data repeats the account
        // number: hidden there too, in the parsed field and in the track.
        {"account repeated in discretionary data",
         {},
         Swipe::RepeatsAccount,
         R"({"event":"DataEvent","status":8765,"trackEncoding":"text",)"
         R"("track1":"B411111******1111^PUBLIC/JOHN Q.MR^2912101411111******1111000",)"
         R"("track2":"411111******1111=29121010000012300","track3":"","track4":"",)"
         R"("accountNumber":"411111******1111","expirationDate":"2912","title":"MR","firstName":"JOHN",)"
         R"("middleInitial":"Q","surname":"PUBLIC","suffix":"","serviceCode":"101",)"
         R"("track1DiscretionaryData":"411111******1111000","track2DiscretionaryData":"0000012300",)"
         R"("cardType":"BANK","cardProperties":{"AccountNumber":"411111******1111","ExpirationDate":"2912",)"
         R"("FirstName":"JOHN","MiddleInitial":"Q","ServiceCode":"101","Suffix":"","Surname":"PUBLIC","Title":"MR"}})"},
        // The same card undecoded, track 1 ('B' is 22, '4' 14, '^' 3e):
        // undecoded data has no parsed account number, yet the number before
        // '^' and its repetition after the expiry date and service code
        // (12191112111011) are both hidden in each conversion.
        {"undecoded track 1 in hex, account repeated",
         {"--decode-data=false", "--tracks=1"},
         Swipe::RepeatsAccount,
         R"({"event":"DataEvent","status":61,"trackEncoding":"hex",)"
         R"("track1":"22141111111111************111111113e3035222c29230f2a2f282e00310e2d323e)"
         R"(12191112111011141111111111************11111111101010",)"
         R"("track2":"","track3":"","track4":"","accountNumber":"","expirationDate":"","title":"","firstName":"",)"
         R"("middleInitial":"","surname":"","suffix":"","serviceCode":"","track1DiscretionaryData":"",)"
         R"("track2DiscretionaryData":"","cardType":"","cardProperties":{}})"},
        {"undecoded track 1 in nibble text, account repeated",
         {"--decode-data=false", "--tracks=1", "--binary-conversion=nibble"},
         Swipe::RepeatsAccount,
         R"({"event":"DataEvent","status":122,"trackEncoding":"text",)"
         R"("track1":"22141111111111************111111113>3035222<29230?2:2?282>00310>2=323>)"
         R"(12191112111011141111111111************11111111101010",)"
         R"("track2":"","track3":"","track4":"","accountNumber":"","expirationDate":"","title":"","firstName":"",)"
         R"("middleInitial":"","surname":"","suffix":"","serviceCode":"","track1DiscretionaryData":"",)"
         R"("track2DiscretionaryData":"","cardType":"","cardProperties":{}})"},
        {"undecoded track 1 in decimal text, account repeated",
         {"--decode-data=false", "--tracks=1", "--binary-conversion=decimal"},
         Swipe::RepeatsAccount,
         R"({"event":"DataEvent","status":183,"trackEncoding":"text",)"
         R"("track1":"034020017017017017017******************017017017017062048053034044041035015042047040)"
         R"(046000049014045050062018025017018017016017020017017017017017******************017017017017016016016",)"
         R"("track2":"","track3":"","track4":"","accountNumber":"","expirationDate":"","title":"","firstName":"",)"
         R"("middleInitial":"","surname":"","suffix":"","serviceCode":"","track1DiscretionaryData":"",)"
         R"("track2DiscretionaryData":"","cardType":"","cardProperties":{}})"},
        // A licence: its fields among the card's properties, none of the
        // bank card's; the licence number masked as track 2 masks it (where
        // the dates, twelve digits before '=', are hidden as well).
        {"licence, masked",
         {},
         Swipe::Other,
         R"({"event":"DataEvent","status":8491,"trackEncoding":"text",)"
         R"("track1":"CASACRAMENTO^ROE$CHERYL$A^123 SOMETHING ST^",)"
         R"("track2":"636014*********0123=********0229=","track3":"","track4":"",)" +
             noBankFields +
             R"("cardType":"AAMVA","cardProperties":{"Address":"123 SOMETHING ST","BirthDate":"19800229",)"
             R"("City":"SACRAMENTO","Class":"","Endorsements":"","ExpirationDate":"2810","EyeColor":"",)"
             R"("FirstName":"CHERYL","Gender":"","HairColor":"","Height":"","LicenseNumber":"*********0123",)"
             R"("MiddleInitial":"A","PostalCode":"","Restrictions":"","State":"CA","Suffix":"","Surname":"ROE",)"
             R"("Weight":""}})",
         licence},
        {"licence, shown whole",
         {"--show-account"},
         Swipe::Other,
         R"({"event":"DataEvent","status":8491,"trackEncoding":"text",)"
         R"("track1":"CASACRAMENTO^ROE$CHERYL$A^123 SOMETHING ST^",)"
         R"("track2":"6360141234567890123=281019800229=","track3":"","track4":"",)" +
             noBankFields +
             R"("cardType":"AAMVA","cardProperties":{"Address":"123 SOMETHING ST","BirthDate":"19800229",)"
             R"("City":"SACRAMENTO","Class":"","Endorsements":"","ExpirationDate":"2810","EyeColor":"",)"
             R"("FirstName":"CHERYL","Gender":"","HairColor":"","Height":"","LicenseNumber":"1234567890123",)"
             R"("MiddleInitial":"A","PostalCode":"","Restrictions":"","State":"CA","Suffix":"","Surname":"ROE",)"
             R"("Weight":""}})",
         licence},
        // Two cards' tracks: track 1's fields, and the disagreement named.
        {"two accounts",
         {},
         Swipe::Other,
         R"({"event":"DataEvent","status":6178,"trackEncoding":"text",)"
         R"("track1":"B411111******1111^DOE/JOHN^2512101","track2":"555555******4444=3012201",)"
         R"("track3":"","track4":"","accountNumber":"411111******1111","expirationDate":"2512","title":"",)"
         R"("firstName":"JOHN","middleInitial":"","surname":"DOE","suffix":"","serviceCode":"101",)"
         R"("track1DiscretionaryData":"","track2DiscretionaryData":"","cardType":"BANK",)"
         R"("cardProperties":{"AccountNumber":"411111******1111","ExpirationDate":"2512","FirstName":"JOHN",)"
         R"("MiddleInitial":"","ServiceCode":"101","Suffix":"","Surname":"DOE","Title":"",)"
         R"("_AccountMismatch":"track 1 and track 2 carry different account numbers: the card's fields are )"
         R"(track 1's, track 2's are not used"}})",
         twoAccounts},
        {"bad track 2 by track",
         {"--error-reporting=track"},
         Swipe::BadParityTrack2,
         R"({"event":"ErrorEvent","resultCode":114,"resultCodeName":"OPOS_E_EXTENDED",)"
         R"("resultCodeExtended":51968,"locus":2,"locusName":"OPOS_EL_INPUT","trackErrors":[)"
         R"({"track":1,"code":0,"name":"OPOS_SUCCESS"},{"track":2,"code":203,"name":"OPOS_EMSR_PARITY"},)"
         R"({"track":3,"code":0,"name":"OPOS_SUCCESS"},{"track":4,"code":0,"name":"OPOS_SUCCESS"}],)"
         R"("reason":"track 2: parity error at character 19 (a bad read: a scratched or worn stripe, or the card )"
         R"x(moved unevenly)"})x"},
        {"bad track 2 by card",
         {},
         Swipe::BadParityTrack2,
         R"({"event":"ErrorEvent","resultCode":111,"resultCodeName":"OPOS_E_FAILURE",)"
         R"("resultCodeExtended":0,"locus":2,"locusName":"OPOS_EL_INPUT","trackErrors":[],)"
         R"("reason":"track 2: parity error at character 19 (a bad read: a scratched or worn stripe, or the card )"
         R"x(moved unevenly)"})x"},
        {"unreadable swipe by track",
         {"--error-reporting=track"},
         Swipe::FailedRead,
         R"({"event":"ErrorEvent","resultCode":111,"resultCodeName":"OPOS_E_FAILURE",)"
         R"("resultCodeExtended":0,"locus":2,"locusName":"OPOS_EL_INPUT","trackErrors":[],)"
         R"("reason":"the card could not be read"})"},
    };
    // Every row opens a new session on the same Name(), so each session must end (Exit) and go out
    // of scope before the next row opens the reader.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> args = row.args;
        // --count=1 makes the session end by itself after the single event, which is why Exit is
        // expected to return 0.
        args.push_back("--count=1");
        Session s(Name(), args);
        ASSERT_TRUE(s.Reading());
        EXPECT_EQ(s.out.Line(), kPowerOnline);
        // The SimulatedReader reaches the session's reader through the shared logical name; it
        // does not open the reader itself.
        msr::SimulatedReader reader(Name());
        switch (row.swipe) {
        case Swipe::Good:
            EXPECT_TRUE(reader.Swipe(Card(0)).read);
            break;
        case Swipe::RepeatsAccount:
            EXPECT_TRUE(reader.Swipe(kRepeatsAccount).read);
            break;
        case Swipe::BadParityTrack2:
            // This is a parity error placed on track 2. By card it becomes OPOS_E_FAILURE with no
            // track list, and by track it becomes OPOS_E_EXTENDED with one code for each track.
            EXPECT_TRUE(reader.BadSwipe(Card(0), msr::BadSwipe::Parity, 2).read);
            break;
        case Swipe::FailedRead:
            EXPECT_TRUE(reader.FailRead());
            break;
        case Swipe::Other:
            EXPECT_TRUE(reader.Swipe(row.card).read);
            break;
        }
        // The whole line is compared, so any change in field order or spelling fails the row.
        EXPECT_EQ(s.out.Line(), row.line);
        EXPECT_EQ(s.Exit(), 0) << "--count=1 reached";
        // Closes the write end held here, so that Rest can see the end of the pipe once the
        // session has stopped writing.
        s.out.CloseWrite();
        EXPECT_EQ(s.out.Rest(), "");
    }
}

TEST_F(SwipeSessionTest, CountsDataAndErrorEventsAndLeavesTheReaderFree)
{
    // Data and error events both count toward the limit: two good swipes and one bad swipe
    // together reach 3.
    Session s(Name(), {"--count", "3"});
    ASSERT_TRUE(s.Reading());
    EXPECT_EQ(s.out.Line(), kPowerOnline);
    msr::SimulatedReader reader(Name());
    // Each event sets DataEventEnabled false; the session sets it again for
    // the next card.
    EXPECT_TRUE(reader.Swipe(Card(1)).read);
    // The second test card's number keeps 555555 and 4444 with six stars between them.
    const std::string first = s.out.Line();
    EXPECT_NE(first.find(R"("accountNumber":"555555******4444")"), std::string::npos) << first;
    EXPECT_TRUE(reader.BadSwipe(Card(1), msr::BadSwipe::Lrc, 1).read);
    EXPECT_NE(s.out.Line().find(R"("event":"ErrorEvent")"), std::string::npos);
    EXPECT_TRUE(reader.Swipe(Card(2)).read);
    const std::string third = s.out.Line();
    // A 15-digit number keeps 6 + 4 digits, so it gets five stars instead of six.
    EXPECT_NE(third.find(R"("accountNumber":"378282*****0005")"), std::string::npos) << third;
    // Exit is used instead of Stop: the third event ends the session on its own.
    EXPECT_EQ(s.Exit(), 0);
    // A fourth card finds the reader closed.
    EXPECT_FALSE(reader.Swipe(Card(0)).read);

    // A new Reader on the same table can open and claim the name, which shows the session gave up
    // its claim when it ended.
    msr::Reader again(msr::DeviceSource::Table({{Name(), msr::kSimulatedService, {}}}));
    EXPECT_TRUE(again.Open(Name()));
    EXPECT_TRUE(again.Claim(0)) << "released";
}

TEST_F(SwipeSessionTest, StopsOnTheStopDescriptorWithItsExitCode)
{
    // With no --count, the session keeps reading until something stops it.
    Session s(Name(), {});
    ASSERT_TRUE(s.Reading());
    EXPECT_EQ(s.Stop(), 130);
    // After stopping, the reader is closed: a swipe on it is not read.
    EXPECT_FALSE(msr::SimulatedReader(Name()).Swipe(Card(0)).read) << "closed";
}

TEST_F(SwipeSessionTest, SaysWhatToDoWhenTheReaderCannotBeHad)
{
    // Unknown name.
    {
        // The table holds only Name(), so opening NoSuchReader finds no entry. The session exits
        // with code 1 before it reaches the reading line.
        Session s("NoSuchReader", {}, Name());
        EXPECT_EQ(s.Exit(), 1);
        // Closes the write end held here, so Rest returns the whole message rather than only what
        // was written so far.
        s.err.CloseWrite();
        EXPECT_EQ(s.err.Rest(),
                  "strivo-swipe: no device entry named \"NoSuchReader\"; \"strivo-devices list\" shows the "
                  "logical names, \"strivo-devices set NoSuchReader SERVICE [key=value ...]\" adds one\n");
    }
    // Claimed by another program (here the test itself, which the claim
    // excludes as well), named by its process ID and the kernel's name of it.
    {
        std::string ownName;
        // /proc/self/comm holds the kernel's name of this process, which the message repeats next
        // to the process ID.
        std::getline(std::ifstream("/proc/self/comm"), ownName);
        msr::Reader holder(msr::DeviceSource::Table({{Name(), msr::kSimulatedService, {}}}));
        ASSERT_TRUE(holder.Open(Name()));
        // The test claims the reader before the session starts, so the session's own claim fails.
        ASSERT_TRUE(holder.Claim(0));
        Session s(Name(), {});
        EXPECT_EQ(s.Exit(), 1);
        s.err.CloseWrite();
        EXPECT_EQ(s.err.Rest(), "strivo-swipe: \"" + Name() + "\" is claimed by another program (process " +
                                    std::to_string(::getpid()) + " (" + ownName +
                                    ")); end it or let it release the reader, then try again\n");
    }
    // Unplugged.
    {
        msr::SimulatedReader reader(Name());
        // Unplugged before the session starts, the reader reports OPOS_E_NOHARDWARE when opened.
        reader.Unplug();
        Session s(Name(), {});
        EXPECT_EQ(s.Exit(), 1);
        s.err.CloseWrite();
        EXPECT_EQ(s.err.Rest(), "strivo-swipe: the reader of \"" + Name() +
                                    "\" is not connected (OPOS_E_NOHARDWARE); plug it in or switch it on, "
                                    "then try again\n");
        // Plugs the simulated reader of this name back in after its case is checked.
        reader.Plug();
    }
}

}  // namespace
