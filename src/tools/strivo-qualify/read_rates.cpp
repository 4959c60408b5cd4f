/*
 * Computes per-track read rates with Wilson score intervals and judges the plan's rules into a
 * verdict. Summarize tallies the explained swipes per track and per card and track, and counts
 * unexplained ones apart. Each tally gets its interval at the plan's confidence. Rules follow: one
 * per checked track, one for mismatches, one for unexplained swipes, and one for latency when the
 * plan sets a limit. The verdict passes only if the run was complete and every checked rule
 * passed.
 */
#include "strivo-qualify/read_rates.h"

#include <cmath>
#include <cstdio>

namespace qualify {

namespace {

std::string Fixed(double v, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    return buffer;
}

std::string Percent(double confidence)
{
    // A percentage that lands exactly on a whole number prints with no decimals, any other with
    // one, so 0.995 prints as 99.5.
    return Fixed(confidence * 100, confidence * 100 == std::floor(confidence * 100) ? 0 : 1);
}

}  // namespace

// Bisects on [0, 10], keeping the half where erf(mid/√2) crosses the confidence, for at most 200
// steps or until the width is under 1e-12. A confidence of 0 or less converges to 0.
double TwoSidedZ(double confidence)
{
    // P(|Z| <= z) = erf(z / sqrt 2); erf rises, so halve the interval until
    // it is as narrow as a double allows.
    double low = 0;
    double high = 10;
    for (int i = 0; i < 200 && high - low > 1e-12; ++i) {
        const double mid = (low + high) / 2;
        (std::erf(mid / std::sqrt(2.0)) < confidence ? low : high) = mid;
    }
    return (low + high) / 2;
}

// Example: 49 good of 50 at 0.95 gives p 0.98, z about 1.96, centre about 0.946 and half about
// 0.051, so the lower bound is about 0.895, short of a 0.98 rule.
Interval WilsonInterval(std::int64_t good, std::int64_t n, double confidence)
{
    if (n <= 0) {
        return {};
    }
    const double z = TwoSidedZ(confidence);
    const double nn = static_cast<double>(n);
    const double p = static_cast<double>(good) / nn;
    const double z2 = z * z;
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = z / (1 + z2 / nn) * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn));
    // Clamping keeps both bounds inside [0, 1].
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

const char* OutcomeName(TrackOutcome outcome)
{
    switch (outcome) {
    case TrackOutcome::NotChecked:
        return "not checked";
    case TrackOutcome::Good:
        return "good";
    case TrackOutcome::Mismatch:
        return "mismatch";
    case TrackOutcome::Failed:
        return "failed";
    }
    return "?";
}

const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::Incomplete:
        return "INCOMPLETE";
    }
    return "?";
}

bool SwipeRecord::Passed() const
{
    // NotChecked tracks do not count against a swipe, so a swipe with no checked track passes
    // unless it is unexplained.
    if (unexplained) {
        return false;
    }
    for (const TrackOutcome t : tracks) {
        if (t == TrackOutcome::Mismatch || t == TrackOutcome::Failed) {
            return false;
        }
    }
    return true;
}

Summary Summarize(const Plan& plan, const std::vector<SwipeRecord>& swipes, bool complete)
{
    Summary s;
    s.perCardTrack.resize(plan.deck.size() * 3);
    for (const SwipeRecord& r : swipes) {
        // Unexplained swipes, including one after the deck's last whose card is kNoCard, are
        // counted before r.card is used as an index.
        if (r.unexplained) {
            ++s.unexplained;
            continue;
        }
        ++s.swipes;
        if (r.latencyMs && (!s.maxLatencyMs || *r.latencyMs > *s.maxLatencyMs)) {
            s.maxLatencyMs = r.latencyMs;
        }
        for (std::size_t t = 0; t < 3; ++t) {
            if (r.tracks[t] == TrackOutcome::NotChecked) {
                continue;
            }
            // Each outcome goes both to the track's total and to its card's slot at card*3 +
            // track.
            for (TrackTally* tally : {&s.tracks[t], &s.perCardTrack[r.card * 3 + t]}) {
                ++tally->attempts;
                tally->good += r.tracks[t] == TrackOutcome::Good;
                tally->mismatches += r.tracks[t] == TrackOutcome::Mismatch;
                tally->failed += r.tracks[t] == TrackOutcome::Failed;
            }
            s.mismatches += r.tracks[t] == TrackOutcome::Mismatch;
        }
    }
    for (TrackTally& t : s.tracks) {
        t.interval = WilsonInterval(t.good, t.attempts, plan.confidence);
    }
    for (TrackTally& t : s.perCardTrack) {
        t.interval = WilsonInterval(t.good, t.attempts, plan.confidence);
    }

    const std::string bound = "lower " + Percent(plan.confidence) + " % bound >= " + Fixed(plan.minReadRate, 3);
    for (std::size_t t = 0; t < 3; ++t) {
        if ((plan.TracksChecked() & (1 << t)) == 0) {
            continue;
        }
        const TrackTally& tally = s.tracks[t];
        RuleResult rule{"track " + std::to_string(t + 1) + " read rate", bound, "", true, true};
        // A checked track with no attempt fails its rule instead of passing vacuously; the rule
        // compares the interval's lower end, not the observed rate.
        if (tally.Rated()) {
            rule.got = Fixed(tally.Rate(), 3) + " (" + Fixed(tally.interval.low, 3) + " .. " +
                       Fixed(tally.interval.high, 3) + "), " + std::to_string(tally.good) + " of " +
                       std::to_string(tally.attempts);
            rule.passed = tally.interval.low >= plan.minReadRate;
        } else {
            rule.got = "no swipe read";
            rule.passed = false;
        }
        s.rules.push_back(rule);
    }
    s.rules.push_back({"data mismatches", "<= " + std::to_string(plan.maxMismatches), std::to_string(s.mismatches),
                       s.mismatches <= plan.maxMismatches, true});
    s.rules.push_back({"unexplained swipes", "<= " + std::to_string(plan.maxUnexplained), std::to_string(s.unexplained),
                       s.unexplained <= plan.maxUnexplained, true});
    if (plan.maxLatencyMs) {
        // The latency rule counts only when some swipe was timed; otherwise it reads as not
        // measured and cannot fail the verdict.
        RuleResult rule{"swipe to event", "<= " + Fixed(*plan.maxLatencyMs, 1) + " ms", "", true,
                        s.maxLatencyMs.has_value()};
        if (s.maxLatencyMs) {
            rule.got = "slowest " + Fixed(*s.maxLatencyMs, 2) + " ms";
            rule.passed = *s.maxLatencyMs <= *plan.maxLatencyMs;
        } else {
            rule.got = "not measured: only swipes the runner makes itself (the simulated reader, unattended) are timed";
        }
        s.rules.push_back(rule);
    }
    bool passed = true;
    for (const RuleResult& r : s.rules) {
        passed = passed && (r.passed || !r.checked);
    }
    // Incomplete outranks the rules: with every rule passing but done short of total, the verdict
    // is still Incomplete.
    s.verdict = !complete ? Verdict::Incomplete : passed ? Verdict::Pass : Verdict::Fail;
    return s;
}

}  // namespace qualify
