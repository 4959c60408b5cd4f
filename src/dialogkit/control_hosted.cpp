// Hosted automation controls (see control_hosted.h).
#include "dialogkit/control_hosted.h"

#include "dialogkit/hosted_face.h"
#include "strivo/com/class_table.h"

#include <QFrame>
#include <QVariant>

#include <map>
#include <utility>

namespace ui {

namespace {

std::map<std::string, HostedFaceMaker>& Faces()
{
    static std::map<std::string, HostedFaceMaker> faces;
    return faces;
}

}  // namespace

void SetHostedFace(const std::string& clsid, HostedFaceMaker maker)
{
    if (maker) {
        Faces()[clsid] = std::move(maker);
    } else {
        Faces().erase(clsid);
    }
}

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

bool HostedSiteControl::TakesFocus() const { return Faces().count(Template().clsid) != 0; }

void HostedSiteControl::SetAccessibleName(const QString& name)
{
    if (face_ != nullptr) {
        face_->setProperty("strivoHostedName", name);
        return;
    }
    Control::SetAccessibleName(name);
}

QWidget* HostedSiteControl::MakeWidget(BuildContext& ctx)
{
    if (auto it = Faces().find(Template().clsid); it != Faces().end()) {
        face_ = it->second(ctx.window);
        if (face_ != nullptr) {
            return face_;
        }
    }
    auto* box = new QFrame(ctx.window);
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

}  // namespace ui
