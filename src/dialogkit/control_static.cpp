// Static text, group boxes and icons (see control_static.h).
#include "dialogkit/control_static.h"

#include "dialogkit/dialog.h"
#include "dialogkit/icons.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>

namespace ui {
namespace {

class GroupBoxWidget : public QGroupBox {
public:
    GroupBoxWidget(const QString& title, QWidget* parent) : QGroupBox(title, parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

}  // namespace

// ---- static text ---------------------------------------------------------------

QString StaticControl::Shown() const
{
    return QString::fromStdString(HasStyle(CS_NoPrefix) ? text_ : StripMnemonic(text_));
}

QWidget* StaticControl::MakeWidget(BuildContext& ctx)
{
    auto* l = new QLabel(Shown(), ctx.window);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

void StaticControl::SetText(std::string_view text)
{
    Control::SetText(text);
    static_cast<QLabel*>(Widget())->setText(Shown());
}

QLabel* StaticControl::LabelForNext() const
{
    // An empty static text has no name to give.
    return Template().text.empty() ? nullptr : static_cast<QLabel*>(Widget());
}

// ---- group boxes ---------------------------------------------------------------

QGroupBox* GroupBoxControl::Box() const { return static_cast<QGroupBox*>(Widget()); }

QWidget* GroupBoxControl::MakeWidget(BuildContext& ctx)
{
    return new GroupBoxWidget(QString::fromStdString(Template().text), ctx.window);
}

void GroupBoxControl::SetText(std::string_view text)
{
    Control::SetText(text);
    Box()->setTitle(QString::fromStdString(text_));
}

void GroupBoxControl::Settle() { Box()->lower(); }

// ---- icons ---------------------------------------------------------------------

QWidget* IconControl::MakeWidget(BuildContext& ctx)
{
    auto* l = new QLabel(ctx.window);
    const int size = Dialog::SystemIconSize();
    l->setPixmap(LoadIcon(Template().iconId).pixmap(size, size));
    return l;
}

}  // namespace ui
