// CAboutDlg: the About box (template res::IDD_ABOUTBOX) that the main
// window's system menu opens. It has no behaviour of its own: OK, Enter and
// Escape close it. The class is defined wholly in this header because the
// main window's library uses it and sits below the application library in
// the link order.
#pragma once

#include "console/res/app_about_template.h"
#include "console/res/app_icon.h"
#include "dialogkit/dialog.h"
#include "dialogkit/icons.h"

#include <QIcon>

class CAboutDlg : public ui::Dialog {
public:
    explicit CAboutDlg(ui::Dialog* parent = nullptr) : ui::Dialog(res::AboutTemplate(), parent)
    {
        // The template's icon control shows icon resource res::IDR_MAINFRAME.
        // The program registers it at start-up; a box made without that
        // start-up (a test) registers it here.
        if (!ui::HasIcon(res::IDR_MAINFRAME)) ui::RegisterIcon(res::IDR_MAINFRAME, res::AppIcon());
    }
};
