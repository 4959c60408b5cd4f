// What kind of card a swipe is, told by its content, and the card's
// properties by the names the device model gives them (CardType,
// CardPropertyList, RetrieveCardProperty):
//
//   "BANK"   a bank card (ISO 7813): AccountNumber, ExpirationDate,
//            FirstName, MiddleInitial, ServiceCode, Suffix, Surname, Title;
//   "AAMVA"  a North American driver's licence or ID card: Address,
//            BirthDate, City, Class, Endorsements, ExpirationDate, EyeColor,
//            FirstName, Gender, HairColor, Height, LicenseNumber,
//            MiddleInitial, PostalCode, Restrictions, State, Suffix, Surname,
//            Weight.
//
// A card has every name of its type, in the order above; a field its tracks
// do not carry is empty. Values are as the card holds them (dates YYMM and
// CCYYMMDD, Gender 1 male and 2 female, Height, Weight and the colours as
// the licence codes them), without the blanks that pad them. A bank card
// whose tracks 1 and 2 carry different account numbers also has
// "_AccountMismatch" (a name of this reader's own, which the leading '_'
// marks as such), whose value says what was done.
#pragma once

#include "codec/card_parser.h"

#include <string>
#include <string_view>
#include <vector>

namespace opos::codec {

inline constexpr const char* kCardTypeBank = "BANK";
inline constexpr const char* kCardTypeAamva = "AAMVA";
// The card types this reader tells apart (CardTypeList).
inline constexpr const char* kCardTypeList = "BANK,AAMVA";
// The property of a bank card whose two tracks carry different accounts.
inline constexpr const char* kAccountMismatch = "_AccountMismatch";

struct CardProperty {
    std::string name, value;
    bool operator==(const CardProperty&) const = default;
};

struct CardReading {
    std::string type;  // kCardTypeBank, kCardTypeAamva, or empty when not recognised
    // The bank card's fields (the control's parsed properties); empty for
    // any other card.
    ParsedCard bank;
    std::vector<CardProperty> properties;  // in the order of CardPropertyList
    // Why the tracks are not one card's, for people; empty when they are.
    // It names no card number.
    std::string disagreement;
};

// Reads decoded tracks 1 to 3 (without sentinels; any may be empty). The
// card is
// - AAMVA when track 2 has a licence's layout (IsLicenceTrack2: issuer
//   number 636xxx, the licence number and '=') and track 1 is no bank card's
//   (a licence's track 1 begins with the state, never with a format code and
//   an account number);
// - BANK when ParseTracks finds an account number on track 1 or track 2;
// - not recognised otherwise (type and properties empty).
// Never throws.
CardReading ReadCard(std::string_view track1, std::string_view track2, std::string_view track3);

}  // namespace opos::codec
