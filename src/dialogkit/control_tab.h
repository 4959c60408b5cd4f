// The tab control: a row of tabs over a framed display area. Pages are not
// children of it: the owning window lays them over the display area. Only a
// tab the operator chooses reports a selection change. Private to the dialog
// layer.
#pragma once

#include "dialogkit/control.h"

#include <QWidget>

class QFrame;
class QTabBar;

namespace ui {

// The widget: the tab row and the frame under it.
class TabFrame : public QWidget {
public:
    explicit TabFrame(QWidget* parent);
    QTabBar* Bar() const { return bar_; }
    // The tab's rectangle in this widget's coordinates.
    QRect TabRect(int index) const;
    // Places the tab row and the display area (after tabs change).
    void LayOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_ = nullptr;
    QFrame* pane_ = nullptr;
};

class TabControl final : public Control {
public:
    using Control::Control;
    int InsertTab(int index, std::string_view text);
    int TabCount() const;
    // Empty for an index out of range.
    std::string TabText(int index) const;
    int CurTab() const;
    // An index out of range changes nothing.
    void SelectTab(int index);
    // In pixels of the tab control.
    Rect TabRect(int index) const;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    void Place(const QRect& pixels) override;
    bool NamedByLabel() const override { return true; }
    void SetAccessibleName(const QString& name) override;

private:
    TabFrame* Frame() const;
};

}  // namespace ui
