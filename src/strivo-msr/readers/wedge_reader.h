// The service of a keyboard-wedge magnetic stripe reader ("Strivo.WedgeMSR"):
// the reader types each swipe's text as key presses, most often ended with
// Enter. The service reads the reader's own input event device (evdev) and
// grabs it while enabled, so that swipes do not type into other windows.
// Settings of its device entry:
//
//   Device  the input event device, e.g. /dev/input/by-id/usb-...-event-kbd
//           or /dev/input/eventN (required)
//   Layout  the keyboard layout the reader types in, any layout of the
//           system's keymaps: us (the default), de, fr, gb, ...
//   Variant a variant of that layout (nodeadkeys, intl, ...); the layout's
//           own when left out
//
// and the framing settings of the serial service (serial_reader.h,
// swipe_framer.h), with Enter typing CR: Terminator (CR, the default; None
// when the reader types no Enter, so that a pause of 200 ms ends the swipe),
// TrackTerminator (Auto, Yes or No: whether Enter after each track may
// continue the swipe), LrcAfterEtx, Preamble and Postamble (text the reader
// types before and after each swipe, stripped).
//
//   strivo-devices set QuellorUSBMiniMSR Strivo.WedgeMSR Device=/dev/input/by-id/usb-Reader-event-kbd
//   strivo-devices set QuellorUSBMiniMSR Strivo.WedgeMSR Device=... Layout=de Variant=nodeadkeys
//
// The keys are turned into characters as that layout types them
// (readers/wedge_keymap.h, which also tells how Caps Lock is taken); the
// service says on stderr when the reader's Caps Lock goes on.
//
// The grab is given back when the device is disabled or closed. A device
// that does not exist at Open (not plugged in) or goes away later (unplugged)
// leaves the device off line; the service opens it when it appears.
#pragma once

#include "readers/swipe_framer.h"
#include "readers/wedge_keymap.h"
#include "strivo/msr/msr_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opos {

// Turns the bytes read from an input event device into swipes: whole
// struct input_event records (a record split across reads is kept until it
// is complete), key events translated under the reader's layout, and the
// typed text cut into swipes by the framing settings. A key that types
// nothing a track holds stands in the swipe as kUntypedKey, told in words in
// its track's reason. Every event counts as the reader being busy, so that
// the pauses between a slow reader's key reports do not end a swipe.
class WedgeInput {
public:
    explicit WedgeInput(std::shared_ptr<const WedgeKeymap> keymap, FramingSettings framing = {})
        : keys_(std::move(keymap)), framer_(std::move(framing))
    {}

    // Takes bytes read at the given time.
    void Feed(std::string_view bytes, SwipeFramer::Clock::time_point at, const SwipeFramer::Sink& sink);
    // When a pause would end what was typed (see SwipeFramer::Deadline).
    std::optional<SwipeFramer::Clock::time_point> Deadline() const { return framer_.Deadline(); }
    // No event came until now: ends what waited for the pause.
    void Idle(SwipeFramer::Clock::time_point now, const SwipeFramer::Sink& sink) { framer_.Idle(now, sink); }
    // Drops a swipe begun and a record part read; the keyboard state
    // (modifiers held, locks) stays.
    void Reset();
    // Whether the reader's Caps Lock is on.
    bool CapsLockOn() const { return keys_.CapsLockOn(); }

    // Told of every key event as it is read, with the character it typed
    // (0: none), before the framer takes it.
    using KeyObserver =
        std::function<void(std::uint16_t code, std::int32_t value, char typed, SwipeFramer::Clock::time_point at)>;
    void SetKeyObserver(KeyObserver observer) { observer_ = std::move(observer); }

private:
    KeyObserver observer_;
    WedgeKeys keys_;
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
    // The layout and variant set, compiled.
    std::shared_ptr<const WedgeKeymap> keymap;
    FramingSettings framing;
};

// Reads a device entry's settings. False with why naming the setting and the
// values it takes (an unknown setting name is an error too).
bool ParseWedgeSettings(const ServiceSettings& settings, WedgeSettings& out, std::string& why);

// The service object registered as "Strivo.WedgeMSR"; empty members of ops
// take the defaults.
std::unique_ptr<MsrService> MakeWedgeService(WedgeDeviceOps ops = {});

}  // namespace opos
