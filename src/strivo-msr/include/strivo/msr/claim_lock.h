// The exclusive claim on a logical device, shared by every process of the
// user: an flock on $XDG_RUNTIME_DIR/strivo/<name>.claim (when
// XDG_RUNTIME_DIR is unset, as under su, sudo, ssh or cron: in
// /run/user/<uid>/strivo when the user has that runtime folder, else in
// ~/.cache/strivo/claims; never in a folder another user could make first), where
// <name> is the logical name encoded so that distinct names never share a
// file and a name of any length fits (see PathFor). The kernel
// drops the lock when its holder closes it or dies, so a crashed program
// never leaves a device claimed. Two ClaimLock objects of one process
// exclude each other as well.
#pragma once

#include "strivo/msr/export.h"

#include <cstdint>
#include <string>

namespace opos {

class ClaimLock {
public:
    explicit ClaimLock(std::string logicalName);
    ~ClaimLock();
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    enum class Result { Acquired, TimedOut, Failed };
    // Waits up to timeoutMs milliseconds for the claim: 0 tries once, -1
    // waits for ever. Acquired at once when this object holds it already.
    // Failed when the lock file cannot be made, or its folder is not a
    // private folder of this user; error() says why and what to do.
    Result Acquire(std::int32_t timeoutMs);
    void Release();
    bool Held() const { return fd_ >= 0; }
    // Whether another ClaimLock (of this process or another) holds the claim
    // now; false when this one holds it or the lock file cannot be looked
    // at. It looks by taking a shared lock for a moment without waiting.
    bool HeldElsewhere() const;
    const std::string& error() const { return error_; }

    // The lock file used for a logical name. Bytes other than letters,
    // digits, '.', '-' and '_' become "%XX" (their hex code; '%' itself and a
    // leading '.' too): "a/b" is "a%2Fb.claim", "a_b" stays "a_b.claim". An
    // encoding longer than 200 bytes is cut to its first 64 and followed by
    // '~' and the SHA-256 of the whole name, keeping the file name short.
    // Exported for strivo-swipe, which names the process holding a claim.
    STRIVO_MSR_API static std::string PathFor(const std::string& logicalName);

private:
    std::string path_;
    std::string error_;
    int fd_ = -1;
};

}  // namespace opos
