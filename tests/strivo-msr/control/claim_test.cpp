// The claim across processes: the lock file, its timeout, and a claim held
// by another process that is given up when that process dies.
#include "strivo-msr/control/control_fixture.h"

#include "control/claim_folder.h"
#include "control/sha256.h"
#include "strivo/msr/claim_lock.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace opostest {
namespace {

using ClaimTest = OposTest;

TEST_F(ClaimTest, LockLivesUnderTheRuntimeFolder)
{
    const std::filesystem::path folder = dir_ / "run" / "strivo";
    struct Row {
        std::string name;
        std::string file;
    };
    const Row rows[] = {
        {"QuellorUSBMiniMSR", "QuellorUSBMiniMSR.claim"},
        {"a_b", "a_b.claim"},
        {"a/b c", "a%2Fb%20c.claim"},
        {"a%2Fb", "a%252Fb.claim"},
        {"..", "%2E..claim"},
        {".hidden", "%2Ehidden.claim"},
        {"v1.2", "v1.2.claim"},
        {"\xC3\xA9", "%C3%A9.claim"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(opos::ClaimLock::PathFor(row.name), (folder / row.file).string()) << row.name;
    }
    // Without XDG_RUNTIME_DIR, never in a folder of /tmp that another user
    // could make first.
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_NE(opos::ClaimLock::PathFor("X").rfind("/tmp/", 0), 0u) << opos::ClaimLock::PathFor("X");
}

// The folder of the claims as XDG_RUNTIME_DIR, the user's runtime folder
// under /run/user and the home folder give it (a scratch stand-in for
// /run/user here).
TEST_F(ClaimTest, ClaimFolderIsOneNoOtherUserCanMakeFirst)
{
    const uid_t me = ::geteuid();
    const std::string runUser = (dir_ / "run-user").string();
    const std::string session = runUser + "/" + std::to_string(me);
    const std::string home = (dir_ / "home").string();
    struct Row {
        const char* what;
        const char* runtimeDir;
        std::function<bool()> prepare;  // false: the row needs root
        std::string folder;
    };
    const std::string runtime = (dir_ / "xdg").string();
    const Row rows[] = {
        {"XDG_RUNTIME_DIR set", runtime.c_str(), [] { return true; }, runtime + "/strivo"},
        {"XDG_RUNTIME_DIR relative: ignored", "xdg", [] { return true; }, home + "/.cache/strivo/claims"},
        {"unset, the user's private runtime folder", nullptr, [&] { return ::mkdir(session.c_str(), 0700) == 0; },
         session + "/strivo"},
        {"unset, no runtime folder of the user", nullptr, [] { return true; }, home + "/.cache/strivo/claims"},
        {"unset, the runtime folder open to its group", nullptr,
         [&] { return ::mkdir(session.c_str(), 0700) == 0 && ::chmod(session.c_str(), 0770) == 0; },
         home + "/.cache/strivo/claims"},
        {"unset, the runtime folder another user's", nullptr,
         [&] { return me == 0 && ::mkdir(session.c_str(), 0700) == 0 && ::chown(session.c_str(), 4242, 4242) == 0; },
         home + "/.cache/strivo/claims"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(runUser);
        std::filesystem::create_directory(runUser);
        if (!row.prepare()) {
            std::printf("[ SKIPPED  ] row \"%s\": giving a folder to another user needs root\n", row.what);
            continue;
        }
        opos::ClaimPlaces places;
        places.runtimeDir = row.runtimeDir;
        places.runUser = runUser;
        places.uid = me;
        places.home = home;
        EXPECT_EQ(opos::ClaimFolder(places), row.folder);
    }
}

// The folder of the claims made first by another user, or open to others:
// Claim fails, and the control says why on its diagnostics, naming the
// folder and what is wrong with it. Once the folder is the user's own and
// private again, the claim goes through.
TEST_F(ClaimTest, ClaimFolderTakenByAnotherUserFailsTheClaimAndSaysWhy)
{
    const std::filesystem::path folder = dir_ / "run" / "strivo";
    struct Row {
        const char* what;
        bool needsRoot;
        std::function<void()> spoil;
        const char* reason;
    };
    const Row rows[] = {
        {"another user's folder", true, [&] { ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0); },
         "it belongs to user ID 4242"},
        {"a folder others may write to", false, [&] { ::chmod(folder.c_str(), 0777); }, "others may write to it"},
    };
    ASSERT_EQ(c.Open(), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && ::geteuid() != 0) {
            std::printf("[ SKIPPED  ] row \"%s\": giving a folder to another user needs root\n", row.what);
            continue;
        }
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        row.spoil();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.Claim(0), OPOS_E_FAILURE);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot claim: " + folder.string() + " is not a private folder of this user (" +
                            row.reason + ")"),
                  std::string::npos)
            << said;
        ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(c.Claim(0), 0);
        EXPECT_EQ(c.Call(msrdisp::ReleaseDevice), 0);
    }
}

