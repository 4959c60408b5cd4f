// strivo-devices run as a person runs it: exit codes, messages, and what it
// leaves in the registry store when a setting is refused.
#include "strivo-msr/control/control_fixture.h"

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace opostest {
namespace {

using DevicesToolTest = OposTest;

struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the tool with the fixture's registry folder (inherited environment).
Outcome RunTool(const std::vector<std::string>& args)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        std::string tool = STRIVO_DEVICES_TOOL;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    Outcome out;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST_F(DevicesToolTest, BadSettingsAreRefusedWhenWrittenWithTheAllowedValues)
{
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // clang-format off
    const Row rows[] = {
        {"baud not a number", {"set", "Dev", "Strivo.SerialMSR", "Port=/dev/ttyS0", "Baud=abc"}, 2,
         "Strivo.SerialMSR: Baud \"abc\" is not a speed the service sets; use 1200, 2400, 4800, 9600, 19200, "
         "38400, 57600 or 115200; nothing was written"},
        {"misspelt setting", {"set", "Dev", "Strivo.SerialMSR", "Port=/dev/ttyS0", "Speed=9600"}, 2,
         "the settings are Port, Baud, DataBits, Parity, StopBits, Terminator, TrackTerminator, LrcAfterEtx, "
         "Preamble and Postamble"},
        {"framing value", {"set", "Dev", "Strivo.SerialMSR", "Port=/dev/ttyS0", "Terminator=ETX"}, 2,
         "Strivo.SerialMSR: Terminator \"ETX\" must be CR, LF, CRLF or None; nothing was written"},
        {"wedge framing value", {"set", "Dev", "Strivo.WedgeMSR", "Device=/dev/input/event0", "TrackTerminator=2"},
         2, "Strivo.WedgeMSR: TrackTerminator \"2\" must be Auto, Yes or No; nothing was written"},
        {"no port", {"set", "Dev", "Strivo.SerialMSR", "Baud=9600"}, 2, "no Port is set"},
        {"setting given twice", {"set", "Dev", "Strivo.SerialMSR", "Port=a", "Port=b"}, 2, "given twice"},
        {"wedge layout", {"set", "Dev", "Strivo.WedgeMSR", "Device=/dev/input/event0", "Layout=xx"}, 2,
         "Strivo.WedgeMSR: Layout \"xx\" is not a keyboard layout of this system's keymaps"},
        {"wedge variant", {"set", "Dev", "Strivo.WedgeMSR", "Device=/dev/input/event0", "Layout=fr", "Variant=xx"}, 2,
         "Strivo.WedgeMSR: Variant \"xx\" is not a variant of the keyboard layout fr"},
        {"simulated with a setting", {"set", "Dev", "Strivo.SimulatedMSR", "Port=x"}, 2, "unknown setting \"Port\""},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome o = RunTool(row.args);
        EXPECT_EQ(o.exitCode, row.exitCode) << o.output;
        EXPECT_NE(o.output.find(row.says), std::string::npos) << o.output;
        std::optional<opos::DeviceEntry> entry;
        ASSERT_TRUE(opos::DeviceEntries().Find("Dev", entry).ok);
        EXPECT_FALSE(entry.has_value()) << "nothing is written";
    }

    const Outcome good = RunTool({"set", "Dev", "Strivo.SerialMSR", "Port=/dev/ttyS0", "Baud=19200"});
    EXPECT_EQ(good.exitCode, 0) << good.output;
    std::optional<opos::DeviceEntry> entry;
    ASSERT_TRUE(opos::DeviceEntries().Find("Dev", entry).ok);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->settings, (opos::ServiceSettings{{"Baud", "19200"}, {"Port", "/dev/ttyS0"}}));

    // A bad replacement leaves the entry as it was.
    EXPECT_EQ(RunTool({"set", "Dev", "Strivo.SerialMSR", "Port=/dev/ttyS0", "Parity=Q"}).exitCode, 2);
    ASSERT_TRUE(opos::DeviceEntries().Find("Dev", entry).ok);
    EXPECT_EQ(entry->settings.at("Baud"), "19200");
}

TEST_F(DevicesToolTest, DamagedStoreIsNamedWithItsLine)
{
    const std::string path = reg::Store::DefaultPath();
    {
        std::ofstream out(path, std::ios::trunc);
        out << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n";
    }
    const Outcome o = RunTool({"list"});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.output.find("registry file " + path + ", line 3"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace opostest
