// Tests of the driver's licence parser, row by row from the layout of the
// three tracks: track 1's fields ended by '^' or by their width, the '$'
// between names and address lines, track 2's issuer number, dates and the
// rest of a long licence number, track 3's fixed widths; and what tells a
// licence's track 2 from a bank card's.
#include "codec/licence_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

namespace opos::codec {
namespace {

std::string Describe(const LicenceFields& f)
{
    const std::pair<const char*, const std::string*> fields[] = {
        {"state", &f.state},
        {"city", &f.city},
        {"surname", &f.surname},
        {"first", &f.firstName},
        {"middle", &f.middleName},
        {"suffix", &f.suffix},
        {"address", &f.address},
        {"iin", &f.issuerId},
        {"licence", &f.licenseNumber},
        {"expires", &f.expirationDate},
        {"born", &f.birthDate},
        {"template", &f.templateVersion},
        {"security", &f.securityVersion},
        {"postal", &f.postalCode},
        {"class", &f.licenceClass},
        {"restrictions", &f.restrictions},
        {"endorsements", &f.endorsements},
        {"sex", &f.sex},
        {"height", &f.height},
        {"weight", &f.weight},
        {"hair", &f.hairColor},
        {"eyes", &f.eyeColor},
    };
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!value->empty()) {
            out += std::string(out.empty() ? "" : " ") + name + "=\"" + *value + "\"";
        }
    }
    return out;
}

struct Track1Row {
    const char* name;
    std::string track1;
    // state, city, surname, first, middle, suffix, address
    std::array<std::string, 7> expected;
};

