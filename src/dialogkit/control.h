// The live controls of a dialog window, one per template row. Each kind of
// control is a class of its own (control_button.h, control_edit.h, ...): it
// makes its widget from the row and answers the dialog's by-ID accessors in
// its own way. This base class holds what every kind shares and the answers
// of a kind that lacks an ability: no check state, no items, no selection.
// Private to the dialog layer.
#pragma once

#include "dialogkit/dialog_template.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QLabel;
class QRect;
class QString;
class QWidget;

namespace ui {

class Control;
class Dialog;

// A window's controls in template order, which is also Tab order.
using ControlList = std::vector<std::unique_ptr<Control>>;

// The dialog as its controls see it: where their operator events go, and the
// window's other controls (a radio group spans several).
//
// Handlers that a control connects to its widget capture the host and the
// control's ID or group, never the control: the widgets can outlive the
// control list (a window destroyed inside its own modal run is deleted
// later), and a handler that runs then finds no control and does nothing.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // A click: the command of the control's ID.
    virtual void SendCommand(int id) = 0;
    // A selection change made by the operator.
    virtual void FireSelChange(int id) = 0;
    virtual Control* Find(int id) = 0;
    virtual const ControlList& Controls() const = 0;
    virtual QWidget* Window() const = 0;
};

// What building one control needs from its window and from the rows built
// before it.
struct BuildContext {
    const Dialog* dialog = nullptr;  // its dialog units
    ControlHost* host = nullptr;
    QWidget* window = nullptr;  // the parent of every control
    // Some row is marked as a Tab stop: then the unmarked ones are not.
    bool anyTabStop = false;
    // The group of the row being built (see Control::Group), and the radio
    // buttons built in it so far.
    int group = -1;
    QButtonGroup* radioRun = nullptr;
    // The static text just before the row, if it labels it, and its name.
    QLabel* label = nullptr;
    std::string labelName;
    QWidget* previousInTabOrder = nullptr;
};

class Control {
public:
    Control(const ControlTemplate& tpl, ControlHost& host);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The row points into the dialog's own template copy.
    const ControlTemplate& Template() const { return tpl_; }
    int Id() const { return tpl_.id; }
    QWidget* Widget() const { return widget_; }
    // The group the control belongs to: a group starts at a control marked
    // as a group start (or at the first control) and runs to the next one.
    int Group() const { return group_; }

    // Makes the widget as a child of the window and sets it up as the row
    // says: place, template items, state, accessible name, focus and Tab
    // order. Rows are built in template order.
    void Build(BuildContext& ctx);
    // Runs once every control of the window has been built.
    virtual void Settle() {}

    // The text exactly as the program set it or the operator typed it: edit
    // boxes keep "\r\n" as given, captions keep their '&' markers. Setting
    // it by code never counts as an operator event.
    virtual std::string Text() const { return text_; }
    virtual void SetText(std::string_view text);

    // Check boxes and radio buttons; other kinds are never checked.
    virtual int Check() const { return 0; }
    virtual void SetCheck(bool /*checked*/) {}

    // Combo boxes and list boxes; other kinds have no items. Index -1 means
    // no selection.
    virtual int AddString(std::string_view /*text*/) { return -1; }
    virtual int Count() const { return 0; }
    virtual std::string ItemString(int /*index*/) const { return {}; }
    virtual int CurSel() const { return -1; }
    virtual void SetCurSel(int /*index*/) {}

    virtual void Enable(bool enabled);
    virtual void Show(bool visible);

    // From a button, the arrow keys move the focus within its group; the
    // other kinds use the arrow keys themselves.
    virtual bool ArrowsMoveInGroup() const { return false; }
    // The focus has come here by an arrow key.
    virtual void ArrivedByArrow() {}

protected:
    // The widget of the kind, with its handlers connected.
    virtual QWidget* MakeWidget(BuildContext& ctx) = 0;
    // Geometry in pixels of the window's client area.
    virtual void Place(const QRect& pixels);
    virtual void AddTemplateItems() {}
    // Kinds whose template text is content, not a caption, are named after
    // the static text just before them, which labels them.
    virtual bool NamedByLabel() const { return false; }
    // Whether the label just before the control becomes its buddy (the
    // labelled-by relation assistive technology shows).
    virtual bool TakesBuddy() const { return true; }
    // The label the next row is named after, if this control is one.
    virtual QLabel* LabelForNext() const { return nullptr; }
    virtual bool TakesFocus() const { return true; }
    virtual void SetAccessibleName(const QString& name);

    ControlHost& Host() const { return host_; }
    bool HasStyle(std::uint32_t flag) const { return (tpl_.style & flag) != 0; }

    // The exact text (see Text()). The kinds that show it update their
    // widget when they change it.
    std::string text_;

private:
    void Name(BuildContext& ctx);
    void JoinTabOrder(BuildContext& ctx);

    const ControlTemplate& tpl_;
    ControlHost& host_;
    QWidget* widget_ = nullptr;
    int group_ = 0;
};

// The text of a control caption with its '&' mnemonic markers removed
// ("&&" stands for one '&').
std::string StripMnemonic(const std::string& text);

}  // namespace ui
