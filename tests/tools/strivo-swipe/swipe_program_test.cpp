// strivo-swipe run as a person runs it, in a process of its own: the
// command line, the unknown-device message, a serial reader on a
// pseudo-terminal pair giving exact lines, its port held by another process,
// and Ctrl+C and SIGTERM with the reader left free.
#include "tool_support.h"

#include "support/pty_pair.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tooltest::LinePipe;

// A program started with the test's environment, its output and error on
// pipes.
class Child {
public:
    explicit Child(const std::string& program, std::vector<std::string> args)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out.writeFd(), 1);
            ::dup2(err.writeFd(), 2);
            std::vector<char*> argv;
            std::string path = program;
            argv.push_back(path.data());
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        out.CloseWrite();
        err.CloseWrite();
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }

    void Signal(int sig) { ::kill(pid_, sig); }
    // The exit code, or 1000 + the signal that ended it.
    int Wait()
    {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    LinePipe out, err;

private:
    pid_t pid_ = -1;
};

int RunDevices(std::vector<std::string> args)
{
    Child c(STRIVO_DEVICES_TOOL, std::move(args));
    c.out.Rest();
    return c.Wait();
}

using testsupport::PtyPair;

const std::string kTrack1 = "B4111111111111111^DOE/JOHN^2512101000000";
const std::string kTrack2 = "4111111111111111=25121010000000000";

class SwipeProgramTest : public ::testing::Test {
protected:
    Child Swipe(std::vector<std::string> args) { return Child(STRIVO_SWIPE_TOOL, std::move(args)); }

    tooltest::ScratchFolder scratch;
};

TEST_F(SwipeProgramTest, CommandLineAndUnknownDevice)
{
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;  // err whole; out: its first line
    };
    const std::vector<Row> rows = {
        {{"--tracks=1,5", "Reader"},
         2,
         "",
         "strivo-swipe: --tracks: \"5\" is not a track; give track numbers 1 to 4 separated by commas (1,2,3) or "
         "a name such as MSR_TR_1_2\nTry \"strivo-swipe --help\".\n"},
        {{},
         2,
         "",
         "strivo-swipe: no logical device name given (\"strivo-devices list\" shows them)\n"
         "Try \"strivo-swipe --help\".\n"},
        {{"--help"}, 0, "usage: strivo-swipe [OPTION...] LOGICALNAME", ""},
        {{"--version"}, 0, "strivo-swipe (Strivo) " STRIVO_VERSION, ""},
        {{"Nowhere"},
         1,
         "",
         "strivo-swipe: no device entry named \"Nowhere\"; \"strivo-devices list\" shows the logical names, "
         "\"strivo-devices set Nowhere SERVICE [key=value ...]\" adds one\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.empty() ? "(none)" : row.args[0]);
        Child c = Swipe(row.args);
        const std::string out = c.out.Rest();
        EXPECT_EQ(out.substr(0, out.find('\n')), row.out);
        EXPECT_EQ(c.err.Rest(), row.err);
        EXPECT_EQ(c.Wait(), row.exitCode);
    }
}

