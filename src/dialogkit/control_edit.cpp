// Edit boxes (see control_edit.h): their widgets, the exact text behind
// them, appends and line counts.
#include "dialogkit/control_edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace ui {

// Edit boxes show "\r\n" as a line break; the layer keeps the exact text.
QString EditDisplayText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                continue;  // the '\n' that follows makes the break
            }
            shown += '\n';
            continue;
        }
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

// ---- one-line boxes ------------------------------------------------------------

QLineEdit* LineEditControl::Line() const { return static_cast<QLineEdit*>(Widget()); }

QWidget* LineEditControl::MakeWidget(BuildContext& ctx)
{
    auto* e = new QLineEdit(QString::fromStdString(Template().text), ctx.window);
    e->setReadOnly(HasStyle(CS_ReadOnly));
    // Only typing: a text set by code does not emit this.
    QObject::connect(e, &QLineEdit::textEdited, ctx.window, [host = ctx.host, id = Id()](const QString& typed) {
        if (auto* edit = dynamic_cast<LineEditControl*>(host->Find(id))) {
            edit->text_ = typed.toStdString();  // the box shows it already
        }
    });
    return e;
}

void LineEditControl::SetText(std::string_view text)
{
    Control::SetText(text);
    // The same text again changes nothing the operator sees (caret,
    // selection, scroll position), so a refresh never moves the view; a new
    // text shows from its start, as a long value's start is what identifies
    // it.
    const QString qtext = QString::fromStdString(text_);
    QLineEdit* l = Line();
    if (l->text() != qtext) {
        l->setText(qtext);
        l->setCursorPosition(0);
    }
}

void LineEditControl::Append(std::string_view text)
{
    text_.append(text);
    Line()->setText(QString::fromStdString(text_));
}

// ---- multi-line boxes ----------------------------------------------------------

QPlainTextEdit* MultiLineEditControl::Box() const { return static_cast<QPlainTextEdit*>(Widget()); }

QWidget* MultiLineEditControl::MakeWidget(BuildContext& ctx)
{
    auto* e = new QPlainTextEdit(ctx.window);
    const bool readOnly = HasStyle(CS_ReadOnly);
    e->setReadOnly(readOnly);
    if (readOnly) {
        // Nobody can undo in a read-only box; without an undo history an
        // append costs the same however long the text.
        e->document()->setUndoRedoEnabled(false);
    }
    // Tab moves on from the box, as in every dialog; a read-only box still
    // takes the keys that move the caret and select.
    e->setTabChangesFocus(true);
    if (readOnly) {
        e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // A box that does not scroll sideways wraps its lines at its width; one
    // that does keeps each line on one screen line.
    const bool sideways = HasStyle(CS_AutoHScroll) || HasStyle(CS_HScroll);
    e->setLineWrapMode(sideways ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setVerticalScrollBarPolicy(HasStyle(CS_VScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    e->setHorizontalScrollBarPolicy(HasStyle(CS_HScroll) ? Qt::ScrollBarAlwaysOn
                                    : sideways           ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
    e->setPlainText(EditDisplayText(Template().text));
    QObject::connect(e, &QPlainTextEdit::textChanged, ctx.window, [host = ctx.host, id = Id()] {
        if (auto* edit = dynamic_cast<MultiLineEditControl*>(host->Find(id))) {
            edit->TakeTyped();
        }
    });
    return e;
}

void MultiLineEditControl::TakeTyped()
{
    if (settingText_) {
        return;
    }
    // Typed by the operator: keep the platform's line ends.
    const std::string typed = Box()->toPlainText().toStdString();
    std::string exact;
    exact.reserve(typed.size());
    for (char ch : typed) {
        if (ch == '\n') {
            exact += '\r';
        }
        exact += ch;
    }
    Control::SetText(exact);
    countedBytes_ = 0;
    countedBreaks_ = 0;
}

void MultiLineEditControl::SetText(std::string_view text)
{
    Control::SetText(text);
    countedBytes_ = 0;
    countedBreaks_ = 0;
    settingText_ = true;
    Box()->setPlainText(EditDisplayText(text));
    settingText_ = false;
}

void MultiLineEditControl::Append(std::string_view text)
{
    // A "\n" that follows a final "\r" completes that line end, which the
    // box already shows as a line break.
    const bool joinsLineEnd = !text_.empty() && text_.back() == '\r' && !text.empty() && text.front() == '\n';
    text_.append(text);
    settingText_ = true;
    QTextCursor cursor(Box()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(EditDisplayText(joinsLineEnd ? text.substr(1) : text));
    settingText_ = false;
}

int MultiLineEditControl::LineCount() const
{
    const QPlainTextEdit* e = Box();
    if (e->lineWrapMode() != QPlainTextEdit::NoWrap) {
        // Wrapped lines count once per screen line, as the box has laid
        // them out so far (the same count its scroll bar goes by).
        return e->document()->lineCount();
    }
    return CountLineEnds() + 1;
}

int MultiLineEditControl::CountLineEnds() const
{
    // Every line end starts a line, the one after a final line end included.
    // "\r\n" is one line end. Only the bytes appended since the last count
    // are scanned; a final '\r' is counted but left for the next scan, since
    // an appended '\n' would join it.
    const std::string& t = text_;
    int breaks = countedBreaks_;
    for (std::size_t i = countedBytes_; i < t.size(); ++i) {
        if (t[i] == '\r') {
            if (i + 1 == t.size()) {
                countedBytes_ = i;
                countedBreaks_ = breaks;
                return breaks + 1;
            }
            if (t[i + 1] == '\n') {
                ++i;
            }
            ++breaks;
        } else if (t[i] == '\n') {
            ++breaks;
        }
    }
    countedBytes_ = t.size();
    countedBreaks_ = breaks;
    return breaks;
}

void MultiLineEditControl::LineScroll(int lines)
{
    // One scroll step is one screen line.
    QScrollBar* bar = Box()->verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

int MultiLineEditControl::FirstVisibleLine() const { return Box()->verticalScrollBar()->value(); }

}  // namespace ui
