/*
 * Renders a finished qualification run in four forms: JSON results, JUnit XML, a terminal summary
 * and a self-contained HTML page with SVG charts. Each one reads the plan and the run; none of
 * them changes either. The per-track tallies come from run.summary, in two places: tracks holds
 * one entry per track, and perCardTrack holds one per card and track at index card * 3 + track.
 * The helpers in the anonymous namespace format decimals and times, name result codes and look up
 * card labels. Escape makes text safe for markup, and Printable makes reader bytes safe for JSON
 * strings.
 */
#include "strivo-qualify/reports.h"

#include "strivo/msr/reader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace qualify {

namespace {

using Json = nlohmann::ordered_json;

// Formats v with a fixed number of decimals, e.g. Fixed(0.98765, 3) is "0.988". snprintf cuts the
// text short rather than overflowing the 64-byte buffer.
std::string Fixed(double v, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    return buffer;
}

// The run's wall time in seconds as a double, e.g. 90.5 for a run of 90 500 ms. The JUnit time
// attribute uses it.
double Seconds(const RunResult& run) { return std::chrono::duration<double>(run.ended - run.started).count(); }

// Codes of 200 and up are named as track errors, and lower ones as result codes; the terminal
// operator splits them the same way.
std::string CodeName(std::int32_t code)
{
    return code >= 200 ? strivo::msr::TrackErrorName(code) : strivo::msr::ResultCodeName(code);
}

// A card index outside the deck yields an empty label, and JsonReport writes an empty label as
// null.
std::string Label(const Plan& plan, const SwipeRecord& r)
{
    return r.card < plan.deck.size() ? plan.deck[r.card].label : std::string();
}

// Escapes text for XML and HTML, element content and attribute values alike;
// control characters a track may hold (a reader's stray bytes) are shown as
// \xNN, since XML 1.0 cannot carry them.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        // The byte is compared as unsigned, so bytes 0x80 and up are never taken as control
        // characters and pass through unchanged.
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Newline and tab stay as they are; any other byte below 0x20 becomes four characters,
            // e.g. byte 0x07 becomes \x07.
            if (u < 0x20 && ch != '\n' && ch != '\t') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", u);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

// JSON strings must be valid UTF-8; a track read from a misbehaving reader
// may not be. Bytes outside printable ASCII are shown as \xNN.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        // Tab, newline and every byte of a multi-byte UTF-8 sequence are escaped too, so 'é' (C3
        // A9) becomes \xC3\xA9 and the result is plain ASCII.
        if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

// Converts to whole seconds in UTC with POSIX gmtime_r, giving 20 characters such as
// "YYYY-MM-DDTHH:MM:SSZ". JunitReport keeps only the first 19, dropping the Z.
std::string IsoTime(std::chrono::system_clock::time_point t)
{
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    ::gmtime_r(&s, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Keys are written in the order they are set here, because ordered_json keeps insertion order, so
// consumers see a stable layout.
std::string JsonReport(const Plan& plan, const RunResult& run, const std::string& programVersion)
{
    const Summary& s = run.summary;
    Json j;
    j["format"] = "strivo-qualify results";
    j["version"] = kResultsVersion;
    j["program"] = "strivo-qualify " + programVersion;
    j["plan"] = plan.path;
    j["reader"] = plan.reader;
    j["readerDescription"] = run.readerDescription;
    j["started"] = IsoTime(run.started);
    j["ended"] = IsoTime(run.ended);
    j["complete"] = run.complete;
    j["verdict"] = VerdictName(s.verdict);
    j["swipesPerCard"] = plan.swipesPerCard;
    j["confidence"] = plan.confidence;
    j["minReadRate"] = plan.minReadRate;
    Json rules = Json::array();
    for (const RuleResult& r : s.rules) {
        rules.push_back(
            {{"rule", r.rule}, {"want", r.want}, {"got", r.got}, {"passed", r.passed}, {"checked", r.checked}});
    }
    j["rules"] = rules;
    const auto tally = [](int track, const TrackTally& t) {
        return Json{
            {"track", track},     {"attempts", t.attempts}, {"good", t.good},        {"mismatches", t.mismatches},
            {"failed", t.failed}, {"rate", t.Rate()},       {"low", t.interval.low}, {"high", t.interval.high}};
    };
    Json tracks = Json::array();
    // Track index t is written 1-based, as t + 1. Tracks that are not Rated are left out, so this
    // array may hold fewer than three entries.
    for (std::size_t t = 0; t < 3; ++t) {
        if (s.tracks[t].Rated()) {
            tracks.push_back(tally(static_cast<int>(t + 1), s.tracks[t]));
        }
    }
    j["tracks"] = tracks;
    Json cards = Json::array();
    for (std::size_t c = 0; c < plan.deck.size(); ++c) {
        Json perTrack = Json::array();
        for (std::size_t t = 0; t < 3; ++t) {
            // The per-card tally of card c and track t sits at c * 3 + t, e.g. card 2, track 3 is
            // index 8. This assumes perCardTrack has three entries for each card in the deck.
            if (s.perCardTrack[c * 3 + t].Rated()) {
                perTrack.push_back(tally(static_cast<int>(t + 1), s.perCardTrack[c * 3 + t]));
            }
        }
        cards.push_back({{"label", plan.deck[c].label}, {"simulated", plan.deck[c].simulated}, {"tracks", perTrack}});
    }
    j["cards"] = cards;
    Json swipes = Json::array();
    for (const SwipeRecord& r : run.swipes) {
        Json perTrack = Json::array();
        for (std::size_t t = 0; t < 3; ++t) {
            // Every swipe lists all three tracks, including those with outcome NotChecked.
            // codeName is added only for a non-zero code.
            Json one{{"track", static_cast<int>(t + 1)}, {"outcome", OutcomeName(r.tracks[t])}, {"code", r.codes[t]}};
            if (r.codes[t] != 0) {
                one["codeName"] = CodeName(r.codes[t]);
            }
            // Track data as read is kept only for swipes that did not pass, and it goes through
            // Printable so the string stays valid UTF-8.
            if (!r.Passed()) {
                one["read"] = Printable(r.read[t]);
            }
            perTrack.push_back(one);
        }
        const std::string label = Label(plan, r);
        // card becomes null when the label is empty, either because the index is outside the deck
        // or because the label itself is empty.
        swipes.push_back({{"card", label.empty() ? Json(nullptr) : Json(label)},
                          {"swipe", r.swipe},
                          {"passed", r.Passed()},
                          {"unexplained", r.unexplained},
                          {"note", r.note},
                          {"reason", Printable(r.reason)},
                          {"latencyMs", r.latencyMs ? Json(*r.latencyMs) : Json(nullptr)},
                          {"tracks", perTrack}});
    }
    j["swipes"] = swipes;
    Json statistics = Json::object();
    for (const auto& [name, count] : run.statistics) {
        statistics[name] = count;
    }
    j["statistics"] = statistics;
    // Two-space indentation, plus a trailing newline so the output ends like a text file.
    return j.dump(2) + "\n";
}

// All test cases are gathered first and counted after. The failure and skip counts are attributes
// of the enclosing elements, which must be written before any case.
std::string JunitReport(const Plan& plan, const RunResult& run)
{
    const Summary& s = run.summary;
    struct Case {
        std::string classname;
        std::string name;
        std::string failure;  // empty: passed
        std::string details;
        bool skipped = false;
    };
    std::vector<Case> cases;
    for (std::size_t c = 0; c < plan.deck.size(); ++c) {
        for (std::size_t t = 0; t < 3; ++t) {
            const TrackTally& tally = s.perCardTrack[c * 3 + t];
            // Bit t of TracksChecked stands for track t + 1. A track the plan does not check, or
            // one for which the card holds no data, gets no test case at all.
            if ((plan.TracksChecked() & (1 << t)) == 0 || plan.deck[c].tracks[t].empty()) {
                continue;
            }
            // A case is marked skipped when its tally is not Rated.
            Case k{"card " + plan.deck[c].label, "track " + std::to_string(t + 1), "", "", !tally.Rated()};
            const std::string counts = std::to_string(tally.good) + " of " + std::to_string(tally.attempts) +
                                       " read right on the first pass, " + std::to_string(tally.failed) + " failed, " +
                                       std::to_string(tally.mismatches) + " read other data";
            // Mismatched data fails a case whatever its rate, and the rate is compared only when
            // it is Rated. For example, rate 0.93 against a minimum of 0.95 gives "read rate 0.930
            // below 0.950".
            if (tally.mismatches > 0) {
                k.failure = "read other data than the card holds";
            } else if (tally.Rated() && tally.Rate() < plan.minReadRate) {
                k.failure = "read rate " + Fixed(tally.Rate(), 3) + " below " + Fixed(plan.minReadRate, 3);
            }
            k.details = counts;
            cases.push_back(k);
        }
    }
    for (const RuleResult& r : s.rules) {
        // A rule that was not checked becomes a skipped case. A failed rule's message names what
        // it got and what it wanted.
        Case k{"rules", r.rule, r.passed ? "" : r.rule + ": " + r.got + ", wanted " + r.want, r.want + ": " + r.got,
               !r.checked};
        cases.push_back(k);
    }
    // A stopped run adds one failing case, so CI shows a partial run as failed even when every
    // measured case passed.
    if (!run.complete) {
        cases.push_back({"rules", "complete run", "the run was stopped before its last swipe", "", false});
    }
    int failures = 0;
    int skipped = 0;
    for (const Case& k : cases) {
        // A skipped case counts only as skipped, never as a failure, even if its failure text is
        // set.
        failures += !k.failure.empty() && !k.skipped;
        skipped += k.skipped;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // There is one suite, so testsuites and testsuite carry the same counts. errors is always 0
    // because every problem is reported as a failure.
    const std::string counts = " tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) +
                               "\" time=\"" + Fixed(Seconds(run), 3) + "\"";
    out += "<testsuites name=\"strivo-qualify\"" + counts + ">\n";
    // The timestamp drops IsoTime's trailing Z (first 19 characters), and hostname carries the
    // reader's name.
    out += "  <testsuite name=\"" + Escape(plan.path) + "\"" + counts + " timestamp=\"" +
           IsoTime(run.started).substr(0, 19) + "\" hostname=\"" + Escape(plan.reader) + "\">\n";
    out += "    <properties>\n";
    out += "      <property name=\"reader\" value=\"" + Escape(plan.reader) + "\"/>\n";
    out += "      <property name=\"readerDescription\" value=\"" + Escape(run.readerDescription) + "\"/>\n";
    out += "      <property name=\"verdict\" value=\"" + std::string(VerdictName(s.verdict)) + "\"/>\n";
    out += "    </properties>\n";
    // Every case reports time 0. A skip takes precedence over a failure. A failed case puts its
    // counts in the failure body, and a passed case puts them in system-out.
    for (const Case& k : cases) {
        out += "    <testcase classname=\"" + Escape(k.classname) + "\" name=\"" + Escape(k.name) + "\" time=\"0\"";
        if (k.skipped) {
            out += ">\n      <skipped message=\"not measured\"/>\n    </testcase>\n";
        } else if (!k.failure.empty()) {
            out += ">\n      <failure message=\"" + Escape(k.failure) + "\" type=\"qualification\">" +
                   Escape(k.details) + "</failure>\n    </testcase>\n";
        } else {
            out += ">\n      <system-out>" + Escape(k.details) + "</system-out>\n    </testcase>\n";
        }
    }
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

// The header states the interval's confidence as a percentage, with a decimal only when it is not
// whole: 0.95 gives "95 %" and 0.995 gives "99.5 %".
std::string TextSummary(const Plan& plan, const RunResult& run)
{
    const Summary& s = run.summary;
    std::string out;
    out += "track  swipes    good  failed  mismatch  rate    " +
           Fixed(plan.confidence * 100, plan.confidence * 100 == std::floor(plan.confidence * 100) ? 0 : 1) +
           " % interval\n";
    for (std::size_t t = 0; t < 3; ++t) {
        const TrackTally& k = s.tracks[t];
        if (!k.Rated()) {
            continue;
        }
        char line[160];
        // The field widths line up under the header. Counts are cast to long long to match %lld
        // whatever their declared type.
        std::snprintf(line, sizeof line, "%5zu  %6lld  %6lld  %6lld  %8lld  %.3f   %.3f .. %.3f\n", t + 1,
                      static_cast<long long>(k.attempts), static_cast<long long>(k.good),
                      static_cast<long long>(k.failed), static_cast<long long>(k.mismatches), k.Rate(), k.interval.low,
                      k.interval.high);
        out += line;
    }
    out += "\n";
    // Each rule is marked "--" when not checked, "ok" when met and "NO" when not met.
    for (const RuleResult& r : s.rules) {
        out += std::string(!r.checked ? "  --  "
                           : r.passed ? "  ok  "
                                      : "  NO  ") +
               r.rule + ": " + r.got + " (wanted " + r.want + ")\n";
    }
    // Swipes the deck does not explain are listed only by their note; they carry no outcome here.
    if (s.unexplained > 0) {
        out += "\nswipes the deck does not explain:\n";
        for (const SwipeRecord& r : run.swipes) {
            if (r.unexplained) {
                out += "  " + r.note + "\n";
            }
        }
    }
    out += "\nverdict: " + std::string(VerdictName(s.verdict));
    if (!run.complete) {
        out += " (the run ended before its last swipe: this is a partial report)";
    }
    return out + "\n";
}

std::string HtmlReport(const Plan& plan, const RunResult& run, const std::string& programVersion)
{
    const Summary& s = run.summary;
    // Any verdict other than Pass or Fail gets the "partial" colour.
    const char* verdictClass = s.verdict == Verdict::Pass ? "pass" : s.verdict == Verdict::Fail ? "fail" : "partial";
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    h += "<title>Qualification of " + Escape(plan.reader) + ": " + VerdictName(s.verdict) + "</title>\n";
    // The styles are inline, so the page needs no other file to display.
    h += R"(<style>
body{font-family:sans-serif;margin:1.5em;color:#222;max-width:70em}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}
.verdict{display:inline-block;padding:.2em .8em;border-radius:.3em;color:#fff;font-weight:bold}
.pass{background:#1b7f3a}.fail{background:#b3261e}.partial{background:#8a6d00}
table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.25em .6em;text-align:left}
td.num{text-align:right;font-variant-numeric:tabular-nums}
.ok{color:#1b7f3a;font-weight:bold}.no{color:#b3261e;font-weight:bold}.skip{color:#666}
.legend span{display:inline-block;width:.9em;height:.9em;margin:0 .3em 0 1em;vertical-align:middle}
code{word-break:break-all}
</style>
</head>
<body>
)";
    h += "<h1>Qualification of " + Escape(plan.reader) + " <span class=\"verdict " + verdictClass + "\">" +
         VerdictName(s.verdict) + "</span></h1>\n";
    if (!run.complete) {
        h += "<p class=\"no\">The run ended before its last swipe: this is a partial report.</p>\n";
    }
    h += "<p>Plan <code>" + Escape(plan.path) + "</code>; reader " + Escape(run.readerDescription) + "; " +
         std::to_string(plan.deck.size()) + " cards, " + std::to_string(plan.swipesPerCard) + " swipes each; from " +
         IsoTime(run.started) + " to " + IsoTime(run.ended) + "; strivo-qualify " + Escape(programVersion) + ".</p>\n";

    h += "<h2>Rules</h2>\n<table>\n<tr><th>rule</th><th>wanted</th><th>got</th><th>outcome</th></tr>\n";
    for (const RuleResult& r : s.rules) {
        h += "<tr><td>" + Escape(r.rule) + "</td><td>" + Escape(r.want) + "</td><td>" + Escape(r.got) +
             "</td><td class=\"" +
             (!r.checked ? "skip\">not measured"
              : r.passed ? "ok\">met"
                         : "no\">not met") +
             "</td></tr>\n";
    }
    h += "</table>\n";

    // Read rate per track with its interval: horizontal bars on a scale
    // that starts below the lowest bound shown, with the rule's line.
    double floor = plan.minReadRate;
    for (const TrackTally& t : s.tracks) {
        if (t.Rated()) {
            floor = std::min(floor, t.interval.low);
        }
    }
    // Subtracts 0.02, rounds down to a multiple of 0.05 and clamps at 0. For example, a lowest
    // bound of 0.913 gives 0.893, then 17.86 / 20, which becomes 17 / 20 = 0.85.
    floor = std::max(0.0, std::floor((floor - 0.02) * 20) / 20);
    const double width = 600;
    const double left = 80;
    // Maps a rate to a pixel column, from floor at x 80 to 1.0 at x 680. With floor 0.85, a rate
    // of 0.925 lands at 80 + 0.075 / 0.15 * 600 = 380.
    const auto x = [&](double v) { return left + (v - floor) / (1 - floor) * width; };
    int rows = 0;
    for (const TrackTally& t : s.tracks) {
        rows += t.Rated();
    }
    // Each rated track takes a 40-pixel row, and 40 more pixels hold the margins and the axis
    // labels.
    const int height = 40 + rows * 40;
    h += "<h2>Read rate per track</h2>\n";
    h += "<svg role=\"img\" aria-labelledby=\"rate-title rate-desc\" width=\"" + Fixed(left + width + 40, 0) +
         "\" height=\"" + std::to_string(height) + "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    // The text alternative repeats every bar's numbers for screen readers, since the chart itself
    // is only drawing.
    std::string desc;
    for (std::size_t t = 0; t < 3; ++t) {
        if (s.tracks[t].Rated()) {
            desc += "Track " + std::to_string(t + 1) + ": " + Fixed(s.tracks[t].Rate(), 3) + ", interval " +
                    Fixed(s.tracks[t].interval.low, 3) + " to " + Fixed(s.tracks[t].interval.high, 3) + ". ";
        }
    }
    h += "<title id=\"rate-title\">First-pass read rate per track with its interval</title>\n";
    h += "<desc id=\"rate-desc\">" + Escape(desc + "Rule: lower bound at least " + Fixed(plan.minReadRate, 3) + ".") +
         "</desc>\n";
    // Five gridlines and labels: at floor, at each quarter of the way to 1, and at 1.
    for (int i = 0; i <= 4; ++i) {
        const double v = floor + (1 - floor) * i / 4;
        h += "<line x1=\"" + Fixed(x(v), 1) + "\" x2=\"" + Fixed(x(v), 1) + "\" y1=\"10\" y2=\"" +
             std::to_string(height - 20) + "\" stroke=\"#ddd\"/>\n";
        h += "<text x=\"" + Fixed(x(v), 1) + "\" y=\"" + std::to_string(height - 5) +
             "\" font-size=\"12\" text-anchor=\"middle\">" + Fixed(v, 3) + "</text>\n";
    }
    int row = 0;
    for (std::size_t t = 0; t < 3; ++t) {
        const TrackTally& k = s.tracks[t];
        if (!k.Rated()) {
            continue;
        }
        const int y = 20 + row * 40;
        // The bar is green only when the interval's lower bound, not the rate itself, meets the
        // rule's minimum.
        const bool ok = k.interval.low >= plan.minReadRate;
        h += "<text x=\"0\" y=\"" + std::to_string(y + 17) + "\" font-size=\"14\">track " + std::to_string(t + 1) +
             "</text>\n";
        // The bar runs from the left edge to the rate. Its width is clamped at zero in case the
        // rate falls below the scale's start.
        h += "<rect x=\"" + Fixed(left, 1) + "\" y=\"" + std::to_string(y + 4) + "\" width=\"" +
             Fixed(std::max(0.0, x(k.Rate()) - left), 1) + "\" height=\"18\" fill=\"" + (ok ? "#7fbf8f" : "#e59a94") +
             "\"/>\n";
        // The interval is drawn as a horizontal line with a short vertical cap at each end.
        h += "<line x1=\"" + Fixed(x(k.interval.low), 1) + "\" x2=\"" + Fixed(x(k.interval.high), 1) + "\" y1=\"" +
             std::to_string(y + 13) + "\" y2=\"" + std::to_string(y + 13) + "\" stroke=\"#222\" stroke-width=\"2\"/>\n";
        for (const double v : {k.interval.low, k.interval.high}) {
            h += "<line x1=\"" + Fixed(x(v), 1) + "\" x2=\"" + Fixed(x(v), 1) + "\" y1=\"" + std::to_string(y + 6) +
                 "\" y2=\"" + std::to_string(y + 20) + "\" stroke=\"#222\" stroke-width=\"2\"/>\n";
        }
        // The rate's number is written just right of the scale's end at 1.0, so it never overlaps
        // a bar.
        h += "<text x=\"" + Fixed(x(1) + 4, 1) + "\" y=\"" + std::to_string(y + 17) + "\" font-size=\"12\">" +
             Fixed(k.Rate(), 3) + "</text>\n";
        ++row;
    }
    // A dashed red line marks the rule's minimum across all rows.
    h += "<line x1=\"" + Fixed(x(plan.minReadRate), 1) + "\" x2=\"" + Fixed(x(plan.minReadRate), 1) +
         "\" y1=\"10\" y2=\"" + std::to_string(height - 20) +
         "\" stroke=\"#b3261e\" stroke-dasharray=\"4 3\" stroke-width=\"2\"/>\n";
    h += "</svg>\n";

    // Outcomes swipe by swipe: a row per card and track, a cell per swipe.
    const int cell = plan.swipesPerCard <= 50 ? 12 : plan.swipesPerCard <= 200 ? 4 : 2;
    const int shown = std::min(plan.swipesPerCard, 1000);
    h += "<h2>Outcomes swipe by swipe</h2>\n<p class=\"legend\"><span style=\"background:#1b7f3a\"></span>good"
         "<span style=\"background:#b3261e\"></span>failed<span style=\"background:#e08a00\"></span>other data"
         "</p>\n";
    // Groups explained swipes by card, in run order. Unexplained swipes and out-of-range card
    // indexes have no place in the strips.
    std::vector<std::vector<const SwipeRecord*>> byCard(plan.deck.size());
    for (const SwipeRecord& r : run.swipes) {
        if (!r.unexplained && r.card < byCard.size()) {
            byCard[r.card].push_back(&r);
        }
    }
    for (std::size_t c = 0; c < plan.deck.size(); ++c) {
        for (std::size_t t = 0; t < 3; ++t) {
            const TrackTally& k = s.perCardTrack[c * 3 + t];
            if (!k.Rated()) {
                continue;
            }
            const std::string name = plan.deck[c].label + ", track " + std::to_string(t + 1);
            h += "<div><div>" + Escape(name) + "</div>";
            // The strip's width comes from shown, not from the swipes recorded, so a stopped run
            // leaves blank space at the end.
            h += "<svg role=\"img\" aria-label=\"" +
                 Escape(name + ": " + std::to_string(k.good) + " good, " + std::to_string(k.failed) + " failed, " +
                        std::to_string(k.mismatches) + " other data, of " + std::to_string(k.attempts)) +
                 "\" width=\"" + std::to_string(shown * cell) + "\" height=\"14" +
                 "\" xmlns=\"http://www.w3.org/2000/svg\">";
            int i = 0;
            for (const SwipeRecord* r : byCard[c]) {
                if (i >= shown) {
                    break;
                }
                const TrackOutcome o = r->tracks[t];
                // Any outcome other than Good or Mismatch is drawn in the failed colour.
                const char* colour = o == TrackOutcome::Good       ? "#1b7f3a"
                                     : o == TrackOutcome::Mismatch ? "#e08a00"
                                                                   : "#b3261e";
                // Each cell is one pixel narrower than its step, leaving a gap; max keeps at least
                // 1 px.
                h += "<rect x=\"" + std::to_string(i * cell) + "\" y=\"1\" width=\"" +
                     std::to_string(std::max(1, cell - 1)) + "\" height=\"12\" fill=\"" + colour + "\"/>";
                ++i;
            }
            h += "</svg></div>\n";
        }
    }

    std::string failed;
    for (const SwipeRecord& r : run.swipes) {
        if (r.Passed()) {
            continue;
        }
        std::string outcome;
        for (std::size_t t = 0; t < 3; ++t) {
            // The outcome column lists only checked tracks, each with its code's name when the
            // code is non-zero.
            if (r.tracks[t] != TrackOutcome::NotChecked) {
                outcome += "track " + std::to_string(t + 1) + " " + OutcomeName(r.tracks[t]) +
                           (r.codes[t] != 0 ? " (" + CodeName(r.codes[t]) + ")" : "") + "; ";
            }
        }
        std::string read;
        for (std::size_t t = 0; t < 3; ++t) {
            if (!r.read[t].empty()) {
                // Track data goes through Printable and then Escape, so raw bytes become \xNN
                // before markup characters become entities.
                read += "<br>" + std::to_string(t + 1) + ": <code>" + Escape(Printable(r.read[t])) + "</code>";
            }
        }
        failed += "<tr><td>" + Escape(Label(plan, r)) + "</td><td class=\"num\">" + std::to_string(r.swipe) +
                  "</td><td>" + Escape(outcome + r.note) + "</td><td>" + Escape(r.reason) + read + "</td></tr>\n";
    }
    h += "<h2>Swipes that did not pass</h2>\n";
    // When every swipe passed, the table is replaced by "None.".
    if (failed.empty()) {
        h += "<p>None.</p>\n";
    } else {
        h += "<table>\n<tr><th>card</th><th>swipe</th><th>outcome</th><th>reason, and the tracks as read</th></tr>\n" +
             failed + "</table>\n";
    }
    h += "</body>\n</html>\n";
    return h;
}

}  // namespace qualify
