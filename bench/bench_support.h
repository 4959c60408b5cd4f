// What the swipe benchmarks share: a private folder for the run, and the
// latency percentiles they print.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A private folder for one benchmark run, made under /tmp and removed at
// the end: the registry store (XDG_DATA_HOME) and the claim locks
// (XDG_RUNTIME_DIR) of the run live there, so a run touches none of the
// user's own device entries.
struct BenchFolder {
    // program names the benchmark in the message when /tmp is not usable.
    explicit BenchFolder(const char* program)
    {
        std::string tmpl = std::string("/tmp/strivo-") + program + "-XXXXXX";
        const char* made = ::mkdtemp(tmpl.data());
        if (made == nullptr) {
            std::fprintf(stderr, "%s: cannot make a folder under /tmp: %s\n", program, std::strerror(errno));
            std::exit(1);
        }
        path = made;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::filesystem::path path;
};

// Sets the counters p50_us, p99_us and max_us from the latencies of the
// run's iterations, in microseconds (sorted in place).
inline void ReportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * static_cast<double>(micros.size())))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}
