// The console test session: the main window run modally under the operator
// seam, with the nested modals answered in order and everything written to
// one transcript.
#include "console_session.h"

#include "console/res/main_dialog_res.h"
#include "dialogkit/application.h"
#include "dialogkit/dialog_template.h"
#include "strivo/msr/msr_dispids.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <regex>

namespace consoletest {

std::string Normalize(const std::string& report)
{
    // An entry starts at the beginning or after "\r\n" with a stamp and a tab;
    // continuation lines start with a tab, so they never match.
    static const std::regex stamp("(^|\r\n)([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\t");
    return std::regex_replace(report, stamp, "$1T\t");
}

const Lines& RefreshReads()
{
    static const Lines reads = [] {
        using namespace msrdisp;
        // clang-format off
        const std::int32_t order[] = {
            // Description
            DeviceControlDescription, DeviceControlVersion, DeviceServiceDescription, DeviceServiceVersion,
            PhysicalDeviceDescription, PhysicalDeviceName,
            // Control
            Claimed, AutoDisable, DeviceEnabled, FreezeEvents, DataEventEnabled, CapPowerReporting, PowerNotify,
            PowerState, State, DataCount, CheckHealthText,
            // Track Control
            CapISO, CapJISOne, CapJISTwo, CapTransmitSentinels, DecodeData, ParseDecodeData, TransmitSentinels,
            ErrorReportingType, BinaryConversion,
            // Track Data
            Track1Data, Track1DiscretionaryData, Track2Data, Track2DiscretionaryData, Track3Data, Track4Data,
            // Parsed Data
            AccountNumber, ExpirationDate, FirstName, MiddleInitial, Surname, Title, Suffix, ServiceCode,
        };
        // clang-format on
        Lines lines;
        for (std::int32_t dispid : order) {
            lines.push_back("get " + testsupport::DispidName(dispid));
        }
        return lines;
    }();
    return reads;
}

namespace {

// "Text file(*.txt)|*.txt" back from the name filter that the file dialog
// shows. Its patterns are the text in its last parentheses; the layer may
// have added them once more after the description.
std::string HandedFilter(const std::string& shown)
{
    static const std::regex last(R"(^(.*)\(([^()]*)\)$)");
    std::smatch m;
    if (!std::regex_match(shown, m, last)) {
        return shown + "|?";
    }
    const std::string patterns = m[2];
    std::string description = shown;
    const std::string added = " (" + patterns + ")";
    const std::string rest = shown.substr(0, shown.size() - std::min(shown.size(), added.size()));
    if (shown.ends_with(added) && rest.ends_with("(" + patterns + ")")) {
        description = rest;
    }
    return description + "|" + patterns;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DescribeDialog(ui::ModalView& view)
{
    ui::Dialog* box = view.AsDialog();
    std::string line = "dialog " + Quoted(view.Caption()) + ":";
    if (box == nullptr) {
        return line + " ?";
    }
    for (const ui::ControlTemplate& c : box->Template().controls) {
        const std::string text = c.id == ui::IDC_STATIC ? c.text : box->GetDlgItemText(c.id);
        switch (c.kind) {
        case ui::ControlKind::PushButton:
            line += " [" + text + "]";
            break;
        case ui::ControlKind::RadioButton:
            line += box->IsDlgButtonChecked(c.id) != 0 ? " (*)" : " ( )";
            line += text;
            break;
        case ui::ControlKind::Static:
            line += " " + Quoted(text);
            break;
        default:
            line += " <" + text + ">";
            break;
        }
    }
    return line;
}

std::string DescribeFileDialog(ui::ModalView& view)
{
    auto* fd = qobject_cast<QFileDialog*>(view.Widget());
    if (fd == nullptr) {
        return "file dialog: ?";
    }
    const auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    std::string line = "file dialog: name " + Quoted(edit != nullptr ? edit->text().toStdString() : "?");
    line += ", extension " + Quoted(fd->defaultSuffix().toStdString());
    for (const QString& filter : fd->nameFilters()) {
        line += ", filter " + Quoted(HandedFilter(filter.toStdString()));
    }
    return line;
}

}  // namespace

std::string DescribeModal(ui::ModalView& view)
{
    switch (view.Kind()) {
    case ui::ModalKind::MessageBox:
        if (view.Caption() != ui::AppName()) {
            return "box " + Quoted(view.Caption()) + ": " + view.Text();
        }
        return "box: " + view.Text();
    case ui::ModalKind::Dialog:
        return DescribeDialog(view);
    case ui::ModalKind::FileDialog:
        return DescribeFileDialog(view);
    case ui::ModalKind::Menu: {
        std::string line = "menu:";
        for (const std::string& item : view.MenuItems()) {
            line += " " + Quoted(item);
        }
        return line;
    }
    case ui::ModalKind::PropertySheet:
        return "sheet " + Quoted(view.Caption());
    }
    return "modal?";
}

void WatchedConsole::OnTimer(int timerId)
{
    if (onTick) {
        onTick(timerId);
    }
    CMsrTestDlg::OnTimer(timerId);
    if (afterTick) {
        afterTick(timerId);
    }
}

MethodAnswer Returns(std::int32_t dispid, std::int32_t rc)
{
    return {dispid, rc, testsupport::StandInScript::OtherCode(rc)};
}

MethodAnswer ResultCodeOf(std::int32_t dispid, std::int32_t rc)
{
    return {dispid, testsupport::StandInScript::OtherCode(rc), rc};
}

void Apply(testsupport::StandInScript& script, const std::vector<MethodAnswer>& answers)
{
    for (const MethodAnswer& a : answers) {
        script.SetMethodAnswer(a.dispid, a.returned, a.resultCode);
    }
}

void ConsoleTest::SetUp()
{
    script = testsupport::RegisterStandInMsr();
    ui::Operator::TakeFailures();
}

void ConsoleTest::TearDown()
{
    ui::Operator::Remove();
    for (const std::string& f : ui::Operator::TakeFailures()) {
        ADD_FAILURE() << "operator seam: " << f;
    }
    testsupport::UnregisterStandInMsr();
}

void ConsoleTest::ResetControl()
{
    testsupport::UnregisterStandInMsr();
    script = testsupport::RegisterStandInMsr();
    ticks_.clear();
}

void ConsoleTest::Watch(const CMsrTestDlg& window)
{
    // The refresh timer's state, as the operator would notice it: whether
    // it runs and with what period. The dialog layer's window timers are
    // QTimers of the window.
    const bool running = window.HasTimer(CMsrTestDlg::kRefreshTimerId);
    int period = 0;
    if (running) {
        period = -1;
        int active = 0;
        if (QWidget* w = window.Widget()) {
            for (const QTimer* t : w->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
                if (t->isActive()) {
                    period = t->interval();
                    ++active;
                }
            }
        }
        if (active != 1) {
            period = -1;
        }
    }
    if (running == timerRunning_ && period == timerPeriod_) {
        return;
    }
    timerRunning_ = running;
    timerPeriod_ = period;
    const std::string id = std::to_string(CMsrTestDlg::kRefreshTimerId);
    script->transcript().Add(running ? "timer " + id + " start " + std::to_string(period) + "ms"
                                     : "timer " + id + " stop");
}

void ConsoleTest::ReportChanged(const CMsrTestDlg& window)
{
    // Each WriteReport appends one whole entry.
    static const std::regex entry(R"(^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\t([\s\S]*)\r\n$)");
    const std::string text = window.GetDlgItemText(res::IDC_REPORT);
    if (text == lastReport_) {
        return;
    }
    if (text.empty()) {
        script->transcript().Add("report cleared");
    } else if (text.starts_with(lastReport_)) {
        const std::string added = text.substr(lastReport_.size());
        std::smatch m;
        script->transcript().Add(std::regex_match(added, m, entry) ? "report " + m[2].str()
                                                                   : "report not an entry: " + added);
    } else {
        script->transcript().Add("report replaced");
    }
    lastReport_ = text;
}

int ConsoleTest::Run(const std::function<void(CMsrTestDlg&)>& body, std::vector<Step> answers)
{
    WatchedConsole window(nullptr);
    lastReport_.clear();
    timerRunning_ = false;
    timerPeriod_ = 0;
    script->transcript().SetWatcher([this, &window] { Watch(window); });
    window.onTick = [this](int timerId) {
        // A timer change noticed now belongs before the tick.
        script->transcript().Sync();
        ticks_.emplace_back(script->transcript().Lines().size(), 0);
        script->transcript().Add("tick " + std::to_string(timerId));
    };
    window.afterTick = [this](int) { ticks_.back().second = script->transcript().Lines().size(); };

    // The main window's own run is the first modal; the body drives it.
    testsupport::OperatorScript operatorScript;
    operatorScript.Then([&](ui::ModalView& view) {
        ASSERT_EQ(view.AsDialog(), &window) << "the first modal must be the main window";
        dlg = &window;
        auto* report = qobject_cast<QPlainTextEdit*>(window.Item(res::IDC_REPORT));
        ASSERT_NE(report, nullptr) << "the report box must be a multi-line edit";
        QObject::connect(report, &QPlainTextEdit::textChanged, report, [this, &window] { ReportChanged(window); });
        body(window);
        // Ends the run unless the body did (a second end changes nothing).
        if (window.IsWindow()) {
            window.EndDialog(ui::IDCANCEL);
        }
    });
    for (Step& step : answers) {
        operatorScript.Then([this, step = std::move(step)](ui::ModalView& view) {
            script->transcript().Add(DescribeModal(view));
            step(view);
        });
    }
    const int result = window.DoModal();
    operatorScript.Finish();
    script->transcript().SetWatcher(nullptr);
    dlg = nullptr;
    return result;
}

Lines ConsoleTest::Transcript(Ticks ticks)
{
    script->transcript().Sync();
    const Lines& all = script->transcript().Lines();
    Lines kept;
    std::size_t next = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (ticks == Ticks::Drop && next < ticks_.size() && ticks_[next].first == i) {
            // A tick still running (this read is inside it) runs to the end.
            const std::size_t end = ticks_[next].second > i ? ticks_[next].second : all.size();
            i = end - 1;
            ++next;
            continue;
        }
        kept.push_back(all[i]);
    }
    const Lines& refresh = RefreshReads();
    Lines out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept.size() - i >= refresh.size() && std::equal(refresh.begin(), refresh.end(), kept.begin() + i)) {
            out.push_back("refresh");
            i += refresh.size() - 1;
        } else {
            out.push_back(kept[i]);
        }
    }
    return out;
}

void ConsoleTest::ClearTranscript()
{
    script->transcript().Sync();
    script->transcript().Clear();
    ticks_.clear();
}

std::string ConsoleTest::Report() const
{
    return dlg != nullptr ? Normalize(dlg->GetDlgItemText(res::IDC_REPORT)) : std::string();
}

Step ConsoleTest::Box(const std::string& text)
{
    return [text](ui::ModalView& view) {
        EXPECT_EQ(view.Kind(), ui::ModalKind::MessageBox);
        EXPECT_EQ(view.Text(), text);
        EXPECT_EQ(view.Caption(), ui::AppName());
        view.ClickButton("OK");
    };
}

Step DialogStep(int templateId, std::function<void(ui::ModalView&)> act)
{
    return [templateId, act](ui::ModalView& view) {
        EXPECT_EQ(view.TemplateId(), templateId) << "caption \"" << view.Caption() << "\"";
        act(view);
    };
}

}  // namespace consoletest
