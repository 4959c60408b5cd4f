// A 10,000-swipe unattended qualification run on the simulated reader
// (5 cards, 2,000 swipes each, track 2 failing one swipe in 50), through
// the same run as strivo-qualify, with the reports made: its time, and the
// memory it takes (the growth of the process's peak resident set over the
// run, and the heap the swipes' records hold).
#include "bench_support.h"

#include "strivo-qualify/plan.h"
#include "strivo-qualify/qualify_run.h"
#include "strivo-qualify/reports.h"
#include "strivo/msr/simulated.h"

#include <malloc.h>
#include <sys/resource.h>

namespace {

class Quiet final : public qualify::Operator {
public:
    void Ask(const qualify::Plan&, std::size_t, int, int, int) override {}
    void Told(const qualify::Plan&, const qualify::SwipeRecord&, int, int) override {}
    void Say(const std::string&) override {}
};

long PeakKiB()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_UnattendedRun10000Swipes(benchmark::State& state)
{
    BenchFolder folder("bench_qualify");
    qualify::Plan plan;
    plan.path = "bench";
    plan.reader = "BenchQualify";
    plan.service = "Strivo.SimulatedMSR";
    plan.settings = {{"FailureRate2", "0.02"}, {"Seed", "7"}};
    plan.swipesPerCard = 2000;
    plan.unattended = true;
    plan.minReadRate = 0.95;
    for (const strivo::msr::TestCard& c : strivo::msr::SimulatedReader::TestCards()) {
        if (plan.deck.size() < 5 && c.tracks[3].empty()) {
            plan.deck.push_back({c.label, {c.tracks[0], c.tracks[1], c.tracks[2]}, true});
        }
    }
    const strivo::msr::DeviceSource source =
        strivo::msr::DeviceSource::Table({{plan.reader, plan.service, plan.settings}});
    Quiet quiet;
    qualify::RunIo io;
    io.op = &quiet;
    const long peakBefore = PeakKiB();
    std::size_t swipes = 0;
    std::size_t heap = 0;
    std::size_t reportBytes = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = ::mallinfo2().uordblks;
        const qualify::RunResult run = qualify::Run(plan, source, io);
        heap = ::mallinfo2().uordblks - heapBefore;
        reportBytes = qualify::JsonReport(plan, run, "bench").size() + qualify::HtmlReport(plan, run, "bench").size() +
                      qualify::JunitReport(plan, run).size();
        swipes = run.swipes.size();
        benchmark::DoNotOptimize(run.summary.verdict);
    }
    state.counters["swipes"] = static_cast<double>(swipes);
    state.counters["swipes_per_s"] = benchmark::Counter(
        static_cast<double>(swipes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["heap_held_MiB"] = static_cast<double>(heap) / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakKiB() - peakBefore) / 1024.0;
    state.counters["reports_MiB"] = static_cast<double>(reportBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_UnattendedRun10000Swipes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
