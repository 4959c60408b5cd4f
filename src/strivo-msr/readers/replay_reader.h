// The replay reader ("Strivo.ReplayMSR"): plays a capture file back
// (capture_file.h) through the same framing and decoding as the kind of
// reader it was recorded from, with the settings it was recorded with, so
// that a program sees the swipes, their errors and their reasons as the
// reader in the field gave them (a capture of the simulated reader holds its
// swipes' stored tracks, handed on as they were). Settings of its device
// entry:
//
//   File   the capture file (required)
//   Speed  realtime (the default): with the pauses as recorded; fast: at
//          once, each chunk or key still given its recorded time, so that
//          pauses end swipes as they did
//   Loop   no (the default) or yes: play the capture again from its start
//          when it ends
//
// and any setting of the recorded kind of reader, which overrides the one
// recorded (Terminator=None, Layout=de, ...). The playing starts when the
// device is first enabled; swipes while it is not enabled are dropped as a
// reader's are. A connection line of the capture takes the reader off line
// and back as it went.
//
//   strivo-devices set QuellorUSBMiniMSR Strivo.ReplayMSR File=field.capture Speed=fast
#pragma once

#include "readers/capture_file.h"
#include "readers/serial_reader.h"
#include "readers/wedge_reader.h"
#include "strivo/msr/msr_service.h"

#include <memory>
#include <string>

namespace opos {

struct ReplaySettings {
    std::string file;
    bool fast = false;
    bool loop = false;
    Capture capture;
    // The recorded settings with the entry's overrides, as the recorded kind
    // takes them.
    ServiceSettings readerSettings;
    SerialSettings serial;  // a serial capture
    WedgeSettings wedge;    // a keyboard-wedge capture
};

// Reads a device entry's settings and the capture it names. False with why
// naming the setting, or the capture's file and line, and what is wrong.
bool ParseReplaySettings(const ServiceSettings& settings, ReplaySettings& out, std::string& why);

// The service object registered as "Strivo.ReplayMSR".
std::unique_ptr<MsrService> MakeReplayService();

}  // namespace opos
