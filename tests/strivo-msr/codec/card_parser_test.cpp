// Tests of the bank-card track parser: name field parts, track 1 formats A and
// B, track 2, absent and malformed fields, and how the two tracks combine.
#include "codec/card_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace opos::codec {
namespace {

std::string Describe(const CardName& n)
{
    return "surname=\"" + n.surname + "\" first=\"" + n.firstName + "\" middle=\"" + n.middleInitial + "\" title=\"" +
           n.title + "\" suffix=\"" + n.suffix + "\"";
}

std::string Describe(const ParsedCard& c)
{
    return "account=\"" + c.accountNumber + "\" expires=\"" + c.expirationDate + "\" surname=\"" + c.surname +
           "\" first=\"" + c.firstName + "\" middle=\"" + c.middleInitial + "\" title=\"" + c.title + "\" suffix=\"" +
           c.suffix + "\" service=\"" + c.serviceCode + "\" disc1=\"" + c.track1Discretionary + "\" disc2=\"" +
           c.track2Discretionary + "\" country=\"" + c.countryCode + "\"" +
           (c.accountsDiffer ? " accounts differ" : "");
}

struct NameRow {
    std::string name;
    CardName expected;
};

TEST(CardParser, SplitsNameFields)
{
    const NameRow rows[] = {
        {"DOE/JOHN Q.MR", {"DOE", "JOHN", "Q", "MR", ""}},
        {"DOE/JOHN", {"DOE", "JOHN", "", "", ""}},
        {"DOE/JOHN Q", {"DOE", "JOHN", "Q", "", ""}},
        {"DOE/JOHN.DR", {"DOE", "JOHN", "", "DR", ""}},
        {"DOE JR/JOHN", {"DOE", "JOHN", "", "", "JR"}},
        {"DOE III/JOHN Q.DR", {"DOE", "JOHN", "Q", "DR", "III"}},
        {"DOE SR./JOHN", {"DOE", "JOHN", "", "", "SR"}},
        // A suffix after the given names, where many cards put it.
        {"SMITH/JOHN JR", {"SMITH", "JOHN", "", "", "JR"}},
        {"SMITH/JOHN Q JR.MR", {"SMITH", "JOHN", "Q", "MR", "JR"}},
        {"SMITH/JOHN QUINCY III.", {"SMITH", "JOHN", "QUINCY", "", "III"}},
        {"SMITH/JOHN SR.  ", {"SMITH", "JOHN", "", "", "SR"}},
        {"SMITH/JOHN V", {"SMITH", "JOHN", "V", "", ""}},
        {"SMITH JR/JOHN SR", {"SMITH", "JOHN", "SR", "", "JR"}},
        {"SMITH/JR", {"SMITH", "JR", "", "", ""}},
        {"VAN DER BERG/ANNA", {"VAN DER BERG", "ANNA", "", "", ""}},
        {"JR/JOHN", {"JR", "JOHN", "", "", ""}},
        {"DOE/JOHN Q.MR      ", {"DOE", "JOHN", "Q", "MR", ""}},
        {"DOE/JOHN        ", {"DOE", "JOHN", "", "", ""}},
        {"DOE  JR /  JOHN   Q  . MR ", {"DOE", "JOHN", "Q", "MR", "JR"}},
        {"DOE/JOHN QUINCY ADAMS", {"DOE", "JOHN", "QUINCY ADAMS", "", ""}},
        {"DOE", {"DOE", "", "", "", ""}},
        {"DOE II", {"DOE", "", "", "", "II"}},
        {"DOE/", {"DOE", "", "", "", ""}},
        {"/JOHN", {"", "JOHN", "", "", ""}},
        {"DOE/.MR", {"DOE", "", "", "MR", ""}},
        {"/", {}},
        {"", {}},
        {"                          ", {}},
        {"A/B/C.D.E", {"A", "B/C", "", "D.E", ""}},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE("\"" + row.name + "\"");
        EXPECT_EQ(Describe(ParseName(row.name)), Describe(row.expected));
    }
}

struct TracksRow {
    const char* name;
    std::string track1, track2;
    ParsedCard expected;
};

TEST(CardParser, ParsesTracksOneAndTwo)
{
    // Fields: account, expires, surname, first, middle, title, suffix, service, disc1, disc2.
    // clang-format off
    const TracksRow rows[] = {
        {"both tracks", "B4111111111111111^DOE/JOHN Q.MR^2512101123456789", "4111111111111111=25121011234567890",
         {"4111111111111111", "2512", "DOE", "JOHN", "Q", "MR", "", "101", "123456789", "1234567890"}},
        {"format A", "A5500000000000004^SMITH JR/ANN^2801201^^77", "",
         {"5500000000000004", "2801", "SMITH", "ANN", "", "", "JR", "201", "^^77", ""}},
        {"track 1 only", "B123^DOE/J^2512101", "", {"123", "2512", "DOE", "J", "", "", "", "101", "", ""}},
        {"track 2 only", "", "6011000990139424=2612", {"6011000990139424", "2612", "", "", "", "", "", "", "", ""}},
        // Two accounts: track 1's fields alone (see ParseTracksOfTwoCards).
        {"track 1 wins over track 2", "B111^DOE/J^2512101X", "222=27019991",
         {"111", "2512", "DOE", "J", "", "", "", "101", "X", "", "", true}},
        {"absent date filled from track 2", "B123^DOE/J^^101abc", "123=2512999",
         {"123", "2512", "DOE", "J", "", "", "", "101", "abc", ""}},
        {"absent date and service code", "B123^DOE/J^^^xyz", "123==",
         {"123", "", "DOE", "J", "", "", "", "", "xyz", ""}},
        {"track 2 absent date", "", "123==101", {"123", "", "", "", "", "", "", "101", "", ""}},
        {"track 2 absent date with discretionary", "", "123==1014", {"123", "", "", "", "", "", "", "101", "", "4"}},
        {"track 2 absent date, present code", "", "123=2512=77", {"123", "2512", "", "", "", "", "", "", "", "77"}},
        {"longest account and name", "B1234567890123456789^ABCDEFGHIJKLMNOPQRSTUVWX/Y^2512", "",
         {"1234567890123456789", "2512", "ABCDEFGHIJKLMNOPQRSTUVWX", "Y", "", "", "", "", "", ""}},
        {"empty name", "B123^^2512101", "", {"123", "2512", "", "", "", "", "", "101", "", ""}},
        // Malformed track 1: the whole track is ignored, track 2 still counts.
        {"track 1 without second separator", "B123^DOE/J", "123=2512101",
         {"123", "2512", "", "", "", "", "", "101", "", ""}},
        {"track 1 without separators", "B1232512101", "", {}},
        {"unknown format code", "C123^DOE/J^2512101", "", {}},
        {"sentinel left on track 1", "%B123^DOE/J^2512101?", "", {}},
        {"account of 20 digits", "B12345678901234567890^DOE/J^2512", "", {}},
        {"account with a letter", "B12A4^DOE/J^2512", "", {}},
        {"empty account", "B^DOE/J^2512", "", {}},
        {"name of 27 characters", "B123^ABCDEFGHIJKLMNOPQRSTUVWXY/Z^2512", "", {}},
        // Malformed date or service code: it and what follows are empty.
        {"date with a letter", "B123^DOE/J^25A1101", "", {"123", "", "DOE", "J", "", "", "", "", "", ""}},
        {"date cut short", "B123^DOE/J^25", "", {"123", "", "DOE", "J", "", "", "", "", "", ""}},
        {"nothing after the name", "B123^DOE/J^", "", {"123", "", "DOE", "J", "", "", "", "", "", ""}},
        {"service code with a letter", "B123^DOE/J^2512X01abc", "", {"123", "2512", "DOE", "J", "", "", "", "", "", ""}},
        {"track 2 date cut short", "", "123=25", {"123", "", "", "", "", "", "", "", "", ""}},
        // Malformed track 2.
        {"track 2 without separator", "", "1234567890", {}},
        {"track 2 empty account", "", "=2512101", {}},
        {"track 2 account of 20 digits", "", "12345678901234567890=2512", {}},
        {"track 2 account with a separator char", "", "12:4=2512", {}},
        {"nothing", "", "", {}},
        {"separators only", "^^^^", "====", {}},
    };
    // clang-format on
    for (const TracksRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Describe(ParseTracks(row.track1, row.track2)), Describe(row.expected));
    }
}

