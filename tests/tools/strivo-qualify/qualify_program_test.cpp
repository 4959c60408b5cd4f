// strivo-qualify run as a person or a CI job runs it: whole runs on the
// simulated reader with seeded failure rates (exact counts, bounds and
// verdicts), the exit codes of bad plans and usage, a reader that cannot be
// had and a stopped run, and the reports checked against their schemas and
// opened in a browser.
#include "strivo-qualify/qualify_program.h"

#include "support/pty_pair.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; its exit code and output.
Outcome Shell(const std::string& command, const fs::path& dir)
{
    const fs::path out = dir / "shell.out";
    const fs::path err = dir / "shell.err";
    const int status = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class QualifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<testsupport::ScratchFolder>("strivo-qualify");
        dir = scratch->path();
    }

    fs::path Plan(const std::string& text, const std::string& name = "plan.toml")
    {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }

    // Runs the installed program's binary with its stdin closed.
    Outcome Tool(const std::vector<std::string>& args)
    {
        std::string command = Quote(STRIVO_QUALIFY_TOOL);
        for (const std::string& a : args) {
            command += " " + Quote(a);
        }
        return Shell(command + " </dev/null", dir);
    }

    std::unique_ptr<testsupport::ScratchFolder> scratch;
    fs::path dir;
};

// A plan on the simulated reader: the Visa and licence test cards.
std::string SimPlan(const std::string& settings, int swipes, double minRate, const std::string& extra = "")
{
    return "[reader]\nname = \"QualSim\"\nservice = \"Strivo.SimulatedMSR\"\nsettings = {" + settings +
           "}\n\n[run]\nswipes_per_card = " + std::to_string(swipes) +
           "\nunattended = true\n\n[pass]\nmin_read_rate = " + std::to_string(minRate) + "\n" + extra +
           "\n[[card]]\nsimulated = \"Visa - JOHN Q PUBLIC\"\n\n[[card]]\nlabel = \"Licence\"\n"
           "simulated = \"Driver's licence (AAMVA) - JANE Q SAMPLE\"\n";
}

