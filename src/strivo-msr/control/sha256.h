// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hex digits. Used
// to give long logical device names a fixed-length lock file name that no
// other name shares.
#pragma once

#include <string>
#include <string_view>

namespace opos {

std::string Sha256Hex(std::string_view bytes);

}  // namespace opos
