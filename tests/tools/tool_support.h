// Helpers of the strivo-swipe tests: a pipe whose lines can be awaited with
// a time limit, and a scratch folder that a test's runtime and data files go
// into.
#pragma once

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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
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

// A fresh folder for the test, with data/ as XDG_DATA_HOME and run/ as
// XDG_RUNTIME_DIR (the claim locks) of this process and its children.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
        for (char& ch : leaf) {
            if (ch == '/') {
                ch = '_';
            }
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("strivo-tools-" + std::to_string(::getpid()) + "-" + leaf);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "run");
        std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace tooltest
