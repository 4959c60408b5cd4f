// Tests of telling the kinds of cards apart by their tracks, and of the
// properties each kind has, in CardPropertyList's order.
#include "codec/card_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace opos::codec {
namespace {

// "Name=value" for each property, separated by "; ".
std::string Describe(const std::vector<CardProperty>& properties)
{
    std::string out;
    for (const CardProperty& p : properties) {
        out += (out.empty() ? "" : "; ") + p.name + "=" + p.value;
    }
    return out;
}

// The most digits that stand together in text (1 for "track 1", 0 for none).
std::size_t LongestDigitRun(const std::string& text)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char ch : text) {
        run = ch >= '0' && ch <= '9' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

const std::string kLicence1 = "WASEATTLE^DOE$JANE$Q^1200 MAIN ST^";
const std::string kLicence2 = "6360201234567=270119850704=";
const std::string kLicence3 = "01981011234  D B         M   2506130BROHAZ";
const std::string kLicenceProperties =
    "Address=1200 MAIN ST; BirthDate=19850704; City=SEATTLE; Class=D; Endorsements=M; ExpirationDate=2701; "
    "EyeColor=HAZ; FirstName=JANE; Gender=2; HairColor=BRO; Height=506; LicenseNumber=1234567; MiddleInitial=Q; "
    "PostalCode=981011234; Restrictions=B; State=WA; Suffix=; Surname=DOE; Weight=130";

struct Row {
    const char* name;
    std::string track1, track2, track3;
    std::string type;
    std::string properties;
    bool disagree;
};

TEST(CardTypes, TellsCardsApartByTheirTracks)
{
    // clang-format off
    const Row rows[] = {
        {"bank card", "B4111111111111111^PUBLIC/JOHN Q.MR^2912101000000123000000", "4111111111111111=29121010000012300", "",
         "BANK", "AccountNumber=4111111111111111; ExpirationDate=2912; FirstName=JOHN; MiddleInitial=Q; ServiceCode=101; "
                 "Suffix=; Surname=PUBLIC; Title=MR", false},
        {"bank card's track 2 alone", "", "6011000990139424=25121010000000000", "",
         "BANK", "AccountNumber=6011000990139424; ExpirationDate=2512; FirstName=; MiddleInitial=; ServiceCode=101; "
                 "Suffix=; Surname=; Title=", false},
        {"bank card with a track 3", "B6011111111111117^CHAN/LEE K^2703101000000789", "6011111111111117=27031010000078900",
         "016011111111111117=724724100000000000030300000000000000000000000000000000",
         "BANK", "AccountNumber=6011111111111117; ExpirationDate=2703; FirstName=LEE; MiddleInitial=K; ServiceCode=101; "
                 "Suffix=; Surname=CHAN; Title=", false},
        {"two accounts", "B4111111111111111^DOE/JOHN^2512101", "5555555555554444=3012201", "",
         "BANK", "AccountNumber=4111111111111111; ExpirationDate=2512; FirstName=JOHN; MiddleInitial=; ServiceCode=101; "
                 "Suffix=; Surname=DOE; Title=; _AccountMismatch=track 1 and track 2 carry different account numbers: "
                 "the card's fields are track 1's, track 2's are not used", true},
        {"licence", kLicence1, kLicence2, kLicence3, "AAMVA", kLicenceProperties, false},
        {"licence's track 2 alone", "", kLicence2, "", "AAMVA",
         "Address=; BirthDate=19850704; City=; Class=; Endorsements=; ExpirationDate=2701; EyeColor=; FirstName=; "
         "Gender=; HairColor=; Height=; LicenseNumber=1234567; MiddleInitial=; PostalCode=; Restrictions=; State=; "
         "Suffix=; Surname=; Weight=", false},
        {"licence without its track 2", kLicence1, "", kLicence3, "", "", false},
        // A 636 number under a bank card's track 1 is a bank card's.
        {"636 number on a bank card", "B6360201234567^DOE/JOHN^2512101", "6360201234567=2512101", "",
         "BANK", "AccountNumber=6360201234567; ExpirationDate=2512; FirstName=JOHN; MiddleInitial=; ServiceCode=101; "
                 "Suffix=; Surname=DOE; Title=", false},
        // A licence's track 1 over a bank card's track 2 is read as the bank card.
        {"licence's track 1, bank card's track 2", kLicence1, "4111111111111111=2912101", "",
         "BANK", "AccountNumber=4111111111111111; ExpirationDate=2912; FirstName=; MiddleInitial=; ServiceCode=101; "
                 "Suffix=; Surname=; Title=", false},
        {"a licence's tracks 1 and 3 cannot be told", kLicence1, "", "", "", "", false},
        {"track 2 with a licence's number unreadable", "", "6360201234567", "", "", "", false},
        {"nothing readable", "HELLO", "12:34", "", "", "", false},
        {"nothing", "", "", "", "", "", false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CardReading card = ReadCard(row.track1, row.track2, row.track3);
        EXPECT_EQ(card.type, row.type);
        EXPECT_EQ(Describe(card.properties), row.properties);
        EXPECT_EQ(!card.disagreement.empty(), row.disagree) << card.disagreement;
        EXPECT_LE(LongestDigitRun(card.disagreement), std::size_t{1}) << "no card number in the reason";
        if (row.type != kCardTypeBank) {
            EXPECT_EQ(card.bank, ParsedCard{}) << "bank fields of a card that is no bank card";
        }
    }
}

}  // namespace
}  // namespace opos::codec
