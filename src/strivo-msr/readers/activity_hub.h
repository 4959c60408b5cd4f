// The readers' side of strivo/msr/reader_activity.h: what a service reports
// reaches every ActivityWatch of its logical name. Every service the
// factory makes is wrapped (WithActivity) so that its opening, connection
// and swipe outcomes are reported whatever the kind of reader; the services
// that read bytes or keys report those and the swipe ends themselves.
#pragma once

#include "readers/swipe_framer.h"
#include "strivo/msr/msr_service.h"
#include "strivo/msr/reader_activity.h"

#include <memory>
#include <string>

namespace opos {

// Hands the activity to the watches of its logical name and to those of
// every reader. Cheap when nothing watches.
void PublishActivity(const strivo::msr::ReaderActivity& activity);
// Whether any watch exists, so that a reader builds no activity for nobody.
bool ActivityWatched();

// A time of the readers' clock in the activity's microseconds.
std::int64_t ActivityTime(SwipeFramer::Clock::time_point at);

// The outcome activity of a swipe.
strivo::msr::ReaderActivity OutcomeActivity(const std::string& logicalName, const SwipeReading& swipe,
                                            SwipeFramer::Clock::time_point at, bool delivered);

// The stripe activity of a swipe that a reader hands on as read (the
// stored tracks, their character sets and errors).
strivo::msr::ReaderActivity StripeActivity(const std::string& logicalName, const SwipeReading& swipe,
                                           SwipeFramer::Clock::time_point at);
// The swipe a stripe activity (or a capture's stripe line) holds.
SwipeReading SwipeOfStripe(const strivo::msr::ReaderActivity& stripe);

// Reports a swipe the framer cut (SwipeEnded), parses it, reports its
// outcome, and hands it to the listener when deliver is true.
void HandOnFramedSwipe(const std::string& logicalName, const FramedSwipe& swipe, SwipeFramer::Clock::time_point at,
                       bool deliver, MsrServiceListener& listener);

// Reports a key event of a keyboard-wedge reader.
void PublishKey(const std::string& logicalName, std::uint16_t code, std::int32_t value, char typed,
                SwipeFramer::Clock::time_point at);
// Reports bytes read from a serial reader.
void PublishChunk(const std::string& logicalName, std::string_view bytes, SwipeFramer::Clock::time_point at);

// A service that plays another kind of reader (the replay reader) says
// which, once open, so that its activity and a capture of it name the kind
// of reader and its settings rather than the player.
class ActivityIdentity {
public:
    virtual ~ActivityIdentity() = default;
    // Sets the service, port, settings and layout of the Opened activity.
    virtual void Identify(strivo::msr::ReaderActivity& opened) const = 0;
};

// A service that reports its reader's connection itself, with the reason
// it has when the reader is gone (the port readers: "cannot open
// /dev/ttyACM0: No such file or directory", "hangup"); the wrapper then
// reports none from the power state.
class ConnectionReporter {
public:
    virtual ~ConnectionReporter() = default;
};

// Reports the reader there or gone, with why.
void PublishConnection(const std::string& logicalName, bool present, const std::string& why);

// The keyboard layout of a reader for its activity: "us", "de(nodeadkeys)"
// for a keyboard-wedge reader, "" for others.
std::string ActivityLayout(const std::string& service, const ServiceSettings& settings);

// The service wrapped so that its opening, closing, power changes and the
// swipes it hands to the control are reported as activity.
std::unique_ptr<MsrService> WithActivity(std::unique_ptr<MsrService> inner, const std::string& serviceName);

}  // namespace opos
