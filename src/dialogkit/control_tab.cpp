// The tab control (see control_tab.h).
#include "dialogkit/control_tab.h"

#include <QFrame>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace ui {

// ---- the widget ----------------------------------------------------------------

TabFrame::TabFrame(QWidget* parent) : QWidget(parent)
{
    pane_ = new QFrame(this);
    pane_->setFrameShape(QFrame::StyledPanel);
    pane_->setFrameShadow(QFrame::Raised);
    bar_ = new QTabBar(this);
    bar_->setExpanding(false);
    bar_->setDrawBase(false);
    setFocusProxy(bar_);
    LayOut();
}

QRect TabFrame::TabRect(int index) const
{
    const QRect r = bar_->tabRect(index);
    if (!r.isValid()) {
        return QRect();
    }
    return r.translated(bar_->pos());
}

void TabFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void TabFrame::LayOut()
{
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, width(), barHeight);
    pane_->setGeometry(0, barHeight - 1, width(), std::max(0, height() - barHeight + 1));
}

// ---- the control ---------------------------------------------------------------

TabFrame* TabControl::Frame() const { return static_cast<TabFrame*>(Widget()); }

QWidget* TabControl::MakeWidget(BuildContext& ctx)
{
    auto* tc = new TabFrame(ctx.window);
    // Tabs chosen by code block this signal: only the operator's remain.
    QObject::connect(tc->Bar(), &QTabBar::currentChanged, ctx.window,
                     [host = ctx.host, id = Id()](int) { host->FireSelChange(id); });
    return tc;
}

void TabControl::Place(const QRect& pixels)
{
    Control::Place(pixels);
    // Laid out now: a hidden widget gets its resize event only when shown,
    // and the program asks for tab rectangles before that.
    Frame()->LayOut();
}

void TabControl::SetAccessibleName(const QString& name)
{
    Control::SetAccessibleName(name);
    Frame()->Bar()->setAccessibleName(name);  // the part that takes the focus
}

int TabControl::InsertTab(int index, std::string_view text)
{
    TabFrame* tc = Frame();
    const QSignalBlocker block(tc->Bar());
    const int at = tc->Bar()->insertTab(index, QString::fromStdString(std::string(text)));
    tc->LayOut();
    return at;
}

int TabControl::TabCount() const { return Frame()->Bar()->count(); }

std::string TabControl::TabText(int index) const
{
    if (index < 0 || index >= TabCount()) {
        return {};
    }
    return Frame()->Bar()->tabText(index).toStdString();
}

int TabControl::CurTab() const { return Frame()->Bar()->currentIndex(); }

void TabControl::SelectTab(int index)
{
    if (index < 0 || index >= TabCount()) {
        return;
    }
    const QSignalBlocker block(Frame()->Bar());
    Frame()->Bar()->setCurrentIndex(index);
}

Rect TabControl::TabRect(int index) const
{
    const QRect r = Frame()->TabRect(index);
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

}  // namespace ui
