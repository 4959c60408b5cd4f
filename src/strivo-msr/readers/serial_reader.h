// The service of a magnetic stripe reader on a serial or USB-CDC port
// ("Strivo.SerialMSR"): the reader sends each swipe as text (see
// swipe_text.h), framed as its configuration says (see swipe_framer.h).
// Settings of its device entry:
//
//   Port             the tty, e.g. /dev/ttyACM0, /dev/ttyUSB0 or
//                    /dev/serial/by-id/... (required)
//   Baud             1200, 2400, 4800, 9600 (default), 19200, 38400, 57600,
//                    115200
//   DataBits         7 or 8 (default)
//   Parity           N (default), E or O
//   StopBits         1 (default) or 2
//   Terminator       what ends a swipe: CR (default; a CR, a LF or CR LF),
//                    LF, CRLF, or None (a pause of 200 ms ends it)
//   TrackTerminator  Auto (default) or Yes: a terminator followed at once by
//                    the next track continues the swipe ("%...?<CR>;...?<CR>"
//                    is one card), which is handed on after the pause; No:
//                    the terminator ends the swipe at once
//   LrcAfterEtx      Auto (default): a lone byte right after ETX is taken for
//                    the reader's check byte and dropped; Yes: the byte after
//                    ETX always is; No: never
//   Preamble         text the reader sends before each swipe, stripped (at
//                    most 15 printable characters, none of % ; + ! # ?)
//   Postamble        text the reader sends after each swipe (before or after
//                    its terminator), stripped; it ends the swipe
//
// STX (0x02) and ETX (0x03) around a swipe are always understood: STX
// begins a swipe and ETX ends it, with or without a terminator before it.
//
//   strivo-devices set QuellorUSBMiniMSR Strivo.SerialMSR Port=/dev/ttyACM0 Baud=9600
//   strivo-devices set QuellorUSBMiniMSR Strivo.SerialMSR Port=/dev/ttyUSB0 Terminator=None Preamble=">>"
//
// Open opens the port in raw mode and locks it (flock) so that a second
// program gets a clear error, naming the process that holds the port. A port that does not exist at Open (the reader
// not plugged in) or hangs up later (unplugged) leaves the device off line;
// the service opens the port when it appears.
#pragma once

#include "readers/swipe_framer.h"
#include "strivo/msr/msr_service.h"

#include <memory>
#include <string>

namespace opos {

struct SerialSettings {
    std::string port;
    int baud = 9600;
    int dataBits = 8;
    char parity = 'N';  // 'N', 'E' or 'O'
    int stopBits = 1;
    FramingSettings framing;
};

// Reads a device entry's settings. False with why naming the setting and
// the values it takes (an unknown setting name is an error too, so that a
// misspelt one is not silently ignored).
bool ParseSerialSettings(const ServiceSettings& settings, SerialSettings& out, std::string& why);

// The service object registered as "Strivo.SerialMSR".
std::unique_ptr<MsrService> MakeSerialService();

}  // namespace opos
