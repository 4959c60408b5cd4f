// The cross-process claim lock (flock on a per-device file).
#include "strivo/msr/claim_lock.h"

#include "control/sha256.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace opos {

namespace {

std::string RuntimeFolder()
{
    // XDG says a relative XDG_RUNTIME_DIR is invalid and is to be ignored.
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        return std::string(xdg) + "/strivo";
    }
    return "/tmp/strivo-" + std::to_string(::getuid());
}

// The longest encoded name used as it is; longer names are shortened (the
// whole file name must stay well under the 255 bytes a file name may have).
constexpr std::size_t kMaxPlainName = 200;
// How much of a long encoded name is kept, for people reading the folder.
constexpr std::size_t kLongNamePrefix = 64;

// Every byte other than letters, digits, '.', '-' and '_' becomes "%XX" (its
// hex code), '%' included, and so does a leading '.', so that the lock file
// is never hidden or "." or "..". Distinct names give distinct encodings.
std::string EncodeName(const std::string& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && i > 0);
        if (plain) {
            out.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
    }
    return out;
}

// The lock file's name: the encoded name, or for a long one its first part,
// '~' (which no encoded name holds) and the SHA-256 of the whole name.
std::string LockFileName(const std::string& logicalName)
{
    std::string encoded = EncodeName(logicalName);
    if (encoded.empty()) {
        encoded = "%";  // an empty name has no entry; it still gets a name of its own
    }
    if (encoded.size() > kMaxPlainName) {
        std::size_t keep = kLongNamePrefix;
        // Do not cut an escape in two.
        if (encoded[keep - 1] == '%') {
            keep -= 1;
        } else if (encoded[keep - 2] == '%') {
            keep -= 2;
        }
        encoded = encoded.substr(0, keep) + "~" + Sha256Hex(logicalName);
    }
    return encoded + ".claim";
}

}  // namespace

ClaimLock::ClaimLock(std::string logicalName) : path_(PathFor(logicalName)) {}

ClaimLock::~ClaimLock() { Release(); }

std::string ClaimLock::PathFor(const std::string& logicalName)
{
    return RuntimeFolder() + "/" + LockFileName(logicalName);
}

ClaimLock::Result ClaimLock::Acquire(std::int32_t timeoutMs)
{
    if (fd_ >= 0) {
        return Result::Acquired;
    }
    const std::string folder = path_.substr(0, path_.rfind('/'));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error_ = "cannot create " + folder + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // Under /tmp anyone may have made the folder first: a folder that is a
    // link, belongs to another user or that others may write to would let
    // them hold or swap the lock file, so only a private folder of ours is
    // used, and the lock file itself is never followed as a link.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        error_ = "cannot check " + folder + ": " + std::strerror(errno);
        return Result::Failed;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error_ = folder + " is not a private folder of this user (it is a link, another user's, or "
                          "writable by others); remove it and claim again";
        return Result::Failed;
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = "cannot open " + path_ + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // flock has no timeout of its own: poll in short steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            error_.clear();
            return Result::Acquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = "cannot lock " + path_ + ": " + std::strerror(errno);
            ::close(fd);
            return Result::Failed;
        }
        const auto now = std::chrono::steady_clock::now();
        if (timeoutMs >= 0 && now >= deadline) {
            ::close(fd);
            return Result::TimedOut;
        }
        auto step = std::chrono::milliseconds(5);
        if (timeoutMs >= 0) {
            step = std::min(step, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                      std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(step);
    }
}

bool ClaimLock::HeldElsewhere() const
{
    if (fd_ >= 0) {
        return false;
    }
    // No lock file: nobody has claimed the device since the folder was made.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else {
        held = errno == EWOULDBLOCK;
    }
    ::close(fd);
    return held;
}

void ClaimLock::Release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace opos
