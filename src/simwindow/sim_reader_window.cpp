// The simulated reader's window.
#include "simwindow/sim_reader_window.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace simwindow {

namespace {

// On Linux a drop-down list's accessible name is its current item, which is
// what a screen reader speaks as its value, and the label whose buddy it is
// names it. The console's dialog layer gives a list that asks for it (the
// "strivoNamedList" property) its interface, which also tells whether the
// list is open and opens it as an action; the interface Qt may have made
// already is dropped so that the next request makes that one. Without the
// layer the list keeps Qt's, which reads the same.
void NameList(QComboBox* list, QLabel* label, const QString& name)
{
    // A screen reader reads the list's name as its value and names the
    // list by its label, so the label carries the name.
    label->setAccessibleName(name);
    list->setAccessibleName(name);
    list->setProperty("strivoNamedList", true);
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    }
}

// The room a window manager's frame takes, which Qt cannot know before a
// window is shown: a title bar above the window, a border on its sides and
// below, and a gap kept between two windows side by side.
constexpr int kTitleBarRoom = 36;
constexpr int kBorderRoom = 4;
constexpr int kGap = 8;

// The program's window that this one goes beside: the modal one that runs
// (the console's main window), else the largest visible top-level window.
QWidget* ProgramWindow(const QWidget* self)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != self) {
        return modal;
    }
    QWidget* largest = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != self && w->isVisible() && w->isWindow() &&
            (largest == nullptr || w->width() * w->height() > largest->width() * largest->height())) {
            largest = w;
        }
    }
    return largest;
}

// Places the window (not yet shown) fully on the screen the program's
// window is on: beside that window, right or left, where there is room;
// else both side by side, the program's window moved over to make room,
// where they fit together; else the program's window at the screen's left
// edge and this one at its right edge, level with the top of the program's
// window, overlapping as little as they can and (on a 1024x768 screen)
// covering neither the console's report nor its Exit button. The windows' own areas are
// placed (not their frames, as move() would), with room for the frames.
void PlaceBesideProgramWindow(QWidget* window)
{
    window->adjustSize();
    QWidget* program = ProgramWindow(window);
    QScreen* screen = program != nullptr ? program->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = window->size();
    auto place = [](QWidget* w, int frameLeft, int frameTop) {
        w->setGeometry(QRect(QPoint(frameLeft + kBorderRoom, frameTop + kTitleBarRoom), w->size()));
    };
    // Frame sizes, and the frame of the program's window.
    const int width = size.width() + 2 * kBorderRoom;
    const int height = size.height() + kTitleBarRoom + kBorderRoom;
    const int rightEdge = std::max(area.left(), area.right() + 1 - width);
    if (program == nullptr) {
        place(window, rightEdge, area.top());
        return;
    }
    const QRect beside = program->geometry().adjusted(-kBorderRoom, -kTitleBarRoom, kBorderRoom, kBorderRoom);
    const int top = std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() + 1 - height));
    if (beside.right() + 1 + kGap + width <= area.right() + 1) {
        place(window, beside.right() + 1 + kGap, top);
    } else if (beside.left() - kGap - width >= area.left()) {
        place(window, beside.left() - kGap - width, top);
    } else if (beside.width() + kGap + width <= area.width()) {
        const int left = area.left() + (area.width() - beside.width() - kGap - width) / 2;
        place(program, left, beside.top());
        place(window, left + beside.width() + kGap, top);
    } else {
        // Too wide together: the program's window to the left edge, this one
        // to the right edge, so that they overlap as little as they can.
        place(program, area.left(), beside.top());
        place(window, rightEdge, top);
    }
}

// The DirectIO event the window sends: an event number and a short text,
// enough to watch the console's DirectIOEvent handler at work.
constexpr std::int32_t kDirectIOEventNumber = 1;

}  // namespace

