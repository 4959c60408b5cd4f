// The registration of the layer's accessible interfaces (see accessible.h);
// the interfaces themselves belong to their kinds of control.
#include "dialogkit/accessible.h"

#include "dialogkit/control_button.h"
#include "dialogkit/control_list.h"
#include "dialogkit/dialog_window.h"

#include <QAccessible>
#include <QWidget>

namespace ui {
namespace {

QAccessibleInterface* LayerInterface(const QString& className, QObject* object)
{
    // Called once per class of the object's ancestry, most derived first
    // (the layer's classes have no meta-object of their own). While the
    // widget is still being constructed it is not yet one of the layer's,
    // and Qt's interface is made instead (see UseLayerInterface).
    if (QAccessibleInterface* face = ButtonInterface(className, object)) {
        return face;
    }
    if (QAccessibleInterface* face = PageInterface(className, object)) {
        return face;
    }
    return ListInterface(className, object);
}

}  // namespace

void UseLayerInterface(QWidget* control)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (face != nullptr && dynamic_cast<LayerAccessible*>(face) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    }
}

void InstallAccessibleInterfaces()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&LayerInterface);
        installed = true;
    }
}

}  // namespace ui
