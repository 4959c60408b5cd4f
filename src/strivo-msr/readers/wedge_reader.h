// The service of a keyboard-wedge magnetic stripe reader ("Strivo.WedgeMSR"):
// the reader types each swipe's text as key presses, most often ended with
// Enter. The service reads the reader's own input event device (evdev) and
// grabs it while enabled, so that swipes do not type into other windows.
// Settings of its device entry:
//
//   Device  the input event device, e.g. /dev/input/by-id/usb-...-event-kbd
//           or /dev/input/eventN (required)
//   Layout  the keyboard layout the reader types in: us (the default and
//           the only one known)
//
// and the framing settings of the serial service (serial_reader.h,
// swipe_framer.h), with Enter typing CR: Terminator (CR, the default; None
// when the reader types no Enter, so that a pause of 200 ms ends the swipe),
// TrackTerminator (Auto, Yes or No: whether Enter after each track may
// continue the swipe), LrcAfterEtx, Preamble and Postamble (text the reader
// types before and after each swipe, stripped).
//
//   strivo-devices set QuellorUSBMiniMSR Strivo.WedgeMSR Device=/dev/input/by-id/usb-Reader-event-kbd
//
// The grab is given back when the device is disabled or closed. A device
// that does not exist at Open (not plugged in) or goes away later (unplugged)
// leaves the device off line; the service opens it when it appears.
#pragma once

#include "readers/swipe_framer.h"
#include "strivo/msr/msr_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opos {

// Key presses of the US layout, as a reader types them, turned back into
// characters. Shift is followed from its own press and release events; the
// other modifiers and Caps Lock are ignored (readers type capitals with
// shift).
class UsKeyTranslator {
public:
    // What a key press types with the shift state given: the character, '\r'
    // for Enter and keypad Enter, or 0 for a key that types nothing this
    // layout knows (modifiers, function keys ...).
    static char KeyChar(std::uint16_t code, bool shift);

    // Takes one EV_KEY event (value 1 press, 0 release, 2 repeat) and returns
    // what it types: a character, '\r' for Enter, kIgnored for an event that
    // types nothing (releases, repeats, modifiers), or kUnknownKey for the
    // press of a key the layout does not know.
    char OnKey(std::uint16_t code, std::int32_t value);
    void Reset() { leftShift_ = rightShift_ = false; }

    static constexpr char kIgnored = 0;
    static constexpr char kUnknownKey = '\x1A';

private:
    bool leftShift_ = false;
    bool rightShift_ = false;
};

// Turns the bytes read from an input event device into swipes: whole
// struct input_event records (a record split across reads is kept until it
// is complete), key presses translated, and the typed text cut into swipes
// by the framing settings. Every event counts as the reader being busy, so
// that the pauses between a slow reader's key reports do not end a swipe.
class WedgeInput {
public:
    explicit WedgeInput(FramingSettings framing = {}) : framer_(std::move(framing)) {}

    // Takes bytes read at the given time.
    void Feed(std::string_view bytes, SwipeFramer::Clock::time_point at, const SwipeFramer::Sink& sink);
    // When a pause would end what was typed (see SwipeFramer::Deadline).
    std::optional<SwipeFramer::Clock::time_point> Deadline() const { return framer_.Deadline(); }
    // No event came until now: ends what waited for the pause.
    void Idle(SwipeFramer::Clock::time_point now, const SwipeFramer::Sink& sink) { framer_.Idle(now, sink); }
    // Drops a swipe begun and a record part read; the shift state stays.
    void Reset();

private:
    UsKeyTranslator keys_;
    SwipeFramer framer_;
    std::string partial_;
};

// How the service reaches its device; the defaults open an evdev node and
// check it is one (returning its name), ask it for its version (the external
// health check) and grab it with EVIOCGRAB. Tests replace them to feed
// events through a pipe.
struct WedgeDeviceOps {
    // Returns the descriptor (non-blocking) or -1 with why saying what to do.
    std::function<int(const std::string& path, std::string& name, std::string& why)> open;
    std::function<bool(int fd, std::string& why)> probe;
    std::function<bool(int fd, bool grab, std::string& why)> grab;
};

struct WedgeSettings {
    std::string device;
    FramingSettings framing;
};

// Reads a device entry's settings. False with why naming the setting and the
// values it takes (an unknown setting name is an error too).
bool ParseWedgeSettings(const ServiceSettings& settings, WedgeSettings& out, std::string& why);

// The service object registered as "Strivo.WedgeMSR"; empty members of ops
// take the defaults.
std::unique_ptr<MsrService> MakeWedgeService(WedgeDeviceOps ops = {});

}  // namespace opos