SimReaderWindow::SimReaderWindow(std::shared_ptr<opos::SimulatedReader> reader, QWidget* parent)
    : QWidget(parent), reader_(std::move(reader))
{
    setWindowTitle(QStringLiteral("Simulated MSR - %1").arg(QString::fromStdString(reader_->logicalName())));
    setObjectName(QStringLiteral("SimReaderWindow"));
    BuildLayout();
    ConnectSignals();
    for (const opos::TestCard& card : reader_->Cards()) {
        cards_->addItem(QString::fromStdString(card.label));
    }
    if (cards_->count() > 0) {
        cards_->setCurrentRow(0);
        OnCardSelected(0);
    }
    UpdatePlugButtons();
}

SimReaderWindow::~SimReaderWindow() = default;

void SimReaderWindow::BuildLayout()
{
    auto* top = new QVBoxLayout(this);

    cards_ = new QListWidget(this);
    cards_->setObjectName(QStringLiteral("cards"));
    cards_->setMaximumHeight(110);
    // Each label is its field's buddy, so assistive technology names the
    // field by it.
    auto* cardsLabel = new QLabel(tr("Test cards:"), this);
    cardsLabel->setBuddy(cards_);
    cards_->setAccessibleName(tr("Test cards"));
    top->addWidget(cardsLabel);
    top->addWidget(cards_);

    auto* editor = new QGroupBox(tr("Card"), this);
    auto* form = new QFormLayout(editor);
    label_ = new QLineEdit(editor);
    label_->setObjectName(QStringLiteral("label"));
    form->addRow(tr("Name:"), label_);
    label_->setAccessibleName(tr("Name"));
    for (int t = 0; t < 3; ++t) {
        tracks_[t] = new QLineEdit(editor);
        tracks_[t]->setObjectName(QStringLiteral("track%1").arg(t + 1));
        form->addRow(tr("Track %1:").arg(t + 1), tracks_[t]);
        tracks_[t]->setAccessibleName(tr("Track %1").arg(t + 1));
    }
    top->addWidget(editor);

    swipe_ = new QPushButton(tr("Swipe"), this);
    swipe_->setObjectName(QStringLiteral("swipe"));
    top->addWidget(swipe_);

    auto* bad = new QHBoxLayout;
    badKind_ = new QComboBox(this);
    badKind_->setObjectName(QStringLiteral("badKind"));
    badKind_->addItems({tr("Start sentinel"), tr("End sentinel"), tr("Parity"), tr("LRC")});
    badTrack_ = new QComboBox(this);
    badTrack_->setObjectName(QStringLiteral("badTrack"));
    badTrack_->addItems({tr("Track 1"), tr("Track 2"), tr("Track 3")});
    badSwipe_ = new QPushButton(tr("Bad Swipe"), this);
    badSwipe_->setObjectName(QStringLiteral("badSwipe"));
    auto* kindLabel = new QLabel(tr("Fault:"), this);
    kindLabel->setBuddy(badKind_);
    auto* trackLabel = new QLabel(tr("On:"), this);
    trackLabel->setBuddy(badTrack_);
    NameList(badKind_, kindLabel, tr("Fault"));
    NameList(badTrack_, trackLabel, tr("Faulty track"));
    bad->addWidget(kindLabel);
    bad->addWidget(badKind_);
    bad->addWidget(trackLabel);
    bad->addWidget(badTrack_);
    bad->addWidget(badSwipe_);
    top->addLayout(bad);

    auto* device = new QHBoxLayout;
    unplug_ = new QPushButton(tr("Unplug"), this);
    unplug_->setObjectName(QStringLiteral("unplug"));
    plug_ = new QPushButton(tr("Plug"), this);
    plug_->setObjectName(QStringLiteral("plug"));
    directIO_ = new QPushButton(tr("DirectIO Event"), this);
    directIO_->setObjectName(QStringLiteral("directIO"));
    device->addWidget(unplug_);
    device->addWidget(plug_);
    device->addWidget(directIO_);
    top->addLayout(device);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    top->addWidget(status_);
}

