// The count of events handed to Reader objects, so that the delivery calls
// can say how many they delivered. Only the delivering thread touches it.
#pragma once

namespace strivo::msr {

void CountEvent();
long EventsCounted();

}  // namespace strivo::msr
