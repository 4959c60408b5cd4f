// Saving the report file: the file is either the complete new report or the
// old file untouched, a file that a rename cannot serve is rewritten in place
// (keeping its links, owner and mode), and every failure is classified for the
// operator's message (which names the path).
#include "console/window/report_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using consoletest::Listing;
using consoletest::ReadFile;
using consoletest::SmallTmpfs;
using consoletest::TempDir;
using consoletest::WriteFile;
using report_file::Failure;
using report_file::Method;

constexpr uid_t kNobody = 65534;

struct stat Stat(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Runs save with file access as the unprivileged user "nobody" when asked and
// the test runs as root, for whom permission bits would not apply; on this
// thread only. An ordinary user saves as itself.
template <class F>
report_file::Result SaveAs(bool asNobody, F save)
{
    const bool root = asNobody && ::geteuid() == 0;
    if (root) {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
    }
    const report_file::Result result = save();
    if (root) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    return result;
}

mode_t Umask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

TEST(ReportFile, WritesExactBytesNewAndOverwriteAndEmpty)
{
    TempDir dir;
    const std::string path = dir / "r.txt";
    const std::string report = "10:00:00\tOpen:\tSucceeded!\r\n\x01\xff\r\n";

    ASSERT_TRUE(report_file::Save(path, report).ok());
    EXPECT_EQ(ReadFile(path), report);

    WriteFile(path, std::string(5000, 'x'));
    ASSERT_TRUE(report_file::Save(path, "short").ok());
    EXPECT_EQ(ReadFile(path), "short");

    ASSERT_TRUE(report_file::Save(path, "").ok());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(Listing(dir.path()), "r.txt\n") << "no temporary file may be left behind";
}

// One successful save: the file as it was, who saves, how the save must
// reach the file and what else must hold afterwards.
struct SaveRow {
    const char* name;
    bool needsRoot;                                // the set-up gives a file to another user
    bool asNobody;                                 // saved with file access as another user than the owner
    std::function<std::string(TempDir&)> prepare;  // returns the path chosen
    Method method;
    std::function<void(TempDir&, const std::string& path, const std::string& report)> check;
};

TEST(ReportFile, SavesKeepLinksModeAndOwner)
{
    const SaveRow rows[] = {
        {"new file gets the mode of the file-creation mask", false, false, [](TempDir& d) { return d / "new.txt"; },
         Method::Replaced,
         [](TempDir&, const std::string& p, const std::string&) {
             EXPECT_EQ(Stat(p).st_mode & 07777, 0666 & ~Umask());
         }},
        {"longer file replaced by a shorter report", false, false,
         [](TempDir& d) {
             WriteFile(d / "r.txt", std::string(50000, 'x'));
             return d / "r.txt";
         },
         Method::Replaced, nullptr},
        {"mode 0600 kept", false, false,
         [](TempDir& d) {
             WriteFile(d / "r.txt", "old");
             ::chmod((d / "r.txt").c_str(), 0600);
             return d / "r.txt";
         },
         Method::Replaced,
         [](TempDir&, const std::string& p, const std::string&) { EXPECT_EQ(Stat(p).st_mode & 07777, 0600u); }},
        {"mode 0640 kept", false, false,
         [](TempDir& d) {
             WriteFile(d / "r.txt", "old");
             ::chmod((d / "r.txt").c_str(), 0640);
             return d / "r.txt";
         },
         Method::Replaced,
         [](TempDir&, const std::string& p, const std::string&) { EXPECT_EQ(Stat(p).st_mode & 07777, 0640u); }},
        {"symbolic link: its target receives the report", false, false,
         [](TempDir& d) {
             WriteFile(d / "target.txt", "old");
             ::chmod((d / "target.txt").c_str(), 0640);
             std::filesystem::create_symlink(d / "target.txt", d / "link.txt");
             return d / "link.txt";
         },
         Method::Replaced,
         [](TempDir& d, const std::string& p, const std::string& report) {
             EXPECT_TRUE(std::filesystem::is_symlink(p));
             EXPECT_EQ(ReadFile(d / "target.txt"), report);
             EXPECT_EQ(Stat(d / "target.txt").st_mode & 07777, 0640u);
         }},
        {"writable file in a read-only folder is written in place", false, true,
         [](TempDir& d) {
             WriteFile(d / "r.txt", std::string(100, 'o'));
             ::chmod((d / "r.txt").c_str(), 0666);
             ::chmod(d.path().c_str(), 0555);
             return d / "r.txt";
         },
         Method::InPlace,
         [](TempDir&, const std::string& p, const std::string&) {
             const struct stat st = Stat(p);
             EXPECT_EQ(st.st_mode & 07777, 0666u);
             EXPECT_EQ(st.st_uid, ::geteuid());
         }},
        {"hard link: the other name sees the new text", false, false,
         [](TempDir& d) {
             WriteFile(d / "r.txt", "old text");
             std::filesystem::create_hard_link(d / "r.txt", d / "other.txt");
             return d / "r.txt";
         },
         Method::InPlace,
         [](TempDir& d, const std::string& p, const std::string& report) {
             EXPECT_EQ(ReadFile(d / "other.txt"), report);
             EXPECT_EQ(Stat(p).st_ino, Stat(d / "other.txt").st_ino);
             EXPECT_EQ(Stat(p).st_nlink, 2u);
         }},
        {"another user's file replaced with its owner", true, false,
         [](TempDir& d) {
             WriteFile(d / "r.txt", "old");
             ::chmod((d / "r.txt").c_str(), 0640);
             EXPECT_EQ(::chown((d / "r.txt").c_str(), kNobody, kNobody), 0);
             return d / "r.txt";
         },
         Method::Replaced,
         [](TempDir&, const std::string& p, const std::string&) {
             const struct stat st = Stat(p);
             EXPECT_EQ(st.st_uid, kNobody);
             EXPECT_EQ(st.st_gid, kNobody);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
         }},
        {"owner that the saver cannot give: written in place", true, true,
         [](TempDir& d) {
             WriteFile(d / "r.txt", "old");
             ::chmod((d / "r.txt").c_str(), 0666);
             ::chmod(d.path().c_str(), 0777);
             return d / "r.txt";
         },
         Method::InPlace,
         [](TempDir&, const std::string& p, const std::string&) {
             const struct stat st = Stat(p);
             EXPECT_EQ(st.st_uid, 0u);
             EXPECT_EQ(st.st_mode & 07777, 0666u);
         }},
    };

    const std::string report = "10:00:00\tOpen:\tSucceeded!\r\n" + std::string(3000, 'r') + "\r\n";
    for (const SaveRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && ::geteuid() != 0) {
            std::printf("[ SKIPPED  ] row \"%s\": giving a file to another user needs root\n", row.name);
            continue;
        }
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);  // so that another user can reach it
        const std::string path = row.prepare(dir);
        const bool existed = std::filesystem::exists(path);
        const std::string listing = Listing(dir.path());

        Method method = Method::Replaced;
        const auto result =
            SaveAs(row.asNobody, [&] { return report_file::Save(path, report, report_file::SystemIo(), &method); });
        EXPECT_TRUE(result.ok()) << report_file::FailureMessage(result, path);
        EXPECT_EQ(method, row.method);
        EXPECT_EQ(ReadFile(path), report);
        if (existed) {
            EXPECT_EQ(Listing(dir.path()), listing) << "no temporary file may be left behind";
        }
        if (row.check) {
            row.check(dir, path, report);
        }
        ::chmod(dir.path().c_str(), 0700);
    }
}

