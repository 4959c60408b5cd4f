// Reading a plan with toml++: every table and key is checked against what a
// plan may hold, so that a misspelt key is a mistake with its line rather
// than a rule silently left out.
#include "strivo-qualify/plan.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace qualify {

namespace {

constexpr int kMaxSwipesPerCard = 100000;
constexpr std::size_t kMaxCards = 1000;
// The most swipes a run takes (cards times swipes per card): every swipe is
// kept for the reports, so a run stays within a few hundred megabytes.
constexpr std::int64_t kMaxSwipes = 1000000;

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Reads the keys of one table, each at most once, and says which keys it
// does not know.
class Fields {
public:
    Fields(const toml::table& table, std::string prefix, PlanError& error)
        : table_(table), prefix_(std::move(prefix)), error_(error)
    {}

    // False (with the error) for a key the table holds that is not in known.
    bool OnlyKnown(const std::set<std::string>& known)
    {
        for (auto&& [key, value] : table_) {
            if (known.count(std::string(key.str())) == 0) {
                std::string list;
                for (const std::string& k : known) {
                    list += (list.empty() ? "" : ", ") + k;
                }
                return Fail(value, std::string(key.str()), "is not a field of this table; its fields are " + list);
            }
        }
        return true;
    }

    const toml::node* Get(const std::string& key) const { return table_.get(key); }

    bool Fail(const toml::node& node, const std::string& key, const std::string& message)
    {
        error_ = PlanError{LineOf(node), Name(key), message};
        return false;
    }
    bool Missing(const std::string& key)
    {
        error_ = PlanError{LineOf(table_), Name(key), "is required"};
        return false;
    }
    std::string Name(const std::string& key) const { return prefix_.empty() ? key : prefix_ + "." + key; }