// The ISO 7813 layouts in full: the country code of an account that begins
// with 59, a name padded with blanks, and cards as other parsers and the
// published examples of the layout give them.
TEST(CardParser, ReadsTheWholeLayout)
{
    // Fields: account, expires, surname, first, middle, title, suffix, service, disc1, disc2, country.
    // clang-format off
    const TracksRow rows[] = {
        // Account beginning with 59: "=" then the country code, then YYMM.
        {"59 on track 2", "", "5912345678901234=8402512101998",
         {"5912345678901234", "2512", "", "", "", "", "", "101", "", "998", "840"}},
        {"59 on track 2, date and code absent", "", "5912345678901234=840==77",
         {"5912345678901234", "", "", "", "", "", "", "", "", "77", "840"}},
        {"59 on track 2, code cut short", "", "5912345678901234=84",
         {"5912345678901234", "", "", "", "", "", "", "", "", "", ""}},
        {"59 on track 2, separator in the code", "", "5912345678901234=8=02512101",
         {"5912345678901234", "", "", "", "", "", "", "", "", "", ""}},
        // On track 1 the country code stands before the name.
        {"59 on track 1", "B5912345678901234^840DORSEY/JAMES T.MR^2512101ABC", "",
         {"5912345678901234", "2512", "DORSEY", "JAMES", "T", "MR", "", "101", "ABC", "", "840"}},
        {"59 on both tracks", "B5912345678901234^250DORSEY/JAMES^2512101ABC", "5912345678901234=2502512101777",
         {"5912345678901234", "2512", "DORSEY", "JAMES", "", "", "", "101", "ABC", "777", "250"}},
        {"59 with a name of 26 after the code", "B59123^840ABCDEFGHIJKLMNOPQRSTUVWX/Y^2512", "",
         {"59123", "2512", "ABCDEFGHIJKLMNOPQRSTUVWX", "Y", "", "", "", "", "", "", "840"}},
        {"59 with a name of 27 after the code", "B59123^840ABCDEFGHIJKLMNOPQRSTUVWXY/Z^2512", "", {}},
        {"59 on track 1 without a code", "B5912345678901234^DORSEY/JAMES^2512101", "", {}},
        {"59 on track 1 without a code, track 2 read", "B5912345678901234^DORSEY/JAMES^2512101",
         "5912345678901234=8402512101",
         {"5912345678901234", "2512", "", "", "", "", "", "101", "", "", "840"}},
        {"59 on track 1, code cut by the separator", "B59123^84^2512", "", {}},
        {"a 5 that is not 59", "B5812345678901234^840DORSEY/J^2512101", "",
         {"5812345678901234", "2512", "840DORSEY", "J", "", "", "", "101", "", "", ""}},
        // Names padded with blanks to the track's fixed width.
        {"name padded past 26", "B4111111111111111^DOE/JOHN Q.MR                    ^2512101", "",
         {"4111111111111111", "2512", "DOE", "JOHN", "Q", "MR", "", "101", "", "", ""}},
        {"26 characters and padding", "B123^ABCDEFGHIJKLMNOPQRSTUVWX/Y    ^2512", "",
         {"123", "2512", "ABCDEFGHIJKLMNOPQRSTUVWX", "Y", "", "", "", "", "", "", ""}},
        {"27 characters and padding", "B123^ABCDEFGHIJKLMNOPQRSTUVWXY/Z    ^2512", "", {}},
        {"blanks before the name", "B123^   DOE/JOHN^2512", "", {"123", "2512", "DOE", "JOHN", "", "", "", "", "", "", ""}},
        // The layout's published examples (blanks as printed there).
        {"example with a date", "B4815881002867896^YATES/EUGENE JOHN         ^37829821000123456789", "",
         {"4815881002867896", "3782", "YATES", "EUGENE", "JOHN", "", "", "982", "1000123456789", "", ""}},
        {"example without date or code", "B4815881002861896^YATES/EUGENE L            ^^^356858      00998000000", "",
         {"4815881002861896", "", "YATES", "EUGENE", "L", "", "", "", "356858      00998000000", "", ""}},
        {"example with a blank after '/'", "B6011898748579348^DOE/ JOHN              ^37829821000123456789", "",
         {"6011898748579348", "3782", "DOE", "JOHN", "", "", "", "982", "1000123456789", "", ""}},
        // Another parser's public test cards.
        {"test card A", "B5266092201416174^FATEHI/SUALEH^16042010000000000000000000000000000567001000",
         "5266092201416174=16042010000056700100",
         {"5266092201416174", "1604", "FATEHI", "SUALEH", "", "", "", "201", "0000000000000000000000000000567001000",
          "0000056700100", ""}},
        {"test card E", "B6035320294113574^FATEHI/SUALEH^491210100316000000", "6035320294113574=491210110000316",
         {"6035320294113574", "4912", "FATEHI", "SUALEH", "", "", "", "101", "00316000000", "10000316", ""}},
    };
    // clang-format on
    for (const TracksRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Describe(ParseTracks(row.track1, row.track2)), Describe(row.expected));
    }
}

