// Push buttons, check boxes and radio buttons. A click is the command of the
// button's ID. Check boxes and radio buttons that are not automatic leave
// their state to the program, which sets it in its click handler; an
// automatic radio button clears only the buttons of its own group run.
// Private to the dialog layer.
#pragma once

#include "dialogkit/control.h"

class QAbstractButton;
class QAccessibleInterface;
class QObject;

namespace ui {

// What the three kinds share: a caption, a click that sends the command,
// the check state of a checkable button, and the arrow keys that move on
// within the group.
class ButtonControl : public Control {
public:
    using Control::Control;
    void SetText(std::string_view text) override;
    int Check() const override;
    void SetCheck(bool checked) override;
    bool ArrowsMoveInGroup() const override { return true; }

protected:
    QAbstractButton* Button() const;
    // Clicks on the button send its command.
    void RouteClicks(QAbstractButton* button, const BuildContext& ctx) const;
};

class PushButtonControl final : public ButtonControl {
public:
    using ButtonControl::ButtonControl;
    // The button that Enter presses when no push button has the focus.
    bool IsDefault() const { return HasStyle(CS_DefaultButton); }
    // A click as the operator's, with its command.
    void Click();

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
};

class CheckBoxControl final : public ButtonControl {
public:
    using ButtonControl::ButtonControl;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
};

// The radio buttons of a group: only the checked one (or, with none checked,
// the first) is a Tab stop, so that Tab enters the group there; the group is
// a Tab stop when any of its buttons is marked as one.
class RadioButtonControl final : public ButtonControl {
public:
    using ButtonControl::ButtonControl;
    void Settle() override;
    void Enable(bool enabled) override;
    void Show(bool visible) override;
    // An automatic radio button moved to is clicked unless it is checked.
    void ArrivedByArrow() override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;

private:
    // Gives the Tab stop of a group's radio buttons to its entry button.
    static void UpdateTabStops(ControlHost& host, int group);

    bool groupTabStop_ = false;
};

// The layer's accessible interface for a check box or radio button of the
// layer, asked for under Qt's class name; null for any other object.
QAccessibleInterface* ButtonInterface(const QString& className, QObject* object);

}  // namespace ui
