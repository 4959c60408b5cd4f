// Edit boxes. The layer keeps the text exactly as the program set it ("\r\n"
// line ends included) and shows each line end as a line break. A one-line
// box is a line edit; a multi-line one a plain-text box whose appends add to
// the end without setting the whole text again, so a long report neither
// loses its view nor costs more with every entry. Private to the dialog layer.
#pragma once

#include "dialogkit/control.h"

#include <cstddef>

class QLineEdit;
class QPlainTextEdit;

namespace ui {

// What both kinds share, and what Dialog's edit accessors ask of them.
class EditControl : public Control {
public:
    using Control::Control;
    // Adds to the end of the text; no full re-set.
    virtual void Append(std::string_view text) = 0;
    // The empty line after a final line end counts.
    virtual int LineCount() const = 0;
    // Scrolls the view by screen lines (a multi-line box).
    virtual void LineScroll(int /*lines*/) {}
    virtual int FirstVisibleLine() const { return 0; }

protected:
    bool NamedByLabel() const override { return true; }
};

class LineEditControl final : public EditControl {
public:
    using EditControl::EditControl;
    void SetText(std::string_view text) override;
    void Append(std::string_view text) override;
    int LineCount() const override { return 1; }

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;

private:
    QLineEdit* Line() const;
};

class MultiLineEditControl final : public EditControl {
public:
    using EditControl::EditControl;
    void SetText(std::string_view text) override;
    void Append(std::string_view text) override;
    int LineCount() const override;
    void LineScroll(int lines) override;
    int FirstVisibleLine() const override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;

private:
    QPlainTextEdit* Box() const;
    // Keeps the text typed by the operator, with the platform's line ends.
    void TakeTyped();
    // The line ends in a text without line wrapping, counted from where the
    // last count stopped.
    int CountLineEnds() const;

    // The box's text is being set by code: its change is not typing.
    bool settingText_ = false;
    // Line breaks counted in text_[0, countedBytes_). Appends keep the
    // count, so a long report is not rescanned for every entry; any other
    // change of the text resets it.
    mutable std::size_t countedBytes_ = 0;
    mutable int countedBreaks_ = 0;
};

// The text an edit box shows for the program's text ("\r\n" line ends).
QString EditDisplayText(std::string_view text);

}  // namespace ui