TEST_F(SwipeProgramTest, SerialReaderOnAPseudoTerminal)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(RunDevices({"set", "Counter", "Strivo.SerialMSR", "Port=" + pty.slave()}), 0);

    Child c = Swipe({"--error-reporting=track", "--count=2", "Counter"});
    ASSERT_EQ(c.err.Line(), "strivo-swipe: reading Counter (Ctrl+C to stop)");
    EXPECT_EQ(c.out.Line(), R"({"event":"StatusUpdateEvent","status":2001,"statusName":"OPOS_SUE_POWER_ONLINE"})");
    pty.Write("%" + kTrack1 + "?;" + kTrack2 + "?\r");
    EXPECT_EQ(c.out.Line(),
              R"({"event":"DataEvent","status":8744,"trackEncoding":"text",)"
              R"("track1":"B411111******1111^DOE/JOHN^2512101000000",)"
              R"("track2":"411111******1111=25121010000000000","track3":"","track4":"",)"
              R"("accountNumber":"411111******1111","expirationDate":"2512","title":"","firstName":"JOHN",)"
              R"("middleInitial":"","surname":"DOE","suffix":"","serviceCode":"101",)"
              R"("track1DiscretionaryData":"000000","track2DiscretionaryData":"0000000000",)"
              R"("cardType":"BANK","cardProperties":{"AccountNumber":"411111******1111","ExpirationDate":"2512",)"
              R"("FirstName":"JOHN","MiddleInitial":"","ServiceCode":"101","Suffix":"","Surname":"DOE","Title":""}})");
    // The reader could not read track 1: OPOS_EMSR_LRC there.
    pty.Write("%E?;" + kTrack2 + "?\r");
    EXPECT_EQ(c.out.Line(),
              R"({"event":"ErrorEvent","resultCode":114,"resultCodeName":"OPOS_E_EXTENDED",)"
              R"("resultCodeExtended":204,"locus":2,"locusName":"OPOS_EL_INPUT","trackErrors":[)"
              R"({"track":1,"code":204,"name":"OPOS_EMSR_LRC"},{"track":2,"code":0,"name":"OPOS_SUCCESS"},)"
              R"({"track":3,"code":0,"name":"OPOS_SUCCESS"},{"track":4,"code":0,"name":"OPOS_SUCCESS"}],)"
              R"x("reason":"track 1: the reader could not read it (it sent the track as 'E')"})x");
    EXPECT_EQ(c.Wait(), 0);
    EXPECT_EQ(c.out.Rest(), "");
}

// A port that another process holds (here the test, with the lock the
// serial service takes) is named with that process, and no group or udev
// advice is given: permission is not what is wrong.
TEST_F(SwipeProgramTest, PortHeldByAnotherProcessNamesIt)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(RunDevices({"set", "Counter", "Strivo.SerialMSR", "Port=" + pty.slave()}), 0);
    const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::string ownName;
    std::getline(std::ifstream("/proc/self/comm"), ownName);

    Child c = Swipe({"Counter"});
    EXPECT_EQ(c.Wait(), 1);
    EXPECT_EQ(c.err.Rest(), "Strivo.SerialMSR (Counter): " + pty.slave() + " is in use by another program (process " +
                                std::to_string(::getpid()) + " (" + ownName +
                                ")); end it or let it close the port, then try again\n"
                                "strivo-swipe: cannot open \"Counter\": its service did not start (OPOS_E_NOSERVICE); "
                                "the message above, if any, says why and what to do; \"strivo-devices show Counter\" "
                                "shows the entry's service and settings\n");
    EXPECT_EQ(c.out.Rest(), "");
    ::close(fd);

    // Let go, the port is the reader's.
    Child again = Swipe({"--count=1", "Counter"});
    ASSERT_EQ(again.err.Line(), "strivo-swipe: reading Counter (Ctrl+C to stop)");
    pty.Write(";" + kTrack2 + "?\r");
    EXPECT_EQ(again.Wait(), 0);
}

TEST_F(SwipeProgramTest, CtrlCAndSigtermCloseTheReaderFirst)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(RunDevices({"set", "Counter", "Strivo.SerialMSR", "Port=" + pty.slave()}), 0);
    for (const auto& [sig, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig);
        Child c = Swipe({"Counter"});
        ASSERT_EQ(c.err.Line(), "strivo-swipe: reading Counter (Ctrl+C to stop)");
        c.Signal(sig);
        EXPECT_EQ(c.Wait(), exitCode);
        EXPECT_EQ(c.err.Rest(), "");
        // The port is free again: the service's lock on it is gone.
        const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
}

