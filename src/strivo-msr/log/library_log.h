// The library's own messages for people (a reader that went away, swipes
// lost on a full queue, a damaged store file, why a read failed): each goes
// to the log sink the program set with strivo::msr::SetLogSink, or, when it
// set none, to stderr as one line, as the library has always written them.
// Callable from any thread. Not an interface of the library.
#pragma once

#include "strivo/msr/reader.h"

#include <string>

namespace strivo::msr {

// Where the device's logical name stands on the stderr line.
enum class NameOnLine {
    AfterSource,  // "<source> (<logical name>): <text>"
    InText,       // "<source>: <text>", the text names the device itself
};

// Hands one message to the sink: its level, the logical name of the device
// it is about (empty when none) and the text. source names the part that
// speaks ("Strivo OPOS MSR control", a service's name) on the stderr line.
void Log(LogLevel level, const std::string& source, const std::string& logicalName, const std::string& text,
         NameOnLine name = NameOnLine::AfterSource);

}  // namespace strivo::msr
