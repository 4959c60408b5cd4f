// Parsing of decoded bank-card tracks (ISO 7813): track 1 in formats A and B,
// and track 2, into account number, expiration date, cardholder name parts,
// service code and discretionary data.
#pragma once

#include <string>
#include <string_view>

namespace opos::codec {

// The parts of a track 1 name field "SURNAME/FIRST M.TITLE". ISO 7813 puts a
// suffix (JR, SR, II, III, IV, V, with or without a trailing '.', stored
// without it) after the surname, before the '/', separated by a blank:
// "SMITH JR/JOHN". Many cards carry it last among the given names instead
// ("SMITH/JOHN JR", "SMITH/JOHN Q JR.MR"); a last given name that is one of
// the suffixes of two or more letters is taken as the suffix there too, since
// it is never a middle name. A lone "V" there stays a middle initial. Leading
// and trailing blanks of every part are dropped. The first word after '/' is
// the first name; the words after it, up to a '.', are kept whole as the
// middle initial (a spelled-out middle name stays as it is); the text after
// the first '.' is the title. A name without '/' is all surname (and suffix).
struct CardName {
    std::string surname, firstName, middleInitial, title, suffix;
    bool operator==(const CardName&) const = default;
};

CardName ParseName(std::string_view name);

// The suffix a name word stands for (JR, SR, II, III, IV or V, with or
// without a trailing '.', given without it), or empty when it is none.
std::string_view SuffixOf(std::string_view word);

struct ParsedCard {
    std::string accountNumber;
    std::string expirationDate;  // YYMM, as on the card
    std::string surname, firstName, middleInitial, title, suffix;
    std::string serviceCode;
    std::string track1Discretionary, track2Discretionary;
    std::string countryCode{};  // three digits, only for an account that begins with 59
    // Both tracks gave an account number and the two differ: the card's
    // fields are track 1's alone (see ParseTracks).
    bool accountsDiffer = false;
    bool operator==(const ParsedCard&) const = default;
};

// Parses decoded track 1 and track 2 data (without sentinels; either may be
// empty). Track 1 is read when it starts with format code 'B' or 'A':
//   B|A, account number (1-19 digits), '^',
//   country code (3 digits, only when the account number begins with 59),
//   name (at most 26 characters once the blanks that pad it are dropped), '^',
//   YYMM or '^' when absent, service code (3 digits) or '^' when absent,
//   discretionary data (the rest).
// Track 2: account number (1-19 digits), '=', country code (3 digits, only
// when the account number begins with 59), YYMM or '=', service code or '=',
// discretionary data.
//
// Account number, expiration date and service code come from track 1 where it
// has them and from track 2 otherwise; the name only from track 1. A track
// whose account number or name field cannot be found gives no fields at all
// (on track 1 an account beginning with 59 without three digits after its
// separator is such a track); a country code, expiration date or service code
// on track 2, or an expiration date or service code on track 1, that is
// neither digits nor the separator leaves it and every field after it empty.
//
// Two tracks that give different account numbers are not one card's: the
// fields are then track 1's alone (it is the track that carries the name),
// nothing of track 2 is used (not even to fill a field track 1 leaves absent)
// and accountsDiffer says so. Never throws.
ParsedCard ParseTracks(std::string_view track1, std::string_view track2);

}  // namespace opos::codec
