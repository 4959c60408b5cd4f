// Telling bank cards from driver's licences, and their properties.
#include "codec/card_types.h"

#include "codec/licence_parser.h"

namespace opos::codec {

namespace {

std::vector<CardProperty> BankProperties(const ParsedCard& c)
{
    return {
        {"AccountNumber", c.accountNumber},
        {"ExpirationDate", c.expirationDate},
        {"FirstName", c.firstName},
        {"MiddleInitial", c.middleInitial},
        {"ServiceCode", c.serviceCode},
        {"Suffix", c.suffix},
        {"Surname", c.surname},
        {"Title", c.title},
    };
}

std::vector<CardProperty> LicenceProperties(const LicenceFields& f)
{
    return {
        {"Address", f.address},
        {"BirthDate", f.birthDate},
        {"City", f.city},
        {"Class", f.licenceClass},
        {"Endorsements", f.endorsements},
        {"ExpirationDate", f.expirationDate},
        {"EyeColor", f.eyeColor},
        {"FirstName", f.firstName},
        {"Gender", f.sex},
        {"HairColor", f.hairColor},
        {"Height", f.height},
        {"LicenseNumber", f.licenseNumber},
        {"MiddleInitial", f.middleName},
        {"PostalCode", f.postalCode},
        {"Restrictions", f.restrictions},
        {"State", f.state},
        {"Suffix", f.suffix},
        {"Surname", f.surname},
        {"Weight", f.weight},
    };
}

}  // namespace

CardReading ReadCard(std::string_view track1, std::string_view track2, std::string_view track3)
{
    CardReading card;
    if (IsLicenceTrack2(track2) && ParseTracks(track1, {}).accountNumber.empty()) {
        card.type = kCardTypeAamva;
        card.properties = LicenceProperties(ParseLicence(track1, track2, track3));
        return card;
    }
    card.bank = ParseTracks(track1, track2);
    if (card.bank.accountNumber.empty()) {
        return card;  // no field without an account number: nothing was read
    }
    card.type = kCardTypeBank;
    card.properties = BankProperties(card.bank);
    if (card.bank.accountsDiffer) {
        card.disagreement =
            "track 1 and track 2 carry different account numbers: the card's fields are track 1's, track 2's are "
            "not used";
        card.properties.push_back({kAccountMismatch, card.disagreement});
    }
    return card;
}

}  // namespace opos::codec
