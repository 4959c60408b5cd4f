// Keyboard-wedge key events to characters with libxkbcommon: the layout
// compiled from the system's keymaps, one xkb_state per reader, dead keys
// finished with the compose table, and a key that types nothing a track
// holds told in words.
#include "readers/wedge_keymap.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <new>
#include <utility>

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace opos {

struct WedgeKeymap::Handles {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_compose_table* compose = nullptr;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles()
    {
        xkb_compose_table_unref(compose);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

namespace {

// Evdev key codes are XKB key codes less 8 (the evdev rules' keycodes).
constexpr xkb_keycode_t kEvdevOffset = 8;

// XKB layout and variant names are letters, digits, '_' and '-' ("us",
// "de", "dvorak-l", "T3"). Anything else would reach the rules as syntax: a
// comma makes a keymap of several layouts, a parenthesis a variant.
bool IsXkbName(const std::string& s)
{
    if (s.empty()) {
        return false;
    }
    for (const char ch : s) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-') {
            return false;
        }
    }
    return true;
}

xkb_keymap* Compile(xkb_context* context, const std::string& layout, const std::string& variant)
{
    // The evdev rules and the common 105-key model, no options: the keymap
    // a desktop makes of the layout. The names are given in full, so the
    // XKB_DEFAULT_* variables of the environment change nothing.
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
    return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

// X11's modifier keys (IsModifierKey) and Scroll Lock: keys that change
// how other keys type, or a lock, and type nothing themselves.
bool IsModifierSym(xkb_keysym_t sym)
{
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
           (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) || sym == XKB_KEY_Mode_switch ||
           sym == XKB_KEY_Num_Lock || sym == XKB_KEY_Scroll_Lock;
}

// A key as evtest and the kernel's headers name it: "KEY_F3".
std::string KeyName(std::uint16_t code)
{
    const char* name = libevdev_event_code_get_name(EV_KEY, code);
    return name != nullptr ? std::string(name) : "key code " + std::to_string(code);
}

std::string SymName(xkb_keysym_t sym)
{
    std::array<char, 64> buffer{};
    if (xkb_keysym_get_name(sym, buffer.data(), buffer.size()) < 0) {
        return "an unnamed keysym";
    }
    return buffer.data();
}

// A character for a message: quoted when it is printable ASCII, else its
// keysym's name and code point ("odiaeresis (U+00F6)"), so that messages
// stay ASCII.
std::string CharName(xkb_keysym_t sym, std::uint32_t cp)
{
    if (cp >= 0x20 && cp < 0x7F) {
        return std::string("'") + static_cast<char>(cp) + "'";
    }
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(cp));
    return SymName(sym) + " (" + code.data() + ")";
}

// The characters a swipe's text is made of: the tracks' characters (ISO 7811
// alphanumeric ' ' to '_', which holds the numeric set), the terminators,
// and lowercase letters, which no track holds but whose reason the track
// parser tells best (Caps Lock or the layout).
bool IsSwipeChar(std::uint32_t cp)
{
    return cp == '\r' || cp == '\n' || (cp >= 0x20 && cp <= 0x5F) || (cp >= 'a' && cp <= 'z');
}

}  // namespace

WedgeKeymap::WedgeKeymap(std::unique_ptr<Handles> handles, std::string name, std::string setting)
    : handles_(std::move(handles)), name_(std::move(name)), setting_(std::move(setting))
{}

WedgeKeymap::~WedgeKeymap() = default;

std::shared_ptr<const WedgeKeymap> WedgeKeymap::Load(const std::string& layout, const std::string& variant,
                                                     std::string& why)
{
    // Layout names are lowercase in the keymaps; "US" has always been taken.
    std::string lower = layout;
    for (char& ch : lower) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (!IsXkbName(lower)) {
        why = "Layout \"" + layout + "\" is not a layout name; give one keyboard layout, such as us, de, fr or gb";
        return nullptr;
    }
    if (!variant.empty() && !IsXkbName(variant)) {
        why = "Variant \"" + variant + "\" is not a variant name; give one variant of the layout, such as nodeadkeys";
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    handles->context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (handles->context == nullptr) {
        why = "libxkbcommon could not start, so no keyboard layout can be read";
        return nullptr;
    }
    // A name the keymaps do not have is answered below in the service's
    // words; libxkbcommon's own lines about it would only repeat it.
    xkb_context_set_log_level(handles->context, XKB_LOG_LEVEL_CRITICAL);
    handles->keymap = Compile(handles->context, lower, variant);
    if (handles->keymap == nullptr) {
        xkb_keymap* alone = variant.empty() ? nullptr : Compile(handles->context, lower, "");
        if (alone != nullptr) {
            xkb_keymap_unref(alone);
            why = "Variant \"" + variant + "\" is not a variant of the keyboard layout " + lower +
                  " in this system's keymaps; `localectl list-x11-keymap-variants " + lower +
                  "` lists them (leave Variant out for the layout's own)";
        } else {
            why = "Layout \"" + layout +
                  "\" is not a keyboard layout of this system's keymaps (xkb-data, in /usr/share/X11/xkb); "
                  "`localectl list-x11-keymap-layouts` lists them, such as us, de, fr or gb";
        }
        return nullptr;
    }
    // Dead keys are finished as the desktop finishes them, with the compose
    // table (libx11-data). The "C" locale's table, not the user's locale:
    // what a reader types must not hang on the language of the session. A
    // system without one still reads; a dead key is then told as a key that
    // composes nothing.
    handles->compose = xkb_compose_table_new_from_locale(handles->context, "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    std::string name = lower;
    std::string setting = "Layout=" + lower;
    if (!variant.empty()) {
        name += "(" + variant + ")";
        setting += " Variant=" + variant;
    }
    return std::shared_ptr<const WedgeKeymap>(new WedgeKeymap(std::move(handles), name, setting));
}

WedgeKeys::WedgeKeys(std::shared_ptr<const WedgeKeymap> keymap) : keymap_(std::move(keymap))
{
    const WedgeKeymap::Handles& h = *keymap_->handles_;
    state_ = xkb_state_new(h.keymap);
    if (state_ == nullptr) {
        throw std::bad_alloc();
    }
    // Num Lock on, as readers that type on the keypad expect; the reader's
    // own Num Lock key turns it off.
    const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(h.keymap, XKB_MOD_NAME_NUM);
    if (numLock != XKB_MOD_INVALID) {
        xkb_state_update_mask(state_, 0, 0, xkb_mod_mask_t{1} << numLock, 0, 0, 0);
    }
    if (h.compose != nullptr) {
        compose_ = xkb_compose_state_new(h.compose, XKB_COMPOSE_STATE_NO_FLAGS);
    }
}

WedgeKeys::~WedgeKeys()
{
    xkb_compose_state_unref(compose_);
    xkb_state_unref(state_);
}

bool WedgeKeys::CapsLockOn() const
{
    return xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

KeyTyped WedgeKeys::OnKey(std::uint16_t code, std::int32_t value)
{
    const xkb_keycode_t key = code + kEvdevOffset;
    if (value == 0) {
        xkb_state_update_key(state_, key, XKB_KEY_UP);
        return {};
    }
    if (value != 1) {
        return {};  // a kernel repeat (2): see the header
    }
    // What the key gives in the state before it, as a keyboard types it.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, key);
    const bool chord = xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0 ||
                       xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    const xkb_state_component changed = xkb_state_update_key(state_, key, XKB_KEY_DOWN);
    constexpr int kHeld =
        XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LOCKED | XKB_STATE_LAYOUT_DEPRESSED | XKB_STATE_LAYOUT_LOCKED;
    if ((changed & kHeld) != 0 || IsModifierSym(sym)) {
        return {};  // Shift, Caps Lock, AltGr, Num Lock, ...: they type nothing themselves
    }
    const std::string cause =
        "; the reader likely types in another keyboard layout than the one set (" + keymap_->Setting() + ")";
    if (chord) {
        KeyTyped t;
        t.untyped = KeyName(code) + " was pressed with Control or Alt held, which types no character" + cause;
        return t;
    }
    if (compose_ == nullptr || xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_IGNORED) {
        return Typed(code, sym);
    }
    switch (xkb_compose_state_get_status(compose_)) {
    case XKB_COMPOSE_COMPOSING:
        deadKeys_ += (deadKeys_.empty() ? "" : " and ") + KeyName(code) + " (" + SymName(sym) + ")";
        return {};
    case XKB_COMPOSE_COMPOSED: {
        const xkb_keysym_t composed = xkb_compose_state_get_one_sym(compose_);
        xkb_compose_state_reset(compose_);
        deadKeys_.clear();
        return Typed(code, composed);
    }
    case XKB_COMPOSE_CANCELLED: {
        // The dead keys are told; the key that ended them types as itself,
        // so that an Enter still ends its swipe.
        KeyTyped t = Typed(code, sym);
        const std::string dead = deadKeys_ + " followed by " + KeyName(code) +
                                 " composes no character on the "
                                 "keyboard layout " +
                                 keymap_->Name() + cause;
        t.untyped = t.untyped.empty() ? dead : dead + "; then " + t.untyped;
        xkb_compose_state_reset(compose_);
        deadKeys_.clear();
        return t;
    }
    case XKB_COMPOSE_NOTHING:
        break;
    }
    return Typed(code, sym);
}

// What a key press that gave sym types.
KeyTyped WedgeKeys::Typed(std::uint16_t code, std::uint32_t sym) const
{
    const std::string cause =
        "; the reader likely types in another keyboard layout than the one set (" + keymap_->Setting() + ")";
    const std::string where = " on the keyboard layout " + keymap_->Name();
    KeyTyped t;
    if (sym == XKB_KEY_NoSymbol) {
        t.untyped = KeyName(code) + " gives nothing" + where + cause;
        return t;
    }
    // With Caps Lock on, letters are read as capitals (see the header).
    if (CapsLockOn()) {
        sym = xkb_keysym_to_upper(sym);
    }
    const std::uint32_t cp = xkb_keysym_to_utf32(sym);
    if (cp == 0) {
        t.untyped = KeyName(code) + " gives " + SymName(sym) + ", no character," + where + cause;
    } else if (!IsSwipeChar(cp)) {
        t.untyped = KeyName(code) + " types " + CharName(sym, cp) + where + ", a character no track holds" + cause;
    } else {
        t.ch = static_cast<char>(cp);
    }
    return t;
}

}  // namespace opos
