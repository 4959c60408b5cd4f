// Swipe-to-event latency of the real MSR control with the simulated reader,
// in process: from SimulatedReader::Swipe on the benchmark thread, through
// the control's device thread and the post to the user-interface thread, to
// the end of the DataEvent (or ErrorEvent) handler, which re-enables data
// events and reads the track data as the console's handler does. The
// benchmark thread stands in for the user-interface thread: a poster hands
// it the tasks and wakes it. Reports the median and the 99th percentile.
// Also bursts of 10,000 swipes, taken as they come or not taken at all:
// how many are delivered, how many dropped and reported, and the rate.
#include "bench_support.h"
#include "strivo/com/class_table.h"
#include "strivo/com/ui_thread.h"
#include "strivo/msr/control_class.h"
#include "strivo/msr/device_entries.h"
#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/simulated_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The user-interface thread's queue, as an event loop would hold it.
class UiLoop {
public:
    UiLoop()
    {
        com::SetUiThreadPoster([this](com::Task task) {
            {
                std::lock_guard lock(mutex_);
                tasks_.push_back(std::move(task));
            }
            wake_.notify_one();
        });
    }
    ~UiLoop() { com::SetUiThreadPoster(nullptr); }

    // Runs posted tasks until done() holds; false after a 2 s stall.
    template <typename Done>
    bool RunUntil(Done done)
    {
        while (!done()) {
            com::Task task;
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait_for(lock, std::chrono::seconds(2), [this] { return !tasks_.empty(); })) {
                    return false;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }

    // Whether no task waits.
    bool Idle()
    {
        std::lock_guard lock(mutex_);
        return tasks_.empty();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<com::Task> tasks_;
};

// Counts the events and does the handler's usual work.
class HandlerSink : public com::IEventSink {
public:
    explicit HandlerSink(com::IDispatch& control) : control_(control) {}
    void Invoke(std::int32_t dispid, std::span<com::Variant> /*args*/) override
    {
        com::Variant on = com::Variant::FromBool(true);
        control_.Invoke(msrdisp::DataEventEnabled, com::InvokeKind::PropertyPut, std::span(&on, 1), nullptr);
        for (std::int32_t d : {msrdisp::Track1Data, msrdisp::Track2Data, msrdisp::Track3Data, msrdisp::AccountNumber,
                               msrdisp::Surname}) {
            com::Variant v;
            control_.Invoke(d, com::InvokeKind::PropertyGet, {}, &v);
            benchmark::DoNotOptimize(v);
        }
        if (dispid == msrdisp::DataEvent || dispid == msrdisp::ErrorEvent) {
            ++handled;
        }
    }
    int handled = 0;

private:
    com::IDispatch& control_;
};

// The control as a container gets it: by its CLSID, from the class table.
std::unique_ptr<com::IDispatch> CreateControl()
{
    opos::RegisterMsrControlClass();
    std::unique_ptr<com::IDispatch> control = com::ClassTable::Instance().Create(opos::kMsrClsid);
    if (!control) {
        std::fprintf(stderr, "bench_swipe: the MSR control class is not registered\n");
        std::exit(1);
    }
    return control;
}

// A private registry file and runtime folder, the default device entry and
// an open, claimed, enabled control.
struct Rig {
    Rig()
    {
        bool created = false;
        opos::DeviceEntries().EnsureDefault(created);
        reader = opos::SimulatedReader::ForDevice(opos::kDefaultLogicalName);
        control.Advise(&sink);
        Call(msrdisp::Open, com::Variant::FromNarrow(opos::kDefaultLogicalName));
        Call(msrdisp::ClaimDevice, com::Variant::FromI4(1000));
        Put(msrdisp::DeviceEnabled, true);
        Put(msrdisp::DataEventEnabled, true);
    }
    ~Rig() { control.Invoke(msrdisp::Close, com::InvokeKind::Method, {}, nullptr); }
    void Call(std::int32_t dispid, com::Variant arg)
    {
        control.Invoke(dispid, com::InvokeKind::Method, std::span(&arg, 1), nullptr);
    }
    void Put(std::int32_t dispid, bool v)
    {
        com::Variant arg = com::Variant::FromBool(v);
        control.Invoke(dispid, com::InvokeKind::PropertyPut, std::span(&arg, 1), nullptr);
    }

    BenchFolder folder{"bench_swipe"};
    UiLoop loop;
    std::unique_ptr<com::IDispatch> owned = CreateControl();
    com::IDispatch& control = *owned;
    HandlerSink sink{control};
    std::shared_ptr<opos::SimulatedReader> reader;
};

// good: a clean swipe (DataEvent); otherwise a parity error on track 2
// (ErrorEvent with the default response).
void SwipeLatency(benchmark::State& state, bool good)
{
    Rig rig;
    const opos::TestCard card = opos::BuiltInTestCards().at(0);
    std::vector<double> micros;
    for (auto _ : state) {
        const int before = rig.sink.handled;
        const auto start = std::chrono::steady_clock::now();
        const auto swipe = good ? rig.reader->Swipe(card) : rig.reader->BadSwipe(card, opos::BadSwipeKind::Parity, 2);
        if (!swipe.read || !rig.loop.RunUntil([&] { return rig.sink.handled > before; })) {
            state.SkipWithError("the swipe did not reach the handler");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    ReportPercentiles(state, micros);
}

void BM_SwipeToDataEvent(benchmark::State& state) { SwipeLatency(state, true); }
void BM_BadSwipeToErrorEvent(benchmark::State& state) { SwipeLatency(state, false); }

BENCHMARK(BM_SwipeToDataEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_BadSwipeToErrorEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

// ---- Bursts ---------------------------------------------------------------

constexpr int kBurst = 10000;

// A card whose track 2 carries its number.
opos::TestCard Numbered(int i) { return {"numbered", {"", std::to_string(1000000 + i) + "=2512", "", ""}}; }

// Takes every event: checks that the cards come in order and adds up the
// swipes the overflow reports say were dropped.
class BurstSink : public com::IEventSink {
public:
    explicit BurstSink(com::IDispatch& control) : control_(control) {}
    void Invoke(std::int32_t dispid, std::span<com::Variant> args) override
    {
        if (dispid == msrdisp::DataEvent) {
            com::Variant v;
            control_.Invoke(msrdisp::Track2Data, com::InvokeKind::PropertyGet, {}, &v);
            const int number = std::stoi(com::NarrowFromOle(v.bstr()).substr(0, 7)) - 1000000;
            inOrder = inOrder && number > last;
            last = number;
            ++delivered;
        } else if (dispid == msrdisp::ErrorEvent && args.size() >= 2) {
            dropped += args[1].i4();
            ++reports;
        }
        taken = delivered + dropped;
        com::Variant on = com::Variant::FromBool(taking);
        control_.Invoke(msrdisp::DataEventEnabled, com::InvokeKind::PropertyPut, std::span(&on, 1), nullptr);
    }
    void Reset()
    {
        last = -1;
        delivered = dropped = reports = 0;
        taken = 0;
        inOrder = true;
    }
    bool taking = true;
    std::atomic<int> taken{0};  // delivered + dropped, read by the swiping thread
    int last = -1;
    int delivered = 0;
    int dropped = 0;
    int reports = 0;
    bool inOrder = true;

private:
    com::IDispatch& control_;
};

void ReportBurst(benchmark::State& state, const BurstSink& sink, double seconds)
{
    state.counters["delivered"] = sink.delivered;
    state.counters["dropped"] = sink.dropped;
    state.counters["overflow_reports"] = sink.reports;
    state.counters["in_order"] = sink.inOrder ? 1 : 0;
    state.counters["swipes_per_s"] = kBurst / seconds;
}

// 10,000 swipes from another thread while the application takes its events
// (its handler sets DataEventEnabled again, as the console's does). The
// argument is how many swipes the reader sends before it waits for the
// application to have taken them all: with 1 or 100 it goes as fast as the
// application takes them and nothing may be dropped; with 0 it never waits,
// outruns the application, and what finds the queue full is dropped and
// reported. Every swipe must come out as a DataEvent or be counted in an
// overflow report; a swipe lost silently stalls the loop and fails the run.
void BM_BurstTakenAsItComes(benchmark::State& state)
{
    const int run = static_cast<int>(state.range(0));
    Rig rig;
    BurstSink sink(rig.control);
    rig.control.Advise(&sink);
    for (auto _ : state) {
        sink.Reset();
        const auto start = std::chrono::steady_clock::now();
        std::thread swiper([&] {
            for (int i = 0; i < kBurst; ++i) {
                while (run > 0 && i % run == 0 && sink.taken < i) {
                    std::this_thread::yield();
                }
                rig.reader->Swipe(Numbered(i));
            }
        });
        const bool complete = rig.loop.RunUntil([&] { return sink.delivered + sink.dropped == kBurst; });
        swiper.join();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (!complete || !sink.inOrder || (run > 0 && sink.dropped > 0)) {
            state.SkipWithError(!complete       ? "swipes were lost without a report"
                                : !sink.inOrder ? "DataEvents out of order"
                                                : "swipes dropped although the application kept up");
            break;
        }
        ReportBurst(state, sink, took.count());
    }
}

// 10,000 swipes while the application takes nothing (DataEventEnabled off),
// then it takes what waits: the queue's bound in DataEvents and one report
// counting the rest.
void BM_BurstNotTaken(benchmark::State& state)
{
    Rig rig;
    BurstSink sink(rig.control);
    rig.control.Advise(&sink);
    for (auto _ : state) {
        sink.Reset();
        sink.taking = false;
        rig.Put(msrdisp::DataEventEnabled, false);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i) {
            rig.reader->Swipe(Numbered(i));
        }
        opos::WaitForControlDeviceThreads();
        // The posted readings reach the control; nothing goes out yet.
        rig.loop.RunUntil([&] { return rig.loop.Idle(); });
        sink.taking = true;
        rig.Put(msrdisp::DataEventEnabled, true);
        const bool complete = rig.loop.RunUntil([&] { return sink.delivered + sink.dropped == kBurst; });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (!complete || !sink.inOrder) {
            state.SkipWithError(complete ? "DataEvents out of order" : "swipes were lost without a report");
            break;
        }
        ReportBurst(state, sink, took.count());
    }
}

BENCHMARK(BM_BurstTakenAsItComes)
    ->Arg(1)
    ->Arg(100)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_BurstNotTaken)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
