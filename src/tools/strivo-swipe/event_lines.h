// The JSON lines strivo-swipe prints for the reader's events, one object a
// line with its keys always in the same order:
//
//   {"event":"DataEvent","status":...,"trackEncoding":"text","track1":...,
//    "track2":...,"track3":...,"track4":...,"accountNumber":...,
//    "expirationDate":...,"title":...,"firstName":...,"middleInitial":...,
//    "surname":...,"suffix":...,"serviceCode":...,
//    "track1DiscretionaryData":...,"track2DiscretionaryData":...,
//    "cardType":...,"cardProperties":{...}}
//   {"event":"ErrorEvent","resultCode":114,"resultCodeName":"OPOS_E_EXTENDED",
//    "resultCodeExtended":...,"locus":2,"locusName":"OPOS_EL_INPUT",
//    "trackErrors":[{"track":1,"code":201,"name":"OPOS_EMSR_START"},...],
//    "reason":"track 1: it does not begin with the start sentinel '%'"}
//   {"event":"StatusUpdateEvent","status":2001,"statusName":"OPOS_SUE_POWER_ONLINE"}
//   {"event":"DirectIOEvent","eventNumber":...,"data":...,"text":...}
//
// Track data: "trackEncoding" is "hex" when the tracks are undecoded
// character codes without a BinaryConversion (two lowercase hex digits a
// code), else "text" (decoded characters, or the nibble or decimal text of
// the codes). trackErrors lists the four tracks when the result code is
// OPOS_E_EXTENDED (ErrorReportingType track) and is empty otherwise.
// "cardType" is the card's type as the reader tells it ("BANK", "AAMVA" for
// a driver's licence or ID card, "" when not recognised or not parsed) and
// "cardProperties" an object of the card's properties, each name of
// CardPropertyList in its order with its value ({} when there are none):
// {"AccountNumber":...,"ExpirationDate":...} for a bank card,
// {"Address":...,"BirthDate":...,...,"LicenseNumber":...} for a licence.
// "reason" says why the input failed (never empty): the tracks at fault and
// where, or why the swipe failed as a whole. A code without an OPOS name has
// the name null.
//
// Card numbers are hidden (see account_mask.h) in the account number, the
// tracks, the discretionary data and the card's properties (the
// AccountNumber property as the account number, a licence's LicenseNumber
// with only its last four characters shown) unless showAccount is set; in
// undecoded data the codes of the hidden digits become "**" in hex and
// nibble text and "***" in decimal text.
#pragma once

#include "strivo/msr/reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swipe {

// How the track data of a DataEvent came: the reader's DecodeData and
// BinaryConversion when the event was delivered.
struct TrackForm {
    bool decoded = true;
    strivo::msr::BinaryConversion conversion = strivo::msr::BinaryConversion::None;
};

// The card's type and properties as the reader gives them after a
// DataEvent (CardType, and each name of CardPropertyList with its value).
struct CardProperties {
    std::string type;
    std::vector<std::pair<std::string, std::string>> properties;
};
CardProperties ReadCardProperties(strivo::msr::Reader& reader);

std::string DataEventLine(const strivo::msr::DataEvent& event, const strivo::msr::CardData& data,
                          const CardProperties& card, TrackForm form, bool showAccount);
std::string ErrorEventLine(const strivo::msr::ErrorEvent& event);
std::string StatusUpdateEventLine(const strivo::msr::StatusUpdateEvent& event);
std::string DirectIOEventLine(const strivo::msr::DirectIOEvent& event);

// One track (1..4) as printed: text or hex as the form says, with the
// hidden digits of card numbers masked (see account_mask.h; account is the
// parsed account number, empty when there is none) unless showAccount.
std::string TrackText(int track, const std::vector<std::uint8_t>& bytes, TrackForm form, bool showAccount,
                      std::string_view account);

}  // namespace swipe
