// The Dialog: modal runs, modeless child windows, command routing and access
// to controls by ID. Operator events reach the mapped handlers. The by-ID
// accessors hand each request to the control of that ID, which answers it
// for its kind; a change it makes by code never looks like an operator event.
#include "dialogkit/dialog.h"

#include "dialogkit/application.h"
#include "dialogkit/control_button.h"
#include "dialogkit/control_edit.h"
#include "dialogkit/control_tab.h"
#include "dialogkit/dialog_impl.h"
#include "dialogkit/dialog_window.h"
#include "dialogkit/operator_seam.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ui {

// ---- Impl ------------------------------------------------------------------

const BaseUnits& Dialog::Impl::Units()
{
    if (!units) {
        units = BaseUnitsOf(DialogFont(owner->Template()));
    }
    return *units;
}

Control* Dialog::Impl::Find(int id)
{
    if (id == IDC_STATIC) {
        return nullptr;
    }
    for (const auto& c : controls) {
        if (c->Id() == id) {
            return c.get();
        }
    }
    return nullptr;
}

QWidget* Dialog::Impl::Window() const { return window; }

void Dialog::Impl::WindowGone()
{
    window = nullptr;
    controls.clear();
    // The timers die with the window, which may be deleted only later (a
    // window destroyed inside its own modal run): stop them now so that no
    // OnTimer reaches a dialog whose window is gone, or the dialog itself
    // once it has been destroyed.
    for (auto& entry : timers) {
        entry.second->stop();
    }
    timers.clear();
    running = false;
    painter = nullptr;
    // The container lets go of its controls' events with its window.
    for (auto& entry : hosted) {
        if (entry.second) {
            entry.second->Advise(nullptr);
        }
    }
}

void Dialog::Impl::FireSelChange(int id)
{
    const auto it = selChanges.find(id);
    if (it == selChanges.end()) {
        return;
    }
    auto handler = it->second;  // a copy: the handler may remap itself
    if (handler) {
        handler();
    }
}

bool Dialog::Impl::MoveInGroup(QWidget* from, bool forward)
{
    const auto found =
        std::find_if(controls.begin(), controls.end(), [from](const auto& c) { return c->Widget() == from; });
    if (found == controls.end() || !(*found)->ArrowsMoveInGroup()) {
        return false;  // not a control of this dialog, or one that uses the arrow keys itself
    }
    const std::size_t at = static_cast<std::size_t>(found - controls.begin());
    const int group = (*found)->Group();
    const std::size_t n = controls.size();
    for (std::size_t step = 1; step < n; ++step) {
        Control& c = *controls[forward ? (at + step) % n : (at + n - step) % n];
        QWidget* w = c.Widget();
        if (c.Group() != group || w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || w->isHidden()) {
            continue;
        }
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        c.ArrivedByArrow();
        return true;
    }
    return true;  // alone in its group: the focus stays
}

void Dialog::Impl::PressEnter()
{
    if (window == nullptr) {
        return;
    }
    // A push button of this dialog that has the focus is the default for now.
    QWidget* focus = window->focusWidget();
    for (const auto& c : controls) {
        if (auto* button = dynamic_cast<PushButtonControl*>(c.get()); button != nullptr && c->Widget() == focus) {
            button->Click();
            return;
        }
    }
    for (const auto& c : controls) {
        if (auto* button = dynamic_cast<PushButtonControl*>(c.get()); button != nullptr && button->IsDefault()) {
            if (c->Widget()->isEnabled()) {
                owner->SendCommand(c->Id());
            }
            return;
        }
    }
    owner->SendCommand(IDOK);
}

