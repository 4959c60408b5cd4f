// Parsing of decoded bank-card tracks.
#include "codec/card_parser.h"

#include <algorithm>
#include <array>

namespace opos::codec {

namespace {

constexpr std::size_t kMaxAccountDigits = 19;
constexpr std::size_t kMaxNameLength = 26;

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool AllDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool IsAccountNumber(std::string_view s) { return !s.empty() && s.size() <= kMaxAccountDigits && AllDigits(s); }

// An account number beginning with 59 (a card issued outside the ISO
// register of issuers) carries a three-digit country code after its field
// separator.
bool HasCountryCode(std::string_view account) { return account.starts_with("59"); }
constexpr std::size_t kCountryCodeDigits = 3;

struct TrackFields {
    std::string accountNumber, countryCode, expirationDate, serviceCode, discretionary;
};

// Reads "YYMM|sep" "SSS|sep" "discretionary" from rest into fields.
void ParseTail(std::string_view rest, char separator, TrackFields& fields)
{
    if (!rest.empty() && rest.front() == separator) {
        rest.remove_prefix(1);
    } else if (rest.size() >= 4 && AllDigits(rest.substr(0, 4))) {
        fields.expirationDate = rest.substr(0, 4);
        rest.remove_prefix(4);
    } else {
        return;
    }
    if (!rest.empty() && rest.front() == separator) {
        rest.remove_prefix(1);
    } else if (rest.size() >= 3 && AllDigits(rest.substr(0, 3))) {
        fields.serviceCode = rest.substr(0, 3);
        rest.remove_prefix(3);
    } else {
        return;
    }
    fields.discretionary = rest;
}

// Track 1 in format B or A: its fields and the name, or false when the
// account number or the name field cannot be found.
bool ParseTrack1(std::string_view track1, TrackFields& t1, CardName& name)
{
    if (track1.empty() || (track1.front() != 'B' && track1.front() != 'A')) {
        return false;
    }
    const std::string_view body = track1.substr(1);
    const auto panEnd = body.find('^');
    if (panEnd == std::string_view::npos || !IsAccountNumber(body.substr(0, panEnd))) {
        return false;
    }
    const std::string_view account = body.substr(0, panEnd);
    std::size_t nameStart = panEnd + 1;
    std::string_view country;
    if (HasCountryCode(account)) {
        country = body.substr(nameStart, kCountryCodeDigits);
        if (country.size() != kCountryCodeDigits || !AllDigits(country)) {
            return false;
        }
        nameStart += kCountryCodeDigits;
    }
    const auto nameEnd = body.find('^', nameStart);
    if (nameEnd == std::string_view::npos) {
        return false;
    }
    // Issuers pad the name with blanks to a fixed width; the padding is no
    // part of its 26 characters.
    const std::string_view nameField = body.substr(nameStart, nameEnd - nameStart);
    if (Trim(nameField).size() > kMaxNameLength) {
        return false;
    }
    t1.accountNumber = account;
    t1.countryCode = country;
    name = ParseName(nameField);
    ParseTail(body.substr(nameEnd + 1), '^', t1);
    return true;
}

// Track 2: its fields; none when the account number cannot be found.
void ParseTrack2(std::string_view track2, TrackFields& t2)
{
    const auto panEnd = track2.find('=');
    if (panEnd == std::string_view::npos || !IsAccountNumber(track2.substr(0, panEnd))) {
        return;
    }
    t2.accountNumber = track2.substr(0, panEnd);
    std::string_view rest = track2.substr(panEnd + 1);
    if (HasCountryCode(t2.accountNumber)) {
        const std::string_view country = rest.substr(0, kCountryCodeDigits);
        if (country.size() != kCountryCodeDigits || !AllDigits(country)) {
            return;
        }
        t2.countryCode = country;
        rest.remove_prefix(kCountryCodeDigits);
    }
    ParseTail(rest, '=', t2);
}

}  // namespace

std::string_view SuffixOf(std::string_view word)
{
    if (!word.empty() && word.back() == '.') {
        word.remove_suffix(1);
    }
    static constexpr std::array<std::string_view, 6> kSuffixes{"JR", "SR", "II", "III", "IV", "V"};
    return std::find(kSuffixes.begin(), kSuffixes.end(), word) != kSuffixes.end() ? word : std::string_view{};
}

CardName ParseName(std::string_view name)
{
    CardName result;
    std::string_view surnamePart = name;
    std::string_view givenPart;
    if (const auto slash = name.find('/'); slash != std::string_view::npos) {
        surnamePart = name.substr(0, slash);
        givenPart = name.substr(slash + 1);
    }

    surnamePart = Trim(surnamePart);
    if (const auto blank = surnamePart.rfind(' '); blank != std::string_view::npos) {
        const std::string_view suffix = SuffixOf(surnamePart.substr(blank + 1));
        if (!suffix.empty()) {
            result.suffix = suffix;
            surnamePart = Trim(surnamePart.substr(0, blank));
        }
    }
    result.surname = surnamePart;

    if (const auto dot = givenPart.find('.'); dot != std::string_view::npos) {
        result.title = Trim(givenPart.substr(dot + 1));
        givenPart = givenPart.substr(0, dot);
    }
    givenPart = Trim(givenPart);
    if (const auto blank = givenPart.rfind(' '); blank != std::string_view::npos && result.suffix.empty()) {
        // A suffix written after the given names; a single letter ("V") is
        // more likely a middle initial there.
        const std::string_view suffix = SuffixOf(givenPart.substr(blank + 1));
        if (suffix.size() >= 2) {
            result.suffix = suffix;
            givenPart = Trim(givenPart.substr(0, blank));
        }
    }
    if (const auto blank = givenPart.find(' '); blank != std::string_view::npos) {
        result.firstName = givenPart.substr(0, blank);
        result.middleInitial = Trim(givenPart.substr(blank + 1));
    } else {
        result.firstName = givenPart;
    }
    return result;
}

ParsedCard ParseTracks(std::string_view track1, std::string_view track2)
{
    ParsedCard card;
    TrackFields t1;
    CardName name;
    const bool hasTrack1 = ParseTrack1(track1, t1, name);
    TrackFields t2;
    ParseTrack2(track2, t2);
    if (hasTrack1) {
        card.surname = name.surname;
        card.firstName = name.firstName;
        card.middleInitial = name.middleInitial;
        card.title = name.title;
        card.suffix = name.suffix;
        if (!t2.accountNumber.empty() && t2.accountNumber != t1.accountNumber) {
            card.accountsDiffer = true;
            t2 = {};
        }
    }
    const auto either = [](const std::string& first, const std::string& second) {
        return !first.empty() ? first : second;
    };
    card.accountNumber = either(t1.accountNumber, t2.accountNumber);
    card.countryCode = either(t1.countryCode, t2.countryCode);
    card.expirationDate = either(t1.expirationDate, t2.expirationDate);
    card.serviceCode = either(t1.serviceCode, t2.serviceCode);
    card.track1Discretionary = t1.discretionary;
    card.track2Discretionary = t2.discretionary;
    return card;
}

}  // namespace opos::codec
