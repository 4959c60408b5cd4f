// The key events of a keyboard-wedge reader turned back into the characters
// it typed, under the keyboard layout it types in. The layouts are the
// system's own XKB keymaps (libxkbcommon over xkb-data), so any layout and
// variant the desktop offers works, and a key comes out as that keyboard
// would have typed it: Shift, Caps Lock, AltGr (ISO_Level3_Shift) and
// Num Lock are followed from the keys' own presses and releases, and dead
// keys are finished with the system's compose table (a German reader types
// '^' as the dead circumflex and a space).
//
// Two things differ from a desktop on purpose:
// - Caps Lock: while the reader's Caps Lock is on, its letters are read as
//   capitals. A reader types capitals with Shift, and Caps Lock turns those
//   into lowercase, which no track holds (ISO 7811 track 1 has no lowercase
//   letters, tracks 2 and 3 no letters at all). Reading them as lowercase
//   would fail every name and every licence track although the reader read
//   the card; reading them as capitals gives the card as the reader meant it.
//   CapsLockOn() tells the service, which says so, so that the person at the
//   console still learns that Caps Lock is on (another program reading the
//   reader as a keyboard would get the letters in lowercase).
// - Kernel key repeats (value 2) type nothing and change nothing. A reader
//   never means a key twice by holding it; a repeat only shows a key held
//   long, such as Shift across several keys of a slow reader. (A desktop
//   does not type from them either: it repeats on its own timer.)
//
// A key press that types nothing a track can hold (a key with no character
// in the layout, such as KEY_F3; a key pressed with Control or Alt held; a
// character outside the tracks' sets, such as '`' or 'ö'; a dead key that
// composes nothing with the next key) is never dropped and never taken for
// another character: it comes out told in words, naming the key, the layout
// and the likely cause, for the reason of the track it falls in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct xkb_compose_state;
struct xkb_state;

namespace opos {

// One layout of the system's keymaps, compiled; shared by the readers that
// type in it (it does not change once made).
class WedgeKeymap {
public:
    // Compiles layout (us, de, fr, gb, ...; any case) with variant (empty
    // for the layout's own). Null with why naming the layout or the variant
    // the system's keymaps do not have and how to list those they have.
    static std::shared_ptr<const WedgeKeymap> Load(const std::string& layout, const std::string& variant,
                                                   std::string& why);

    ~WedgeKeymap();
    WedgeKeymap(const WedgeKeymap&) = delete;
    WedgeKeymap& operator=(const WedgeKeymap&) = delete;

    // The layout as XKB writes it: "us", "de(nodeadkeys)".
    const std::string& Name() const { return name_; }
    // How the device entry sets it, for messages: "Layout=de Variant=nodeadkeys".
    const std::string& Setting() const { return setting_; }

private:
    friend class WedgeKeys;
    struct Handles;
    explicit WedgeKeymap(std::unique_ptr<Handles> handles, std::string name, std::string setting);

    std::unique_ptr<Handles> handles_;
    std::string name_;
    std::string setting_;
};

// What one key event typed.
struct KeyTyped {
    // A key press that typed nothing a track holds, told in words for the
    // reason of its track ("KEY_F3 gives F3, no character, on the keyboard
    // layout us; ..."); empty when there is none. It comes before ch.
    std::string untyped;
    // The character typed (printable ASCII, '\r' or '\n'), 0 for none.
    char ch = 0;
};

// The keyboard state of one reader under its layout: the modifiers and
// locks its keys have set, and a dead key waiting for the next key. Starts
// with Num Lock on (readers that type digits on the keypad expect it) and
// everything else off.
class WedgeKeys {
public:
    explicit WedgeKeys(std::shared_ptr<const WedgeKeymap> keymap);
    ~WedgeKeys();
    WedgeKeys(const WedgeKeys&) = delete;
    WedgeKeys& operator=(const WedgeKeys&) = delete;

    // Takes one EV_KEY event (value 1 press, 0 release, 2 repeat) and
    // returns what it typed.
    KeyTyped OnKey(std::uint16_t code, std::int32_t value);
    // Whether the reader's Caps Lock is on.
    bool CapsLockOn() const;
    const WedgeKeymap& Keymap() const { return *keymap_; }

private:
    KeyTyped Typed(std::uint16_t code, std::uint32_t sym) const;

    std::shared_ptr<const WedgeKeymap> keymap_;
    xkb_state* state_ = nullptr;
    xkb_compose_state* compose_ = nullptr;  // null when the system has no compose table
    std::string deadKeys_;                  // the dead keys of a sequence begun, for messages
};

}  // namespace opos
