// What assistive technology sees of the layer's check boxes, radio buttons
// and drop-down lists. Qt's stock interfaces do not fit dialog controls: a
// radio button whose exclusivity the layer keeps itself shows as a check
// box, the "Toggle" action flips a box without a click (so no command
// handler runs and a plain box changes behind the program's back), and on
// this platform a drop-down list is named after its current item instead of
// the text that labels it. Private to the dialog layer.
#pragma once

class QWidget;

namespace ui {

// A drop-down list of another window of the program (one not built from a
// template) that sets this dynamic property to true gets the layer's
// interface too: named by its accessible name or its label, valued by its
// current item. Qt-only code can opt in without linking the layer.
inline constexpr const char* kNamedListProperty = "strivoNamedList";

// Puts the layer's interfaces in front of Qt's own, once; needs the Qt
// application (its own interfaces are installed when it starts, and the
// last installed answers first).
void InstallAccessibleInterfaces();

// Qt asks for a widget's interface while the widget is being constructed
// (its caption is set), when it is still a stock widget, and keeps what it
// got. Called on a check box, radio button or drop-down list of the layer
// once it is built, this drops such an interface so that the layer's is
// made on the next request.
void UseLayerInterface(QWidget* control);

}  // namespace ui
