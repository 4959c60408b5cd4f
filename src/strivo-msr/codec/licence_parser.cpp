// Parsing of a driver's licence's magnetic stripe.
#include "codec/licence_parser.h"

#include "codec/card_parser.h"

#include <algorithm>
#include <vector>

namespace opos::codec {

namespace {

constexpr std::size_t kIssuerIdDigits = 6;
constexpr std::string_view kLicenceIssuerPrefix = "636";
constexpr std::size_t kMaxLicenceDigits = 13;
constexpr std::size_t kMaxCity = 13;
constexpr std::size_t kMaxName = 35;
constexpr std::size_t kMaxOverflow = 5;

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool AllDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), IsDigit); }

// Takes the next field of rest: up to '^' when one comes within width
// characters (the separator is dropped), else width characters, the field
// having filled its room.
std::string_view TakeField(std::string_view& rest, std::size_t width)
{
    const auto separator = rest.find('^');
    if (separator != std::string_view::npos && separator <= width) {
        const std::string_view field = rest.substr(0, separator);
        rest.remove_prefix(separator + 1);
        return field;
    }
    const std::string_view field = rest.substr(0, width);
    rest.remove_prefix(field.size());
    return field;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(Trim(text.substr(0, at)));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// "SURNAME$FIRST$MIDDLE ..." into its parts.
void ParseLicenceName(std::string_view name, LicenceFields& out)
{
    const std::vector<std::string_view> parts = Split(name, '$');
    std::string_view surname = parts[0];
    if (const auto blank = surname.rfind(' '); blank != std::string_view::npos) {
        if (const std::string_view suffix = SuffixOf(surname.substr(blank + 1)); !suffix.empty()) {
            out.suffix = suffix;
            surname = Trim(surname.substr(0, blank));
        }
    }
    out.surname = surname;
    if (parts.size() > 1) {
        out.firstName = parts[1];
    }
    std::vector<std::string_view> middle(parts.begin() + std::min<std::ptrdiff_t>(2, std::ssize(parts)), parts.end());
    middle.erase(std::remove(middle.begin(), middle.end(), std::string_view{}), middle.end());
    if (out.suffix.empty() && !middle.empty()) {
        // A suffix after the middle names; a lone "V" is more likely an initial.
        if (const std::string_view suffix = SuffixOf(middle.back()); suffix.size() >= 2) {
            out.suffix = suffix;
            middle.pop_back();
        }
    }
    for (std::string_view part : middle) {
        out.middleName += (out.middleName.empty() ? "" : " ") + std::string(part);
    }
}

void ParseTrack1(std::string_view track1, LicenceFields& out)
{
    if (track1.size() < 2 || !IsLetter(track1[0]) || !IsLetter(track1[1])) {
        return;
    }
    out.state = track1.substr(0, 2);
    std::string_view rest = track1.substr(2);
    out.city = Trim(TakeField(rest, kMaxCity));
    ParseLicenceName(TakeField(rest, kMaxName), out);
    for (std::string_view line : Split(rest.substr(0, rest.find('^')), '$')) {
        if (!line.empty()) {
            out.address += (out.address.empty() ? "" : ", ") + std::string(line);
        }
    }
}

void ParseTrack2(std::string_view track2, LicenceFields& out)
{
    if (!IsLicenceTrack2(track2)) {
        return;
    }
    const auto separator = track2.find('=');
    out.issuerId = track2.substr(0, kIssuerIdDigits);
    out.licenseNumber = track2.substr(kIssuerIdDigits, separator - kIssuerIdDigits);
    std::string_view rest = track2.substr(separator + 1);
    const auto take = [&](std::size_t digits, std::string& field) {
        if (rest.size() < digits || !AllDigits(rest.substr(0, digits))) {
            rest = {};
            return;
        }
        field = rest.substr(0, digits);
        rest.remove_prefix(digits);
    };
    take(4, out.expirationDate);
    take(8, out.birthDate);
    // The rest of a licence number longer than its field, or '=' for none.
    const std::string_view overflow = rest.substr(0, std::min(rest.find('='), kMaxOverflow));
    out.licenseNumber += Trim(overflow);
}

void ParseTrack3(std::string_view track3, LicenceFields& out)
{
    if (track3.size() < 2 || !IsDigit(track3[0]) || !IsDigit(track3[1])) {
        return;
    }
    std::string_view rest = track3;
    const auto take = [&](std::size_t width, std::string& field) {
        field = Trim(rest.substr(0, width));
        rest.remove_prefix(std::min(width, rest.size()));
    };
    take(1, out.templateVersion);
    take(1, out.securityVersion);
    take(11, out.postalCode);
    take(2, out.licenceClass);
    take(10, out.restrictions);
    take(4, out.endorsements);
    take(1, out.sex);
    take(3, out.height);
    take(3, out.weight);
    take(3, out.hairColor);
    take(3, out.eyeColor);
}

}  // namespace

bool IsLicenceTrack2(std::string_view track2)
{
    const auto separator = track2.find('=');
    if (separator == std::string_view::npos || separator <= kIssuerIdDigits ||
        separator > kIssuerIdDigits + kMaxLicenceDigits) {
        return false;
    }
    return track2.starts_with(kLicenceIssuerPrefix) && AllDigits(track2.substr(0, separator));
}

LicenceFields ParseLicence(std::string_view track1, std::string_view track2, std::string_view track3)
{
    LicenceFields out;
    ParseTrack1(track1, out);
    ParseTrack2(track2, out);
    ParseTrack3(track3, out);
    return out;
}

}  // namespace opos::codec
