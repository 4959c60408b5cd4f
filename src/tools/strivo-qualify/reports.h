// The reports of a run, for people and for machines: JSON results (every
// swipe with each track's outcome and timing), JUnit XML (one test case per
// card and track, and one per rule, so that CI systems show them), and a
// self-contained HTML page with charts that a browser shows offline.
// Each swipe that did not pass keeps its tracks as read, so that it can be
// looked at and swiped again on the simulated reader.
#pragma once

#include "strivo-qualify/plan.h"
#include "strivo-qualify/qualify_run.h"

#include <string>

namespace qualify {

// The version of the JSON results' layout; it grows when a key's meaning
// changes (keys may be added without it).
inline constexpr int kResultsVersion = 1;

std::string JsonReport(const Plan& plan, const RunResult& run, const std::string& programVersion);
std::string JunitReport(const Plan& plan, const RunResult& run);
std::string HtmlReport(const Plan& plan, const RunResult& run, const std::string& programVersion);

// The table of read rates and the verdict, as the terminal shows it.
std::string TextSummary(const Plan& plan, const RunResult& run);

// "2026-12-13T09:58:01Z"
std::string IsoTime(std::chrono::system_clock::time_point t);

}  // namespace qualify
