// CheckHealth of each kind of reader service through the control, with the
// device claimed and enabled: every level with the reader there and with it
// gone (the simulated reader unplugged, the serial port hung up and its node
// removed, the wedge's input device gone) answers its result code and
// CheckHealthText.
#include "port_service_support.h"
#include "strivo-msr/control/control_fixture.h"

#include "readers/port_reader_service.h"
#include "readers/wedge_reader.h"
#include "strivo/msr/service_factory.h"

#include "support/pty_pair.h"

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <memory>
#include <mutex>

namespace opostest {
namespace {

using testsupport::PtyPair;

enum class Kind { Simulated, Serial, Wedge };

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Simulated:
        return "simulated";
    case Kind::Serial:
        return "serial";
    case Kind::Wedge:
        return "wedge";
    }
    return "?";
}

const char* LevelName(std::int32_t level)
{
    switch (level) {
    case OPOS_CH_INTERNAL:
        return "Internal";
    case OPOS_CH_EXTERNAL:
        return "External";
    default:
        return "Interactive";
    }
}

class CheckHealthTest : public OposTest {
protected:
    // A wedge service whose input device is a pipe: closing its write end
    // unplugs the reader.
    static constexpr const char* kPipeWedgeService = "Test.WedgeHealthOverPipe";
    static constexpr const char* kWedgeNode = "/dev/input/by-id/usb-Test-Health-event-kbd";

