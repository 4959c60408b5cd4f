// Combo boxes and list boxes (see control_list.h): their widgets, sorted
// insertion, selections by code, and what assistive technology sees of a
// drop-down list.
#include "dialogkit/control_list.h"

#include "dialogkit/accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QListWidget>
#include <QRect>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

// Sorted lists order their items without regard to case.
bool SortsBefore(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// A drop-down list. The mouse wheel changes it only while it has the focus:
// an operator scrolling past it with the wheel does not change its value.
// The wheel never gives it the focus either.
class DropDownWidget : public QComboBox {
public:
    explicit DropDownWidget(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (!hasFocus()) {
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }
};

// A drop-down list as a screen reader on this desktop reads it: its name is
// its current item and its label comes through the labelled-by relation
// (the label whose buddy it is), with the open list as its one child.
// Qt 6's AT-SPI bridge exports no Selection and no Text for a drop-down
// list, so Orca takes the value it speaks from the name and the label from
// the relation ("TracksToRead: MSR_TR_1_2, combo box"); a list named after
// its label would be read as "TracksToRead TracksToRead". The bridge also
// tells of a new current item (chosen by the operator or set by code) as a
// change of the name, carrying the new name. The value is the current item
// too. The name the layer gives the widget stays its accessibleName, which
// the labelled-by relation stands for on the bus, or the description of a
// list without a label.
class ListAccessible : public LayerAccessible {
public:
    explicit ListAccessible(QComboBox* combo) : LayerAccessible(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value) {
            return Combo()->currentIndex() < 0 ? QString() : Combo()->currentText();
        }
        // A list that no label names keeps the layer's name as its
        // description, so that it is not lost.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty() &&
            relations(QAccessible::Label).isEmpty()) {
            return widget()->accessibleName();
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

}  // namespace

// ---- what both kinds share -----------------------------------------------------

int ItemListControl::AddString(std::string_view text)
{
    const QSignalBlocker block(Widget());
    const std::string item(text);
    int index = Count();
    if (HasStyle(CS_Sorted)) {
        index = 0;
        while (index < Count() && !SortsBefore(item, ItemAt(index).toStdString())) {
            ++index;
        }
    }
    InsertItem(index, QString::fromStdString(item));
    return index;
}

std::string ItemListControl::ItemString(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return ItemAt(index).toStdString();
}

void ItemListControl::SetCurSel(int index)
{
    const QSignalBlocker block(Widget());
    Select(index >= 0 && index < Count() ? index : -1);
}

void ItemListControl::AddTemplateItems()
{
    for (const std::string& item : Template().items) {
        AddString(item);
    }
}

// ---- combo boxes ---------------------------------------------------------------

QComboBox* ComboBoxControl::Combo() const { return static_cast<QComboBox*>(Widget()); }

QWidget* ComboBoxControl::MakeWidget(BuildContext& ctx)
{
    auto* cb = new DropDownWidget(ctx.window);
    // Only a choice the operator makes: a selection set by code is no event.
    QObject::connect(cb, &QComboBox::activated, ctx.window,
                     [host = ctx.host, id = Id()](int) { host->FireSelChange(id); });
    UseLayerInterface(cb);
    return cb;
}

void ComboBoxControl::Place(const QRect& pixels)
{
    // A drop-down list's template height covers its open list.
    QRect r = pixels;
    r.setHeight(std::min(pixels.height(), Widget()->sizeHint().height()));
    Control::Place(r);
}

std::string ComboBoxControl::Text() const
{
    const QComboBox* cb = Combo();
    return cb->currentIndex() < 0 ? std::string() : cb->currentText().toStdString();
}

int ComboBoxControl::Count() const { return Combo()->count(); }

int ComboBoxControl::CurSel() const { return Combo()->currentIndex(); }

QString ComboBoxControl::ItemAt(int index) const { return Combo()->itemText(index); }

void ComboBoxControl::InsertItem(int index, const QString& text)
{
    QComboBox* cb = Combo();
    const int selected = cb->currentIndex();
    cb->insertItem(index, text);
    // Qt selects the first item added to an empty list.
    if (selected < 0) {
        cb->setCurrentIndex(-1);
    }
}

void ComboBoxControl::Select(int index) { Combo()->setCurrentIndex(index); }

// ---- list boxes ----------------------------------------------------------------

QListWidget* ListBoxControl::List() const { return static_cast<QListWidget*>(Widget()); }

QWidget* ListBoxControl::MakeWidget(BuildContext& ctx)
{
    auto* lb = new QListWidget(ctx.window);
    // Selections set by code block this signal: only the operator's remain.
    QObject::connect(lb, &QListWidget::currentRowChanged, ctx.window,
                     [host = ctx.host, id = Id()](int) { host->FireSelChange(id); });
    return lb;
}

int ListBoxControl::Count() const { return List()->count(); }

int ListBoxControl::CurSel() const { return List()->currentRow(); }

QString ListBoxControl::ItemAt(int index) const { return List()->item(index)->text(); }

void ListBoxControl::InsertItem(int index, const QString& text) { List()->insertItem(index, text); }

void ListBoxControl::Select(int index) { List()->setCurrentRow(index); }

// ---- accessibility -------------------------------------------------------------

QAccessibleInterface* ListInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox")) {
        return nullptr;
    }
    if (auto* list = dynamic_cast<DropDownWidget*>(object)) {
        return new ListAccessible(list);
    }
    auto* combo = qobject_cast<QComboBox*>(object);
    if (combo != nullptr && combo->property(kNamedListProperty).toBool()) {
        return new ListAccessible(combo);
    }
    return nullptr;
}

}  // namespace ui
