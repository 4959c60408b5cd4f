// Push buttons, check boxes and radio buttons (see control_button.h): their
// widgets, radio group runs and Tab stops, and what assistive technology
// sees of check boxes and radio buttons.
#include "dialogkit/control_button.h"

#include "dialogkit/accessible.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace ui {
namespace {

// A check box. An automatic one toggles on a click; a plain one leaves its
// state to the program.
class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(const QString& text, bool automatic, QWidget* parent)
        : QCheckBox(text, parent), automatic_(automatic)
    {}

protected:
    void nextCheckState() override
    {
        if (automatic_) {
            QCheckBox::nextCheckState();
        }
    }

private:
    bool automatic_ = false;
};

// A radio button. An automatic one checks itself on a click and clears the
// other buttons of its group run (the buttons from a group start up to the
// next one); a button that starts a group of its own is alone. Checking by
// code touches only the button named, as on the platform. A plain radio
// button does not change on a click at all.
class RadioButtonWidget : public QRadioButton {
public:
    RadioButtonWidget(const QString& text, bool automatic, QWidget* parent)
        : QRadioButton(text, parent), automatic_(automatic)
    {
        // Exclusivity is this class's business (group runs), not Qt's sibling rule.
        setAutoExclusive(false);
    }
    void SetGroup(QButtonGroup* group) { group_ = group; }

protected:
    void nextCheckState() override
    {
        if (!automatic_) {
            return;
        }
        setChecked(true);
        if (group_ != nullptr) {
            for (QAbstractButton* other : group_->buttons()) {
                if (other != this && other->isChecked()) {
                    other->setChecked(false);
                }
            }
        }
    }

private:
    bool automatic_ = false;
    QButtonGroup* group_ = nullptr;
};

