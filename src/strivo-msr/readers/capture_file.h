// Capture files read back (CaptureWriter in strivo/msr/reader_activity.h
// writes them). A capture is JSON lines:
//
//   {"format":"strivo-capture","version":1,"kind":"Strivo.SerialMSR","logicalName":"Dev",
//    "port":"/dev/ttyACM0","settings":{"Port":"/dev/ttyACM0"},"layout":"","program":"strivo-msr 1.0.0",
//    "masked":false}
//   {"us":0,"hex":"2542343131","text":"%B411"}
//   {"us":2083,"hex":"3f0d","text":"?<CR>"}
//   {"us":912000,"connection":"absent","why":"the reader is unplugged or switched off"}
//
// and for a keyboard-wedge reader key lines instead of byte lines:
//
//   {"us":1500,"key":"KEY_5","code":6,"value":1}
//
// and for the simulated reader, which hands on each swipe's stored tracks,
// a stripe line per swipe: each track's stored bytes, with its character set
// and its error and reason where it has them, and "failed" for a swipe of
// which nothing could be told apart:
//
//   {"us":2000,"stripe":[{"hex":"45..."},{"hex":"0b..."},{"hex":""}]}
//   {"us":4000,"stripe":[{"hex":""},{"hex":""},{"hex":""}],"failed":"the card could not be read"}
//
// "us" is the time in microseconds since the header and never goes back;
// "hex" is what counts of a byte line ("text" is for people); a key line's
// "code" and "value" are the evdev key code and value (1 press, 0 release,
// 2 repeat). Keys a later version of the format adds to a line are
// ignored; a later version number is refused.
#pragma once

#include "strivo/msr/msr_service.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace opos {

struct CaptureEntry {
    enum class Kind { Bytes, Key, Connection, Stripe };
    Kind kind = Kind::Bytes;
    std::int64_t us = 0;
    std::string bytes;       // Bytes
    std::uint16_t code = 0;  // Key
    std::int32_t value = 0;  // Key
    bool present = true;     // Connection
    SwipeReading swipe;      // Stripe: the tracks as the reader handed them on
};

struct Capture {
    int version = 0;
    std::string kind;  // the service it was recorded from
    std::string logicalName;
    std::string port;
    ServiceSettings settings;
    std::string layout;
    std::string program;
    bool masked = false;
    std::vector<CaptureEntry> entries;
};

// Reads a capture; name is the file's name for messages. False with why
// naming the file and the line and saying what is wrong there; out is left
// as it was then.
bool ParseCapture(std::istream& in, const std::string& name, Capture& out, std::string& why);
// Reads the capture file at path.
bool LoadCapture(const std::string& path, Capture& out, std::string& why);

}  // namespace opos
