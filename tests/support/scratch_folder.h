// A fresh folder for one test, named after the test and the process, with
// data/ as XDG_DATA_HOME (the registry store) and run/ as XDG_RUNTIME_DIR
// (the claim locks) of this process and its children. Removed again when
// the object goes. Header only, so that tests which link no test support
// library can use it too.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testsupport {

class ScratchFolder {
public:
    // prefix starts the folder's name under the system's temporary folder.
    explicit ScratchFolder(const std::string& prefix)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
        for (char& ch : leaf) {
            if (ch == '/') {
                ch = '_';
            }
        }
        dir_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + leaf);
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
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace testsupport