// A check box or radio button as assistive technology sees it. Qt's own
// interface shows a radio button whose exclusivity the layer keeps itself as
// a check box, and its "Toggle" action flips a box without a click (so no
// command handler runs and a plain box changes behind the program's back).
// Here every action is a click, as a person's click is: an automatic button
// changes itself, a plain one is left to the program's handler, and the
// command handler runs once either way.
class ButtonAccessible : public LayerAccessible {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role) : LayerAccessible(button, role) {}

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);  // the accessible name, or the label's text
        if (t == QAccessible::Name && s.isEmpty()) {
            s = QString::fromStdString(StripMnemonic(Button()->text().toStdString()));
        }
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        s.pressed = Button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) {
            names << toggleAction() << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == toggleAction() || name == pressAction()) {
            // Later, from the event loop, as a real click comes: the caller
            // (an assistive technology waiting on the bus) is answered first,
            // even when the handler opens a modal box.
            if (widget()->isEnabled()) {
                Button()->animateClick();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// The radio buttons of a group, in template order.
std::vector<RadioButtonControl*> RadiosOf(ControlHost& host, int group)
{
    std::vector<RadioButtonControl*> radios;
    for (const auto& c : host.Controls()) {
        auto* radio = dynamic_cast<RadioButtonControl*>(c.get());
        if (radio != nullptr && radio->Group() == group) {
            radios.push_back(radio);
        }
    }
    return radios;
}

}  // namespace

// ---- what the three kinds share ---------------------------------------------

QAbstractButton* ButtonControl::Button() const { return static_cast<QAbstractButton*>(Widget()); }

void ButtonControl::RouteClicks(QAbstractButton* button, const BuildContext& ctx) const
{
    QObject::connect(button, &QAbstractButton::clicked, ctx.window,
                     [host = ctx.host, id = Id()] { host->SendCommand(id); });
}

void ButtonControl::SetText(std::string_view text)
{
    Control::SetText(text);
    Button()->setText(QString::fromStdString(text_));
}

int ButtonControl::Check() const
{
    const QAbstractButton* b = Button();
    return b->isCheckable() && b->isChecked() ? 1 : 0;
}

void ButtonControl::SetCheck(bool checked)
{
    // A push button has no check state. Checking by code sends no command.
    if (QAbstractButton* b = Button(); b->isCheckable()) {
        b->setChecked(checked);
    }
}

// ---- push buttons --------------------------------------------------------------

QWidget* PushButtonControl::MakeWidget(BuildContext& ctx)
{
    auto* b = new QPushButton(QString::fromStdString(Template().text), ctx.window);
    // Enter goes to the dialog, which picks the button (Dialog::Impl::PressEnter).
    b->setAutoDefault(false);
    b->setDefault(IsDefault());
    RouteClicks(b, ctx);
    return b;
}

void PushButtonControl::Click() { Button()->click(); }

// ---- check boxes ---------------------------------------------------------------

QWidget* CheckBoxControl::MakeWidget(BuildContext& ctx)
{
    auto* b = new CheckBoxWidget(QString::fromStdString(Template().text), HasStyle(CS_Auto), ctx.window);
    RouteClicks(b, ctx);
    UseLayerInterface(b);
    return b;
}

// ---- radio buttons -------------------------------------------------------------

QWidget* RadioButtonControl::MakeWidget(BuildContext& ctx)
{
    auto* b = new RadioButtonWidget(QString::fromStdString(Template().text), HasStyle(CS_Auto), ctx.window);
    // The group's run of radio buttons, which an automatic one clears when
    // clicked.
    if (ctx.radioRun == nullptr) {
        ctx.radioRun = new QButtonGroup(ctx.window);
        ctx.radioRun->setExclusive(false);
    }
    ctx.radioRun->addButton(b);
    b->SetGroup(ctx.radioRun);
    groupTabStop_ = !ctx.anyTabStop || HasStyle(CS_TabStop);
    // The checked button is the group's Tab stop, whoever checked it.
    QObject::connect(b, &QAbstractButton::toggled, ctx.window,
                     [host = ctx.host, group = Group()](bool) { UpdateTabStops(*host, group); });
    RouteClicks(b, ctx);
    UseLayerInterface(b);
    return b;
}

void RadioButtonControl::Settle()
{
    // Every radio button of the window exists now: a group is a Tab stop
    // when any of its buttons is one.
    if (groupTabStop_) {
        for (RadioButtonControl* radio : RadiosOf(Host(), Group())) {
            radio->groupTabStop_ = true;
        }
    }
    UpdateTabStops(Host(), Group());
}

void RadioButtonControl::Enable(bool enabled)
{
    ButtonControl::Enable(enabled);
    UpdateTabStops(Host(), Group());
}

void RadioButtonControl::Show(bool visible)
{
    ButtonControl::Show(visible);
    UpdateTabStops(Host(), Group());
}

void RadioButtonControl::ArrivedByArrow()
{
    if (HasStyle(CS_Auto) && !Button()->isChecked()) {
        Button()->click();  // an operator event, as a click is
    }
}

void RadioButtonControl::UpdateTabStops(ControlHost& host, int group)
{
    const std::vector<RadioButtonControl*> radios = RadiosOf(host, group);
    RadioButtonControl* entry = nullptr;
    RadioButtonControl* first = nullptr;
    for (RadioButtonControl* radio : radios) {
        // The button's own state, whatever its window's is (a page is built
        // disabled and enabled after).
        const QWidget* w = radio->Widget();
        if (!radio->groupTabStop_ || !w->isEnabledTo(host.Window()) || w->isHidden()) {
            continue;
        }
        if (first == nullptr) {
            first = radio;
        }
        if (entry == nullptr && radio->Button()->isChecked()) {
            entry = radio;
        }
    }
    if (entry == nullptr) {
        entry = first;
    }
    for (RadioButtonControl* radio : radios) {
        radio->Widget()->setFocusPolicy(radio == entry ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

QAccessibleInterface* ButtonInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("QRadioButton")) {
        if (auto* radio = dynamic_cast<RadioButtonWidget*>(object)) {
            return new ButtonAccessible(radio, QAccessible::RadioButton);
        }
    } else if (className == QLatin1String("QCheckBox")) {
        if (auto* check = dynamic_cast<CheckBoxWidget*>(object)) {
            return new ButtonAccessible(check, QAccessible::CheckBox);
        }
    }
    return nullptr;
}

}  // namespace ui
