// Accessible interfaces of the layer's check boxes, radio buttons and
// drop-down lists (see accessible.h).
#include "dialogkit/accessible.h"

#include "dialogkit/controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace ui {
namespace {

// A check box or radio button. Every action is a click, as a person's click
// is: an automatic button changes itself, a plain one is left to the
// program's handler, and the command handler runs once either way.
class ButtonAccessible : public QAccessibleWidget {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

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

// A drop-down list: named by its label, valued by its current item, with
// the open list as its one child.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            return Combo()->currentText();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) {
            names << showMenuAction() << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            // Opens or closes the list; only a choice in it changes the value.
            if (!widget()->isEnabled()) {
                return;
            }
            if (Combo()->view()->isVisible()) {
                Combo()->hidePopup();
            } else {
                Combo()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* LayerInterface(const QString& className, QObject* object)
{
    // Called once per class of the object's ancestry, most derived first
    // (the layer's classes have no meta-object of their own). While the
    // widget is still being constructed it is not yet one of the layer's,
    // and Qt's interface is made instead (see UseLayerInterface).
    if (className == QLatin1String("QRadioButton")) {
        if (auto* radio = dynamic_cast<RadioControl*>(object)) {
            return new ButtonAccessible(radio, QAccessible::RadioButton);
        }
    } else if (className == QLatin1String("QCheckBox")) {
        if (auto* check = dynamic_cast<CheckControl*>(object)) {
            return new ButtonAccessible(check, QAccessible::CheckBox);
        }
    } else if (className == QLatin1String("QComboBox")) {
        if (auto* list = dynamic_cast<ListControl*>(object)) {
            return new ListAccessible(list);
        }
        auto* combo = qobject_cast<QComboBox*>(object);
        if (combo != nullptr && combo->property(kNamedListProperty).toBool()) {
            return new ListAccessible(combo);
        }
    }
    return nullptr;
}

bool IsLayerInterface(QAccessibleInterface* face)
{
    return dynamic_cast<ButtonAccessible*>(face) != nullptr || dynamic_cast<ListAccessible*>(face) != nullptr;
}

}  // namespace

void UseLayerInterface(QWidget* control)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (face != nullptr && !IsLayerInterface(face)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    }
}

void InstallAccessibleInterfaces()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&LayerInterface);
        installed = true;
    }
}

}  // namespace ui