// Lock names never collide, whatever the logical names hold, and names of
// any length give a file name the file system takes.
TEST_F(ClaimTest, DistinctNamesNeverShareALockAndAnyLengthWorks)
{
    const std::string longA(300, 'A');
    const std::string longB = std::string(299, 'A') + "B";
    const std::string longEscaped(120, '/');
    // clang-format off
    const std::vector<std::string> names = {"a/b", "a_b", "a b", "a%2Fb", "a%2fb", "A/B", longA, longB,
                                            longEscaped, longEscaped + "x", std::string(5000, 'z')};
    // clang-format on
    std::set<std::string> paths;
    for (const std::string& name : names) {
        const std::string path = opos::ClaimLock::PathFor(name);
        const std::string file = std::filesystem::path(path).filename().string();
        EXPECT_LE(file.size(), 255U) << name.size();
        EXPECT_TRUE(paths.insert(path).second) << "shared lock file " << path;
    }
    // A long name keeps a readable beginning, then '~' and the SHA-256 of the whole name.
    EXPECT_EQ(std::filesystem::path(opos::ClaimLock::PathFor(longA)).filename().string(),
              std::string(64, 'A') + "~" + opos::Sha256Hex(longA) + ".claim");
    // An escape is never cut in two: 120 '/' encode to "%2F" x 120, of which 21 whole ones are kept.
    std::string escapes;
    for (int i = 0; i < 21; ++i) {
        escapes += "%2F";
    }
    EXPECT_EQ(std::filesystem::path(opos::ClaimLock::PathFor(longEscaped)).filename().string(),
              escapes + "~" + opos::Sha256Hex(longEscaped) + ".claim");

    // Every one of them is held at once, each by its own lock.
    std::vector<std::unique_ptr<opos::ClaimLock>> locks;
    for (const std::string& name : names) {
        locks.push_back(std::make_unique<opos::ClaimLock>(name));
        EXPECT_EQ(locks.back()->Acquire(0), opos::ClaimLock::Result::Acquired)
            << name.size() << ": " << locks.back()->error();
    }
}

// Through the control: two devices whose names differed only in a character
// outside letters and digits shared one claim, and a long name could be
// opened but not claimed.
TEST_F(ClaimTest, DevicesWithLookalikeOrLongNamesClaimEachTheirOwn)
{
    const std::string longName(300, 'L');
    for (const std::string name : {"a/b", "a_b", longName.c_str()}) {
        ASSERT_TRUE(opos::DeviceEntries().Set({name, opos::kSimulatedServiceName, {}}).ok) << name;
    }
    opos::MsrControl slash, underscore, longOne;
    Ctl s(slash), u(underscore), l(longOne);
    ASSERT_EQ(s.Open("a/b"), 0);
    ASSERT_EQ(u.Open("a_b"), 0);
    ASSERT_EQ(l.Open(longName), 0);
    EXPECT_EQ(s.Claim(0), 0);
    EXPECT_EQ(u.Claim(0), 0) << "a_b has a claim of its own";
    EXPECT_EQ(l.Claim(0), 0) << "a 300-character name can be claimed";

    // The same name still excludes a second claimer.
    opos::MsrControl second;
    Ctl s2(second);
    ASSERT_EQ(s2.Open(longName), 0);
    EXPECT_EQ(s2.Claim(0), OPOS_E_TIMEOUT);
}

// The published FIPS 180-4 examples, and lengths around the padding bounds.
TEST(Sha256Test, KnownDigests)
{
    const std::pair<std::string, const char*> rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Either side of the padding bounds: 55 bytes end in one block, 56 and 63 need two.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
    };
    for (const auto& [text, digest] : rows) {
        EXPECT_EQ(opos::Sha256Hex(text), digest) << text.size();
    }
}

