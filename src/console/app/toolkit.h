// The toolkit's application object, brought up before anything else and
// chosen by the command line: a core application, which needs no window
// system at all, for the registration switches and the windowless run; a
// widget application for the console. The toolkit never sees the program's
// arguments, only the program path, so its own options (-platform,
// -reverse, -qwindowtitle, ...) are ignored like every other argument.
#pragma once

#include <string>
#include <vector>

namespace app {

// Why the console could not be shown, judged from the environment before
// the window system is tried: neither DISPLAY nor WAYLAND_DISPLAY names a
// display and QT_QPA_PLATFORM chooses no other platform. Empty when a
// display may be there.
std::string MissingDisplayReason();

// Creates the application object for argv (program path first) and sets up
// the dialog layer on it. Returns false, after saying why and what to do on
// stderr, when the console needs a display and there is none.
bool StartToolkit(const std::vector<std::string>& argv);

}  // namespace app