// One failing save: how the path is prepared, what kind of failure it must
// be and which message the operator sees.
struct FailureRow {
    const char* name;
    std::function<bool(TempDir&, std::string& path)> prepare;  // false: skip
    Failure failure;
    const char* messageFormat;  // %1 = the path
    bool asNobody = false;      // saved with file access as another user than the owner
};

std::string Expand(std::string format, const std::string& path)
{
    const auto pos = format.find("%1");
    format.replace(pos, 2, path);
    return format;
}

TEST(ReportFile, FailuresLeaveOldFileAndNameFileAndFailure)
{
    SmallTmpfs full("size=64k");
    SmallTmpfs ro("size=64k");

    const FailureRow rows[] = {
        {"parent is a regular file",
         [](TempDir& d, std::string& p) {
             WriteFile(d / "plain", "x");
             p = d / "plain/report.txt";
             return true;
         },
         Failure::BadPath, "%1 contains an invalid path."},
        {"missing folder",
         [](TempDir& d, std::string& p) {
             p = d / "missing/report.txt";
             return true;
         },
         Failure::BadPath, "%1 contains an invalid path."},
        {"target is a folder",
         [](TempDir& d, std::string& p) {
             std::filesystem::create_directory(d / "folder.txt");
             p = d / "folder.txt";
             return true;
         },
         Failure::AccessDenied, "Access to %1 was denied."},
        {"read-only file system",
         [&ro](TempDir&, std::string& p) {
             if (!ro.mounted()) {
                 return false;
             }
             p = ro / "report.txt";
             WriteFile(p, "old bytes");
             return ro.MakeReadOnly();
         },
         Failure::AccessDenied, "Access to %1 was denied."},
        {"disk full",
         [&full](TempDir&, std::string& p) {
             if (!full.mounted()) {
                 return false;
             }
             p = full / "report.txt";
             WriteFile(p, "old bytes");
             WriteFile(full / "filler", std::string(40 * 1024, 'f'));
             return true;
         },
         Failure::DiskFull, "Disk full while accessing %1."},
        {"disk full, file with two names (rewritten in place)",
         [&full](TempDir&, std::string& p) {
             if (!full.mounted()) {
                 return false;
             }
             p = full / "linked.txt";
             WriteFile(p, "old bytes");
             std::filesystem::create_hard_link(p, full / "other.txt");
             return true;
         },
         Failure::DiskFull, "Disk full while accessing %1."},
        {"file without write permission in a folder open to all",
         [](TempDir& d, std::string& p) {
             p = d / "report.txt";
             WriteFile(p, "old bytes");
             ::chmod(p.c_str(), 0444);
             ::chmod(d.path().c_str(), 0777);
             return true;
         },
         Failure::AccessDenied, "Access to %1 was denied.", true},
        {"new file in a read-only folder",
         [](TempDir& d, std::string& p) {
             p = d / "report.txt";
             ::chmod(d.path().c_str(), 0555);
             return true;
         },
         Failure::AccessDenied, "Access to %1 was denied.", true},
    };

    const std::string report(32 * 1024, 'r');
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);  // so that another user can reach it
        std::string path;
        if (!row.prepare(dir, path)) {
            std::printf("[ SKIPPED  ] row \"%s\": cannot mount a tmpfs here\n", row.name);
            continue;
        }
        const bool existed = std::filesystem::is_regular_file(path);
        const std::string before = existed ? ReadFile(path) : std::string();
        const auto folder = std::filesystem::path(path).parent_path();
        const std::string listing = Listing(folder);

        const auto result = SaveAs(row.asNobody, [&] { return report_file::Save(path, report); });
        EXPECT_EQ(result.failure, row.failure) << "errno " << result.error;
        EXPECT_EQ(report_file::FailureMessage(result, path), Expand(row.messageFormat, path));
        if (existed) {
            EXPECT_EQ(ReadFile(path), before);
            if (Stat(path).st_nlink > 1) {
                EXPECT_EQ(ReadFile((folder / "other.txt").string()), before);
            }
        }
        EXPECT_EQ(Listing(folder), listing) << "no temporary file may be left behind";
        ::chmod(dir.path().c_str(), 0700);
    }
}

