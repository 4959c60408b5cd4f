// Key-event streams as a keyboard-wedge reader sends them, for the tests of
// the wedge keymap and the wedge reader. A stream is made from a text under
// a layout by asking the layout itself (libxkbcommon, straight, not through
// the code under test) which key and which modifiers give each character,
// as a reader set to that layout types it: Shift for the second level,
// AltGr for the third and fourth, and a dead key and the space bar for a
// character the layout only has as a dead key ('^' on German). Some tests
// also write their streams out literally, so that a fault here cannot hide
// one there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <linux/input.h>
#include <xkbcommon/xkbcommon.h>

namespace opostest {

// One key to press, with the modifiers held for it.
struct Stroke {
    std::uint16_t code = 0;
    bool shift = false;
    bool altGr = false;
};

// How a reader set to layout(variant) types each character of text ('\r' is
// Enter). Throws when the layout cannot type one of them.
inline std::vector<Stroke> StrokesFor(const std::string& layout, const std::string& variant, const std::string& text)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        xkb_context_unref(context);
        throw std::runtime_error("no keymap " + layout);
    }
    const xkb_mod_mask_t shift = xkb_mod_mask_t{1} << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t altGr = xkb_mod_mask_t{1} << xkb_keymap_mod_get_index(keymap, "Mod5");
    // The keys of the main block a reader types with (not the keypad).
    std::vector<std::uint16_t> keys;
    for (std::uint16_t code = KEY_1; code <= KEY_SLASH; ++code) {
        keys.push_back(code);
    }
    keys.push_back(KEY_SPACE);
    keys.push_back(KEY_102ND);
    // The first key and level that gives sym: the lowest level first.
    auto find = [&](xkb_keysym_t sym, Stroke& out) {
        for (xkb_level_index_t level = 0; level < 4; ++level) {
            for (const std::uint16_t code : keys) {
                const xkb_keycode_t key = code + 8;
                if (level >= xkb_keymap_num_levels_for_key(keymap, key, 0)) {
                    continue;
                }
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms) != 1 || syms[0] != sym) {
                    continue;
                }
                std::array<xkb_mod_mask_t, 8> masks{};
                const std::size_t n = xkb_keymap_key_get_mods_for_level(keymap, key, 0, level, masks.data(), 8);
                for (std::size_t i = 0; i < n; ++i) {
                    if ((masks[i] & ~(shift | altGr)) == 0) {
                        out = {code, (masks[i] & shift) != 0, (masks[i] & altGr) != 0};
                        return true;
                    }
                }
            }
        }
        return false;
    };
    const std::map<char, const char*> deadKeys = {{'^', "dead_circumflex"}, {'`', "dead_grave"}, {'~', "dead_tilde"}};
    std::vector<Stroke> out;
    for (const char ch : text) {
        Stroke s;
        if (ch == '\r') {
            out.push_back({KEY_ENTER});
        } else if (find(xkb_utf32_to_keysym(static_cast<std::uint32_t>(ch)), s)) {
            out.push_back(s);
        } else if (deadKeys.count(ch) != 0 && find(xkb_keysym_from_name(deadKeys.at(ch), XKB_KEYSYM_NO_FLAGS), s)) {
            out.push_back(s);
            out.push_back({KEY_SPACE});
        } else {
            xkb_keymap_unref(keymap);
            xkb_context_unref(context);
            throw std::runtime_error(std::string("layout ") + layout + " cannot type '" + ch + "'");
        }
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return out;
}

inline input_event Event(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// How the events of a stream are sent.
struct Typing {
    bool capsLockFirst = false;  // press and release Caps Lock before the text
    bool holdShift = false;      // keep Shift down across shifted keys that follow each other
    bool repeats = false;        // a kernel repeat of every key held, modifiers too
};

// The input events of strokes, with MSC_SCAN and SYN_REPORT around each key
// event as evdev delivers them.
inline std::vector<input_event> StrokeEvents(const std::vector<Stroke>& strokes, Typing how = {})
{
    std::vector<input_event> out;
    auto key = [&](std::uint16_t code, std::int32_t value) {
        out.push_back(Event(EV_MSC, MSC_SCAN, code));
        out.push_back(Event(EV_KEY, code, value));
        out.push_back(Event(EV_SYN, SYN_REPORT, 0));
    };
    auto tap = [&](std::uint16_t code) {
        key(code, 1);
        if (how.repeats) {
            key(code, 2);
        }
        key(code, 0);
    };
    if (how.capsLockFirst) {
        tap(KEY_CAPSLOCK);
    }
    bool shiftDown = false;
    for (const Stroke& s : strokes) {
        if (shiftDown && !s.shift) {
            key(KEY_LEFTSHIFT, 0);
            shiftDown = false;
        }
        if (s.shift && !shiftDown) {
            key(KEY_LEFTSHIFT, 1);
            shiftDown = true;
        } else if (s.shift && how.repeats) {
            key(KEY_LEFTSHIFT, 2);
        }
        if (s.altGr) {
            key(KEY_RIGHTALT, 1);
            if (how.repeats) {
                key(KEY_RIGHTALT, 2);
            }
        }
        tap(s.code);
        if (s.altGr) {
            key(KEY_RIGHTALT, 0);
        }
        if (shiftDown && !how.holdShift) {
            key(KEY_LEFTSHIFT, 0);
            shiftDown = false;
        }
    }
    if (shiftDown) {
        key(KEY_LEFTSHIFT, 0);
    }
    return out;
}

// A stream written out: key events only, {code, value}.
inline std::vector<input_event> KeyEvents(const std::vector<std::pair<std::uint16_t, std::int32_t>>& keys)
{
    std::vector<input_event> out;
    for (const auto& [code, value] : keys) {
        out.push_back(Event(EV_KEY, code, value));
    }
    return out;
}

inline std::string Bytes(const std::vector<input_event>& events)
{
    return std::string(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(input_event));
}

}  // namespace opostest