    void SetUp() override
    {
        OposTest::SetUp();
        opos::PortReaderService::SetReopenInterval(std::chrono::milliseconds(20));
        opos::WedgeDeviceOps ops;
        ops.open = [this](const std::string&, std::string& name, std::string& why) {
            std::lock_guard lock(mutex_);
            if (readEnd_ < 0) {
                why = "gone";
                return -1;
            }
            name = "Pipe Reader";
            const int fd = ::fcntl(readEnd_, F_DUPFD_CLOEXEC, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            return fd;
        };
        ops.probe = [](int, std::string&) { return true; };
        ops.grab = [](int, bool, std::string&) { return true; };
        opos::ServiceFactory::Instance().Register(kPipeWedgeService, [ops] { return opos::MakeWedgeService(ops); });
        ASSERT_TRUE(opos::DeviceEntries().Set({"WedgeReader", kPipeWedgeService, {{"Device", kWedgeNode}}}));
    }

    void TearDown() override
    {
        OposTest::TearDown();
        opos::ServiceFactory::Instance().Unregister(kPipeWedgeService);
        opos::PortReaderService::SetReopenInterval(std::chrono::milliseconds(1000));
        ClosePipe();
    }

    // Opens, claims and enables a device of the kind, with its reader
    // there; returns the port its health texts name ("" for the simulated
    // reader).
    std::string Start(Kind kind)
    {
        std::string logicalName = opos::kDefaultLogicalName;
        std::string port;
        if (kind == Kind::Serial) {
            pty_ = std::make_unique<PtyPair>();
            EXPECT_TRUE(pty_->ok()) << "no pseudo-terminal";
            // The port is a link, so that the reader can be taken away for
            // good (a new terminal may get the old one's number).
            port = (dir_ / "ttyReader").string();
            std::filesystem::remove(port);
            std::filesystem::create_symlink(pty_->slave(), port);
            logicalName = "SerialReader";
            EXPECT_TRUE(opos::DeviceEntries().Set({logicalName, strivo::msr::kSerialService, {{"Port", port}}}));
        } else if (kind == Kind::Wedge) {
            int fds[2];
            EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
            std::lock_guard lock(mutex_);
            readEnd_ = fds[0];
            writeEnd_ = fds[1];
            port = kWedgeNode;
            logicalName = "WedgeReader";
        }
        EXPECT_EQ(c.Open(logicalName), 0);
        EXPECT_EQ(c.Claim(), 0);
        EXPECT_EQ(c.Put(msrdisp::PowerNotify, OPOS_PN_ENABLED), 0);
        EXPECT_EQ(c.Enable(), 0);
        return port;
    }

    // Takes the reader away and waits until the control reports it gone.
    bool TakeAway(Kind kind, const std::string& port)
    {
        switch (kind) {
        case Kind::Simulated:
            reader->Unplug();
            break;
        case Kind::Serial:
            std::filesystem::remove(port);
            pty_->CloseMaster();
            break;
        case Kind::Wedge:
            ClosePipe();
            break;
        }
        // The services have PR_STANDARD: gone is OFF_OFFLINE.
        return WaitFor([&] { return c.I4(msrdisp::PowerState) == OPOS_PS_OFF_OFFLINE; });
    }

    void Finish()
    {
        EXPECT_EQ(c.Call(msrdisp::Close), 0);
        reader->Plug();
        pty_.reset();
        ClosePipe();
    }

    void ClosePipe()
    {
        std::lock_guard lock(mutex_);
        for (int* fd : {&readEnd_, &writeEnd_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    std::unique_ptr<PtyPair> pty_;
    std::mutex mutex_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

TEST_F(CheckHealthTest, EachLevelSaysWhetherTheReaderIsThere)
{
    struct Row {
        Kind kind;
        bool present;
        std::int32_t level;
        std::int32_t rc;
        std::string text;  // "{port}" stands for the port the device reads
    };
    const std::string notSupported =
        "Interactive HCheck: Not supported, swipe a card with the device enabled to test the reader";
    const std::vector<Row> rows = {
        {Kind::Simulated, true, OPOS_CH_INTERNAL, OPOS_SUCCESS, "Internal HCheck: Successful"},
        {Kind::Simulated, true, OPOS_CH_EXTERNAL, OPOS_SUCCESS, "External HCheck: Successful"},
        {Kind::Simulated, true, OPOS_CH_INTERACTIVE, OPOS_SUCCESS, "Interactive HCheck: Successful"},
        {Kind::Simulated, false, OPOS_CH_INTERNAL, OPOS_E_NOHARDWARE,
         "Internal HCheck: Failed, the reader is not connected"},
        {Kind::Simulated, false, OPOS_CH_EXTERNAL, OPOS_E_NOHARDWARE,
         "External HCheck: Failed, the reader is not connected"},
        {Kind::Simulated, false, OPOS_CH_INTERACTIVE, OPOS_E_NOHARDWARE,
         "Interactive HCheck: Failed, the reader is not connected"},

        {Kind::Serial, true, OPOS_CH_INTERNAL, OPOS_SUCCESS, "Internal HCheck: Successful"},
        {Kind::Serial, true, OPOS_CH_EXTERNAL, OPOS_SUCCESS,
         "External HCheck: Successful, {port} is open and readable"},
        {Kind::Serial, true, OPOS_CH_INTERACTIVE, OPOS_E_ILLEGAL, notSupported},
        {Kind::Serial, false, OPOS_CH_INTERNAL, OPOS_E_NOHARDWARE,
         "Internal HCheck: Failed, the reader on {port} is not connected"},
        {Kind::Serial, false, OPOS_CH_EXTERNAL, OPOS_E_NOHARDWARE,
         "External HCheck: Failed, the reader on {port} is not connected"},
        {Kind::Serial, false, OPOS_CH_INTERACTIVE, OPOS_E_ILLEGAL, notSupported},

        {Kind::Wedge, true, OPOS_CH_INTERNAL, OPOS_SUCCESS, "Internal HCheck: Successful"},
        {Kind::Wedge, true, OPOS_CH_EXTERNAL, OPOS_SUCCESS, "External HCheck: Successful, {port} is open and readable"},
        {Kind::Wedge, true, OPOS_CH_INTERACTIVE, OPOS_E_ILLEGAL, notSupported},
        {Kind::Wedge, false, OPOS_CH_INTERNAL, OPOS_E_NOHARDWARE,
         "Internal HCheck: Failed, the reader on {port} is not connected"},
        {Kind::Wedge, false, OPOS_CH_EXTERNAL, OPOS_E_NOHARDWARE,
         "External HCheck: Failed, the reader on {port} is not connected"},
        {Kind::Wedge, false, OPOS_CH_INTERACTIVE, OPOS_E_ILLEGAL, notSupported},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(KindName(row.kind)) + (row.present ? ", reader there, " : ", reader gone, ") +
                     LevelName(row.level));
        testing::internal::CaptureStderr();
        const std::string port = Start(row.kind);
        const bool gone = row.present || TakeAway(row.kind, port);
        const std::int32_t rc = c.CheckHealth(row.level);
        const std::string text = c.Str(msrdisp::CheckHealthText);
        Finish();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(gone) << "the reader did not go: " << log;
        std::string want = row.text;
        if (const std::size_t at = want.find("{port}"); at != std::string::npos) {
            want.replace(at, 6, port);
        }
        EXPECT_EQ(rc, row.rc) << text;
        EXPECT_EQ(text, want);
    }
}

}  // namespace
}  // namespace opostest