void SimReaderWindow::ConnectSignals()
{
    connect(cards_, &QListWidget::currentRowChanged, this, &SimReaderWindow::OnCardSelected);
    connect(swipe_, &QPushButton::clicked, this, &SimReaderWindow::OnSwipe);
    connect(badSwipe_, &QPushButton::clicked, this, &SimReaderWindow::OnBadSwipe);
    connect(unplug_, &QPushButton::clicked, this, &SimReaderWindow::OnUnplug);
    connect(plug_, &QPushButton::clicked, this, &SimReaderWindow::OnPlug);
    connect(directIO_, &QPushButton::clicked, this, &SimReaderWindow::OnDirectIOEvent);
}

opos::TestCard SimReaderWindow::EditedCard() const
{
    opos::TestCard card;
    card.label = label_->text().toStdString();
    for (int t = 0; t < 3; ++t) {
        card.tracks[static_cast<std::size_t>(t)] = tracks_[t]->text().toStdString();
    }
    return card;
}

QString SimReaderWindow::StatusText() const { return status_->text(); }

void SimReaderWindow::OnCardSelected(int row)
{
    const std::vector<opos::TestCard> cards = reader_->Cards();
    if (row < 0 || row >= static_cast<int>(cards.size())) {
        return;
    }
    const opos::TestCard& card = cards[static_cast<std::size_t>(row)];
    // A field shows the start of its new value: a track's start sentinel,
    // format code and account number are what tell cards apart.
    auto show = [](QLineEdit* field, const std::string& value) {
        field->setText(QString::fromStdString(value));
        field->setCursorPosition(0);
    };
    show(label_, card.label);
    for (int t = 0; t < 3; ++t) {
        show(tracks_[t], card.tracks[static_cast<std::size_t>(t)]);
    }
}

void SimReaderWindow::OnSwipe() { ShowOutcome(reader_->Swipe(EditedCard())); }

void SimReaderWindow::OnBadSwipe()
{
    const opos::BadSwipeKind kinds[] = {opos::BadSwipeKind::Start, opos::BadSwipeKind::End, opos::BadSwipeKind::Parity,
                                        opos::BadSwipeKind::Lrc};
    const int kind = std::max(0, badKind_->currentIndex());
    ShowOutcome(reader_->BadSwipe(EditedCard(), kinds[kind], badTrack_->currentIndex() + 1));
}

void SimReaderWindow::OnUnplug()
{
    reader_->Unplug();
    status_->setText(tr("Reader unplugged."));
    UpdatePlugButtons();
}

void SimReaderWindow::OnPlug()
{
    reader_->Plug();
    status_->setText(tr("Reader plugged in."));
    UpdatePlugButtons();
}

void SimReaderWindow::OnDirectIOEvent()
{
    const bool sent = reader_->FireDirectIOEvent(kDirectIOEventNumber, 0, "Strivo simulated reader");
    status_->setText(sent ? tr("DirectIO event %1 sent.").arg(kDirectIOEventNumber)
                          : tr("No device is open; the DirectIO event was not sent."));
}

void SimReaderWindow::ShowOutcome(const opos::SimulatedReader::SwipeResult& result)
{
    if (!result.error.empty()) {
        status_->setText(tr("Not swiped: %1.").arg(QString::fromStdString(result.error)));
    } else if (result.read) {
        status_->setText(tr("Swiped."));
    } else if (!reader_->Plugged()) {
        status_->setText(tr("Nothing was read: the reader is unplugged."));
    } else {
        status_->setText(tr("Nothing was read: the device is not claimed and enabled."));
    }
}

void SimReaderWindow::UpdatePlugButtons()
{
    const bool plugged = reader_->Plugged();
    unplug_->setEnabled(plugged);
    plug_->setEnabled(!plugged);
}

void InstallSimReaderWindow()
{
    opos::SimulatedReader::SetWindowFactory(
        [](std::shared_ptr<opos::SimulatedReader> reader) -> std::unique_ptr<opos::SimReaderView> {
            if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
                return nullptr;  // no widgets in this process
            }
            auto window = std::make_unique<SimReaderWindow>(std::move(reader));
            PlaceBesideProgramWindow(window.get());
            window->show();
            return window;
        });
}

}  // namespace simwindow