namespace {

// The system menu while it is open, as the operator seam shows it.
class MenuView : public detail::ModalViewBase {
public:
    MenuView(QMenu* menu, std::string caption) : menu_(menu), caption_(std::move(caption)) {}
    ModalKind Kind() const override { return ModalKind::Menu; }
    std::string Caption() const override { return caption_; }
    QWidget* Widget() const override { return menu_; }
    std::vector<std::string> MenuItems() const override
    {
        std::vector<std::string> items;
        if (menu_.isNull()) {
            return items;
        }
        for (QAction* a : menu_->actions()) {
            items.push_back(a->isSeparator() ? std::string() : a->text().toStdString());
        }
        return items;
    }
    void ChooseMenuItem(const std::string& text) override
    {
        if (menu_.isNull()) {
            return;
        }
        for (QAction* a : menu_->actions()) {
            if (!a->isSeparator() &&
                (a->text().toStdString() == text || StripMnemonic(a->text().toStdString()) == StripMnemonic(text))) {
                // As the operator does it: highlight the item, press Enter.
                menu_->setActiveAction(a);
                detail::SendKey(menu_, Qt::Key_Return);
                return;
            }
        }
    }
    void PressEnter() override { detail::SendKey(menu_, Qt::Key_Return); }
    void PressEscape() override { detail::SendKey(menu_, Qt::Key_Escape); }
    void CloseBox() override { ForceClose(); }
    void ForceClose() override
    {
        if (!menu_.isNull()) {
            menu_->close();
        }
    }

private:
    QPointer<QMenu> menu_;
    std::string caption_;
};

}  // namespace

void Dialog::Impl::ShowSystemMenu(const QPoint& globalPos)
{
    if (window == nullptr || child || systemMenuOpen) {
        return;
    }
    QMenu menu(window);
    std::map<QAction*, unsigned> commandOf;
    const bool minimised = window->isMinimized();
    auto add = [&](const char* text, unsigned command, bool enabled) {
        QAction* a = menu.addAction(QString::fromUtf8(text));
        a->setEnabled(enabled);
        commandOf[a] = command;
    };
    add("&Restore", SC_RESTORE, minimised);
    add("&Move", 0xF010u, !minimised);
    add("Mi&nimize", SC_MINIMIZE, !minimised && (owner->Template().style & DS_MinimizeBox) != 0);
    menu.addSeparator();
    add("&Close", SC_CLOSE, true);
    for (const auto& item : systemMenuItems) {
        if (item.first == 0) {
            menu.addSeparator();
        } else {
            QAction* a = menu.addAction(QString::fromStdString(item.second));
            commandOf[a] = item.first;
        }
    }
    QAction* chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
    systemMenuOpen = true;
    QAction* picked = nullptr;
    {
        detail::ModalRun run(std::make_shared<MenuView>(&menu, owner->Caption()));
        picked = menu.exec(globalPos);
    }
    systemMenuOpen = false;
    if (picked == nullptr) {
        picked = chosen;
    }
    const auto it = commandOf.find(picked);
    if (it != commandOf.end()) {
        owner->OnSysCommand(it->second);
    }
}

// ---- the dialog as the seam shows it ------------------------------------------

namespace {

class DialogView : public detail::ModalViewBase {
public:
    explicit DialogView(Dialog* dlg) : dlg_(dlg) {}
    ModalKind Kind() const override { return ModalKind::Dialog; }
    std::string Caption() const override { return dlg_->Caption(); }
    Dialog* AsDialog() const override { return dlg_; }
    int TemplateId() const override { return dlg_->Template().id; }
    QWidget* Widget() const override { return dlg_->Widget(); }
    void Click(int id) override { act::Click(*dlg_, id); }
    void PressEnter() override { act::PressEnter(*dlg_); }
    void PressEscape() override { act::PressEscape(*dlg_); }
    void CloseBox() override { act::CloseBox(*dlg_); }
    void SelectTab(int index) override
    {
        for (const ControlTemplate& c : dlg_->Template().controls) {
            if (c.kind == ControlKind::TabControl) {
                act::SelectTab(*dlg_, c.id, index);
                return;
            }
        }
    }
    void ForceClose() override { dlg_->EndDialog(IDCANCEL); }

private:
    Dialog* dlg_;
};

}  // namespace

// ---- construction, modal runs, child windows ---------------------------------

const ControlTemplate* DialogTemplate::Find(int controlId) const
{
    for (const ControlTemplate& c : controls) {
        if (c.id == controlId) {
            return &c;
        }
    }
    return nullptr;
}

Dialog::Dialog(const DialogTemplate& tpl, Dialog* parent)
    : tpl_(tpl), parent_(parent), impl_(std::make_unique<Impl>(this))
{}

Dialog::~Dialog()
{
    DestroyWindow();
    impl_->hosted.clear();
}

