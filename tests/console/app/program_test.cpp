// The real program, started as a shell, a package script or a desktop menu
// would start it: with or without a display, with switches, with the
// toolkit's own options. Each row runs the built binary in a private
// registry folder and judges how it ended and what it left in the store.
#include "strivo/msr/device_entries.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

#ifdef STRIVO_BINARY

using apptest::RegState;

// How a run of the program ended.
struct Outcome {
    bool stillRunning = false;  // at the time limit; then ended with SIGTERM
    int status = 0;             // waitpid status of the end
    std::string err;            // what it wrote to stderr
};

// Runs the program with args (program path added) in the current
// environment less the display and platform variables, with env added or
// replacing what is there, with
// stderr going to errFile. Waits up to limit for it to end by itself; one
// still running then is sent SIGTERM and reaped.
Outcome RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& errFile, std::chrono::milliseconds limit)
{
    std::vector<std::string> dropped = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    for (const std::string& var : env) dropped.push_back(var.substr(0, var.find('=') + 1));
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view var = *e;
        bool keep = true;
        for (const std::string& name : dropped) keep = keep && !var.starts_with(name);
        if (keep) envStrings.emplace_back(var);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<std::string> argStrings = {STRIVO_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& s : v) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);

    Outcome outcome;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return outcome;
    }
    if (pid == 0) {
        const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) ::dup2(fd, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    auto waitFor = [&](std::chrono::milliseconds ms) {
        const auto end = std::chrono::steady_clock::now() + ms;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, &outcome.status, WNOHANG) == pid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    if (!waitFor(limit)) {
        outcome.stillRunning = true;
        ::kill(pid, SIGTERM);
        if (!waitFor(std::chrono::seconds(10))) {
            ADD_FAILURE() << "the program did not end on SIGTERM";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &outcome.status, 0);
        }
    }
    outcome.err = regtest::ReadBytes(errFile);
    return outcome;
}

class ProgramTest : public apptest::AppTest {
protected:
    std::string ErrFile() const { return dir_.path() + "/stderr.txt"; }
};

enum class Ends {
    ExitsZero,         // ends by itself with exit code 0
    ExitsOne,          // ends by itself with exit code 1
    RunsUntilSigterm,  // still running at the limit, then ends cleanly with 0
    RunsUntilKilled,   // still running at the limit (the console), then ended by SIGTERM
};

struct ProgramRow {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> env;  // added to the environment (no display unless given)
    bool registeredBefore;
    bool storeFolderIsAFile;  // makes every write to the store fail
    Ends ends;
    const char* errHas;  // must appear on stderr ("" for anything)
    RegState after;
    bool defaultDeviceAfter;  // the simulated reader entry exists afterwards
};

const char* const kOffscreen = "QT_QPA_PLATFORM=offscreen";

// clang-format off
const ProgramRow kPrograms[] = {
    {"/RegServer with no display", {"/RegServer"}, {}, false, false, Ends::ExitsZero, "", RegState::Registered,
     false},
    {"-UnregServer with no display", {"-UnregServer"}, {}, true, false, Ends::ExitsZero, "", RegState::AppIdOnly,
     false},
    {"-Embedding with no display", {"-Embedding"}, {}, false, false, Ends::RunsUntilSigterm, "", RegState::Nothing,
     false},
    {"/Automation on the offscreen platform", {"/Automation"}, {kOffscreen}, false, false, Ends::RunsUntilSigterm,
     "", RegState::Nothing, false},
    {"registration that cannot write the store", {"/RegServer"}, {}, false, true, Ends::ExitsOne,
     "Not a directory", RegState::Nothing, false},
    {"removal that cannot write the store", {"/UnregServer"}, {}, false, true, Ends::ExitsOne, "Not a directory",
     RegState::Nothing, false},
    {"console with no display", {}, {}, false, false, Ends::ExitsOne, "no display", RegState::Nothing, false},
    {"first start of the console", {}, {kOffscreen}, false, false, Ends::RunsUntilKilled, "", RegState::Nothing,
     true},
    {"the toolkit's -platform option is ignored", {"-platform", "nonexistent"}, {kOffscreen}, false, false,
     Ends::RunsUntilKilled, "", RegState::Nothing, true},
    {"toolkit options and a file name are ignored", {"-reverse", "-qwindowtitle", "Foo", "report.txt"},
     {kOffscreen}, false, false, Ends::RunsUntilKilled, "", RegState::Nothing, true},
};
// clang-format on

