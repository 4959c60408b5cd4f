// Combo boxes (drop-down lists) and list boxes: a list of text items, kept
// in order without regard to case when the row asks for sorting, and a
// selection that only the operator's choice reports as a selection change.
// Private to the dialog layer.
#pragma once

#include "dialogkit/control.h"

class QAccessibleInterface;
class QComboBox;
class QListWidget;
class QObject;

namespace ui {

// What both kinds share. Items added, by the template or the program, never
// change the selection.
class ItemListControl : public Control {
public:
    using Control::Control;
    int AddString(std::string_view text) override;
    std::string ItemString(int index) const override;
    // An index out of range clears the selection.
    void SetCurSel(int index) override;

protected:
    void AddTemplateItems() override;
    bool NamedByLabel() const override { return true; }
    // The widget's own list, with its signals blocked by the caller.
    virtual QString ItemAt(int index) const = 0;
    virtual void InsertItem(int index, const QString& text) = 0;
    virtual void Select(int index) = 0;
};

class ComboBoxControl final : public ItemListControl {
public:
    using ItemListControl::ItemListControl;
    // A drop-down list's text is its selected item.
    std::string Text() const override;
    int Count() const override;
    int CurSel() const override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    void Place(const QRect& pixels) override;
    QString ItemAt(int index) const override;
    void InsertItem(int index, const QString& text) override;
    void Select(int index) override;

private:
    QComboBox* Combo() const;
};

class ListBoxControl final : public ItemListControl {
public:
    using ItemListControl::ItemListControl;
    int Count() const override;
    int CurSel() const override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    QString ItemAt(int index) const override;
    void InsertItem(int index, const QString& text) override;
    void Select(int index) override;

private:
    QListWidget* List() const;
};

// The layer's accessible interface for a drop-down list of the layer (or one
// that asks for it, see kNamedListProperty), asked for under Qt's class
// name; null for any other object.
QAccessibleInterface* ListInterface(const QString& className, QObject* object);

}  // namespace ui
