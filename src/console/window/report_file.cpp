// Saving the test report without ever losing the old file, and the
// messages of its failures.
#include "console/window/report_file.h"

#include <cstdio>

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace report_file {

namespace {

// The process's file-creation mask, read without changing it: umask() can
// only be read by setting it, which would race with any other thread that
// creates a file at that moment. Falls back to the common 022.
mode_t ProcessUmask()
{
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (f == nullptr) {
        return 022;
    }
    mode_t mask = 022;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777u);
            break;
        }
    }
    std::fclose(f);
    return mask;
}

Failure Classify(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return Failure::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::DiskFull;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return Failure::BadPath;
    default:
        return Failure::Other;
    }
}

Result Fail(int error) { return Result{Classify(error), error}; }

// The calling thread's file-system user ID, which the kernel checks links
// against: setfsuid() given an ID it cannot take changes nothing and
// answers the current one.
uid_t FileSystemUid() { return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))); }

// The kernel's protected_symlinks rule: a link is followed when it is the
// follower's own, when its folder is not both sticky and writable by
// everyone, or when the folder's owner owns the link too.
bool MayFollow(const struct stat& link, const struct stat& folder, uid_t follower)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return link.st_uid == follower || !shared || folder.st_uid == link.st_uid;
}

// Adds the components of path to todo, which is walked from its back.
void PushComponents(std::vector<std::string>& todo, const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
}

// The file the operator means. The save itself resolves the links on the
// path (the rename at the end would replace a link instead of writing
// through it), so it applies the kernel's rule to each link itself,
// whatever the system's setting: in a shared sticky folder such as /tmp
// only the operator's own links are followed, and another user's link
// there cannot lead the report over one of the operator's files.
Result ResolveTarget(const std::string& path, std::string& target)
{
    std::vector<std::string> todo;
    PushComponents(todo, path);
    // done never holds a link, so ".." in it is its folder's parent.
    std::string done = path.front() == '/' ? "" : ".";
    int links = 0;
    while (!todo.empty()) {
        const std::string part = todo.back();
        todo.pop_back();
        if (part == ".") {
            continue;
        }
        const std::string next = done + "/" + part;
        struct stat link {};
        struct stat folder {};
        if (::lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
            ::stat(done.empty() ? "/" : done.c_str(), &folder) != 0) {
            done = next;  // a missing part is for the save's own calls to report
            continue;
        }
        if (!MayFollow(link, folder, FileSystemUid())) {
            Result refused{Failure::UntrustedLink, EPERM};
            refused.link = next;
            refused.linkOwner = link.st_uid;
            return refused;
        }
        std::vector<char> buffer(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(next.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() || ++links > 40) {
            return Fail(n <= 0 ? ENOENT : ELOOP);
        }
        const std::string to(buffer.data(), static_cast<std::size_t>(n));
        if (to.front() == '/') {
            done.clear();
        }
        PushComponents(todo, to);
    }
    target = done.empty() ? "/" : done;
    return Result{};
}

// "name (user ID n)" for a user, or the number alone when it has no name.
std::string UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return std::string(found->pw_name) + " (user ID " + std::to_string(uid) + ")";
    }
    return "user ID " + std::to_string(uid);
}

// Closes fd and removes the temporary file.
void Discard(int fd, const std::string& tmp)
{
    if (fd >= 0) {
        ::close(fd);
    }
    ::unlink(tmp.c_str());
}

// Writes all of data at the start of fd. A write that takes no byte and
// gives no reason means the medium is full.
Result WriteAll(int fd, std::string_view data, const Io& io)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = io.pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno);
        }
        if (n == 0) {
            return Result{Failure::DiskFull, 0};
        }
        done += static_cast<std::size_t>(n);
    }
    return Result{};
}

// Flushes fd to the device. A file system that cannot flush (EINVAL, EROFS
// for some special ones) has nothing more to write.
Result Flush(int fd, const Io& io)
{
    if (io.fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        return Fail(errno);
    }
    return Result{};
}

// The whole content of fd, read from its start; false when it cannot be read.
bool ReadAll(int fd, std::string& out)
{
    out.clear();
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

// The outcome of trying the rename: a result, or "rewrite the file in place
// instead" when the rename cannot keep the file as it is (no new file may be
// made in the folder, or the old owner cannot be given to the new file).
struct Attempt {
    bool inPlace = false;
    Result result;
};

Attempt InPlaceInstead() { return Attempt{true, {}}; }
Attempt Done(Result result) { return Attempt{false, result}; }

// Writes data to a temporary file in the target's folder, with the old
// file's owner and mode (old == nullptr: a new file, with the mode that the
// file-creation mask gives), flushes it and renames it over the target.
Attempt Replace(const std::string& target, std::string_view data, const struct stat* old, const Io& io)
{
    const std::filesystem::path p(target);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    std::string hidden = ".";
    hidden += p.filename().string();
    hidden += ".XXXXXX";
    std::string tmp = (std::filesystem::path(folder) / hidden).string();
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        if (old != nullptr && IsPermissionError(errno)) {
            return InPlaceInstead();
        }
        return Done(Fail(errno));
    }
    tmp = name.data();

    if (old != nullptr) {
        // The owner first: a change of owner clears the set-ID bits that
        // the mode then puts back.
        struct stat mine {};
        if (::fstat(fd, &mine) != 0) {
            const int error = errno;
            Discard(fd, tmp);
            return Done(Fail(error));
        }
        if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            Discard(fd, tmp);
            return InPlaceInstead();
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0) {
            Discard(fd, tmp);
            return InPlaceInstead();
        }
    } else {
        ::fchmod(fd, 0666 & ~ProcessUmask());
    }

    Result result = WriteAll(fd, data, io);
    if (result.ok()) {
        result = Flush(fd, io);
    }
    if (!result.ok()) {
        Discard(fd, tmp);
        return Done(result);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        return Done(Fail(error));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        // A folder that lets files be made but not replaced (a sticky one,
        // and the old file someone else's).
        if (old != nullptr && IsPermissionError(error)) {
            return InPlaceInstead();
        }
        return Done(Fail(error));
    }
    return Done(Result{});
}

