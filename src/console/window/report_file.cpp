// Saving the test report without ever losing the old file, and the
// messages of its failures.
#include "console/window/report_file.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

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

// The file the operator means: a symbolic link is followed so that its
// target, not the link, receives the report.
std::string ResolveTarget(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        const auto target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) {
            return target.string();
        }
    }
    return path;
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
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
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
    const std::string target = ResolveTarget(path);

    struct stat st {};
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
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
    case Failure::Other:
        break;
    }
    return "An error occurred while accessing " + path + ": " + std::strerror(result.error) + ".";
}

}  // namespace report_file
