// Static text, group boxes and icons: controls that show something and take
// neither the focus nor input. A static text labels the control after it:
// that control is named after it and, unless it is one of these kinds too,
// becomes its buddy. Private to the dialog layer.
#pragma once

#include "dialogkit/control.h"

class QGroupBox;

namespace ui {

class StaticControl final : public Control {
public:
    using Control::Control;
    void SetText(std::string_view text) override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    bool TakesBuddy() const override { return false; }
    QLabel* LabelForNext() const override;
    bool TakesFocus() const override { return false; }

private:
    // The text as the label shows it: mnemonics processed unless the row
    // says not to.
    QString Shown() const;
};

// A group box only draws a frame and a title behind its sibling controls; it
// owns none of them and takes no input.
class GroupBoxControl final : public Control {
public:
    using Control::Control;
    void SetText(std::string_view text) override;
    // Drawn behind the controls it frames, once they all exist.
    void Settle() override;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    bool TakesBuddy() const override { return false; }
    bool TakesFocus() const override { return false; }

private:
    QGroupBox* Box() const;
};

// An icon of the program's icon table, at the standard icon size.
class IconControl final : public Control {
public:
    using Control::Control;

protected:
    QWidget* MakeWidget(BuildContext& ctx) override;
    bool NamedByLabel() const override { return true; }
    bool TakesFocus() const override { return false; }
};

}  // namespace ui