// --raw prints the capture lines as the bytes arrive, --record writes them
// into a new file, --mask masks them; the capture played back by the replay
// reader gives strivo-swipe the same events.
TEST_F(SwipeProgramTest, RecordedSessionReplaysToTheSameEvents)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(RunDevices({"set", "Counter", "Strivo.SerialMSR", "Port=" + pty.slave()}), 0);
    const std::string file = (scratch.path() / "field.capture").string();
    const std::string maskedFile = (scratch.path() / "masked.capture").string();

    std::vector<std::string> events;
    {
        Child c = Swipe({"--raw", "--record", file, "--error-reporting=track", "--count=2", "Counter"});
        ASSERT_EQ(c.err.Line(), "strivo-swipe: reading Counter (Ctrl+C to stop)");
        const std::string header = c.out.Line();
        EXPECT_EQ(header.rfind(R"({"format":"strivo-capture","version":1,"kind":"Strivo.SerialMSR",)"
                               R"("logicalName":"Counter","port":")" +
                                   pty.slave() + "\"",
                               0),
                  0u)
            << header;
        EXPECT_NE(header.find(R"("masked":false})"), std::string::npos) << header;
        const std::string connection = c.out.Line();
        EXPECT_EQ(connection.rfind(R"({"us":)", 0), 0u) << connection;
        EXPECT_NE(connection.find(R"(,"connection":"present"})"), std::string::npos) << connection;
        EXPECT_EQ(c.out.Line(), R"({"event":"StatusUpdateEvent","status":2001,"statusName":"OPOS_SUE_POWER_ONLINE"})");
        pty.Write("%" + kTrack1 + "?;" + kTrack2 + "?\r");
        std::string line = c.out.Line();
        EXPECT_NE(line.find(R"(,"text":"%B4111111111111111^DOE/JOHN^2512101000000?;4111111111111111=)"
                            R"(25121010000000000?<CR>"})"),
                  std::string::npos)
            << line;
        events.push_back(c.out.Line());
        // A person's next swipe comes after the pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.Write("%E?;" + kTrack2 + "?\r");
        EXPECT_NE(c.out.Line().find(R"("text":"%E?;4111)"), std::string::npos);
        events.push_back(c.out.Line());
        EXPECT_EQ(c.Wait(), 0);
        EXPECT_EQ(c.out.Rest(), "");
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind(R"({"event":"DataEvent")", 0), 0u) << events[0];
    EXPECT_EQ(events[1].rfind(R"({"event":"ErrorEvent")", 0), 0u) << events[1];
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "a capture holds card numbers: only its owner reads it";

    // A capture is never written over.
    {
        Child c = Swipe({"--record=" + file, "Counter"});
        EXPECT_EQ(c.Wait(), 1);
        EXPECT_EQ(c.err.Rest(), "strivo-swipe: --record: \"" + file +
                                    "\" exists; give the name of a new file (a capture is never written over)\n");
    }

    // Played back in real time, the capture gives the same events. (Played
    // fast, the second swipe can come before the first event is taken, and
    // the control reports its error first, with the locus for that.)
    ASSERT_EQ(RunDevices({"set", "Played", "Strivo.ReplayMSR", "File=" + file}), 0);
    {
        Child c = Swipe({"--error-reporting=track", "--count=2", "Played"});
        ASSERT_EQ(c.err.Line(), "strivo-swipe: reading Played (Ctrl+C to stop)");
        EXPECT_EQ(c.out.Line(), R"({"event":"StatusUpdateEvent","status":2001,"statusName":"OPOS_SUE_POWER_ONLINE"})");
        EXPECT_EQ(c.out.Line(), events[0]);
        EXPECT_EQ(c.out.Line(), events[1]);
        EXPECT_EQ(c.Wait(), 0);
    }

    // Recorded from the replay with --mask: no card number, the same kinds
    // of event.
    {
        Child c = Swipe(
            {"--record", maskedFile, "--mask", "--error-reporting=track", "--count=2", "--show-account", "Played"});
        ASSERT_EQ(c.err.Line(), "strivo-swipe: reading Played (Ctrl+C to stop)");
        EXPECT_EQ(c.Wait(), 0);
    }
    std::ifstream in(maskedFile);
    const std::string masked((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(masked.find(R"("kind":"Strivo.SerialMSR")"), std::string::npos) << "recorded as the reader it plays";
    EXPECT_NE(masked.find(R"("masked":true})"), std::string::npos);
    EXPECT_EQ(masked.find("4111111111111111"), std::string::npos) << masked;
    EXPECT_NE(masked.find("%B4111110000000000^DOE/JOHN^2512101000000?;4111110000000000="), std::string::npos) << masked;

    // A damaged capture: strivo-devices refuses the entry naming the line.
    std::ofstream(file, std::ios::app) << "{\"us\":1,\"hex\":\"zz\"}\n";
    Child set(STRIVO_DEVICES_TOOL, {"set", "Played", "Strivo.ReplayMSR", "File=" + file});
    EXPECT_EQ(set.Wait(), 2);
    const std::string err = set.err.Rest();
    EXPECT_NE(err.find(file + " line "), std::string::npos) << err;
    EXPECT_NE(err.find(": the time 1 us goes back"), std::string::npos) << err;
}

}  // namespace
