/*
 * Drives one qualification run of a reader and classifies each swipe against the deck. Run opens,
 * claims and enables the reader and applies the plan's properties. It then walks the deck card by
 * card, swipesPerCard times each. The data and error callbacks fill a shared optional Reading,
 * which a poll loop waits on together with the stop pipe and, in attended runs, the operator's
 * input. Each reading goes through Classify into a SwipeRecord that the Operator is told about.
 * After the deck, the reader's statistics are parsed, the reader is disabled, released and closed,
 * and Summarize gives the verdict behind the exit code.
 */
#include "strivo-qualify/qualify_run.h"

#include "strivo-swipe/claim_holder.h"
#include "strivo/msr/opos_constants.h"
#include "strivo/msr/simulated.h"

#include <array>
#include <optional>
#include <regex>

#include <poll.h>
#include <unistd.h>

namespace qualify {

namespace msr = strivo::msr;

namespace {

using Clock = std::chrono::steady_clock;

// The service description of the simulated reader's service object, by
// which a run on a device entry of the store knows it can swipe the reader
// itself.
constexpr const char* kSimulatedServiceDescription = "Strivo simulated MSR service";

// How long the runner waits for the event of a swipe it made itself.
constexpr std::chrono::seconds kOwnSwipeWait{10};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Takes the track bytes as characters one for one, with no decoding; an empty vector gives an
// empty string.
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A track as read, without the sentinels the reader was told to send.
std::string WithoutSentinels(const std::string& track)
{
    // Strips at most one leading character from the set below and at most one trailing '?', each
    // only when present: "%ABC?" becomes "ABC", ";123" becomes "123", and an empty track stays
    // empty.
    std::string out = track;
    if (!out.empty() && std::string("%;+!#").find(out.front()) != std::string::npos) {
        out.erase(0, 1);
    }
    if (!out.empty() && out.back() == '?') {
        out.pop_back();
    }
    return out;
}

// What one event told.
struct Reading {
    // Index 0..2 holds tracks 1..3. codes is filled only when errors are reported by track, and
    // cardError only otherwise. at is when the callback read the tracks and is used for latency.
    std::array<std::string, 3> tracks;
    std::array<std::int32_t, 3> codes{};
    std::int32_t cardError = 0;
    std::string reason;
    Clock::time_point at;
};

std::string OpenFailure(const std::string& name, msr::Result r)
{
    // Only the three codes below get advice for the operator; any other code gives just its name.
    switch (r.code) {
    case OPOS_E_NOEXIST:
        return "no device entry named " + Quoted(name) +
               "; \"strivo-devices list\" shows the logical names, or give reader.service in the plan";
    case OPOS_E_NOSERVICE:
        return "cannot open " + Quoted(name) +
               ": its service did not start (OPOS_E_NOSERVICE); the message above, if any, says why; "
               "\"strivo-devices show " +
               name + "\" shows the entry";
    case OPOS_E_ILLEGAL:
        return "cannot open " + Quoted(name) +
               " (OPOS_E_ILLEGAL): a setting of its entry is refused; the message "
               "above says which";
    default:
        return "cannot open " + Quoted(name) + " (" + msr::ResultCodeName(r.code) + ")";
    }
}

std::string ClaimFailure(const std::string& name, msr::Result r)
{
    // A claim that times out is reported as the reader being held by another program, naming the
    // holder only when ClaimHolder returns non-empty text.
    if (r.code == OPOS_E_TIMEOUT) {
        const std::string holder = swipe::ClaimHolder(name);
        return Quoted(name) + " is claimed by another program" + (holder.empty() ? "" : " (" + holder + ")") +
               "; end it or let it release the reader, then run again";
    }
    if (r.code == OPOS_E_NOHARDWARE) {
        return "the reader of " + Quoted(name) + " is not connected (OPOS_E_NOHARDWARE); plug it in, then run again";
    }
    return "cannot claim " + Quoted(name) + " (" + msr::ResultCodeName(r.code) + ")";
}

// Bit 0 is track 1: mask 5 gives "1, 3", mask 0 gives an empty string, and bits above the third
// are ignored.
std::string TrackList(std::int32_t mask)
{
    std::string out;
    for (int t = 1; t <= 3; ++t) {
        if (mask & (1 << (t - 1))) {
            out += (out.empty() ? "" : ", ") + std::to_string(t);
        }
    }
    return out;
}

}  // namespace

SwipeRecord Classify(const Plan& plan, std::size_t expected, const std::array<std::string, 3>& readTracks,
                     const std::array<std::int32_t, 3>& codes, std::int32_t cardError)
{
    // r.tracks starts all NotChecked, so a track the plan does not check, or that the expected
    // card lacks, stays NotChecked and counts nowhere in Summarize.
    SwipeRecord r;
    r.card = expected;
    const std::int32_t checked = plan.TracksChecked();
    const DeckCard& card = plan.deck[expected];
    std::array<std::string, 3> text;
    for (std::size_t t = 0; t < 3; ++t) {
        r.read[t] = readTracks[t];
        // Sentinels are stripped only for the comparison; r.read keeps the text as read.
        text[t] = plan.transmitSentinels ? WithoutSentinels(readTracks[t]) : readTracks[t];
        if ((checked & (1 << t)) == 0 || card.tracks[t].empty()) {
            continue;
        }
        // Any error outranks the data: a card error marks every checked track Failed with that
        // code, and a track code marks only its own track.
        if (cardError != 0 || codes[t] != 0) {
            r.tracks[t] = TrackOutcome::Failed;
            r.codes[t] = cardError != 0 ? cardError : codes[t];
        } else if (text[t].empty()) {
            r.tracks[t] = TrackOutcome::Failed;  // the reader sent nothing for a track the card carries
        } else {
            // The comparison is exact, so one differing character makes a Mismatch, not a Failed.
            r.tracks[t] = text[t] == card.tracks[t] ? TrackOutcome::Good : TrackOutcome::Mismatch;
        }
    }
    // A swipe none of whose tracks is as asked, but whose tracks read are all
    // another card's of the deck, is that card: swiped in the wrong place.
    bool anyGood = false;
    bool anyMismatch = false;
    for (const TrackOutcome o : r.tracks) {
        anyGood = anyGood || o == TrackOutcome::Good;
        anyMismatch = anyMismatch || o == TrackOutcome::Mismatch;
    }
    // The search runs only when no track is Good and at least one is Mismatch, so a swipe that has
    // only errors is never taken for another card.
    if (!anyGood && anyMismatch) {
        for (std::size_t other = 0; other < plan.deck.size(); ++other) {
            if (other == expected) {
                continue;
            }
            bool same = true;
            bool any = false;
            for (std::size_t t = 0; t < 3; ++t) {
                // Only clean, non-empty tracks that the plan checks are compared; a failed or
                // empty track neither confirms nor rules out the other card.
                if (codes[t] != 0 || text[t].empty() || (checked & (1 << t)) == 0) {
                    continue;
                }
                same = same && text[t] == plan.deck[other].tracks[t];
                any = true;
            }
            // any keeps a swipe with no usable track from matching every card vacuously. The first
            // matching card wins, and the record is unexplained, so Run asks for the due card
            // again.
            if (same && any) {
                r.unexplained = true;
                r.note =
                    "read as card " + Quoted(plan.deck[other].label) + ", not " + Quoted(card.label) + " that was due";
                break;
            }
        }
    }
    return r;
}

RunResult Run(const Plan& plan, const msr::DeviceSource& source, const RunIo& io)
{
    RunResult res;
    res.started = std::chrono::system_clock::now();
    Operator& op = *io.op;
    // Every early exit goes through stop, which says the reason if there is one, stamps the end
    // time and returns the result so far with that exit code.
    const auto stop = [&](int code, const std::string& text) {
        if (!text.empty()) {
            op.Say(text);
        }
        res.exitCode = code;
        res.ended = std::chrono::system_clock::now();
        return res;
    };

    msr::Reader reader(source);
    // Open, claim and enable happen in this order; a failure of any of them ends the run with
    // kExitNoReader before any swipe.
    if (const msr::Result r = reader.Open(plan.reader); !r.ok()) {
        return stop(kExitNoReader, OpenFailure(plan.reader, r));
    }
    if (const msr::Result r = reader.Claim(2000); !r.ok()) {
        return stop(kExitNoReader, ClaimFailure(plan.reader, r));
    }
    if (const msr::Result r = reader.SetDeviceEnabled(true); !r.ok()) {
        // A device missing at enable time gets the same unplugged advice as a missing device at
        // claim time.
        return stop(kExitNoReader, r.code == OPOS_E_NOHARDWARE ? ClaimFailure(plan.reader, r)
                                                               : "cannot enable " + Quoted(plan.reader) + " (" +
                                                                     msr::ResultCodeName(r.code) + ")");
    }
    // A tracksToRead of 0 means reading just the tracks the plan checks.
    const std::int32_t tracks = plan.tracksToRead != 0 ? plan.tracksToRead : plan.TracksChecked();
    struct Setting {
        const char* field;
        msr::Result result;
    };
    // All four setters run while the list is built, before any result is looked at. The first
    // refused setting in list order ends the run with kExitUsage and names its plan field.
    for (const Setting& s : {
             Setting{"(DecodeData)", reader.SetDecodeData(true)},
             Setting{"reader.tracks_to_read", reader.SetTracksToRead(tracks)},
             Setting{"reader.error_reporting",
                     reader.SetErrorReportingType(plan.errorReportingByTrack ? msr::ErrorReportingType::Track
                                                                             : msr::ErrorReportingType::Card)},
             Setting{"reader.transmit_sentinels", reader.SetTransmitSentinels(plan.transmitSentinels)},
         }) {
        if (!s.result.ok()) {
            return stop(kExitUsage, "the reader refuses " + std::string(s.field) + " (" +
                                        msr::ResultCodeName(s.result.code) + "); tracks " + TrackList(tracks));
        }
    }
    res.readerDescription = reader.DeviceServiceDescription() + "; " + reader.PhysicalDeviceDescription();
    // The runner swipes the reader itself only when the service description equals the simulated
    // one exactly. This decides whether the run is attended, how long it waits, and whether
    // latency is measured.
    res.runnerSwipes = reader.DeviceServiceDescription() == kSimulatedServiceDescription;
    if (res.runnerSwipes && !plan.unattended) {
        op.Say("the simulated reader is swiped by the runner itself: nobody needs to swipe");
    }
    const bool attended = !plan.unattended && !res.runnerSwipes;

    // got links the callbacks to the poll loop: a callback fills it, the loop ends once it is set,
    // and it is reset before each swipe. A later event overwrites one not yet taken.
    std::optional<Reading> got;
    const auto readTracks = [&](Reading& g) {
        for (std::size_t t = 0; t < 3; ++t) {
            g.tracks[t] = Text(reader.TrackData(static_cast<int>(t + 1)));
        }
        g.at = Clock::now();
    };
    reader.OnData([&](const msr::DataEvent&) {
        Reading g;
        readTracks(g);
        got = g;
    });
    reader.OnError([&](msr::ErrorEvent& e) {
        Reading g;
        readTracks(g);
        // With per-track reporting, an extended error keeps the data read and each track's code.
        // Otherwise the card gets one code (the extended one for OPOS_E_EXTENDED) and its tracks
        // are dropped, so Classify fails every checked track.
        if (e.resultCode == OPOS_E_EXTENDED && plan.errorReportingByTrack) {
            for (std::size_t t = 0; t < 3; ++t) {
                g.codes[t] = e.trackErrors[t];
            }
        } else {
            g.cardError = e.resultCode == OPOS_E_EXTENDED ? e.resultCodeExtended : e.resultCode;
            g.tracks = {};
        }
        g.reason = e.reason;
        e.response = msr::ErrorResponse::Clear;
        got = g;
    });

    const int perCard = plan.swipesPerCard;
    const int total = static_cast<int>(plan.deck.size()) * perCard;
    int done = 0;
    bool interrupted = false;
    bool ranOut = false;  // an unattended reader sent no more swipes
    // Only an attended run watches the input, and it stops watching at end of input or on a read
    // error.
    bool inputOpen = attended && io.inputFd >= 0;
    int unexplained = 0;
    for (std::size_t c = 0; c < plan.deck.size() && !interrupted && !ranOut; ++c) {
        const DeckCard& card = plan.deck[c];
        // k advances only for a swipe the deck explains, so an unexplained swipe makes the same
        // card and swipe number due again.
        for (int k = 1; k <= perCard && !interrupted && !ranOut;) {
            // Data events are enabled again before each swipe so that the next data event can be
            // delivered after the previous one.
            reader.SetDataEventEnabled(true);
            got.reset();
            Clock::time_point swipedAt{};
            bool notTaken = false;  // the simulated reader did not take the runner's swipe
            if (res.runnerSwipes) {
                const msr::TestCard test{card.label, {card.tracks[0], card.tracks[1], card.tracks[2], ""}};
                // The clock is read before the Swipe call, so the latency includes the simulated
                // reader's own work.
                swipedAt = Clock::now();
                const msr::SimulatedReader::SwipeResult s = msr::SimulatedReader(plan.reader).Swipe(test);
                if (!s.error.empty()) {
                    return stop(kExitUsage,
                                "card " + Quoted(card.label) + ": the simulated reader cannot record it: " + s.error);
                }
                if (!s.read) {
                    // Unplugged (or no longer enabled): no event will come, so
                    // there is no point in waiting for one.
                    notTaken = true;
                }
            } else if (attended) {
                op.Ask(plan, c, k, done, total);
            }
            // The runner's own swipes get kOwnSwipeWait and other swipes the plan's timeout; an
            // attended run ignores the deadline and polls with no timeout.
            const Clock::time_point deadline =
                Clock::now() + (res.runnerSwipes ? std::chrono::seconds(kOwnSwipeWait)
                                                 : std::chrono::seconds(plan.swipeTimeoutSeconds));
            bool nothing = false;  // the operator said the reader gave nothing
            while (!got && !interrupted && !nothing && !notTaken) {
                // poll ignores a negative descriptor, so a missing stop pipe or an input no longer
                // watched simply drops out.
                std::array<pollfd, 3> fds{pollfd{msr::EventFd(), POLLIN, 0}, pollfd{io.stopFd, POLLIN, 0},
                                          pollfd{inputOpen ? io.inputFd : -1, POLLIN, 0}};
                int wait = -1;
                if (!attended) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                    wait = static_cast<int>(std::max<std::int64_t>(0, left.count()));
                }
                const int n = ::poll(fds.data(), fds.size(), wait);
                // 0 means the deadline passed: the loop ends with got empty, which below becomes a
                // recorded reason or the end of an unattended run.
                if (n == 0) {
                    break;
                }
                // Stop is checked before the input and the reader's events, so Ctrl+C wins when
                // several are ready at once.
                if (fds[1].revents != 0) {
                    interrupted = true;
                } else if (fds[2].revents != 0) {
                    char line[256];
                    const ssize_t len = ::read(io.inputFd, line, sizeof line);
                    // Any bytes read count as one swipe that gave nothing, whatever was typed. 0
                    // (end of input) or an error stops watching the input and keeps waiting.
                    nothing = len > 0;
                    inputOpen = len > 0;  // at its end, the input is no longer watched
                } else if (fds[0].revents != 0) {
                    // Once events are delivered, the loop condition checks got again.
                    msr::DeliverEvents();
                }
            }
            if (interrupted) {
                break;
            }
            // A swipe with no event still makes a record with empty tracks, so Classify fails
            // every checked track. Only a timeout in an unattended run that the runner does not
            // swipe itself ends the run instead.
            Reading reading;
            if (got) {
                reading = *got;
            } else if (nothing) {
                reading.reason = "the operator saw the reader give nothing for this swipe";
            } else if (notTaken) {
                reading.reason = "the simulated reader did not take the swipe (it is unplugged, or the device is not "
                                 "enabled)";
            } else if (res.runnerSwipes) {
                reading.reason = "no event came within " + std::to_string(kOwnSwipeWait.count()) + " s of the swipe";
            } else {
                op.Say("no swipe came within " + std::to_string(plan.swipeTimeoutSeconds) + " s (run.swipe_timeout); " +
                       std::to_string(done) + " of " + std::to_string(total) + " swipes were read");
                ranOut = true;
                break;
            }
            SwipeRecord record = Classify(plan, c, reading.tracks, reading.codes, reading.cardError);
            record.swipe = k;
            record.reason = reading.reason;
            // Latency is measured only when the runner swiped and an event came: from just before
            // the Swipe call to when the callback read the tracks.
            if (res.runnerSwipes && got) {
                record.latencyMs = std::chrono::duration<double, std::milli>(reading.at - swipedAt).count();
            }
            if (record.Passed()) {
                record.read = {};  // only a swipe that did not pass keeps its tracks, to be looked at again
            }
            res.swipes.push_back(std::move(record));
            // Example: 2 cards with 3 swipes each give a total of 6, and the seventh unexplained
            // swipe ends the run with done below total, so the verdict is Incomplete.
            if (!res.swipes.back().unexplained) {
                ++done;
                ++k;
            } else if (++unexplained > total) {
                // A capture that loops, or a deck that is not the one swiped:
                // the run would never end, and the records would pile up.
                op.Told(plan, res.swipes.back(), done, total);
                op.Say("more swipes the deck cannot explain (" + std::to_string(unexplained) +
                       ") than the plan has swipes: the run ends; is the deck the one being swiped?");
                ranOut = true;
                break;
            }
            // The operator is told about every recorded swipe, explained or not.
            op.Told(plan, res.swipes.back(), done, total);
        }
    }
    // What an unattended reader sends beyond the deck is shown too.
    if (!interrupted && !ranOut && !res.runnerSwipes) {
        got.reset();
        reader.SetDataEventEnabled(true);
        // An attended run only checks for events already pending, and other runs give the reader
        // 500 ms. At most one extra swipe is recorded, the last one got holds.
        msr::WaitForEvents(std::chrono::milliseconds(attended ? 0 : 500));
        if (got) {
            SwipeRecord extra;
            extra.card = kNoCard;
            extra.unexplained = true;
            extra.read = got->tracks;
            extra.reason = got->reason;
            extra.note = "a swipe after the deck's last";
            res.swipes.push_back(extra);
            op.Told(plan, extra, done, total);
        }
    }
    // Statistics are read only when the reader reports them and retrieval succeeds. Each
    // Name/Value pair with a decimal value is kept except RequestedStatistic; values that are not
    // digits do not match and are skipped.
    if (std::string xml; reader.CapStatisticsReporting() && reader.RetrieveStatistics("", xml).ok()) {
        static const std::regex kParameter(R"(<Name>(\w+)</Name>\s*<Value>(\d+)</Value>)");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kParameter); it != std::sregex_iterator(); ++it) {
            if ((*it)[1] != "RequestedStatistic") {
                res.statistics.emplace_back((*it)[1], std::stoull((*it)[2]));
            }
        }
    }
    // Disable, release and close undo enable, claim and open in reverse; their results are not
    // checked.
    reader.SetDeviceEnabled(false);
    reader.Release();
    reader.Close();

    // complete needs done == total, so an interruption or an early end gives an Incomplete
    // summary.
    res.complete = done == total;
    res.summary = Summarize(plan, res.swipes, res.complete);
    res.ended = std::chrono::system_clock::now();
    // Ctrl+C gives 130 whatever the verdict; an Incomplete verdict otherwise exits with kExitFail.
    if (interrupted) {
        res.exitCode = kExitInterrupted;
    } else {
        res.exitCode = res.summary.verdict == Verdict::Pass ? kExitPass : kExitFail;
    }
    return res;
}

}  // namespace qualify
