// Which process holds the claim on a logical device, for the message that
// tells the user what to stop. The claim is an flock on the device's lock
// file (see strivo/msr/claim_lock.h); the kernel lists the holders of
// flocks in /proc/locks by the file's device and inode.
#pragma once

#include <string>

namespace swipe {

// "process 1234 (Strivo)" for the holder of the claim on logicalName, or ""
// when it cannot be found (no lock file, the holder is not in /proc/locks,
// or it is not visible to this user).
std::string ClaimHolder(const std::string& logicalName);

}  // namespace swipe
