// The cross-process claim lock (flock on a per-device file).
#include "strivo/msr/claim_lock.h"

#include "control/claim_folder.h"
#include "control/sha256.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace opos {

namespace {

// The user's home folder from the user database, or $HOME for a user
// that has no entry there.
std::string HomeOf(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? home : "";
}

// A folder that is no link, belongs to uid and that nobody else may write.
bool IsPrivateFolder(const std::string& folder, uid_t uid)
{
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates the missing folders from below base down to folder (mode 0700);
// base itself must exist.
void MakeFoldersBelow(const std::string& base, const std::string& folder)
{
    for (std::size_t slash = folder.find('/', base.size() + 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    }
}

// Why folder cannot hold claims, for the error.
std::string NotPrivateReason(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        return "it is a symbolic link";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "it is not a folder";
    }
    if (st.st_uid != ::geteuid()) {
        return "it belongs to user ID " + std::to_string(st.st_uid);
    }
    return "others may write to it";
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

ClaimPlaces SystemClaimPlaces()
{
    ClaimPlaces places;
    places.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    places.runUser = "/run/user";
    places.uid = ::geteuid();
    places.home = HomeOf(places.uid);
    return places;
}

std::string ClaimFolder(const ClaimPlaces& places)
{
    // XDG says a relative XDG_RUNTIME_DIR is invalid and is to be ignored.
    if (places.runtimeDir != nullptr && places.runtimeDir[0] == '/') {
        return std::string(places.runtimeDir) + "/strivo";
    }
    const std::string session = places.runUser + "/" + std::to_string(places.uid);
    if (IsPrivateFolder(session, places.uid)) {
        return session + "/strivo";
    }
    return places.home + "/.cache/strivo/claims";
}

ClaimLock::ClaimLock(std::string logicalName) : path_(PathFor(logicalName)) {}

ClaimLock::~ClaimLock() { Release(); }

std::string ClaimLock::PathFor(const std::string& logicalName)
{
    return ClaimFolder(SystemClaimPlaces()) + "/" + LockFileName(logicalName);
}

ClaimLock::Result ClaimLock::Acquire(std::int32_t timeoutMs)
{
    if (fd_ >= 0) {
        return Result::Acquired;
    }
    const std::string folder = path_.substr(0, path_.rfind('/'));
    // The folder under the home folder may need its parents (~/.cache).
    if (const std::string home = HomeOf(::geteuid()); !home.empty() && folder.rfind(home + "/", 0) == 0) {
        MakeFoldersBelow(home, folder);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error_ = "cannot create " + folder + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // A folder that is a link, belongs to another user or that others may
    // write to would let them hold or swap the lock file, so only a private
    // folder of ours is used, and the lock file itself is never followed as
    // a link.
    if (!IsPrivateFolder(folder, ::geteuid())) {
        error_ = folder + " is not a private folder of this user (" + NotPrivateReason(folder) +
                 "), so it cannot hold claims; remove it, or set XDG_RUNTIME_DIR to a private folder of yours";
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
