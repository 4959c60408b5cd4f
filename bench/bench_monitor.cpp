// Figures for the reader monitor: 1,000, 10,000 and 100,000 swipes of a
// serial reader (three chunks, the swipe's end and its two tracks each) run
// through the monitor's window on Qt's offscreen platform; prints the time
// per swipe, the rows in the list and the memory the monitor keeps, which
// stay the same however many swipes ran through.
#include "monitor/reader_monitor_window.h"

#include "strivo/msr/reader.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

namespace msr = strivo::msr;
using Kind = msr::ReaderActivity::Kind;

// The activity of one swipe, from the n-th on.
void Swipe(monitor::ReaderMonitorWindow& window, std::int64_t n)
{
    msr::ReaderActivity a;
    a.logicalName = "Bench";
    a.atUs = n * 500000;
    a.kind = Kind::Chunk;
    for (const char* chunk : {"%B4111111111111111^DOE/JOHN^", "2512101000000?;41111111111", "11111=2512101?\r"}) {
        a.bytes = chunk;
        a.atUs += 4000;
        window.OnReaderActivity(a);
    }
    a.kind = Kind::SwipeEnded;
    a.why = "terminator";
    window.OnReaderActivity(a);
    a.kind = Kind::Outcome;
    a.delivered = true;
    a.tracks[0] = {true, 0, "", 40};
    a.tracks[1] = {true, 0, "", 24};
    window.OnReaderActivity(a);
}

void BM_MonitorSwipes(benchmark::State& state)
{
    std::size_t bytes = 0;
    int rows = 0;
    for (auto _ : state) {
        monitor::ReaderMonitorWindow window("Bench");
        msr::ReaderActivity opened;
        opened.kind = Kind::Opened;
        opened.logicalName = "Bench";
        opened.service = msr::kSerialService;
        opened.port = "/dev/ttyACM0";
        window.OnReaderActivity(opened);
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            Swipe(window, i);
        }
        bytes = window.Log().ApproxBytes();
        rows = window.findChild<QListWidget*>()->count();
    }
    state.counters["swipes"] = static_cast<double>(state.range(0));
    state.counters["per_swipe_us"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["list_rows"] = rows;
    state.counters["kept_KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_MonitorSwipes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