TEST_F(QualifyTest, UnattendedRunsOnTheSimulatedReaderGiveExactCountsAndVerdicts)
{
    struct Row {
        const char* what;
        std::string settings;
        int swipes;
        double minRate;
        std::array<std::int64_t, 3> good;  // of 2 x swipes on tracks 1 and 2, swipes on track 3
        int exit;
        const char* verdict;
    };
    const std::vector<Row> rows = {
        {"a sound reader", "", 100, 0.95, {200, 200, 100}, 0, "PASS"},
        {"track 2 always fails", "FailureRate2 = \"1\"", 20, 0.5, {40, 0, 20}, 1, "FAIL"},
        // With seed 7, track 2 fails 8 of 400 swipes: 0.980 (0.961 .. 0.990).
        {"a worn track 2 against a 95 % rule",
         "FailureRate2 = \"0.02\", Seed = \"7\"",
         200,
         0.95,
         {400, 392, 200},
         0,
         "PASS"},
        {"the same run against a 97 % rule",
         "FailureRate2 = \"0.02\", Seed = \"7\"",
         200,
         0.97,
         {400, 392, 200},
         1,
         "FAIL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path plan = Plan(SimPlan(row.settings, row.swipes, row.minRate));
        const fs::path json = dir / "results.json";
        fs::remove(json);
        const Outcome o = Tool({"--json", json.string(), plan.string()});
        EXPECT_EQ(o.exit, row.exit) << o.err;
        EXPECT_NE(o.out.find(std::string("verdict: ") + row.verdict), std::string::npos) << o.out;
        const Json j = Json::parse(ReadFile(json));
        EXPECT_EQ(j["verdict"], row.verdict);
        EXPECT_TRUE(j["complete"].get<bool>());
        ASSERT_EQ(j["tracks"].size(), 3u);
        for (std::size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(j["tracks"][t]["good"].get<std::int64_t>(), row.good[t]) << "track " << t + 1;
        }
        EXPECT_EQ(j["swipes"].size(), static_cast<std::size_t>(2 * row.swipes));
        // The reader's own statistics agree with the run (the device is
        // the program's own: nothing else swiped it).
        const std::int64_t failed = 2 * row.swipes - j["tracks"][1]["good"].get<std::int64_t>();
        EXPECT_EQ(j["statistics"]["GoodReadCount"].get<std::int64_t>(), 2 * row.swipes - failed);
        EXPECT_EQ(j["statistics"]["FailedReadCount"].get<std::int64_t>(), failed);
        EXPECT_EQ(j["statistics"]["ParityLRCErrorTrack2Count"].get<std::int64_t>(), failed);
        for (const Json& s : j["swipes"]) {
            ASSERT_TRUE(s["latencyMs"].is_number()) << "the runner times the swipes it makes";
            if (!s["passed"].get<bool>()) {
                EXPECT_EQ(s["tracks"][1]["codeName"], "OPOS_EMSR_PARITY");
                EXPECT_FALSE(s["tracks"][1]["read"].is_null()) << "a failed swipe keeps its tracks as read";
                EXPECT_NE(s["reason"].get<std::string>().find("track 2: parity error"), std::string::npos);
            }
        }
    }
}

TEST_F(QualifyTest, BadPlansAndUsageSayWhatIsWrongAndExitWithTwo)
{
    const fs::path good = Plan(SimPlan("", 1, 0.5));
    const fs::path bad = Plan(SimPlan("", 1, 0.5, "max_mismatch = 1"), "bad.toml");
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"no plan", {}, "strivo-qualify: no plan given"},
        {"two plans", {good.string(), good.string()}, "strivo-qualify: one plan at a time"},
        {"unknown option", {"--jsn", "x", good.string()}, "unknown option --jsn"},
        {"option without its value", {good.string(), "--json"}, "strivo-qualify: option --json needs a value"},
        {"unknown short option", {"-x", good.string()}, "strivo-qualify: unknown option -x"},
        {"two reports to one file", {"--json", "r", "--html", "r", good.string()}, "two reports would go to r"},
        {"a mistake in the plan", {bad.string()}, bad.string() + ":12: pass.max_mismatch: is not a field"},
        {"a plan that is not there", {(dir / "none.toml").string()}, "cannot read the plan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome o = Tool(row.args);
        EXPECT_EQ(o.exit, 2);
        EXPECT_NE(o.err.find(row.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    const Outcome help = Tool({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("Usage: strivo-qualify"), std::string::npos);
    const Outcome version = Tool({"--version"});
    EXPECT_EQ(version.out, std::string("strivo-qualify ") + STRIVO_VERSION + "\n");
}

TEST_F(QualifyTest, AReaderThatCannotBeHadExitsWithThreeAndSaysWhatToDo)
{
    // No service in the plan: the device store, empty in this scratch folder.
    const fs::path plan =
        Plan("[reader]\nname = \"NoSuchReader\"\n[run]\nswipes_per_card = 1\n[pass]\nmin_read_rate = 0.9\n"
             "[[card]]\nlabel = \"A\"\ntrack2 = \"1=2\"\n");
    const Outcome o = Tool({"--json", (dir / "r.json").string(), plan.string()});
    EXPECT_EQ(o.exit, 3);
    EXPECT_NE(o.err.find("no device entry named \"NoSuchReader\"; \"strivo-devices list\" shows the logical names"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(dir / "r.json")) << "no report for a run that never started";
}

TEST_F(QualifyTest, AStoppedRunGivesAPartialReport)
{
    const fs::path plan = Plan(SimPlan("", 5, 0.5));
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::write(stop[1], "x", 1), 1);  // Ctrl+C before the first swipe
    const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    qualify::ProgramIo io{out, err, -1, stop[0], false};
    const int exit = qualify::Main({"--json", (dir / "r.json").string(), plan.string()}, io, "test");
    ::close(out);
    ::close(err);
    ::close(stop[0]);
    ::close(stop[1]);
    EXPECT_EQ(exit, 130);
    EXPECT_NE(ReadFile(dir / "out.txt")
                  .find("verdict: INCOMPLETE (the run ended before its last swipe: this is a "
                        "partial report)"),
              std::string::npos);
    EXPECT_NE(ReadFile(dir / "err.txt").find("stopped: the reports are partial"), std::string::npos);
    const Json j = Json::parse(ReadFile(dir / "r.json"));
    EXPECT_FALSE(j["complete"].get<bool>());
    EXPECT_EQ(j["verdict"], "INCOMPLETE");
}

// An attended run on a serial reader: the operator (a thread here) reads
// each prompt and swipes the card asked for (writes its tracks to the
// reader's port), once swipes the wrong card, once a bad swipe, and once
// presses Enter for a swipe the reader gave nothing for.
TEST_F(QualifyTest, AnOperatorIsAskedForEachSwipe)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const fs::path plan =
        Plan("[reader]\nname = \"QualSerial\"\nservice = \"Strivo.SerialMSR\"\nsettings = { Port = \"" + pty.slave() +
             "\" }\n[run]\nswipes_per_card = 2\n[pass]\nmin_read_rate = 0.1\nmax_unexplained = 1\n"
             "[[card]]\nlabel = \"One\"\ntrack2 = \"1111\"\n[[card]]\nlabel = \"Two\"\ntrack2 = \"2222\"\n");
    int err[2];
    int in[2];
    ASSERT_EQ(::pipe(err), 0);
    ASSERT_EQ(::pipe(in), 0);
    const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // What the operator does at each prompt, in order.
    const std::vector<std::string> actions = {";1111?\r", ";2222?\r", ";1111?\r", "enter", ";2E22?\r", ";2222?\r"};
    std::string seen;
    std::thread person([&] {
        std::size_t next = 0;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(err[0], buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t asked = 0, at = 0; (at = seen.find("swipe the card", at)) != std::string::npos; ++at) {
                if (++asked > next && next < actions.size()) {
                    if (actions[next] == "enter") {
                        EXPECT_EQ(::write(in[1], "\n", 1), 1);
                    } else {
                        pty.Write(actions[next]);
                    }
                    ++next;
                }
            }
        }
    });
    qualify::ProgramIo io{out, err[1], in[0], -1, false};
    const int exit = qualify::Main({"--json", (dir / "r.json").string(), plan.string()}, io, "test");
    ::close(err[1]);
    person.join();
    ::close(err[0]);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out);
    EXPECT_EQ(exit, 0) << seen;
    for (const char* prompt :
         {"card 1 of 2, 'One', swipe 1 of 2", "card 1 of 2, 'One', swipe 2 of 2", "card 2 of 2, 'Two', swipe 1 of 2",
          "card 2 of 2, 'Two', swipe 2 of 2", "not counted: read as card \"Two\", not \"One\" that was due",
          "track 2 failed: the operator saw the reader give nothing for this swipe"}) {
        EXPECT_NE(seen.find(prompt), std::string::npos) << prompt << "\n" << seen;
    }
    const Json j = Json::parse(ReadFile(dir / "r.json"));
    EXPECT_EQ(j["verdict"], "PASS");
    EXPECT_EQ(j["tracks"][0]["track"], 2);
    EXPECT_EQ(j["tracks"][0]["attempts"], 4);
    EXPECT_EQ(j["tracks"][0]["good"], 2) << "One twice; Two: nothing, then a bad read";
    EXPECT_EQ(j["swipes"].size(), 5u) << "four swipes and the wrong card";
    EXPECT_TRUE(j["swipes"][1]["unexplained"].get<bool>());
    EXPECT_TRUE(j["swipes"][2]["latencyMs"].is_null()) << "an operator's swipe has no known start";
}

// An unattended run on a replayed capture: the swipes are taken in the
// deck's order; one the deck cannot explain, and one after the deck's last,
// are counted and shown; a capture with fewer swipes than the plan ends the
// run incomplete.
TEST_F(QualifyTest, AReplayedCaptureIsQualifiedWithNobodyAtTheReader)
{
    const auto hex = [](const std::string& text) {
        std::string out;
        char b[3];
        for (const unsigned char ch : text) {
            std::snprintf(b, sizeof b, "%02x", ch);
            out += b;
        }
        return out;
    };
    // Swipes 300 ms apart on a serial reader, as a capture holds them, played
    // in real time: a reader that hands over swipes faster than the program
    // takes them has its input errors reported ahead of the cards before
    // them, as the device model orders input, and a qualification needs
    // them in the order swiped.
    const auto capture = [&](const std::vector<std::string>& swipes) {
        std::string text =
            "{\"format\":\"strivo-capture\",\"version\":1,\"kind\":\"Strivo.SerialMSR\",\"logicalName\":\"Field\","
            "\"port\":\"/dev/ttyACM0\",\"settings\":{\"Port\":\"/dev/ttyACM0\"},\"layout\":\"\",\"program\":\"test\","
            "\"masked\":false}\n{\"us\":0,\"connection\":\"present\"}\n";
        for (std::size_t i = 0; i < swipes.size(); ++i) {
            text += "{\"us\":" + std::to_string((i + 1) * 300000) + ",\"hex\":\"" + hex(swipes[i] + "\r") + "\"}\n";
        }
        const fs::path file = dir / "field.capture";
        std::ofstream(file) << text;
        return file;
    };
    const auto plan = [&](const fs::path& file) {
        return Plan("[reader]\nname = \"QualReplay\"\nservice = \"Strivo.ReplayMSR\"\nsettings = { File = \"" +
                    file.string() +
                    "\", Speed = \"realtime\" }\n[run]\nswipes_per_card = 2\nunattended = true\nswipe_timeout = 3\n"
                    "[pass]\nmin_read_rate = 0.1\nmax_unexplained = 2\n[[card]]\nlabel = \"One\"\ntrack2 = \"1111\"\n"
                    "[[card]]\nlabel = \"Two\"\ntrack2 = \"2222\"\n");
    };
    struct Row {
        const char* what;
        std::vector<std::string> swipes;
        int exit;
        const char* verdict;
        std::int64_t good;
        std::int64_t unexplained;
    };
    const std::vector<Row> rows = {
        {"the deck in order", {";1111?", ";1111?", ";2222?", ";2E22?"}, 0, "PASS", 3, 0},
        {"a card out of place and one after the deck",
         {";1111?", ";2222?", ";1111?", ";2222?", ";2222?", ";2222?"},
         0,
         "PASS",
         4,
         2},
        {"fewer swipes than the plan", {";1111?", ";1111?", ";2222?"}, 1, "INCOMPLETE", 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path json = dir / "r.json";
        const Outcome o = Tool({"--json", json.string(), plan(capture(row.swipes)).string()});
        EXPECT_EQ(o.exit, row.exit) << o.err;
        const Json j = Json::parse(ReadFile(json));
        EXPECT_EQ(j["verdict"], row.verdict);
        EXPECT_EQ(j["tracks"][0]["good"].get<std::int64_t>(), row.good);
        std::int64_t unexplained = 0;
        for (const Json& swipe : j["swipes"]) {
            unexplained += swipe["unexplained"].get<bool>();
        }
        EXPECT_EQ(unexplained, row.unexplained);
    }
}

// The reports of a run with failures, against their schemas and in a
// browser, where the validators and the browser are installed.
TEST_F(QualifyTest, ReportsMatchTheirSchemasAndOpenInABrowser)
{
    const fs::path plan = Plan(SimPlan("FailureRate2 = \"0.05\", FailureRate3 = \"0.1\", Seed = \"3\"", 30, 0.9));
    const fs::path json = dir / "r.json";
    const fs::path junit = dir / "r.xml";
    const fs::path html = dir / "r.html";
    const Outcome o =
        Tool({"--json", json.string(), "--junit", junit.string(), "--html", html.string(), plan.string()});
    ASSERT_EQ(o.exit, 1) << o.err;

    const std::string source = STRIVO_SOURCE_DIR;
    if (Shell("python3 -c 'import jsonschema'", dir).exit == 0) {
        const Outcome v =
            Shell("python3 -c 'import json, sys, jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
                  "json.load(open(sys.argv[2])))' " +
                      Quote(json.string()) + " " + Quote(source + "/doc/strivo-qualify-results.schema.json"),
                  dir);
        EXPECT_EQ(v.exit, 0) << v.err;
    } else {
        ADD_FAILURE() << "python3-jsonschema is not installed (scripts/install-deps.sh installs it)";
    }
    const Outcome x = Shell("xmllint --noout --schema " + Quote(source + "/tests/tools/strivo-qualify/junit.xsd") +
                                " " + Quote(junit.string()),
                            dir);
    EXPECT_EQ(x.exit, 0) << x.err;
    const std::string xml = ReadFile(junit);
    EXPECT_NE(xml.find("<testcase classname=\"card Licence\" name=\"track 3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<failure message=\"track 2 read rate: "), std::string::npos) << xml;

    // The page as a browser renders it: the verdict, the charts with their
    // text alternatives, and the failed swipes.
    if (Shell("command -v chromium", dir).exit != 0) {
        GTEST_SKIP() << "chromium is not installed; the HTML was not opened in a browser";
    }
    const Outcome page = Shell(
        "timeout 60 chromium --headless --no-sandbox --disable-gpu --dump-dom " + Quote("file://" + html.string()),
        dir);
    ASSERT_EQ(page.exit, 0) << page.err;
    EXPECT_NE(page.out.find("<span class=\"verdict fail\">FAIL</span>"), std::string::npos);
    EXPECT_NE(page.out.find("<title id=\"rate-title\">First-pass read rate per track"), std::string::npos);
    EXPECT_NE(page.out.find("aria-label=\"Licence, track 3: "), std::string::npos);
    EXPECT_NE(page.out.find("Swipes that did not pass</h2>\n<table>"), std::string::npos);
}

}  // namespace
