// Where the claim locks of a user live. Internal to the reader library.
#pragma once

#include <sys/types.h>

#include <string>

namespace opos {

// What the choice of the folder goes by: the process's XDG_RUNTIME_DIR
// (nullptr when unset), the folder that holds the system's per-user runtime
// folders (/run/user), the user and the user's home folder.
struct ClaimPlaces {
    const char* runtimeDir = nullptr;
    std::string runUser;
    uid_t uid = 0;
    std::string home;
};

// The places of this process: its environment, /run/user, its effective
// user and that user's home folder from the user database (so that su and
// sudo, which may keep another user's $HOME, still give the user's own).
ClaimPlaces SystemClaimPlaces();

// The folder of the claim locks: $XDG_RUNTIME_DIR/strivo when it is set
// (and absolute); else <runUser>/<uid>/strivo when that runtime folder is
// there, the user's and private (the one a login session's XDG_RUNTIME_DIR
// names, so that a process started through su, sudo, ssh or cron meets the
// claims of the user's desktop session); else <home>/.cache/strivo/claims.
// None of these can be made first by another user, as /tmp/strivo-<uid>
// could.
std::string ClaimFolder(const ClaimPlaces& places);

}  // namespace opos
