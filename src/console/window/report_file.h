// Writing the test report to a file so that a failed save never loses the
// old file: it is either left as it was or holds the complete new report.
//
// Where it can, the save writes a temporary file in the same folder, with the
// old file's mode and owner, and renames it over the target in one step.
// Where the rename cannot serve (the folder does not let the operator create
// files, the file has more than one name, or its owner could not be kept),
// the file is rewritten in place, as a careful editor does: the old bytes are
// kept in memory until the new ones are all written and flushed, and are put
// back if the write fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace report_file {

enum class Failure {
    None,
    AccessDenied,   // no permission, read-only file system, target is a folder
    DiskFull,       // no space left, quota or file-size limit reached
    BadPath,        // the folder does not exist or a part of it is no folder
    UntrustedLink,  // a link on the path that the kernel's protected_symlinks rule would not follow
    Other,          // any other failure of the system calls
};

struct Result {
    Result() = default;
    Result(Failure f, int e) : failure(f), error(e) {}

    Failure failure = Failure::None;
    int error = 0;  // the errno that caused it (0 for a short write)
    // UntrustedLink: the link (its place with the links before it
    // resolved) and its owner.
    std::string link;
    uid_t linkOwner = 0;
    bool ok() const { return failure == Failure::None; }
};

// The calls that put bytes on the disk and flush them. Save takes them as a
// parameter so that a test can make a write or a flush fail part-way, as a
// full disk or a failing device would.
struct Io {
    std::function<ssize_t(int fd, const void* data, std::size_t size, off_t offset)> pwrite;
    std::function<int(int fd)> fsync;
};

// The system's own pwrite(2) and fsync(2).
const Io& SystemIo();

// How a successful save reached the file (for tests and diagnostics).
enum class Method {
    Replaced,  // a temporary file renamed over the target (or a new file)
    InPlace,   // the existing file rewritten
};

// Writes exactly the bytes of data to path. A symbolic link on the path is
// followed to its target only where the kernel's protected_symlinks rule
// would follow it: the link belongs to the caller (its file-system user
// ID), or its folder is not both sticky and writable by everyone, or the
// folder's owner owns the link too; any other link is refused as
// UntrustedLink, whatever the system's own setting. On failure the file at path holds what it held before and no
// temporary file is left behind. An existing file that the process may not
// write is refused as AccessDenied. *method, when given, tells how a
// successful save was done.
Result Save(const std::string& path, std::string_view data, const Io& io = SystemIo(), Method* method = nullptr);

// The operator's message for a failure: names the file and what went wrong.
std::string FailureMessage(const Result& result, const std::string& path);

}  // namespace report_file
