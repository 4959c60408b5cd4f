#include "strivo-swipe/claim_holder.h"

#include "strivo/msr/claim_lock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace swipe {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The lock file of the name: its own, or one whose name differs only in
// case (the control locks the spelling of the device entry, which Open
// finds without regard to case).
std::string LockFile(const std::string& logicalName)
{
    const std::filesystem::path own = opos::ClaimLock::PathFor(logicalName);
    std::error_code ec;
    if (std::filesystem::exists(own, ec)) {
        return own;
    }
    for (const auto& entry : std::filesystem::directory_iterator(own.parent_path(), ec)) {
        if (SameIgnoringCase(entry.path().filename().string(), own.filename().string())) {
            return entry.path();
        }
    }
    return "";
}

}  // namespace

std::string ClaimHolder(const std::string& logicalName)
{
    const std::string path = LockFile(logicalName);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return "";
    }
    std::ifstream locks("/proc/locks");
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131090 0 EOF"; waiters have
    // "->" after the number and are not holders.
    for (std::string line; std::getline(locks, line);) {
        std::istringstream in(line);
        std::string number, kind, advisory, mode, pid, where;
        if (!(in >> number >> kind >> advisory >> mode >> pid >> where) || kind != "FLOCK") {
            continue;
        }
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 ||
            inode != static_cast<unsigned long long>(st.st_ino) || major != ::major(st.st_dev) ||
            minor != ::minor(st.st_dev)) {
            continue;
        }
        std::string comm;
        std::ifstream commFile("/proc/" + pid + "/comm");
        std::getline(commFile, comm);
        return "process " + pid + (comm.empty() ? "" : " (" + comm + ")");
    }
    return "";
}

}  // namespace swipe