TEST(ReportFile, FileSizeLimitCountsAsDiskFull)
{
    // A file-size limit below the report stops the write part-way, whether
    // the report goes to a temporary file or into the file itself.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two names: rewritten in place" : "one name: replaced");
        TempDir dir;
        const std::string path = dir / "report.txt";
        WriteFile(path, "old bytes");
        if (linked) {
            std::filesystem::create_hard_link(path, dir / "other.txt");
        }
        const std::string listing = Listing(dir.path());

        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto result = report_file::Save(path, std::string(8192, 'r'));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        EXPECT_EQ(result.failure, Failure::DiskFull) << "errno " << result.error;
        EXPECT_EQ(report_file::FailureMessage(result, path), "Disk full while accessing " + path + ".");
        EXPECT_EQ(ReadFile(path), "old bytes");
        EXPECT_EQ(Listing(dir.path()), listing);
        if (linked) {
            EXPECT_EQ(ReadFile(dir / "other.txt"), "old bytes");
        }
    }
}

// Disk calls that fail once, as a full disk or a failing device would: the
// write that goes past failAfter bytes (after writing up to there), or the
// first flush. Later calls work, so the old content can be put back.
struct FaultyDisk {
    std::size_t failAfter = SIZE_MAX;
    int writeError = ENOSPC;
    bool failFlush = false;
    bool fired = false;
    std::size_t written = 0;

    report_file::Io Io()
    {
        return {
            [this](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
                if (!fired && written + size > failAfter) {
                    if (written == failAfter) {
                        fired = true;
                        errno = writeError;
                        return -1;
                    }
                    size = failAfter - written;
                }
                const ssize_t n = ::pwrite(fd, data, size, offset);
                written += n > 0 ? static_cast<std::size_t>(n) : 0;
                return n;
            },
            [this](int fd) {
                if (failFlush && !fired) {
                    fired = true;
                    errno = EIO;
                    return -1;
                }
                return ::fsync(fd);
            },
        };
    }
};

