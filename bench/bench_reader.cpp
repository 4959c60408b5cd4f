// Swipe-to-DataEvent latency through the reader library's Reader, beside the
// same path through the console's dispatch wrapper CMSRCO, in one run. Both
// drive the same MSR control and simulated reader and wait the same way (the
// library's event descriptor, then delivery on this thread); their handlers
// do the same work: read tracks 1 to 3, the account number and the surname,
// and set DataEventEnabled again. Each iteration is timed from the swipe to
// the end of the handler; the median and 99th percentile are reported as
// p50_us and p99_us.
#include "bench_support.h"
#include "binding/msr_co.h"
#include "strivo/com/class_table.h"
#include "strivo/msr/control_class.h"
#include "strivo/msr/device_entries.h"
#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/reader.h"
#include "strivo/msr/simulated.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A private registry file and runtime folder for the run.
struct Folder : BenchFolder {
    Folder() : BenchFolder("bench_reader") {}
};

// Waits on the event descriptor and delivers until handled() holds; false
// after a two-second stall.
bool DeliverUntil(const std::function<bool()>& handled)
{
    const int fd = strivo::msr::EventFd();
    while (!handled()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) {
            return false;
        }
        strivo::msr::DeliverEvents();
    }
    return true;
}

// Swipes, times each swipe to the end of its handler.
template <typename Handled>
void Measure(benchmark::State& state, strivo::msr::SimulatedReader sim, Handled handled)
{
    const strivo::msr::TestCard card = strivo::msr::SimulatedReader::TestCards().at(0);
    std::vector<double> micros;
    for (auto _ : state) {
        const int before = handled();
        const auto start = Clock::now();
        if (!sim.Swipe(card).read || !DeliverUntil([&] { return handled() > before; })) {
            state.SkipWithError("the swipe did not reach the handler");
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    ReportPercentiles(state, micros);
}

void BM_SwipeToDataEvent_Reader(benchmark::State& state)
{
    Folder folder;
    using namespace strivo::msr;
    Reader reader(DeviceSource::Table({{"BenchReader", kSimulatedService, {}}}));
    int handled = 0;
    reader.OnData([&](const DataEvent&) {
        for (int t = 1; t <= 3; ++t) {
            benchmark::DoNotOptimize(reader.TrackData(t));
        }
        benchmark::DoNotOptimize(reader.AccountNumber());
        benchmark::DoNotOptimize(reader.Surname());
        reader.SetDataEventEnabled(true);
        ++handled;
    });
    if (!reader.Open("BenchReader") || !reader.Claim(1000) || !reader.SetDeviceEnabled(true) ||
        !reader.SetDataEventEnabled(true)) {
        state.SkipWithError("the simulated reader could not be opened, claimed and enabled");
        return;
    }
    Measure(state, SimulatedReader("BenchReader"), [&] { return handled; });
}

// The console's path: the control created by its class ID, reached through
// CMSRCO, its events through an event sink.
class WrapperSink : public com::IEventSink {
public:
    explicit WrapperSink(CMSRCO& msr) : msr_(msr) {}
    void Invoke(std::int32_t dispid, std::span<com::Variant> /*args*/) override
    {
        if (dispid != msrdisp::DataEvent) {
            return;
        }
        benchmark::DoNotOptimize(msr_.GetTrack1Data());
        benchmark::DoNotOptimize(msr_.GetTrack2Data());
        benchmark::DoNotOptimize(msr_.GetTrack3Data());
        benchmark::DoNotOptimize(msr_.GetAccountNumber());
        benchmark::DoNotOptimize(msr_.GetSurname());
        msr_.SetDataEventEnabled(true);
        ++handled;
    }
    int handled = 0;

private:
    CMSRCO& msr_;
};

void BM_SwipeToDataEvent_CMSRCO(benchmark::State& state)
{
    Folder folder;
    opos::RegisterMsrControlClass();
    opos::DeviceEntries().Set({"BenchWrapper", opos::kSimulatedServiceName, {}});
    std::unique_ptr<com::IDispatch> control = com::ClassTable::Instance().Create(CMSRCO::kClsid);
    if (!control) {
        state.SkipWithError("the MSR control class is not registered");
        return;
    }
    CMSRCO msr;
    msr.Attach(control.get());
    WrapperSink sink(msr);
    control->Advise(&sink);
    if (msr.Open("BenchWrapper") != 0 || msr.ClaimDevice(1000) != 0) {
        state.SkipWithError("the simulated reader could not be opened and claimed");
        return;
    }
    msr.SetDeviceEnabled(true);
    msr.SetDataEventEnabled(true);
    Measure(state, strivo::msr::SimulatedReader("BenchWrapper"), [&] { return sink.handled; });
    msr.Close();
    control->Advise(nullptr);
}

BENCHMARK(BM_SwipeToDataEvent_Reader)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_SwipeToDataEvent_CMSRCO)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