// Tracks 1 and 2 with different account numbers belong to two cards: the
// fields are track 1's alone (it carries the name), track 2 fills nothing,
// and accountsDiffer says so. Tracks that agree, or a track that gives no
// account, are one card.
TEST(CardParser, ParseTracksOfTwoCards)
{
    // Fields: account, expires, surname, first, middle, title, suffix, service, disc1, disc2, country, differ.
    // clang-format off
    const TracksRow rows[] = {
        {"two accounts", "B4111111111111111^DOE/JOHN^2512101AAA", "5555555555554444=30122010000",
         {"4111111111111111", "2512", "DOE", "JOHN", "", "", "", "101", "AAA", "", "", true}},
        {"track 2 fills nothing track 1 leaves absent", "B4111111111111111^DOE/JOHN^^^X", "5555555555554444=3012201",
         {"4111111111111111", "", "DOE", "JOHN", "", "", "", "", "X", "", "", true}},
        {"accounts of different length", "B411111111111111^DOE/JOHN^2512", "4111111111111111=2512",
         {"411111111111111", "2512", "DOE", "JOHN", "", "", "", "", "", "", "", true}},
        {"59 accounts apart", "B5912345678901234^840DOE/J^2512", "5912345678901235=8402612",
         {"5912345678901234", "2512", "DOE", "J", "", "", "", "", "", "", "840", true}},
        {"one account", "B4111111111111111^DOE/JOHN^^^X", "4111111111111111=3012201",
         {"4111111111111111", "3012", "DOE", "JOHN", "", "", "", "201", "X", "", "", false}},
        {"track 1 unreadable", "B4111111111111111^DOE/JOHN", "5555555555554444=3012201",
         {"5555555555554444", "3012", "", "", "", "", "", "201", "", "", "", false}},
        {"track 2 unreadable", "B4111111111111111^DOE/JOHN^2512", "55555555555544443012201",
         {"4111111111111111", "2512", "DOE", "JOHN", "", "", "", "", "", "", "", false}},
    };
    // clang-format on
    for (const TracksRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Describe(ParseTracks(row.track1, row.track2)), Describe(row.expected));
    }
}

}  // namespace
}  // namespace opos::codec