// One save that fails in the middle: the file as it was, the fault, and the
// failure the operator is told of.
struct FaultRow {
    const char* name;
    bool asNobody;
    std::function<std::string(TempDir&)> prepare;  // returns the path chosen
    std::size_t reportSize;
    FaultyDisk disk;
    Failure failure;
};

std::string Linked(TempDir& d, const std::string& old)
{
    WriteFile(d / "r.txt", old);
    std::filesystem::create_hard_link(d / "r.txt", d / "other.txt");
    return d / "r.txt";
}

TEST(ReportFile, FailedWriteOrFlushLeavesTheOldContent)
{
    const std::string old(20000, 'o');
    const auto single = [&old](TempDir& d) {
        WriteFile(d / "r.txt", old);
        return d / "r.txt";
    };
    const auto linked = [&old](TempDir& d) { return Linked(d, old); };
    const auto readOnlyFolder = [&old](TempDir& d) {
        WriteFile(d / "r.txt", old);
        ::chmod((d / "r.txt").c_str(), 0666);
        ::chmod(d.path().c_str(), 0555);
        return d / "r.txt";
    };
    // clang-format off
    const FaultRow rows[] = {
        {"new file: write fails part-way", false, [](TempDir& d) { return d / "new.txt"; }, 50000,
         {.failAfter = 4096}, Failure::DiskFull},
        {"replaced: write fails part-way", false, single, 50000, {.failAfter = 4096}, Failure::DiskFull},
        {"replaced: flush fails", false, single, 50000, {.failFlush = true}, Failure::Other},
        {"two names: longer report, write fails past the old length", false, linked, 50000,
         {.failAfter = 30000}, Failure::DiskFull},
        {"two names: write fails at once", false, linked, 50000, {.failAfter = 0, .writeError = EIO},
         Failure::Other},
        {"two names: shorter report, flush fails", false, linked, 100, {.failFlush = true}, Failure::Other},
        {"read-only folder: write fails part-way", true, readOnlyFolder, 50000, {.failAfter = 10000},
         Failure::DiskFull},
        {"read-only folder: shorter report, flush fails", true, readOnlyFolder, 100, {.failFlush = true},
         Failure::Other},
    };
    // clang-format on
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);  // so that another user can reach it
        const std::string path = row.prepare(dir);
        const bool existed = std::filesystem::exists(path);
        const std::string listing = Listing(dir.path());
        FaultyDisk disk = row.disk;

        const auto result =
            SaveAs(row.asNobody, [&] { return report_file::Save(path, std::string(row.reportSize, 'n'), disk.Io()); });
        EXPECT_EQ(result.failure, row.failure) << "errno " << result.error;
        EXPECT_TRUE(disk.fired) << "the fault was never reached";
        EXPECT_EQ(Listing(dir.path()), listing) << "no temporary file may be left behind";
        if (existed) {
            EXPECT_EQ(ReadFile(path), old);
            if (std::filesystem::exists(dir / "other.txt")) {
                EXPECT_EQ(ReadFile(dir / "other.txt"), old);
                EXPECT_EQ(Stat(path).st_ino, Stat(dir / "other.txt").st_ino);
            }
        }
        ::chmod(dir.path().c_str(), 0700);
    }
}

// ---- Symbolic links --------------------------------------------------------

// Who owns the shared folder a link is planted in, and how open it is.
enum class SharedFolder {
    StickyForAll,       // 01777 and another user's, as /tmp
    StickyOfLinkOwner,  // 01777 and the link owner's own
    WritableForAll,     // 0777 without the sticky bit
    LinkOwnersOnly,     // 0755 and the link owner's
};

// Where a planted link may lead the report: the kernel's protected_symlinks
// rule, which the save applies itself. The report would land on the
// operator's own file (think of ~/.profile) through the link.
struct LinkRow {
    const char* name;
    bool operatorsLink;  // the link is the operator's (else a third user's)
    SharedFolder folder;
    bool throughSecondLink;  // the link leads to a third user's link beside it, which leads on
    bool followed;
};

