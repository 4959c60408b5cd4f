// Keys as a person presses them: QTest key clicks sent to the widget that
// has the focus in a window, and what the focus and assistive technology
// show afterwards.
#pragma once

#include <Qt>

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// The widget that has the focus in window's top-level window (whether or
// not that window is the active one); null if none.
QWidget* FocusOf(QWidget* window);

// Presses and releases key on the widget that has the focus in window.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The name assistive technology gives to w ("" for null): its accessible
// name, or for a drop-down list (whose accessible name is its value) the
// text of its label without the colon (its description when no label
// names it).
std::string AccessibleName(QWidget* w);
// The name of the focus widget of window.
std::string FocusName(QWidget* window);

// Presses Tab (Shift+Tab when backwards) until the focus comes back to where
// it started, and returns the name of each control the focus reached, the
// starting one first. Stops after 100 presses.
std::vector<std::string> TabCycle(QWidget* window, bool backwards = false);

}  // namespace testsupport
