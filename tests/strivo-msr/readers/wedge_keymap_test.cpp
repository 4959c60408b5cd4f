// The keyboard-wedge keymap: layouts and variants checked against the
// system's keymaps, keys typed under several layouts, and the keyboard state
// (Shift, Caps Lock, AltGr, Num Lock, dead keys, repeats) followed key by key.
#include "readers/wedge_keymap.h"

#include <gtest/gtest.h>

#include <linux/input.h>
#include <map>
#include <string>
#include <vector>

namespace opostest {
namespace {

using opos::KeyTyped;
using opos::WedgeKeymap;
using opos::WedgeKeys;

std::shared_ptr<const WedgeKeymap> Layout(const std::string& layout, const std::string& variant = "")
{
    static std::map<std::string, std::shared_ptr<const WedgeKeymap>> loaded;
    auto& keymap = loaded[layout + "(" + variant + ")"];
    if (keymap == nullptr) {
        std::string why;
        keymap = WedgeKeymap::Load(layout, variant, why);
        EXPECT_NE(keymap, nullptr) << why;
    }
    return keymap;
}

// A key event typed as the row wants it: nothing (want 0, untyped null), a
// character, words, or a character after words (a dead key that composed
// nothing, then the key that ended it).
void ExpectTyped(const KeyTyped& got, char want, const char* untyped, const std::string& row)
{
    EXPECT_EQ(got.ch, want) << row;
    if (untyped == nullptr) {
        EXPECT_EQ(got.untyped, "") << row;
    } else {
        EXPECT_NE(got.untyped.find(untyped), std::string::npos) << row << ": " << got.untyped;
    }
}

TEST(WedgeKeymapTest, LayoutsAndVariantsAreCheckedAgainstTheSystemsKeymaps)
{
    struct Row {
        const char* layout;
        const char* variant;
        const char* name;  // null: refused
        const char* says;  // what the refusal says
    };
    const Row rows[] = {
        {"us", "", "us", nullptr},
        {"US", "", "us", nullptr},
        {"de", "", "de", nullptr},
        {"de", "nodeadkeys", "de(nodeadkeys)", nullptr},
        {"fr", "", "fr", nullptr},
        {"gb", "", "gb", nullptr},
        {"us", "intl", "us(intl)", nullptr},
        {"xx", "", nullptr,
         "Layout \"xx\" is not a keyboard layout of this system's keymaps (xkb-data, in /usr/share/X11/xkb); "
         "`localectl list-x11-keymap-layouts` lists them"},
        {"de", "nosuch", nullptr,
         "Variant \"nosuch\" is not a variant of the keyboard layout de in this system's keymaps; "
         "`localectl list-x11-keymap-variants de` lists them"},
        {"us,de", "", nullptr, "Layout \"us,de\" is not a layout name; give one keyboard layout"},
        {"de(nodeadkeys)", "", nullptr, "is not a layout name"},
        {"", "", nullptr, "Layout \"\" is not a layout name"},
        {"de", "a b", nullptr, "Variant \"a b\" is not a variant name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layout) + " / " + row.variant);
        std::string why;
        const auto keymap = WedgeKeymap::Load(row.layout, row.variant, why);
        if (row.name != nullptr) {
            ASSERT_NE(keymap, nullptr) << why;
            EXPECT_EQ(keymap->Name(), row.name);
        } else {
            EXPECT_EQ(keymap, nullptr);
            EXPECT_NE(why.find(row.says), std::string::npos) << why;
        }
    }
}

// One key pressed with modifiers held, on a fresh keyboard, under several
// layouts. Every row is written out from the layouts as printed on their
// keyboards, not asked of libxkbcommon.
TEST(WedgeKeymapTest, KeysTypeWhatTheLayoutTypes)
{
    struct Row {
        const char* layout;
        const char* variant;
        std::vector<std::uint16_t> held;
        std::uint16_t code;
        char want;
        const char* untyped;
    };
    const std::vector<std::uint16_t> none;
    const std::vector<std::uint16_t> shift = {KEY_LEFTSHIFT};
    const std::vector<std::uint16_t> altGr = {KEY_RIGHTALT};
    // clang-format off
    const std::vector<Row> rows = {
        {"us", "", none, KEY_1, '1', nullptr},
        {"us", "", none, KEY_0, '0', nullptr},
        {"us", "", shift, KEY_5, '%', nullptr},
        {"us", "", shift, KEY_6, '^', nullptr},
        {"us", "", shift, KEY_1, '!', nullptr},
        {"us", "", shift, KEY_SLASH, '?', nullptr},
        {"us", "", none, KEY_SLASH, '/', nullptr},
        {"us", "", none, KEY_SEMICOLON, ';', nullptr},
        {"us", "", shift, KEY_SEMICOLON, ':', nullptr},
        {"us", "", none, KEY_EQUAL, '=', nullptr},
        {"us", "", shift, KEY_EQUAL, '+', nullptr},
        {"us", "", none, KEY_MINUS, '-', nullptr},
        {"us", "", none, KEY_DOT, '.', nullptr},
        {"us", "", none, KEY_SPACE, ' ', nullptr},
        {"us", "", shift, KEY_SPACE, ' ', nullptr},
        {"us", "", shift, KEY_B, 'B', nullptr},
        {"us", "", none, KEY_B, 'b', nullptr},
        {"us", "", shift, KEY_Z, 'Z', nullptr},
        {"us", "", shift, KEY_Q, 'Q', nullptr},
        {"us", "", shift, KEY_APOSTROPHE, '"', nullptr},
        {"us", "", none, KEY_Y, 'y', nullptr},
        // The keypad with Num Lock on, as the keyboard starts.
        {"us", "", none, KEY_KP7, '7', nullptr},
        {"us", "", none, KEY_KPPLUS, '+', nullptr},
        {"us", "", none, KEY_KPSLASH, '/', nullptr},
        // Shift with Num Lock on gives the keypad's other level, as on any
        // keyboard (this used to be read as '7').
        {"us", "", shift, KEY_KP7, 0, "KEY_KP7 gives KP_Home, no character, on the keyboard layout us"},
        {"us", "", none, KEY_ENTER, '\r', nullptr},
        {"us", "", shift, KEY_KPENTER, '\r', nullptr},
        {"us", "", none, KEY_LEFTSHIFT, 0, nullptr},
        {"us", "", none, KEY_CAPSLOCK, 0, nullptr},
        {"us", "", none, KEY_RIGHTALT, 0, nullptr},
        {"us", "", none, KEY_F1, 0, "KEY_F1 gives F1, no character, on the keyboard layout us; the reader likely "
                                    "types in another keyboard layout than the one set (Layout=us)"},
        {"us", "", none, KEY_ESC, 0, "KEY_ESC types Escape (U+001B) on the keyboard layout us, a character no "
                                     "track holds"},
        {"us", "", shift, KEY_GRAVE, 0, "KEY_GRAVE types '~' on the keyboard layout us, a character no track holds"},
        {"us", "", none, KEY_MAX, 0, "KEY_MAX gives nothing on the keyboard layout us"},
        {"us", "", {KEY_LEFTCTRL}, KEY_B, 0, "KEY_B was pressed with Control or Alt held, which types no character"},
        // US has no AltGr: the right Alt is Alt.
        {"us", "", altGr, KEY_Q, 0, "KEY_Q was pressed with Control or Alt held"},
        // German: Y and Z change places, symbols move, AltGr for @ [ \ ].
        {"de", "", none, KEY_Y, 'z', nullptr},
        {"de", "", none, KEY_Z, 'y', nullptr},
        {"de", "", shift, KEY_Z, 'Y', nullptr},
        {"de", "", shift, KEY_7, '/', nullptr},
        {"de", "", shift, KEY_0, '=', nullptr},
        {"de", "", shift, KEY_MINUS, '?', nullptr},
        {"de", "", shift, KEY_COMMA, ';', nullptr},
        {"de", "", shift, KEY_5, '%', nullptr},
        {"de", "", altGr, KEY_Q, '@', nullptr},
        {"de", "", altGr, KEY_8, '[', nullptr},
        {"de", "", altGr, KEY_9, ']', nullptr},
        {"de", "", altGr, KEY_MINUS, '\\', nullptr},
        {"de", "", none, KEY_SEMICOLON, 0, "KEY_SEMICOLON types odiaeresis (U+00F6) on the keyboard layout de, a "
                                           "character no track holds"},
        {"de", "", none, KEY_GRAVE, 0, nullptr},  // the dead circumflex waits for the next key
        {"de", "nodeadkeys", none, KEY_GRAVE, '^', nullptr},
        {"de", "nodeadkeys", none, KEY_F3, 0, "KEY_F3 gives F3, no character, on the keyboard layout "
                                              "de(nodeadkeys); the reader likely types in another keyboard layout "
                                              "than the one set (Layout=de Variant=nodeadkeys)"},
        // French (AZERTY): A/Q and Z/W change places, digits need Shift.
        {"fr", "", none, KEY_Q, 'a', nullptr},
        {"fr", "", shift, KEY_Q, 'A', nullptr},
        {"fr", "", none, KEY_A, 'q', nullptr},
        {"fr", "", shift, KEY_W, 'Z', nullptr},
        {"fr", "", none, KEY_SEMICOLON, 'm', nullptr},
        {"fr", "", none, KEY_1, '&', nullptr},
        {"fr", "", shift, KEY_1, '1', nullptr},
        {"fr", "", none, KEY_COMMA, ';', nullptr},
        {"fr", "", shift, KEY_M, '?', nullptr},
        {"fr", "", shift, KEY_DOT, '/', nullptr},
        {"fr", "", shift, KEY_APOSTROPHE, '%', nullptr},
        {"fr", "", altGr, KEY_9, '^', nullptr},
        {"fr", "", altGr, KEY_0, '@', nullptr},
        {"fr", "", none, KEY_2, 0, "KEY_2 types eacute (U+00E9) on the keyboard layout fr"},
        // British: " and @ change places, # and \ on the ISO keys.
        {"gb", "", shift, KEY_2, '"', nullptr},
        {"gb", "", shift, KEY_APOSTROPHE, '@', nullptr},
        {"gb", "", none, KEY_BACKSLASH, '#', nullptr},
        {"gb", "", none, KEY_102ND, '\\', nullptr},
        {"gb", "", shift, KEY_3, 0, "KEY_3 types sterling (U+00A3) on the keyboard layout gb"},
        {"gb", "", altGr, KEY_4, 0, "KEY_4 types EuroSign (U+20AC) on the keyboard layout gb"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const std::string name = std::string(row.layout) + (row.variant[0] != 0 ? "(" : "") + row.variant +
                                 (row.variant[0] != 0 ? ")" : "") + " key " + std::to_string(row.code) +
                                 (row.held.empty() ? "" : " held " + std::to_string(row.held[0]));
        WedgeKeys keys(Layout(row.layout, row.variant));
        for (const std::uint16_t held : row.held) {
            ExpectTyped(keys.OnKey(held, 1), 0, nullptr, name + " (the modifier)");
        }
        ExpectTyped(keys.OnKey(row.code, 1), row.want, row.untyped, name);
        ExpectTyped(keys.OnKey(row.code, 0), 0, nullptr, name + " (released)");
    }
}

// One keyboard fed key by key: what each event types and whether Caps Lock
// is on after it.
TEST(WedgeKeymapTest, StateFollowsEveryKeyDownAndUp)
{
    struct Row {
        const char* name;
        std::uint16_t code;
        std::int32_t value;
        char want;
        const char* untyped;
        bool capsLock;
    };
    const std::map<std::string, std::vector<Row>> sequences = {
        {"us",
         {
             {"press 5", KEY_5, 1, '5', nullptr, false},
             {"release 5", KEY_5, 0, 0, nullptr, false},
             {"left shift down", KEY_LEFTSHIFT, 1, 0, nullptr, false},
             {"left shift repeats", KEY_LEFTSHIFT, 2, 0, nullptr, false},
             {"shifted 5", KEY_5, 1, '%', nullptr, false},
             {"right shift down too", KEY_RIGHTSHIFT, 1, 0, nullptr, false},
             {"left shift up, right still down", KEY_LEFTSHIFT, 0, 0, nullptr, false},
             {"still shifted", KEY_B, 1, 'B', nullptr, false},
             {"a repeat types nothing", KEY_B, 2, 0, nullptr, false},
             {"b up", KEY_B, 0, 0, nullptr, false},
             {"right shift up", KEY_RIGHTSHIFT, 0, 0, nullptr, false},
             {"unshifted again", KEY_B, 1, 'b', nullptr, false},
             {"ctrl down", KEY_LEFTCTRL, 1, 0, nullptr, false},
             {"ctrl and b", KEY_B, 1, 0, "KEY_B was pressed with Control or Alt held", false},
             {"ctrl up", KEY_LEFTCTRL, 0, 0, nullptr, false},
             {"caps lock down", KEY_CAPSLOCK, 1, 0, nullptr, true},
             {"caps lock repeats: still on", KEY_CAPSLOCK, 2, 0, nullptr, true},
             {"caps lock up", KEY_CAPSLOCK, 0, 0, nullptr, true},
             {"caps lock: b is a capital", KEY_B, 1, 'B', nullptr, true},
             {"shift down under caps lock", KEY_LEFTSHIFT, 1, 0, nullptr, true},
             // The keyboard gives 'b' here; a reader typing with Shift means 'B'.
             {"caps lock and shift: still a capital", KEY_B, 1, 'B', nullptr, true},
             {"caps lock and shift: 5 is %", KEY_5, 1, '%', nullptr, true},
             {"caps lock and shift: / is ?", KEY_SLASH, 1, '?', nullptr, true},
             {"shift up", KEY_LEFTSHIFT, 0, 0, nullptr, true},
             {"caps lock: 5 stays 5", KEY_5, 1, '5', nullptr, true},
             // As on any XKB keyboard, the lock goes off as the key comes up.
             {"caps lock down again", KEY_CAPSLOCK, 1, 0, nullptr, true},
             {"caps lock up again", KEY_CAPSLOCK, 0, 0, nullptr, false},
             {"lowercase again", KEY_B, 1, 'b', nullptr, false},
             {"keypad with num lock on", KEY_KP7, 1, '7', nullptr, false},
             {"num lock down", KEY_NUMLOCK, 1, 0, nullptr, false},
             {"num lock up", KEY_NUMLOCK, 0, 0, nullptr, false},
             {"keypad with num lock off", KEY_KP7, 1, 0, "KEY_KP7 gives KP_Home, no character", false},
             {"num lock on again", KEY_NUMLOCK, 1, 0, nullptr, false},
             {"keypad 7 again", KEY_KP7, 1, '7', nullptr, false},
             {"a key with no character", KEY_F5, 1, 0, "KEY_F5 gives F5", false},
             {"enter", KEY_ENTER, 1, '\r', nullptr, false},
         }},
        {"de",
         {
             {"dead circumflex waits", KEY_GRAVE, 1, 0, nullptr, false},
             {"dead circumflex up", KEY_GRAVE, 0, 0, nullptr, false},
             {"space finishes it", KEY_SPACE, 1, '^', nullptr, false},
             {"space up", KEY_SPACE, 0, 0, nullptr, false},
             {"space alone", KEY_SPACE, 1, ' ', nullptr, false},
             {"dead circumflex again", KEY_GRAVE, 1, 0, nullptr, false},
             {"b composes nothing with it", KEY_B, 1, 'b',
              "KEY_GRAVE (dead_circumflex) followed by KEY_B composes no character on the keyboard layout de; the "
              "reader likely types in another keyboard layout than the one set (Layout=de)",
              false},
             {"dead circumflex before enter", KEY_GRAVE, 1, 0, nullptr, false},
             {"enter still ends the swipe", KEY_ENTER, 1, '\r', "followed by KEY_ENTER composes no character", false},
             {"altgr down", KEY_RIGHTALT, 1, 0, nullptr, false},
             {"altgr repeats", KEY_RIGHTALT, 2, 0, nullptr, false},
             {"altgr q", KEY_Q, 1, '@', nullptr, false},
             {"altgr up", KEY_RIGHTALT, 0, 0, nullptr, false},
             {"q", KEY_Q, 1, 'q', nullptr, false},
             {"shift down", KEY_LEFTSHIFT, 1, 0, nullptr, false},
             {"shift and the dead key's key: degree", KEY_GRAVE, 1, 0, "KEY_GRAVE types degree (U+00B0)", false},
             {"shift up", KEY_LEFTSHIFT, 0, 0, nullptr, false},
             {"caps lock down", KEY_CAPSLOCK, 1, 0, nullptr, true},
             {"caps lock up", KEY_CAPSLOCK, 0, 0, nullptr, true},
             {"caps lock: y key is Z", KEY_Y, 1, 'Z', nullptr, true},
             {"caps lock: dead circumflex still dead", KEY_GRAVE, 1, 0, nullptr, true},
             {"and finished by space", KEY_SPACE, 1, '^', nullptr, true},
         }},
    };
    for (const auto& [layout, rows] : sequences) {
        WedgeKeys keys(Layout(layout));
        for (const Row& row : rows) {
            const std::string name = layout + ": " + row.name;
            ExpectTyped(keys.OnKey(row.code, row.value), row.want, row.untyped, name);
            EXPECT_EQ(keys.CapsLockOn(), row.capsLock) << name;
        }
    }
}

}  // namespace
}  // namespace opostest
