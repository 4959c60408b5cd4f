// The layer's own accessible interfaces in front of Qt's, for the kinds
// whose stock interface does not fit a dialog control: check boxes and radio
// buttons (control_button.cpp), drop-down lists (control_list.cpp) and the
// child dialogs that serve as tab pages (dialog_window.cpp).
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
// interface too: named and valued by its current item, labelled by the
// label whose buddy it is. Qt-only code can opt in without linking the
// layer.
inline constexpr const char* kNamedListProperty = "strivoNamedList";

// Puts the layer's interfaces in front of Qt's own, once; needs the Qt
// application (its own interfaces are installed when it starts, and the
// last installed answers first).
void InstallAccessibleInterfaces();

// Qt asks for a widget's interface while the widget is being constructed
// (its caption is set), when it is still a stock widget, and keeps what it
// got. Called on a check box, radio button, drop-down list or child dialog
// of the layer once it is built, this drops such an interface so that the
// layer's is made on the next request.
void UseLayerInterface(QWidget* control);

}  // namespace ui
