// Built against an installed reader library (headers and CMake package
// only): opens the simulated reader from a device table, swipes, waits on
// the event descriptor and takes the DataEvent through the Reader, with the
// card's type and properties (symbol version STRIVO_MSR_1.1). Exits 0 when
// the card arrived whole, 1 with the reason otherwise.
#include <strivo/msr/opos_constants.h>
#include <strivo/msr/reader.h>
#include <strivo/msr/simulated.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "swipe_check: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main()
{
    using namespace strivo::msr;
    Reader reader(DeviceSource::Table({{"InstalledSim", kSimulatedService, {}}}));
    int cards = 0;
    std::string account, track2, type, accountProperty;
    reader.OnData([&](const DataEvent&) {
        ++cards;
        account = reader.AccountNumber();
        type = reader.CardType();
        accountProperty = reader.RetrieveCardProperty("AccountNumber");
        const std::vector<std::uint8_t> t2 = reader.TrackData(2);
        track2.assign(t2.begin(), t2.end());
    });
    for (const auto& [what, result] : {std::pair{"Open", reader.Open("InstalledSim")},
                                       {"Claim", reader.Claim(1000)},
                                       {"DeviceEnabled", reader.SetDeviceEnabled(true)},
                                       {"DataEventEnabled", reader.SetDataEventEnabled(true)}}) {
        if (!result) {
            return Fail(std::string(what) + " answered " + ResultCodeName(result.code));
        }
    }
    const TestCard card = SimulatedReader::TestCards().at(0);
    if (!SimulatedReader("InstalledSim").Swipe(card).read) {
        return Fail("the simulated reader did not take the swipe");
    }
    const int fd = EventFd();
    if (fd < 0) {
        return Fail("no event descriptor");
    }
    for (int i = 0; i < 50 && cards == 0; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) == 1) {
            DeliverEvents();
        }
    }
    if (cards != 1) {
        return Fail("no DataEvent within five seconds");
    }
    if (track2 != card.tracks[1] || account != "4111111111111111") {
        return Fail("the card came wrong: track 2 \"" + track2 + "\", account \"" + account + "\"");
    }
    if (type != "BANK" || accountProperty != account || reader.CardPropertyList().size() != 8) {
        return Fail("the card's type came as \"" + type + "\", its AccountNumber property as \"" + accountProperty +
                    "\"");
    }
    if (!reader.Close()) {
        return Fail("Close failed");
    }
    std::printf("swipe_check: DataEvent with account %s\n", account.c_str());
    return 0;
}