TEST_F(ProgramTest, StartsAndEndsAsItsCommandLineSays)
{
    for (const ProgramRow& row : kPrograms) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(dir_.path() + "/strivo");
        if (row.registeredBefore) {
            const Outcome pre = RunProgram({"/RegServer"}, {}, ErrFile(), std::chrono::seconds(20));
            if (State() != RegState::Registered) {
                ADD_FAILURE() << "could not register first: " << pre.err;
                continue;
            }
        }
        if (row.storeFolderIsAFile) regtest::WriteBytes(dir_.path() + "/strivo", "not a folder");

        std::vector<std::string> env = row.env;
        env.push_back("XDG_DATA_HOME=" + dir_.path());
        env.push_back("XDG_RUNTIME_DIR=" + dir_.path());
        const bool staysUp = row.ends == Ends::RunsUntilSigterm || row.ends == Ends::RunsUntilKilled;
        // A program that should end by itself gets long enough for a slow
        // (sanitizer) build; one that should stay up is judged after a while.
        const Outcome o =
            RunProgram(row.args, env, ErrFile(), staysUp ? std::chrono::milliseconds(2500) : std::chrono::seconds(20));

        EXPECT_EQ(o.stillRunning, staysUp) << "status " << o.status << ", stderr: " << o.err;
        switch (row.ends) {
        case Ends::ExitsZero:
        case Ends::RunsUntilSigterm:
            EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << "status " << o.status << ": " << o.err;
            break;
        case Ends::ExitsOne:
            EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 1) << "status " << o.status << ": " << o.err;
            break;
        case Ends::RunsUntilKilled:
            EXPECT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == SIGTERM)
                << "status " << o.status << ": " << o.err;
            break;
        }
        EXPECT_NE(o.err.find(row.errHas), std::string::npos) << o.err;
        if (row.storeFolderIsAFile) {
            EXPECT_EQ(regtest::ReadBytes(dir_.path() + "/strivo"), "not a folder");
            continue;
        }
        EXPECT_EQ(State(), row.after) << "got " << apptest::Name(State());
        std::optional<opos::DeviceEntry> entry;
        EXPECT_TRUE(opos::DeviceEntries().Find(opos::kDefaultLogicalName, entry).ok);
        EXPECT_EQ(entry.has_value(), row.defaultDeviceAfter);
        if (entry) {
            EXPECT_EQ(entry->service, opos::kSimulatedServiceName);
        }
    }
}

// A device entry that exists is never replaced by the first-start default.
TEST_F(ProgramTest, ConsoleKeepsAnExistingDeviceEntry)
{
    opos::DeviceEntry serial{opos::kDefaultLogicalName, "Strivo.SerialMSR", {{"Port", "/dev/ttyACM7"}}};
    ASSERT_TRUE(opos::DeviceEntries().Set(serial).ok);
    const Outcome o = RunProgram({}, {kOffscreen, "XDG_DATA_HOME=" + dir_.path(), "XDG_RUNTIME_DIR=" + dir_.path()},
                                 ErrFile(), std::chrono::milliseconds(2500));
    EXPECT_TRUE(o.stillRunning) << o.err;
    std::optional<opos::DeviceEntry> entry;
    ASSERT_TRUE(opos::DeviceEntries().Find(opos::kDefaultLogicalName, entry).ok);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->service, "Strivo.SerialMSR");
    EXPECT_EQ(entry->settings.at("Port"), "/dev/ttyACM7");
}

#else

TEST(ProgramTest, NeedsTheProgram)
{
    GTEST_SKIP() << "STRIVO_BINARY (the path of the built program) is not defined for this test";
}

#endif

}  // namespace