    bool String(const std::string& key, std::string& out, bool required)
    {
        const toml::node* n = Get(key);
        if (n == nullptr) {
            return !required || Missing(key);
        }
        if (!n->is_string()) {
            return Fail(*n, key, "must be a text in quotes");
        }
        out = n->as_string()->get();
        return true;
    }
    bool Bool(const std::string& key, bool& out)
    {
        const toml::node* n = Get(key);
        if (n == nullptr) {
            return true;
        }
        if (!n->is_boolean()) {
            return Fail(*n, key, "must be true or false");
        }
        out = n->as_boolean()->get();
        return true;
    }
    bool Int(const std::string& key, int& out, int low, int high, bool required)
    {
        const toml::node* n = Get(key);
        if (n == nullptr) {
            return !required || Missing(key);
        }
        if (!n->is_integer() || n->as_integer()->get() < low || n->as_integer()->get() > high) {
            return Fail(*n, key, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        }
        out = static_cast<int>(n->as_integer()->get());
        return true;
    }
    // A number (whole or not) within [low, high].
    bool Number(const std::string& key, std::optional<double>& out, double low, double high, const char* range)
    {
        const toml::node* n = Get(key);
        if (n == nullptr) {
            return true;
        }
        double v = NAN;
        if (n->is_floating_point()) {
            v = n->as_floating_point()->get();
        } else if (n->is_integer()) {
            v = static_cast<double>(n->as_integer()->get());
        }
        if (!std::isfinite(v) || v < low || v > high) {
            return Fail(*n, key, std::string("must be a number ") + range);
        }
        out = v;
        return true;
    }

private:
    const toml::table& table_;
    std::string prefix_;
    PlanError& error_;
};

// A sub-table such as [reader]; null (and true) when absent and not required.
bool Table(const toml::table& root, const std::string& key, bool required, const toml::table*& out, PlanError& error)
{
    out = nullptr;
    const toml::node* n = root.get(key);
    if (n == nullptr) {
        if (required) {
            error = PlanError{0, key, "is required: the plan has no [" + key + "] table"};
            return false;
        }
        return true;
    }
    if (!n->is_table()) {
        error = PlanError{LineOf(*n), key, "must be a table, [" + key + "]"};
        return false;
    }
    out = n->as_table();
    return true;
}

bool ReadReader(const toml::table& t, Plan& plan, PlanError& error)
{
    Fields f(t, "reader", error);
    if (!f.OnlyKnown({"name", "service", "settings", "tracks_to_read", "error_reporting", "transmit_sentinels"})) {
        return false;
    }
    if (!f.String("name", plan.reader, true) || !f.String("service", plan.service, false) ||
        !f.Bool("transmit_sentinels", plan.transmitSentinels)) {
        return false;
    }
    if (plan.reader.empty()) {
        return f.Fail(*f.Get("name"), "name", "must name the reader's logical device (strivo-devices list shows them)");
    }
    if (const toml::node* n = f.Get("settings")) {
        if (plan.service.empty()) {
            return f.Fail(*n, "settings", "needs reader.service: settings belong to the plan's own device entry");
        }
        if (!n->is_table()) {
            return f.Fail(*n, "settings", "must be a table of texts, { Key = \"value\", ... }");
        }
        for (auto&& [key, value] : *n->as_table()) {
            if (!value.is_string()) {
                return f.Fail(value, "settings." + std::string(key.str()), "must be a text in quotes");
            }
            plan.settings[std::string(key.str())] = value.as_string()->get();
        }
    }
    std::string ert = "track";
    if (!f.String("error_reporting", ert, false)) {
        return false;
    }
    if (ert != "track" && ert != "card") {
        return f.Fail(*f.Get("error_reporting"), "error_reporting",
                      "must be \"track\" (an error event tells each track) or \"card\"");
    }
    plan.errorReportingByTrack = ert == "track";
    if (const toml::node* n = f.Get("tracks_to_read")) {
        const toml::array* a = n->as_array();
        if (a == nullptr || a->empty()) {
            return f.Fail(*n, "tracks_to_read", "must be a list of tracks, such as [1, 2, 3]");
        }
        for (const toml::node& e : *a) {
            if (!e.is_integer() || e.as_integer()->get() < 1 || e.as_integer()->get() > 3) {
                return f.Fail(e, "tracks_to_read", "holds tracks 1, 2 and 3 only");
            }
            plan.tracksToRead |= 1 << (e.as_integer()->get() - 1);
        }
    }
    return true;
}

bool ReadRun(const toml::table& t, Plan& plan, PlanError& error)
{
    Fields f(t, "run", error);
    if (!f.OnlyKnown({"swipes_per_card", "unattended", "swipe_timeout"})) {
        return false;
    }
    return f.Int("swipes_per_card", plan.swipesPerCard, 1, kMaxSwipesPerCard, true) &&
           f.Bool("unattended", plan.unattended) && f.Int("swipe_timeout", plan.swipeTimeoutSeconds, 1, 3600, false);
}

bool ReadPass(const toml::table& t, Plan& plan, PlanError& error)
{
    Fields f(t, "pass", error);
    if (!f.OnlyKnown({"min_read_rate", "confidence", "max_mismatches", "max_unexplained", "max_latency_ms"})) {
        return false;
    }
    std::optional<double> rate;
    std::optional<double> confidence;
    if (!f.Number("min_read_rate", rate, 0, 1, "from 0 to 1 (0.98 is 98 %)") ||
        !f.Number("confidence", confidence, 0.5, 0.9999, "from 0.5 to 0.9999 (0.95 is 95 %)") ||
        !f.Int("max_mismatches", plan.maxMismatches, 0, 1000000, false) ||
        !f.Int("max_unexplained", plan.maxUnexplained, 0, 1000000, false) ||
        !f.Number("max_latency_ms", plan.maxLatencyMs, 0.001, 600000, "of milliseconds above 0")) {
        return false;
    }
    if (!rate) {
        return f.Missing("min_read_rate");
    }
    plan.minReadRate = *rate;
    plan.confidence = confidence.value_or(0.95);
    return true;
}

bool ReadCard(const toml::table& t, std::size_t index, const std::vector<DeckCard>& simulatedCards, Plan& plan,
              PlanError& error)
{
    Fields f(t, "card[" + std::to_string(index + 1) + "]", error);
    if (!f.OnlyKnown({"label", "simulated", "track1", "track2", "track3"})) {
        return false;
    }
    DeckCard card;
    std::string simulated;
    if (!f.String("label", card.label, false) || !f.String("simulated", simulated, false)) {
        return false;
    }
    if (!simulated.empty()) {
        for (const char* key : {"track1", "track2", "track3"}) {
            if (const toml::node* n = f.Get(key)) {
                return f.Fail(*n, key, "cannot be given with simulated: the test card's tracks are its own");
            }
        }
        const auto found = std::find_if(simulatedCards.begin(), simulatedCards.end(),
                                        [&](const DeckCard& c) { return c.label == simulated; });
        if (found == simulatedCards.end()) {
            std::string list;
            for (const DeckCard& c : simulatedCards) {
                list += (list.empty() ? "\"" : ", \"") + c.label + "\"";
            }
            return f.Fail(*f.Get("simulated"), "simulated",
                          "\"" + simulated + "\" is not a test card of the simulated reader; they are " + list);
        }
        card.tracks = found->tracks;
        card.simulated = true;
        if (card.label.empty()) {
            card.label = found->label;
        }
    } else {
        for (std::size_t i = 0; i < 3; ++i) {
            if (!f.String("track" + std::to_string(i + 1), card.tracks[i], false)) {
                return false;
            }
        }
        if (card.tracks[0].empty() && card.tracks[1].empty() && card.tracks[2].empty()) {
            error = PlanError{LineOf(t), f.Name("track1"),
                              "the card needs at least one of track1, track2 and track3, or simulated"};
            return false;
        }
    }
    if (card.label.empty()) {
        return f.Missing("label");
    }
    for (const DeckCard& other : plan.deck) {
        if (other.label == card.label) {
            return f.Fail(f.Get("label") != nullptr ? *f.Get("label") : static_cast<const toml::node&>(t), "label",
                          "\"" + card.label + "\" names two cards; give each card its own label");
        }
    }
    plan.deck.push_back(std::move(card));
    return true;
}

}  // namespace

std::int32_t Plan::TracksChecked() const
{
    std::int32_t carried = 0;
    for (const DeckCard& c : deck) {
        for (std::size_t t = 0; t < 3; ++t) {
            if (!c.tracks[t].empty()) {
                carried |= 1 << t;
            }
        }
    }
    return tracksToRead == 0 ? carried : carried & tracksToRead;
}

std::string PlanError::Text(const std::string& file) const
{
    std::string out = file;
    if (line > 0) {
        out += ":" + std::to_string(line);
    }
    out += ": ";
    if (!field.empty()) {
        out += field + ": ";
    }
    return out + message;
}

bool ParsePlan(const std::string& text, const std::string& path, const std::vector<DeckCard>& simulatedCards,
               Plan& plan, PlanError& error)
{
    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        error = PlanError{static_cast<int>(e.source().begin.line), "", "not TOML: " + std::string(e.description())};
        return false;
    }
    Plan p;
    p.path = path;
    for (auto&& [key, value] : root) {
        const std::string k(key.str());
        if (k != "reader" && k != "run" && k != "pass" && k != "card") {
            error =
                PlanError{LineOf(value), k, "is not a part of a plan; a plan has [reader], [run], [pass] and [[card]]"};
            return false;
        }
    }
    const toml::table* reader = nullptr;
    const toml::table* run = nullptr;
    const toml::table* pass = nullptr;
    if (!Table(root, "reader", true, reader, error) || !ReadReader(*reader, p, error) ||
        !Table(root, "run", true, run, error) || !ReadRun(*run, p, error) || !Table(root, "pass", true, pass, error) ||
        !ReadPass(*pass, p, error)) {
        return false;
    }
    const toml::node* cards = root.get("card");
    if (cards == nullptr) {
        error = PlanError{0, "card", "is required: the plan has no [[card]]; the deck needs at least one card"};
        return false;
    }
    const toml::array* list = cards->as_array();
    if (list == nullptr || !list->is_array_of_tables()) {
        error = PlanError{LineOf(*cards), "card", "must be written [[card]], one table per card"};
        return false;
    }
    if (list->size() > kMaxCards) {
        error = PlanError{LineOf(*cards), "card", "a deck holds at most " + std::to_string(kMaxCards) + " cards"};
        return false;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (!ReadCard(*list->get(i)->as_table(), i, simulatedCards, p, error)) {
            return false;
        }
    }
    if (const std::int64_t swipes = static_cast<std::int64_t>(p.deck.size()) * p.swipesPerCard; swipes > kMaxSwipes) {
        error =
            PlanError{LineOf(*run->get("swipes_per_card")), "run.swipes_per_card",
                      std::to_string(p.deck.size()) + " cards of " + std::to_string(p.swipesPerCard) + " swipes are " +
                          std::to_string(swipes) + " swipes; a run takes at most " + std::to_string(kMaxSwipes)};
        return false;
    }
    if (p.TracksChecked() == 0) {
        error = PlanError{reader->get("tracks_to_read") != nullptr ? LineOf(*reader->get("tracks_to_read")) : 0,
                          "reader.tracks_to_read", "reads none of the tracks the deck's cards carry"};
        return false;
    }
    plan = std::move(p);
    return true;
}

bool LoadPlan(const std::string& path, const std::vector<DeckCard>& simulatedCards, Plan& plan, PlanError& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = PlanError{0, "", "cannot read the plan: " + std::string(std::strerror(errno))};
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > 4 * 1024 * 1024) {
        error = PlanError{0, "", "the plan is larger than 4 MB; a plan is a short text"};
        return false;
    }
    return ParsePlan(text.str(), path, simulatedCards, plan, error);
}

}  // namespace qualify
