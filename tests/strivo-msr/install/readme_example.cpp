#include <strivo/msr/reader.h>
#include <strivo/msr/simulated.h>

#include <chrono>
#include <cstdio>

int main()
{
    using namespace strivo::msr;
    Reader reader(DeviceSource::Table({{"Sim", kSimulatedService, {}}}));
    reader.OnData([&](const DataEvent&) { std::printf("card %s\n", reader.AccountNumber().c_str()); });
    if (!reader.Open("Sim") || !reader.Claim(1000) || !reader.SetDeviceEnabled(true) ||
        !reader.SetDataEventEnabled(true)) {
        std::fprintf(stderr, "reader: %s\n", ResultCodeName(reader.ResultCode()).c_str());
        return 1;
    }
    SimulatedReader("Sim").Swipe(SimulatedReader::TestCards()[0]);  // or swipe a card on a real reader
    return WaitForEvents(std::chrono::seconds(5)) == 1 ? 0 : 1;
}
