// Building a dialog's window from its template: the window itself, the
// hosted automation objects, and one control per template row in template
// order (which is also Tab order), each made by the class of its kind.
#include "dialogkit/accessible.h"
#include "dialogkit/control_button.h"
#include "dialogkit/control_edit.h"
#include "dialogkit/control_hosted.h"
#include "dialogkit/control_list.h"
#include "dialogkit/control_static.h"
#include "dialogkit/control_tab.h"
#include "dialogkit/dialog.h"
#include "dialogkit/dialog_impl.h"
#include "dialogkit/dialog_window.h"
#include "dialogkit/screen_fit.h"

#include <algorithm>

namespace ui {
namespace {

bool Has(std::uint32_t style, std::uint32_t flag) { return (style & flag) != 0; }

// The control of a template row, of the class of its kind.
std::unique_ptr<Control> MakeControl(const ControlTemplate& row, ControlHost& host)
{
    switch (row.kind) {
    case ControlKind::PushButton:
        return std::make_unique<PushButtonControl>(row, host);
    case ControlKind::CheckBox:
        return std::make_unique<CheckBoxControl>(row, host);
    case ControlKind::RadioButton:
        return std::make_unique<RadioButtonControl>(row, host);
    case ControlKind::Edit:
        if (Has(row.style, CS_MultiLine)) {
            return std::make_unique<MultiLineEditControl>(row, host);
        }
        return std::make_unique<LineEditControl>(row, host);
    case ControlKind::Static:
        return std::make_unique<StaticControl>(row, host);
    case ControlKind::GroupBox:
        return std::make_unique<GroupBoxControl>(row, host);
    case ControlKind::Icon:
        return std::make_unique<IconControl>(row, host);
    case ControlKind::ComboBox:
        return std::make_unique<ComboBoxControl>(row, host);
    case ControlKind::ListBox:
        return std::make_unique<ListBoxControl>(row, host);
    case ControlKind::TabControl:
        return std::make_unique<TabControl>(row, host);
    case ControlKind::Hosted:
        return std::make_unique<HostedSiteControl>(row, host);
    }
    return std::make_unique<StaticControl>(row, host);  // a value outside the enumeration
}

// The window without its controls: flags, caption, icon, size and font.
DialogWindow* MakeWindow(Dialog* dlg, QWidget* parentWidget, bool child, const QString& caption, const QIcon& icon)
{
    const DialogTemplate& tpl = dlg->Template();
    auto* w = new DialogWindow(dlg, child, parentWidget);
    w->setFont(DialogFont(tpl));
    w->setFixedSize(dlg->DuToPixelsX(tpl.cx), dlg->DuToPixelsY(tpl.cy));
    w->setAccessibleName(caption);
    if (child) {
        // A tab page to assistive technology (see PageInterface).
        UseLayerInterface(w);
        // Created hidden: a child shows only when the program shows it.
        w->setHidden(true);
        w->move(0, 0);
        w->setEnabled(!Has(tpl.style, DS_Disabled));
        return w;
    }
    Qt::WindowFlags flags = Has(tpl.style, DS_AppWindow) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (Has(tpl.style, DS_SysMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (Has(tpl.style, DS_MinimizeBox)) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    w->setWindowFlags(flags);
    w->setWindowTitle(caption);
    if (!icon.isNull()) {
        w->setWindowIcon(icon);
    }
    return w;
}

}  // namespace

bool Dialog::BuildWindow(QWidget* parentWidget, bool child)
{
    if (impl_->window != nullptr) {
        DestroyWindow();
    }
    Impl& d = *impl_;
    // The hosted objects first: one that cannot be created means no window.
    if (!CreateHostedObjects(tpl_, d.hosted)) {
        return false;
    }
    d.child = child;
    d.endRequested = false;
    d.result = 0;
    d.running = false;
    InstallAccessibleInterfaces();
    // A window too large for its screen takes a smaller font, and every
    // window and page built after it with it, so that it fits.
    QScreen* screen = child ? nullptr : ScreenFor(parentWidget);
    if (screen != nullptr) {
        FitDialogFont(tpl_, screen);
        d.units.reset();
    }
    d.window =
        MakeWindow(this, parentWidget, child, QString::fromStdString(d.windowText.value_or(tpl_.caption)), d.icon);
    if (screen != nullptr) {
        PlaceOnScreen(d.window, screen);
    }

    BuildContext ctx;
    ctx.dialog = this;
    ctx.host = &d;
    ctx.window = d.window;
    ctx.anyTabStop = std::any_of(tpl_.controls.begin(), tpl_.controls.end(),
                                 [](const ControlTemplate& c) { return Has(c.style, CS_TabStop); });
    d.controls.clear();
    d.controls.reserve(tpl_.controls.size());
    for (const ControlTemplate& row : tpl_.controls) {
        d.controls.push_back(MakeControl(row, d));
        d.controls.back()->Build(ctx);
    }
    for (const auto& c : d.controls) {
        c->Settle();
    }
    return true;
}

}  // namespace ui