// Puts the old bytes back after a failed rewrite. Their blocks were the
// file's before, so this normally succeeds even on a full disk; if it does
// not, nothing more can be done and the first failure is what is reported.
void Restore(int fd, const std::string& old, const Io& io)
{
    if (WriteAll(fd, old, io).ok()) {
        ::ftruncate(fd, static_cast<off_t>(old.size()));
        io.fsync(fd);
    }
}

// Rewrites the existing file: its name, links, owner and mode stay. The old
// content is read first and kept until the new bytes are on the device.
Result RewriteInPlace(const std::string& target, std::string_view data, const Io& io)
{
    // Read and write: a file that cannot be read back cannot be restored
    // after a failed write, so it is not touched.
    // The target has no link left in it; one that appears now was put
    // there since, and is not followed.
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return Fail(errno);
    }
    std::string old;
    if (!ReadAll(fd, old)) {
        const int error = errno;
        ::close(fd);
        return Fail(error);
    }

    // Room for the longer new report is claimed before any old byte is
    // overwritten, so a full disk is found while the file is still intact.
    if (data.size() > old.size() && ::fallocate(fd, 0, 0, static_cast<off_t>(data.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        ::ftruncate(fd, static_cast<off_t>(old.size()));
        ::close(fd);
        return Fail(error);
    }

    Result result = WriteAll(fd, data, io);
    if (result.ok() && ::ftruncate(fd, static_cast<off_t>(data.size())) != 0) {
        result = Fail(errno);
    }
    if (result.ok()) {
        result = Flush(fd, io);
    }
    if (!result.ok()) {
        Restore(fd, old, io);
        ::close(fd);
        return result;
    }
    if (::close(fd) != 0) {
        return Fail(errno);
    }
    return Result{};
}

}  // namespace

const Io& SystemIo()
{
    static const Io io{
        [](int fd, const void* data, std::size_t size, off_t offset) { return ::pwrite(fd, data, size, offset); },
        [](int fd) { return ::fsync(fd); },
    };
    return io;
}

Result Save(const std::string& path, std::string_view data, const Io& io, Method* method)
{
    if (path.empty()) {
        return Result{Failure::BadPath, ENOENT};
    }
    std::string target;
    if (const Result resolved = ResolveTarget(path, target); !resolved.ok()) {
        return resolved;
    }

    struct stat st {};
    bool exists = false;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return Fail(EISDIR);
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or pipe is not a report file.
            return Fail(EACCES);
        }
        // A file the operator may not write keeps its protection and is
        // refused, although the folder might allow a rename over it.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return Fail(errno);
        }
        exists = true;
    } else if (errno != ENOENT) {
        return Fail(errno);
    }

    // A file with several names is one file: a rename would leave the other
    // names on the old content.
    if (!exists || st.st_nlink == 1) {
        const Attempt attempt = Replace(target, data, exists ? &st : nullptr, io);
        if (!attempt.inPlace) {
            if (attempt.result.ok() && method != nullptr) {
                *method = Method::Replaced;
            }
            return attempt.result;
        }
    }
    const Result result = RewriteInPlace(target, data, io);
    if (result.ok() && method != nullptr) {
        *method = Method::InPlace;
    }
    return result;
}

std::string FailureMessage(const Result& result, const std::string& path)
{
    switch (result.failure) {
    case Failure::None:
        return {};
    case Failure::AccessDenied:
        return "Access to " + path + " was denied.";
    case Failure::DiskFull:
        return "Disk full while accessing " + path + ".";
    case Failure::BadPath:
        return path + " contains an invalid path.";
    case Failure::UntrustedLink:
        return "The report was not saved: " + result.link + " is a symbolic link that belongs to " +
               UserName(result.linkOwner) +
               ", in a folder that anyone may write to. Links there are followed only when they are your "
               "own, so that nobody can lead your report over another file. Choose another name.";
    case Failure::Other:
        break;
    }
    return "An error occurred while accessing " + path + ": " + std::strerror(result.error) + ".";
}

}  // namespace report_file