const LinkRow kLinkRows[] = {
    {"operator's link in a sticky folder open to all", true, SharedFolder::StickyForAll, false, true},
    {"another user's link in a sticky folder open to all", false, SharedFolder::StickyForAll, false, false},
    {"another user's link in that user's own sticky folder", false, SharedFolder::StickyOfLinkOwner, false, true},
    {"another user's link in a folder open to all, not sticky", false, SharedFolder::WritableForAll, false, true},
    {"another user's link in a folder only that user writes", false, SharedFolder::LinkOwnersOnly, false, true},
    {"operator's link on to another user's link, sticky folder", true, SharedFolder::StickyForAll, true, false},
};

constexpr uid_t kThirdUser = 4242;  // neither the operator nor the folder's owner

// How a message names a user: by name and ID, or by ID alone.
std::string OwnerText(uid_t uid)
{
    const struct passwd* pw = ::getpwuid(uid);
    return pw != nullptr ? std::string(pw->pw_name) + " (user ID " + std::to_string(uid) + ")"
                         : "user ID " + std::to_string(uid);
}

TEST(ReportFile, LinksAreFollowedOnlyWhereTheKernelWouldFollowThem)
{
    // Run as root, the operator saves as "nobody" and root owns the shared
    // folders; an ordinary user can give nothing away, so the rows that
    // need a third user's link or folder are skipped.
    const bool root = ::geteuid() == 0;
    const uid_t operatorUid = root ? kNobody : ::geteuid();
    const std::string report = "10:00:00\tOpen:\tSucceeded!\r\n";
    for (const LinkRow& row : kLinkRows) {
        SCOPED_TRACE(row.name);
        const bool needsThirdUser = !row.operatorsLink || row.throughSecondLink ||
                                    row.folder == SharedFolder::StickyOfLinkOwner ||
                                    row.folder == SharedFolder::LinkOwnersOnly;
        if (needsThirdUser && !root) {
            std::printf("[ SKIPPED  ] row \"%s\": a link of another user needs root\n", row.name);
            continue;
        }
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        // The operator's own file, in the operator's own folder.
        const std::string home = dir / "home";
        std::filesystem::create_directory(home);
        const std::string profile = home + "/.profile";
        WriteFile(profile, "export PATH\n");
        ASSERT_EQ(::chown(home.c_str(), operatorUid, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chown(profile.c_str(), operatorUid, static_cast<gid_t>(-1)), 0);
        ::chmod(profile.c_str(), 0644);
        // The shared folder and the link planted in it.
        const uid_t linkOwner = row.operatorsLink ? operatorUid : kThirdUser;
        const std::string shared = dir / "shared";
        std::filesystem::create_directory(shared);
        const bool ofLinkOwner =
            row.folder == SharedFolder::StickyOfLinkOwner || row.folder == SharedFolder::LinkOwnersOnly;
        ASSERT_EQ(::chown(shared.c_str(), ofLinkOwner ? linkOwner : ::geteuid(), static_cast<gid_t>(-1)), 0);
        const mode_t modes[] = {01777, 01777, 0777, 0755};
        ::chmod(shared.c_str(), modes[static_cast<int>(row.folder)]);
        const std::string link = shared + "/Strivo.txt";
        std::string refusedLink = link;
        if (row.throughSecondLink) {
            refusedLink = shared + "/next";
            std::filesystem::create_symlink(profile, refusedLink);
            ASSERT_EQ(::lchown(refusedLink.c_str(), kThirdUser, static_cast<gid_t>(-1)), 0);
            std::filesystem::create_symlink("next", link);
        } else {
            std::filesystem::create_symlink(profile, link);
        }
        ASSERT_EQ(::lchown(link.c_str(), linkOwner, static_cast<gid_t>(-1)), 0);
        const std::string listing = Listing(shared);

        const auto result = SaveAs(true, [&] { return report_file::Save(link, report); });
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(Listing(shared), listing) << "nothing is made in the shared folder";
        if (row.followed) {
            EXPECT_TRUE(result.ok()) << report_file::FailureMessage(result, link);
            EXPECT_EQ(ReadFile(profile), report);
        } else {
            EXPECT_EQ(result.failure, Failure::UntrustedLink);
            EXPECT_EQ(ReadFile(profile), "export PATH\n");
            EXPECT_EQ(report_file::FailureMessage(result, link),
                      "The report was not saved: " + refusedLink + " is a symbolic link that belongs to " +
                          OwnerText(kThirdUser) +
                          ", in a folder that anyone may write to. Links there are followed only when they are "
                          "your own, so that nobody can lead your report over another file. Choose another name.");
        }
        ::chmod(shared.c_str(), 0700);
    }
}

}  // namespace
