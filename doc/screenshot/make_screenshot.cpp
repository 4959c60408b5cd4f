// make_screenshot: draws the main console window, with a swiped card on its
// Parsed Data page, into a PNG file (the README's picture). It puts the
// real program together on Qt's offscreen platform: a registry of its own
// with the default device on the simulated reader, the console run modally
// and, inside that run, what the operator does: Open, Claim, tick
// DeviceEnabled, swipe a test card and choose the Parsed Data tab.
//
//   make_screenshot OUT.png
//
// Exit code 1, with the reason on stderr, when any step fails; nothing is
// written then.
#include "console/res/app_icon.h"
#include "console/res/main_dialog_res.h"
#include "console/res/page_templates.h"
#include "console/window/msr_test_dlg.h"
#include "dialogkit/application.h"
#include "dialogkit/icons.h"
#include "dialogkit/operator.h"
#include "strivo/msr/control_class.h"
#include "strivo/msr/device_entries.h"
#include "strivo/msr/simulated_reader.h"
#include "strivo/msr/test_cards.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The card shown: a bank card with a name on track 1.
constexpr std::size_t kCard = 0;
constexpr int kStepTimeoutMs = 5000;

// Runs the window's events until done holds or the time is up.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kStepTimeoutMs) return false;
        ui::PumpEvents(10);
    }
    return true;
}

bool ReportHas(const CMsrTestDlg& dlg, const std::string& entry)
{
    return dlg.GetDlgItemText(res::IDC_REPORT).find(entry) != std::string::npos;
}

// The operator's steps on the running console; returns what went wrong, or
// an empty string once the picture is written.
std::string TakeScreenshot(CMsrTestDlg& dlg, opos::SimulatedReader& reader, const std::string& out)
{
    ui::act::Click(dlg, res::IDC_OPEN);
    if (!WaitFor([&] { return ReportHas(dlg, "Open:\tSucceeded!"); })) return "Open did not succeed";
    ui::act::Click(dlg, res::IDC_CLAIM);
    if (!WaitFor([&] { return ReportHas(dlg, "Claim:\tSucceeded!"); })) return "Claim did not succeed";
    ui::act::SelectTab(dlg, res::IDC_PROPERTY_TAB, CMsrTestDlg::kControl);
    ui::act::Click(*dlg.Page(CMsrTestDlg::kControl), res::control_page::IDC_DEVICE_ENABLED);
    if (!WaitFor([&] { return reader.IsEnabled(); })) return "the device was not enabled";
    reader.Swipe(opos::BuiltInTestCards().at(kCard));
    if (!WaitFor([&] { return ReportHas(dlg, "DataEvent is received."); })) return "no data event came";
    ui::act::SelectTab(dlg, res::IDC_PROPERTY_TAB, CMsrTestDlg::kParsedData);
    ui::PumpEvents(100);
    const QImage image = dlg.Widget()->grab().toImage();
    if (image.isNull() || !image.save(QString::fromStdString(out), "PNG")) return "cannot write " + out;
    ui::act::Click(dlg, res::IDC_CLOSE);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_screenshot OUT.png\n", stderr);
        return 1;
    }
    const std::string out = std::filesystem::absolute(argv[1]).string();

    // A registry and runtime folder of its own: the operator's real device
    // entries and claims are never touched.
    char folder[] = "/tmp/strivo-screenshot-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("make_screenshot: cannot create a temporary folder");
        return 1;
    }
    // A screen of 1280x1024 (the offscreen platform's own 800x600 would
    // make the console shrink its font to fit).
    const std::string screen = std::string(folder) + "/screen.json";
    std::ofstream(screen) << "{\"screens\": [{\"name\": \"Offscreen\", \"x\": 0, \"y\": 0, \"width\": 1280, "
                             "\"height\": 1024}]}\n";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder, 1);
    ::setenv("XDG_RUNTIME_DIR", folder, 1);

    int toolkitArgc = 1;
    ui::InitApplication(toolkitArgc, argv);
    ui::SetAppName("Strivo");
    ui::RegisterIcon(res::IDR_MAINFRAME, res::AppIcon());
    opos::RegisterMsrControlClass();

    std::string failure;
    bool created = false;
    if (const reg::Status s = opos::DeviceEntries().EnsureDefault(created); !s) failure = s.message;
    const auto reader = opos::SimulatedReader::ForDevice(opos::kDefaultLogicalName);
    reader->Plug();
    reader->SetCards(opos::BuiltInTestCards());

    if (failure.empty()) {
        CMsrTestDlg dlg(nullptr);
        bool ran = false;
        ui::Operator::Install([&](ui::ModalView& view) {
            if (view.AsDialog() != &dlg) {
                // Any other box means a step failed; it says which.
                if (failure.empty()) failure = "unexpected box: " + view.Caption() + ": " + view.Text();
                view.ForceClose();
                return;
            }
            ran = true;
            failure = TakeScreenshot(dlg, *reader, out);
            if (dlg.IsWindow()) dlg.EndDialog(ui::IDCANCEL);
        });
        dlg.DoModal();
        ui::Operator::Remove();
        if (!ran && failure.empty()) failure = "the console window did not open";
    }

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!failure.empty()) {
        std::fprintf(stderr, "make_screenshot: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
