// Hosted automation controls: an object created by CLSID through the reader
// library's class table, and the small framed box that stands for it in the
// window. Private to the dialog layer.
#pragma once

#include "dialogkit/control.h"
#include "strivo/com/dispatch.h"

#include <map>
#include <memory>

namespace ui {

// The objects of a template's hosted controls by control ID. False, with
// objects left as it was, when one of them cannot be created (its class is
// not installed): then the window is not made at all.
bool CreateHostedObjects(const DialogTemplate& tpl, std::map<int, std::unique_ptr<com::IDispatch>>& objects);

class HostedSiteControl final : public Control {
public:
    using Control::Control;

    void SetAccessibleName(const QString& name) override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    bool NamedByLabel() const override { return true; }
    // The box alone takes no focus; a face does (hosted_face.h).
    bool TakesFocus() const override;

private:
    QWidget* face_ = nullptr;
};

}  // namespace ui