TEST(LicenceParser, ReadsTrack1)
{
    // clang-format off
    const Track1Row rows[] = {
        // The layout's published example, and another parser's.
        {"example of the layout", "CABEAR^ROE$CHERYL$A^123 SOMETHING ST^",
         {"CA", "BEAR", "ROE", "CHERYL", "A", "", "123 SOMETHING ST"}},
        {"blanks around the separators", "ORSPRINGFIELD ^ SIMPSON $HOMER$J ^ 742 EVERGREEN TERR ^",
         {"OR", "SPRINGFIELD", "SIMPSON", "HOMER", "J", "", "742 EVERGREEN TERR"}},
        // A field that fills its width has no separator after it.
        {"city of 13", "NVNORTH LAS VEGDOE$JOHN^1 MAIN ST^", {"NV", "NORTH LAS VEG", "DOE", "JOHN", "", "", "1 MAIN ST"}},
        {"city of 13 with a separator", "NVNORTH LAS VEG^DOE$JOHN^1 MAIN ST^",
         {"NV", "NORTH LAS VEG", "DOE", "JOHN", "", "", "1 MAIN ST"}},
        {"name of 35", "TXAUSTIN^ABCDEFGHIJKLMNOPQRSTUVWXYZ$ABCDEFGH1 MAIN ST^",
         {"TX", "AUSTIN", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGH", "", "", "1 MAIN ST"}},
        {"address lines", "WASEATTLE^DOE$JANE^APT 4$ 12 ELM ST^XYZ", {"WA", "SEATTLE", "DOE", "JANE", "", "", "APT 4, 12 ELM ST"}},
        {"address to the end", "WASEATTLE^DOE$JANE^12 ELM ST", {"WA", "SEATTLE", "DOE", "JANE", "", "", "12 ELM ST"}},
        // Names.
        {"two middle names", "WASEATTLE^DOE$JANE$ANN$MARIE^", {"WA", "SEATTLE", "DOE", "JANE", "ANN MARIE", "", ""}},
        {"suffix after the surname", "WASEATTLE^SMITH JR$JOHN$Q^", {"WA", "SEATTLE", "SMITH", "JOHN", "Q", "JR", ""}},
        {"suffix after the middle name", "WASEATTLE^SMITH$JOHN$Q$III^", {"WA", "SEATTLE", "SMITH", "JOHN", "Q", "III", ""}},
        {"lone V is a middle initial", "WASEATTLE^SMITH$JOHN$V^", {"WA", "SEATTLE", "SMITH", "JOHN", "V", "", ""}},
        {"surname only", "WASEATTLE^SMITH^", {"WA", "SEATTLE", "SMITH", "", "", "", ""}},
        // Cut short, or not a licence's track 1.
        {"state only", "WA", {"WA", "", "", "", "", "", ""}},
        {"city cut short", "WASEA", {"WA", "SEA", "", "", "", "", ""}},
        {"sentinel left on", "%WASEATTLE^DOE$JANE^", {}},
        {"digits for a state", "12SEATTLE^DOE$JANE^", {}},
        {"bank card's track 1", "B4111111111111111^DOE/JOHN^2512101", {}},
        {"nothing", "", {}},
    };
    // clang-format on
    for (const Track1Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& e = row.expected;
        LicenceFields expected;
        expected.state = e[0];
        expected.city = e[1];
        expected.surname = e[2];
        expected.firstName = e[3];
        expected.middleName = e[4];
        expected.suffix = e[5];
        expected.address = e[6];
        EXPECT_EQ(Describe(ParseLicence(row.track1, "", "")), Describe(expected));
    }
}

struct Track2Row {
    const char* name;
    std::string track2;
    bool isLicence;
    std::string issuer, licence, expires, born;
};

TEST(LicenceParser, ReadsTrack2)
{
    // clang-format off
    const Track2Row rows[] = {
        {"another parser's example", "6360291234567890123=180119550512=", true, "636029", "1234567890123", "1801", "19550512"},
        {"short licence number", "636014123456789=251219800115", true, "636014", "123456789", "2512", "19800115"},
        {"rest of a long number", "6360141234567890123=251219800115123", true, "636014", "1234567890123123", "2512", "19800115"},
        {"rest of at most 5", "6360141234567890123=25121980011512345678", true, "636014", "123456789012312345", "2512", "19800115"},
        {"one digit", "6360001=2512", true, "636000", "1", "2512", ""},
        {"birth date not digits", "636014123=2512=", true, "636014", "123", "2512", ""},
        {"birth date cut short", "636014123=2512198", true, "636014", "123", "2512", ""},
        {"expiration cut short", "636014123=25", true, "636014", "123", "", ""},
        {"nothing after '='", "636999123=", true, "636999", "123", "", ""},
        // Not a licence's track 2.
        {"no licence number", "636014=2512", false, "", "", "", ""},
        {"licence number of 14", "63601412345678901234=2512", false, "", "", "", ""},
        {"another issuer range", "6370141234=2512", false, "", "", "", ""},
        {"no separator", "6360141234", false, "", "", "", ""},
        {"a character that is no digit", "63601412:4=2512", false, "", "", "", ""},
        {"bank card", "4111111111111111=2512101", false, "", "", "", ""},
        {"too short", "636=", false, "", "", "", ""},
        {"nothing", "", false, "", "", "", ""},
    };
    // clang-format on
    for (const Track2Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsLicenceTrack2(row.track2), row.isLicence);
        LicenceFields expected;
        expected.issuerId = row.issuer;
        expected.licenseNumber = row.licence;
        expected.expirationDate = row.expires;
        expected.birthDate = row.born;
        EXPECT_EQ(Describe(ParseLicence("", row.track2, "")), Describe(expected));
    }
}

struct Track3Row {
    const char* name;
    std::string track3;
    // template, security, postal, class, restrictions, endorsements, sex, height, weight, hair, eyes
    std::array<std::string, 11> expected;
};

TEST(LicenceParser, ReadsTrack3)
{
    // Widths: 1, 1, 11, 2, 10, 4, 1, 3, 3, 3, 3, then the jurisdiction's data.
    // clang-format off
    const std::string blanks(14, ' ');
    const Track3Row rows[] = {
        {"every field", "01" "981011234  " "D " "B         " "M   " "2" "506" "130" "BRO" "HAZ" "0000012345",
         {"0", "1", "981011234", "D", "B", "M", "2", "506", "130", "BRO", "HAZ"}},
        {"fields filled to their width", "32" "K1A0B1CANAD" "CM" "ABCDEFGHIJ" "HNPT" "1" "600" "250" "BLK" "BLU",
         {"3", "2", "K1A0B1CANAD", "CM", "ABCDEFGHIJ", "HNPT", "1", "600", "250", "BLK", "BLU"}},
        {"blank fields", "01" + blanks.substr(0, 11) + "C " + blanks + "1" "509" "185" "BRO" "BLU",
         {"0", "1", "", "C", "", "", "1", "509", "185", "BRO", "BLU"}},
        {"cut after the class", "01" "98101      " "D", {"0", "1", "98101", "D", "", "", "", "", "", "", ""}},
        {"versions only", "01", {"0", "1", "", "", "", "", "", "", "", "", ""}},
        // Track 3 alone tells nothing: a bank card's has digits there too.
        {"a bank card's track 3", "016011111111111117=7247",
         {"0", "1", "60111111111", "11", "117=7247", "", "", "", "", "", ""}},
        {"no version digits", "A198101", {}},
        {"one character", "0", {}},
        {"nothing", "", {}},
    };
    // clang-format on
    for (const Track3Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& e = row.expected;
        LicenceFields expected;
        expected.templateVersion = e[0];
        expected.securityVersion = e[1];
        expected.postalCode = e[2];
        expected.licenceClass = e[3];
        expected.restrictions = e[4];
        expected.endorsements = e[5];
        expected.sex = e[6];
        expected.height = e[7];
        expected.weight = e[8];
        expected.hairColor = e[9];
        expected.eyeColor = e[10];
        EXPECT_EQ(Describe(ParseLicence("", "", row.track3)), Describe(expected));
    }
}

// The three tracks of one licence together.
TEST(LicenceParser, ReadsTheThreeTracks)
{
    // Track 3: versions 0 and 1, postal code, class, restrictions, endorsements,
    // sex, height, weight, hair, eyes.
    const LicenceFields f = ParseLicence("WASEATTLE^DOE$JANE$Q^1200 MAIN ST^",
                                         "6360201234567=270119850704=", "01981011234  D B         M   2506130BROHAZ");
    EXPECT_EQ(Describe(f),
              "state=\"WA\" city=\"SEATTLE\" surname=\"DOE\" first=\"JANE\" middle=\"Q\" address=\"1200 MAIN ST\" "
              "iin=\"636020\" licence=\"1234567\" expires=\"2701\" born=\"19850704\" template=\"0\" security=\"1\" "
              "postal=\"981011234\" class=\"D\" restrictions=\"B\" endorsements=\"M\" sex=\"2\" height=\"506\" "
              "weight=\"130\" hair=\"BRO\" eyes=\"HAZ\"");
}

}  // namespace
}  // namespace opos::codec
