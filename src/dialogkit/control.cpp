// What every kind of control shares (see control.h): the steps of building
// a control from its template row, its accessible name and Tab order.
#include "dialogkit/control.h"

#include "dialogkit/dialog.h"

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace ui {
namespace {

// A label's text as the name of the control it labels: no mnemonic, no
// trailing colon.
std::string LabelName(const std::string& text)
{
    std::string name = StripMnemonic(text);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.pop_back();
    }
    if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    return name;
}

}  // namespace

Control::Control(const ControlTemplate& tpl, ControlHost& host) : text_(tpl.text), tpl_(tpl), host_(host) {}

void Control::Build(BuildContext& ctx)
{
    // A group start ends the radio run before it, whatever its kind.
    if (HasStyle(CS_Group) || ctx.group < 0) {
        ctx.radioRun = nullptr;
        ++ctx.group;
    }
    group_ = ctx.group;
    widget_ = MakeWidget(ctx);

    // Position and size convert separately, as the platform does.
    const Rect& r = tpl_.rect;
    const Dialog& d = *ctx.dialog;
    Place(QRect(d.DuToPixelsX(r.x), d.DuToPixelsY(r.y), d.DuToPixelsX(r.cx), d.DuToPixelsY(r.cy)));
    AddTemplateItems();

    widget_->setEnabled(!HasStyle(CS_Disabled));
    if (HasStyle(CS_Hidden)) {
        widget_->setHidden(true);
    }
    Name(ctx);
    JoinTabOrder(ctx);
    // The window sees the control's keys first (the arrow keys in a group).
    widget_->installEventFilter(ctx.window);
}

void Control::SetText(std::string_view text)
{
    // Assignment keeps the old buffer, so a long report cleared or replaced
    // by a short text would hold on to all of its memory: a text that needs
    // less than half of the buffer gets a buffer of its own size.
    if (text.size() < text_.capacity() / 2) {
        std::string(text).swap(text_);
    } else {
        text_.assign(text);
    }
}

void Control::Place(const QRect& pixels) { widget_->setGeometry(pixels); }

void Control::SetAccessibleName(const QString& name) { widget_->setAccessibleName(name); }

void Control::Enable(bool enabled) { widget_->setEnabled(enabled); }

void Control::Show(bool visible) { widget_->setVisible(visible); }

void Control::Name(BuildContext& ctx)
{
    // The template's name, the control's own caption, or the text of the
    // label just before it.
    const bool byLabel = NamedByLabel() || tpl_.text.empty();
    std::string name = tpl_.accessibleName;
    if (name.empty()) {
        name = byLabel ? ctx.labelName : StripMnemonic(tpl_.text);
    }
    SetAccessibleName(QString::fromStdString(name));
    if (byLabel && ctx.label != nullptr && TakesBuddy()) {
        ctx.label->setBuddy(widget_);
    }
    // A label names only the row right after it.
    ctx.label = LabelForNext();
    ctx.labelName = ctx.label != nullptr ? LabelName(tpl_.text) : std::string();
}

void Control::JoinTabOrder(BuildContext& ctx)
{
    if (!TakesFocus()) {
        widget_->setFocusPolicy(Qt::NoFocus);
        return;
    }
    // Focus and Tab order follow the template.
    if (ctx.anyTabStop && !HasStyle(CS_TabStop)) {
        widget_->setFocusPolicy(Qt::ClickFocus);
    }
    if (ctx.previousInTabOrder != nullptr) {
        QWidget::setTabOrder(ctx.previousInTabOrder, widget_);
    }
    ctx.previousInTabOrder = widget_;
}

std::string StripMnemonic(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace ui
