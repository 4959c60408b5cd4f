// Parsing of the magnetic stripe of a North American driver's licence or
// identification card, laid out as the AAMVA DL/ID card design standard's
// magnetic stripe annex gives it: three tracks, track 3 in the alphanumeric
// set of track 1.
//
// Track 1: state or province (2 letters), city (up to 13 characters, ended
// by '^' when shorter), name (up to 35, ended by '^' when shorter; '$'
// between surname, first name and middle name), address (the rest up to the
// next '^'; '$' between its lines), then data of the jurisdiction's own.
// Track 2: issuer identification number (6 digits, 636000-636999 for the
// jurisdictions), licence number (up to 13 digits), '=', expiration date
// (YYMM), birth date (CCYYMMDD), the rest of a longer licence number (up to
// 5 characters, or '=' when there is none).
// Track 3, fixed widths: template version (1), security version (1),
// postal code (11), class (2), restrictions (10), endorsements (4), sex (1:
// 1 male, 2 female), height (3), weight (3), hair colour (3), eye colour (3),
// then a jurisdiction's ID number, reserved space, error correction and
// security data, which are not read.
#pragma once

#include <string>
#include <string_view>

namespace opos::codec {

struct LicenceFields {
    // Track 1.
    std::string state, city, surname, firstName, middleName, suffix, address;
    // Track 2.
    std::string issuerId, licenseNumber, expirationDate, birthDate;
    // Track 3.
    std::string templateVersion, securityVersion, postalCode, licenceClass, restrictions, endorsements, sex, height,
        weight, hairColor, eyeColor;
    bool operator==(const LicenceFields&) const = default;
};

// True when decoded track 2 has a licence's layout: an issuer identification
// number 636000-636999 (the range of the licensing jurisdictions' numbers),
// then 1 to 13 digits of the licence number and '='.
bool IsLicenceTrack2(std::string_view track2);

// Parses the decoded tracks (without sentinels; any may be empty) of a
// licence. Each field is given as the card holds it, without the blanks that
// pad it; a field the tracks do not reach is empty. Track 1 is read when it
// begins with two letters, track 2 when IsLicenceTrack2 holds, track 3 when
// it begins with the two version digits; a date that is not all digits
// leaves it and the fields after it empty.
//
// Names: the surname, the first name and the middle names (the parts after
// the second '$', joined by a blank). A last word of the surname, or a last
// middle name of two or more letters, that is a suffix (JR, SR, II, III, IV,
// V) is the suffix, as on bank cards. Address: its lines joined by ", ".
// The licence number is the digits before '=' after the issuer number,
// followed by the rest of a longer number after the birth date. Never
// throws.
LicenceFields ParseLicence(std::string_view track1, std::string_view track2, std::string_view track3);

}  // namespace opos::codec
