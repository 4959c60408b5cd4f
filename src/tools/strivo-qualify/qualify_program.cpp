#include "strivo-qualify/qualify_program.h"

#include "strivo-qualify/plan.h"
#include "strivo-qualify/qualify_run.h"
#include "strivo-qualify/reports.h"
#include "strivo-qualify/terminal_operator.h"
#include "strivo/msr/simulated.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <getopt.h>
#include <unistd.h>

namespace qualify {

namespace {

constexpr const char* kUsage =
    "Usage: strivo-qualify [--json FILE] [--junit FILE] [--html FILE] PLAN\n"
    "Qualifies a magnetic stripe reader: swipes each card of the plan's deck as often as the plan\n"
    "says, compares every track with the deck, and judges the read rates by the plan's rules.\n"
    "\n"
    "  --json FILE   write every swipe and the verdict as JSON ('-' for stdout)\n"
    "  --junit FILE  write one JUnit test case per card and track, and per rule\n"
    "  --html FILE   write a report with charts that a browser shows offline\n"
    "  -h, --help    show this help;  -V, --version  show the version\n"
    "\n"
    "Exit codes: 0 pass, 1 fail (or a run that ended early), 2 a bad plan or command line,\n"
    "3 the reader cannot be had, 130 stopped by Ctrl+C (the reports are partial).\n"
    "See strivo-qualify(1) for the plan.\n";

void Write(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

struct Options {
    std::string plan;
    std::string json;
    std::string junit;
    std::string html;
};

// -1 when the run should go on; otherwise the exit code.
int ParseOptions(const std::vector<std::string>& args, Options& o, const ProgramIo& io, const std::string& version)
{
    std::vector<std::string> storage = {"strivo-qualify"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : storage) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    static const option kLong[] = {
        {"json", required_argument, nullptr, 'j'}, {"junit", required_argument, nullptr, 'u'},
        {"html", required_argument, nullptr, 't'}, {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},    {nullptr, 0, nullptr, 0},
    };
    optind = 0;  // getopt_long keeps its place between calls; start afresh
    opterr = 0;
    for (;;) {
        const int c = getopt_long(static_cast<int>(argv.size() - 1), argv.data(), ":hV", kLong, nullptr);
        if (c == -1) {
            break;
        }
        switch (c) {
        case 'j':
            o.json = optarg;
            break;
        case 'u':
            o.junit = optarg;
            break;
        case 't':
            o.html = optarg;
            break;
        case 'h':
            Write(io.outFd, kUsage);
            return 0;
        case 'V':
            Write(io.outFd, "strivo-qualify " + version + "\n");
            return 0;
        default: {
            // The argument getopt_long stopped at: the option it did not
            // know, or the one that lacks its value.
            const std::string bad = optind > 0 ? storage[static_cast<std::size_t>(optind - 1)] : "";
            Write(io.errFd,
                  "strivo-qualify: " +
                      (c == ':'                  ? "option " + bad + " needs a value"
                       : bad.rfind("--", 0) == 0 ? "unknown option " + bad.substr(0, bad.find('='))
                                                 : std::string("unknown option -") + static_cast<char>(optopt)) +
                      "; strivo-qualify --help shows the options\n");
            return kExitUsage;
        }
        }
    }
    const int rest = static_cast<int>(argv.size() - 1) - optind;
    if (rest != 1) {
        Write(io.errFd,
              std::string("strivo-qualify: ") + (rest == 0 ? "no plan given" : "one plan at a time") + "\n" + kUsage);
        return kExitUsage;
    }
    o.plan = argv[static_cast<std::size_t>(optind)];
    const std::vector<std::string*> files = {&o.json, &o.junit, &o.html};
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t k = i + 1; k < files.size(); ++k) {
            if (!files[i]->empty() && *files[i] == *files[k] && *files[i] != "-") {
                Write(io.errFd, "strivo-qualify: two reports would go to " + *files[i] + "\n");
                return kExitUsage;
            }
        }
    }
    return -1;
}

// Writes a report to a file whole (or to stdout for "-"): into a new file
// beside it, then renamed over it, so that a failed write leaves the old
// report as it was.
bool WriteReport(const std::string& path, const std::string& text, const ProgramIo& io)
{
    if (path == "-") {
        Write(io.outFd, text);
        return true;
    }
    // A new file of a name nobody can plant a link at first (mkstemp
    // creates it, exclusively), readable by its owner only: the report holds
    // the tracks of the swipes that did not pass.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Write(io.errFd, "strivo-qualify: cannot write " + path + ": " + std::strerror(errno) + "\n");
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            Write(io.errFd, "strivo-qualify: cannot write " + path + ": " + std::strerror(err) + "\n");
            std::remove(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        Write(io.errFd, "strivo-qualify: cannot write " + path + ": " + std::strerror(errno) + "\n");
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        Write(io.errFd, "strivo-qualify: cannot write " + path + ": " + std::strerror(errno) + "\n");
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::vector<DeckCard> SimulatedDeck()
{
    std::vector<DeckCard> out;
    for (const strivo::msr::TestCard& c : strivo::msr::SimulatedReader::TestCards()) {
        out.push_back(DeckCard{c.label, {c.tracks[0], c.tracks[1], c.tracks[2]}, true});
    }
    return out;
}

}  // namespace

int Main(const std::vector<std::string>& args, const ProgramIo& io, const std::string& version)
{
    Options o;
    if (const int code = ParseOptions(args, o, io, version); code >= 0) {
        return code;
    }
    Plan plan;
    PlanError error;
    if (!LoadPlan(o.plan, SimulatedDeck(), plan, error)) {
        Write(io.errFd, "strivo-qualify: " + error.Text(o.plan) + "\n");
        return kExitUsage;
    }
    const strivo::msr::DeviceSource source =
        plan.service.empty() ? strivo::msr::DeviceSource::DefaultStore()
                             : strivo::msr::DeviceSource::Table({{plan.reader, plan.service, plan.settings}});
    TerminalOperator op(io.errFd, io.live, !plan.unattended);
    // The library's messages go to the operator's terminal with the run's
    // own lines; why a read failed is told with each swipe's outcome
    // already, so the informational messages are left out.
    strivo::msr::SetLogSink([&op](strivo::msr::LogLevel level, const std::string& name, const std::string& message) {
        if (level != strivo::msr::LogLevel::Info) {
            op.Say((name.empty() ? "" : name + ": ") + message);
        }
    });
    struct SinkReset {
        ~SinkReset() { strivo::msr::SetLogSink({}); }
    } sinkReset;
    RunIo runIo;
    runIo.op = &op;
    runIo.stopFd = io.stopFd;
    runIo.inputFd = io.inFd;
    const RunResult run = Run(plan, source, runIo);
    // A run that could not start, or stopped on a card the simulated reader
    // cannot record (the plan is at fault), has no verdict to report.
    if (run.exitCode == kExitNoReader || run.exitCode == kExitUsage) {
        return run.exitCode;
    }
    if (run.exitCode == kExitInterrupted) {
        op.Say("stopped: the reports are partial");
    }
    Write(io.outFd, TextSummary(plan, run));
    bool written = true;
    if (!o.json.empty()) {
        written = WriteReport(o.json, JsonReport(plan, run, version), io) && written;
    }
    if (!o.junit.empty()) {
        written = WriteReport(o.junit, JunitReport(plan, run), io) && written;
    }
    if (!o.html.empty()) {
        written = WriteReport(o.html, HtmlReport(plan, run, version), io) && written;
    }
    if (!written && run.exitCode == kExitPass) {
        return kExitUsage;
    }
    return run.exitCode;
}

}  // namespace qualify
