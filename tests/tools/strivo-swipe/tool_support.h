// Helpers of the strivo-swipe tests: a pipe whose lines can be awaited with
// a time limit, and a scratch folder that a test's runtime and data files go
// into.
#pragma once

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tooltest {

// A pipe; the test reads whole lines from its read end.
class LinePipe {
public:
    LinePipe()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~LinePipe()
    {
        CloseRead();
        CloseWrite();
    }
    LinePipe(const LinePipe&) = delete;
    LinePipe& operator=(const LinePipe&) = delete;

    int readFd() const { return fds_[0]; }
    int writeFd() const { return fds_[1]; }
    void CloseRead() { Close(fds_[0]); }
    void CloseWrite() { Close(fds_[1]); }

    // The next line without its '\n', or "<timeout>" / "<end>" when none
    // comes within the time or the writers are gone.
    std::string Line(std::chrono::milliseconds within = std::chrono::seconds(5))
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (true) {
            if (const std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fds_[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return "<timeout>";
            }
            char chunk[4096];
            const ssize_t n = ::read(fds_[0], chunk, sizeof chunk);
            if (n <= 0) {
                return buffer_.empty() ? "<end>" : std::exchange(buffer_, std::string());
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Everything still to come until the writers are gone.
    std::string Rest()
    {
        std::string out = std::exchange(buffer_, std::string());
        char chunk[4096];
        for (ssize_t n; (n = ::read(fds_[0], chunk, sizeof chunk)) > 0;) {
            out.append(chunk, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    static void Close(int& fd)
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    int fds_[2] = {-1, -1};
    std::string buffer_;
};

// A fresh folder for the test (data/ is XDG_DATA_HOME, run/ XDG_RUNTIME_DIR).
class ScratchFolder : public testsupport::ScratchFolder {
public:
    ScratchFolder() : testsupport::ScratchFolder("strivo-tools") {}
};

}  // namespace tooltest
