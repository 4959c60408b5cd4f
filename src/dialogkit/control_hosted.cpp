// Hosted automation controls (see control_hosted.h).
#include "dialogkit/control_hosted.h"

#include "strivo/com/class_table.h"

#include <QFrame>

namespace ui {

bool CreateHostedObjects(const DialogTemplate& tpl, std::map<int, std::unique_ptr<com::IDispatch>>& objects)
{
    std::map<int, std::unique_ptr<com::IDispatch>> created;
    for (const ControlTemplate& c : tpl.controls) {
        if (c.kind != ControlKind::Hosted) {
            continue;
        }
        auto object = com::ClassTable::Instance().Create(c.clsid);
        if (!object) {
            return false;
        }
        created[c.id] = std::move(object);
    }
    objects = std::move(created);
    return true;
}

QWidget* HostedSiteControl::MakeWidget(BuildContext& ctx)
{
    auto* box = new QFrame(ctx.window);
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

}  // namespace ui
