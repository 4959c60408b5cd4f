// The layer's own accessible interfaces in front of Qt's, for the kinds
// whose stock interface does not fit a dialog control: check boxes and radio
// buttons (control_button.cpp) and drop-down lists (control_list.cpp).
// Private to the dialog layer.
#pragma once

#include <QAccessibleWidget>

class QWidget;

namespace ui {

// The base of the layer's interfaces, by which they are told from Qt's.
class LayerAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
};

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
