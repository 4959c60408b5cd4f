// The simulated reader as a program drives it: a handle on the process's
// simulated reader of one logical device name.
#include "strivo/msr/simulated.h"

#include "strivo/msr/simulated_reader.h"
#include "strivo/msr/test_cards.h"

namespace strivo::msr {

namespace {

opos::TestCard ToCard(const TestCard& card) { return opos::TestCard{card.label, card.tracks}; }

opos::BadSwipeKind ToKind(BadSwipe fault)
{
    switch (fault) {
    case BadSwipe::Start:
        return opos::BadSwipeKind::Start;
    case BadSwipe::End:
        return opos::BadSwipeKind::End;
    case BadSwipe::Parity:
        return opos::BadSwipeKind::Parity;
    case BadSwipe::Lrc:
        break;
    }
    return opos::BadSwipeKind::Lrc;
}

}  // namespace

struct SimulatedReader::Impl {
    std::shared_ptr<opos::SimulatedReader> reader;
};

SimulatedReader::SimulatedReader(const std::string& logicalName)
    : impl_(std::make_shared<Impl>(Impl{opos::SimulatedReader::ForDevice(logicalName)}))
{}

SimulatedReader::~SimulatedReader() = default;
SimulatedReader::SimulatedReader(const SimulatedReader&) = default;
SimulatedReader& SimulatedReader::operator=(const SimulatedReader&) = default;

std::vector<TestCard> SimulatedReader::TestCards()
{
    std::vector<TestCard> cards;
    for (const opos::TestCard& c : opos::BuiltInTestCards()) {
        cards.push_back(TestCard{c.label, c.tracks});
    }
    return cards;
}

SimulatedReader::SwipeResult SimulatedReader::Swipe(const TestCard& card)
{
    const opos::SimulatedReader::SwipeResult r = impl_->reader->Swipe(ToCard(card));
    return SwipeResult{r.read, r.error};
}

SimulatedReader::SwipeResult SimulatedReader::BadSwipe(const TestCard& card, msr::BadSwipe fault, int track)
{
    const opos::SimulatedReader::SwipeResult r = impl_->reader->BadSwipe(ToCard(card), ToKind(fault), track);
    return SwipeResult{r.read, r.error};
}

bool SimulatedReader::FailRead() { return impl_->reader->FailRead(); }

void SimulatedReader::Unplug() { impl_->reader->Unplug(); }

void SimulatedReader::Plug() { impl_->reader->Plug(); }

bool SimulatedReader::Plugged() const { return impl_->reader->Plugged(); }

bool SimulatedReader::FireDirectIOEvent(std::int32_t eventNumber, std::int32_t data, const std::string& text)
{
    return impl_->reader->FireDirectIOEvent(eventNumber, data, text);
}

}  // namespace strivo::msr
