// The private state of a Dialog: its window, its controls in template order
// and the handlers and timers registered by the program. Shared by the
// dialog layer's sources only.
#pragma once

#include "dialogkit/control.h"
#include "dialogkit/dialog.h"
#include "dialogkit/dialog_units.h"
#include "strivo/com/dispatch.h"

#include <QIcon>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QPoint;
class QTimer;

namespace ui {

class DialogWindow;

struct Dialog::Impl final : ControlHost {
    explicit Impl(Dialog* self) : owner(self) {}

    Dialog* owner;
    DialogWindow* window = nullptr;
    bool child = false;
    bool running = false;       // inside DoModal's nested loop
    bool endRequested = false;  // EndDialog called before or during the run
    int result = 0;

    ControlList controls;
    std::map<int, std::function<void()>> commands;
    std::map<int, std::function<void()>> selChanges;
    std::map<int, QTimer*> timers;  // children of the window
    std::map<int, std::unique_ptr<com::IDispatch>> hosted;
    std::vector<std::pair<unsigned, std::string>> systemMenuItems;  // command 0: separator
    bool systemMenuOpen = false;
    QIcon icon;
    std::optional<std::string> windowText;  // set by SetWindowText, else the template's caption
    QPainter* painter = nullptr;            // set while OnPaint runs

    std::optional<BaseUnits> units;

    // Commands a page does not map go here (set by the property sheet).
    std::function<void(int)> outerRoute;

    const BaseUnits& Units();
    // The control with this ID when it is of kind T: the accessors of
    // operations that only one kind has (tabs, edit boxes) ask it.
    template <typename T>
    T* FindAs(int id)
    {
        return dynamic_cast<T*>(Find(id));
    }
    // Forgets every pointer into the window (it is being destroyed).
    void WindowGone();
    // Enter on the window: the focused push button, else the default button,
    // else command 1.
    void PressEnter();
    void ShowSystemMenu(const QPoint& globalPos);
    // An arrow key on a button of this dialog: the focus moves to the next
    // (or previous) control of its group that can take it, round the end of
    // the group, and that control hears of it (an automatic radio button
    // checks itself). False when the widget is not such a button.
    bool MoveInGroup(QWidget* from, bool forward);

    // The dialog as its controls see it.
    void SendCommand(int id) override { owner->SendCommand(id); }
    void FireSelChange(int id) override;
    Control* Find(int id) override;
    const ControlList& Controls() const override { return controls; }
    QWidget* Window() const override;
};

}  // namespace ui
