// Top-level windows fully on the screen they open on: a dialog too large for
// the screen is built with a smaller font (its layout scales with it), and
// a window is placed so that its frame, title bar included, lies inside the
// screen's available area. Private to the dialog layer.
#pragma once

#include "dialogkit/dialog_template.h"

class QScreen;
class QWidget;

namespace ui {

// The room a window manager's frame takes, which Qt cannot know before the
// window is shown: a title bar above the window and a border on its sides
// and below. Generous for the common desktops.
inline constexpr int kTitleBarRoom = 36;
inline constexpr int kBorderRoom = 4;

// The screen a top-level window opens on: its parent's, else the one under
// the mouse pointer, else the primary one.
QScreen* ScreenFor(QWidget* parent);

// Lowers the dialog font scale (never below half) until a window of tpl's
// size, with its frame, fits the available area of screen.
void FitDialogFont(const DialogTemplate& tpl, QScreen* screen);

// Moves window (a top-level one, not yet shown) to the middle of screen's
// available area, or as near as keeps its frame on it.
void PlaceOnScreen(QWidget* window, QScreen* screen);

}  // namespace ui