int Dialog::DoModal()
{
    QWidget* owner = (parent_ != nullptr) ? parent_->Widget() : nullptr;
    if (owner == nullptr) {
        owner = QApplication::activeModalWidget();
    }
    if (owner == nullptr) {
        owner = QApplication::activeWindow();
    }
    if (!BuildWindow(owner, false)) {
        return -1;
    }
    Impl& d = *impl_;
    if (OnInitDialog() && d.window != nullptr) {
        // The first Tab stop that can take the focus.
        for (const auto& c : d.controls) {
            QWidget* w = c->Widget();
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && !w->isHidden()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    int result = d.result;
    if (!d.endRequested && d.window != nullptr) {
        d.running = true;
        {
            detail::ModalRun run(std::make_shared<DialogView>(this));
            // Modal to its owner only, as a dialog disables just its owner window: other
            // top-level windows of the process (the simulated reader's) stay usable.
            d.window->setWindowModality(Qt::WindowModal);
            result = d.window->exec();
        }
        d.running = false;
        if (d.endRequested) {
            result = d.result;
        }
    }
    DestroyWindow();
    return result;
}

bool Dialog::Create(Dialog* parent)
{
    if (parent == nullptr || parent->Widget() == nullptr) {
        return false;
    }
    parent_ = parent;
    if (!BuildWindow(parent->Widget(), true)) {
        return false;
    }
    impl_->window->raise();
    OnInitDialog();
    return true;
}

void Dialog::DestroyWindow()
{
    Impl& d = *impl_;
    DialogWindow* w = d.window;
    if (w == nullptr) {
        return;
    }
    const bool running = d.running;
    d.WindowGone();
    w->Detach();
    if (running) {
        // Still inside its loop: end the loop, delete once it has returned.
        w->done(IDCANCEL);
        w->deleteLater();
    } else {
        delete w;
    }
}

bool Dialog::IsWindow() const { return impl_->window != nullptr; }

void Dialog::EndDialog(int result)
{
    Impl& d = *impl_;
    d.result = result;
    d.endRequested = true;
    if (d.window == nullptr) {
        return;
    }
    if (d.running) {
        d.window->done(result);
    } else if (d.child) {
        d.window->hide();
    }
}

void Dialog::OnSysCommand(unsigned command)
{
    switch (command & 0xFFF0u) {
    case SC_CLOSE:
        SendCommand(IDCANCEL);
        break;
    case SC_MINIMIZE:
        if (impl_->window != nullptr) {
            impl_->window->showMinimized();
        }
        break;
    case SC_RESTORE:
        if (impl_->window != nullptr) {
            impl_->window->showNormal();
        }
        break;
    default:
        break;
    }
}

// ---- command routing -------------------------------------------------------------

void Dialog::MapCommand(int id, std::function<void()> handler) { impl_->commands[id] = std::move(handler); }

void Dialog::MapSelChange(int id, std::function<void()> handler) { impl_->selChanges[id] = std::move(handler); }

void Dialog::SendCommand(int id)
{
    Impl& d = *impl_;
    const auto it = d.commands.find(id);
    if (it != d.commands.end() && it->second) {
        auto handler = it->second;  // a copy: the handler may remap itself
        handler();
        return;
    }
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    } else if (d.outerRoute) {
        auto route = d.outerRoute;
        route(id);
    } else if (id == ID_HELP) {
        RunHelpCommand();
    }
}

// ---- control access ----------------------------------------------------------------
// An ID that names no control is harmless: setters do nothing, getters give
// what an empty control would.

bool Dialog::HasItem(int id) const { return impl_->Find(id) != nullptr; }

void Dialog::SetDlgItemText(int id, std::string_view text)
{
    if (Control* c = impl_->Find(id)) {
        c->SetText(text);
    }
}

std::string Dialog::GetDlgItemText(int id) const
{
    const Control* c = impl_->Find(id);
    return c == nullptr ? std::string() : c->Text();
}

void Dialog::CheckDlgButton(int id, int checked)
{
    if (Control* c = impl_->Find(id)) {
        c->SetCheck(checked != 0);
    }
}

int Dialog::IsDlgButtonChecked(int id) const
{
    const Control* c = impl_->Find(id);
    return c == nullptr ? 0 : c->Check();
}

void Dialog::EnableItem(int id, bool enabled)
{
    if (Control* c = impl_->Find(id)) {
        c->Enable(enabled);
    }
}

bool Dialog::IsItemEnabled(int id) const
{
    const Control* c = impl_->Find(id);
    return c != nullptr && c->Widget()->isEnabled();
}

void Dialog::ShowItem(int id, bool visible)
{
    if (Control* c = impl_->Find(id)) {
        c->Show(visible);
    }
}

bool Dialog::IsItemVisible(int id) const
{
    const Control* c = impl_->Find(id);
    // The control's own visibility, whatever its window's is.
    return c != nullptr && !c->Widget()->isHidden();
}

void Dialog::SetFocusTo(int id)
{
    if (Control* c = impl_->Find(id)) {
        c->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

int Dialog::FocusedId() const
{
    const Impl& d = *impl_;
    if (d.window == nullptr) {
        return IDC_STATIC;
    }
    QWidget* focus = d.window->window()->focusWidget();
    if (focus == nullptr) {
        return IDC_STATIC;
    }
    for (const auto& c : d.controls) {
        if (c->Widget() == focus || c->Widget()->isAncestorOf(focus)) {
            return c->Id();
        }
    }
    return IDC_STATIC;
}

Rect Dialog::ItemRect(int id) const
{
    const Control* c = impl_->Find(id);
    if (c == nullptr) {
        return {};
    }
    const QRect g = c->Widget()->geometry();
    return Rect{g.x(), g.y(), g.width(), g.height()};
}

// ---- combo boxes and list boxes ----------------------------------------------------

int Dialog::AddString(int id, std::string_view text)
{
    Control* c = impl_->Find(id);
    return c == nullptr ? -1 : c->AddString(text);
}

int Dialog::GetCount(int id) const
{
    const Control* c = impl_->Find(id);
    return c == nullptr ? 0 : c->Count();
}

std::string Dialog::GetItemString(int id, int index) const
{
    const Control* c = impl_->Find(id);
    return c == nullptr ? std::string() : c->ItemString(index);
}

int Dialog::GetCurSel(int id) const
{
    const Control* c = impl_->Find(id);
    return c == nullptr ? -1 : c->CurSel();
}

void Dialog::SetCurSel(int id, int index)
{
    if (Control* c = impl_->Find(id)) {
        c->SetCurSel(index);
    }
}

// ---- tab controls --------------------------------------------------------------------

int Dialog::InsertTabItem(int id, int index, std::string_view text)
{
    TabControl* tc = impl_->FindAs<TabControl>(id);
    return tc == nullptr ? -1 : tc->InsertTab(index, text);
}

int Dialog::GetTabCount(int id) const
{
    const TabControl* tc = impl_->FindAs<TabControl>(id);
    return tc == nullptr ? 0 : tc->TabCount();
}

std::string Dialog::GetTabText(int id, int index) const
{
    const TabControl* tc = impl_->FindAs<TabControl>(id);
    return tc == nullptr ? std::string() : tc->TabText(index);
}

int Dialog::GetTabCurSel(int id) const
{
    const TabControl* tc = impl_->FindAs<TabControl>(id);
    return tc == nullptr ? -1 : tc->CurTab();
}

void Dialog::SetTabCurSel(int id, int index)
{
    if (TabControl* tc = impl_->FindAs<TabControl>(id)) {
        tc->SelectTab(index);
    }
}

Rect Dialog::GetTabItemRect(int id, int index) const
{
    const TabControl* tc = impl_->FindAs<TabControl>(id);
    return tc == nullptr ? Rect{} : tc->TabRect(index);
}

// ---- edit boxes ------------------------------------------------------------------------

void Dialog::AppendEditText(int id, std::string_view text)
{
    if (EditControl* e = impl_->FindAs<EditControl>(id)) {
        e->Append(text);
    }
}

int Dialog::GetLineCount(int id) const
{
    const EditControl* e = impl_->FindAs<EditControl>(id);
    return e == nullptr ? 0 : e->LineCount();
}

void Dialog::LineScroll(int id, int lines)
{
    if (EditControl* e = impl_->FindAs<EditControl>(id)) {
        e->LineScroll(lines);
    }
}

int Dialog::GetFirstVisibleLine(int id) const
{
    const EditControl* e = impl_->FindAs<EditControl>(id);
    return e == nullptr ? 0 : e->FirstVisibleLine();
}

com::IDispatch* Dialog::HostedControl(int id) const
{
    const auto it = impl_->hosted.find(id);
    return it == impl_->hosted.end() ? nullptr : it->second.get();
}

// ---- the window itself ------------------------------------------------------------------

Placement Dialog::GetWindowPlacement() const
{
    Placement p;
    if (const DialogWindow* w = impl_->window) {
        const QRect g = w->geometry();
        p.rect = Rect{g.x(), g.y(), g.width(), g.height()};
        p.visible = !w->isHidden();
    }
    return p;
}

void Dialog::SetWindowPlacement(const Placement& p)
{
    DialogWindow* w = impl_->window;
    if (w == nullptr) {
        return;
    }
    // The window's size is fixed by its template: only the position follows.
    w->move(p.rect.x, p.rect.y);
    w->setVisible(p.visible);
}

void Dialog::MoveWindow(int x, int y)
{
    if (DialogWindow* w = impl_->window) {
        w->move(x, y);
    }
}

void Dialog::ShowWindow(bool visible)
{
    if (DialogWindow* w = impl_->window) {
        w->setVisible(visible);
    }
}

bool Dialog::IsWindowVisible() const
{
    const DialogWindow* w = impl_->window;
    return w != nullptr && w->isVisible();
}

bool Dialog::IsIconic() const
{
    const DialogWindow* w = impl_->window;
    return w != nullptr && w->isMinimized();
}

std::string Dialog::Caption() const
{
    if (const DialogWindow* w = impl_->window; w != nullptr && !impl_->child) {
        return w->windowTitle().toStdString();
    }
    return impl_->windowText.value_or(tpl_.caption);
}

void Dialog::SetWindowText(std::string_view text)
{
    Impl& d = *impl_;
    d.windowText = std::string(text);
    if (DialogWindow* w = d.window) {
        const QString qtext = QString::fromStdString(*d.windowText);
        if (!d.child) {
            w->setWindowTitle(qtext);
        }
        w->setAccessibleName(qtext);
    }
}

int Dialog::ClientWidth() const
{
    const DialogWindow* w = impl_->window;
    return w != nullptr ? w->width() : DuToPixelsX(tpl_.cx);
}

int Dialog::ClientHeight() const
{
    const DialogWindow* w = impl_->window;
    return w != nullptr ? w->height() : DuToPixelsY(tpl_.cy);
}

int Dialog::DuToPixelsX(int du) const { return DuToPixels(du, impl_->Units().cx, 4); }

int Dialog::DuToPixelsY(int du) const { return DuToPixels(du, impl_->Units().cy, 8); }

// ---- timers ------------------------------------------------------------------------------

void Dialog::SetTimer(int timerId, int milliseconds)
{
    Impl& d = *impl_;
    if (d.window == nullptr) {
        return;
    }
    // The platform's shortest timer period.
    constexpr int kMinimumMs = 10;
    QTimer*& timer = d.timers[timerId];
    if (timer == nullptr) {
        timer = new QTimer(d.window);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, d.window, [this, timerId] { OnTimer(timerId); });
    }
    timer->start(std::max(milliseconds, kMinimumMs));
}

void Dialog::KillTimer(int timerId)
{
    Impl& d = *impl_;
    const auto it = d.timers.find(timerId);
    if (it == d.timers.end()) {
        return;
    }
    // Deleted later: this may run inside the timer's own timeout.
    it->second->stop();
    it->second->deleteLater();
    d.timers.erase(it);
}

bool Dialog::HasTimer(int timerId) const { return impl_->timers.count(timerId) != 0; }

// ---- system menu, icons ------------------------------------------------------------------

void Dialog::AppendSystemMenuSeparator() { impl_->systemMenuItems.emplace_back(0u, std::string()); }

void Dialog::AppendSystemMenuItem(unsigned command, std::string_view text)
{
    impl_->systemMenuItems.emplace_back(command, std::string(text));
}

void Dialog::SetIcon(const QIcon& icon)
{
    impl_->icon = icon;
    if (impl_->window != nullptr) {
        impl_->window->setWindowIcon(icon);
    }
}

void Dialog::DrawIcon(int x, int y, const QIcon& icon)
{
    // Only while OnPaint runs: there is nowhere else to draw.
    if (QPainter* p = impl_->painter) {
        const int size = SystemIconSize();
        icon.paint(p, QRect(x, y, size, size));
    }
}

int Dialog::SystemIconSize() { return 32; }

QWidget* Dialog::Widget() const { return impl_->window; }

QWidget* Dialog::Item(int id) const
{
    const Control* c = impl_->Find(id);
    return c == nullptr ? nullptr : c->Widget();
}

}  // namespace ui