TEST_F(ClaimTest, TwoLocksExcludeEachOtherAndTheTimeoutIsKept)
{
    opos::ClaimLock first("Dev");
    opos::ClaimLock second("Dev");
    ASSERT_EQ(first.Acquire(0), opos::ClaimLock::Result::Acquired);
    EXPECT_EQ(second.Acquire(0), opos::ClaimLock::Result::TimedOut);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Acquire(150), opos::ClaimLock::Result::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    first.Release();
    EXPECT_EQ(second.Acquire(0), opos::ClaimLock::Result::Acquired);
}

TEST_F(ClaimTest, WaitForeverGetsTheClaimWhenItIsGivenUp)
{
    auto first = std::make_unique<opos::ClaimLock>("Dev");
    ASSERT_EQ(first->Acquire(0), opos::ClaimLock::Result::Acquired);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first.reset();
    });
    opos::ClaimLock second("Dev");
    EXPECT_EQ(second.Acquire(-1), opos::ClaimLock::Result::Acquired);
    releaser.join();
}

TEST_F(ClaimTest, UnusableRuntimeFolderFailsTheClaim)
{
    ::setenv("XDG_RUNTIME_DIR", "/proc/strivo-no-such-folder", 1);
    opos::ClaimLock lock("Dev");
    EXPECT_EQ(lock.Acquire(0), opos::ClaimLock::Result::Failed);
    EXPECT_NE(lock.error().find("/proc/strivo-no-such-folder"), std::string::npos) << lock.error();
}

// A lock folder that another user could have made or can write to (under
// /tmp anyone can make it first) is refused with a reason, and so is a lock
// file that is a link.
TEST_F(ClaimTest, LockFolderOrFileThatOthersControlFailsTheClaim)
{
    const std::filesystem::path folder = dir_ / "run" / "strivo";
    const std::filesystem::path elsewhere = dir_ / "elsewhere";
    struct Row {
        const char* what;
        std::function<void()> make;
        const char* errorPart;
    };
    const Row rows[] = {
        {"folder writable by others",
         [&] {
             std::filesystem::create_directory(folder);
             ::chmod(folder.c_str(), 0777);
         },
         "is not a private folder"},
        {"folder is a link",
         [&] {
             std::filesystem::create_directory(elsewhere);
             ::chmod(elsewhere.c_str(), 0700);
             std::filesystem::create_directory_symlink(elsewhere, folder);
         },
         "is not a private folder"},
        {"lock file is a link",
         [&] {
             std::filesystem::create_directory(folder);
             ::chmod(folder.c_str(), 0700);
             std::filesystem::create_symlink(dir_ / "target", folder / "Dev.claim");
         },
         "cannot open"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(elsewhere);
        row.make();
        opos::ClaimLock lock("Dev");
        EXPECT_EQ(lock.Acquire(0), opos::ClaimLock::Result::Failed);
        EXPECT_NE(lock.error().find(row.errorPart), std::string::npos) << lock.error();
        EXPECT_FALSE(std::filesystem::exists(dir_ / "target")) << "the link was followed";
    }
    std::filesystem::remove_all(folder);
    opos::ClaimLock lock("Dev");
    EXPECT_EQ(lock.Acquire(0), opos::ClaimLock::Result::Acquired) << lock.error();
}

// A child process opens and claims the device with its own control; the
// parent's claim times out, and succeeds once the child has been killed.
TEST_F(ClaimTest, ClaimHeldByAnotherProcessIsGivenUpWhenItDies)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        char answer = 'n';
        {
            opos::MsrControl own;
            Ctl k(own);
            if (k.Open() == 0 && k.Claim(0) == 0) {
                answer = 'y';
            }
            if (::write(ready[1], &answer, 1) != 1) {
                ::_exit(3);
            }
            if (answer == 'y') {
                for (;;) {
                    ::pause();  // hold the claim until killed
                }
            }
        }
        ::_exit(2);
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y') << "the child could not claim";

    ASSERT_EQ(c.Open(), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.Claim(200), OPOS_E_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_FALSE(c.Bool(msrdisp::Claimed));

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(c.Claim(1000), 0);
    EXPECT_TRUE(c.Bool(msrdisp::Claimed));
}

}  // namespace
}  // namespace opostest
