// Hiding card numbers: which digits stay for each length, and the number
// hidden wherever it stands in track and discretionary data.
#include "strivo-swipe/account_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AccountMaskTest, KeepsFirstSixAndLastFourOnlyWhenTheNumberIsLongEnough)
{
    struct Row {
        std::string account;
        std::string masked;
    };
    const std::vector<Row> rows = {
        {"4111111111111111", "411111******1111"},
        {"4111111111111111111", "411111*********1111"},  // 19 digits
        {"378282246310005", "378282*****0005"},
        {"4222222222222", "422222***2222"},  // 13 digits: the shortest that keeps ten
        {"422222222222", "********2222"},    // 12: only the last four
        {"12345678", "****5678"},            // 8: only the last four
        {"1234567", "*******"},              // 7: nothing
        {"1234", "****"},
        {"1", "*"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(swipe::MaskAccountNumber(row.account), row.masked) << row.account;
    }
}

// A licence number shows its last four characters at most, never more
// than its licence's track 2 shows of it.
TEST(AccountMaskTest, LicenceNumberKeepsOnlyItsLastFour)
{
    struct Row {
        std::string number;
        std::string masked;
    };
    const std::vector<Row> rows = {
        {"1234567890123", "*********0123"},
        {"1234567890123123", "************3123"},
        {"D1234567", "****4567"},
        {"12345", "*2345"},
        {"1234", "1234"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(swipe::MaskLicenseNumber(row.number), row.masked) << row.number;
    }
    // On track 2 after the issuer's six digits, the same last four show
    // (and the twelve digits of the two dates, before '=', are hidden as any
    // such run is).
    EXPECT_EQ(swipe::MaskText("6360141234567890123=180119550512=", ""), "636014*********0123=********0512=");
    EXPECT_EQ(swipe::MaskText("636014123456=2512", ""), "********3456=2512");
}

TEST(AccountMaskTest, HidesTheNumberWhereverItStandsInText)
{
    struct Row {
        const char* what;
        std::string text;
        std::string account;
        std::string masked;
    };
    const std::vector<Row> rows = {
        {"track 1", "B4111111111111111^PUBLIC/JOHN Q.MR^2912101000000123000000", "4111111111111111",
         "B411111******1111^PUBLIC/JOHN Q.MR^2912101000000123000000"},
        {"track 2 with sentinels", ";4111111111111111=29121010000012300?", "4111111111111111",
         ";411111******1111=29121010000012300?"},
        {"track 3 behind its format code", "016011111111111117=724724100000000000030300000000000000000000000000000000",
         "6011111111111117", "016011********1117=724724100000000000030300000000000000000000000000000000"},
        {"in discretionary data", "00004111111111111111", "4111111111111111", "0000411111******1111"},
        {"twice", "4111111111111111 4111111111111111", "4111111111111111", "411111******1111 411111******1111"},
        {"no account given: the number before a separator", "B5555555555554444^SMITH/ANNA^3006", "",
         "B555555******4444^SMITH/ANNA^3006"},
        {"no account given: twelve digits before '='", "123456789012=99", "", "********9012=99"},
        {"no account given: the number before a separator again in discretionary data",
         "B4111111111111111^DOE/JOHN^25121014111111111111111000", "",
         "B411111******1111^DOE/JOHN^2512101411111******1111000"},
        {"no account given: the number before '=' again after it", "4111111111111111=25124111111111111111", "",
         "411111******1111=2512411111******1111"},
        {"eleven digits before '=' are no card number", "12345678901=99", "", "12345678901=99"},
        {"digits at the end are no card number", "^2912101000000123000000", "", "^2912101000000123000000"},
        {"short account hidden whole", "x1234567y", "1234567", "x*******y"},
        {"nothing to hide", "DOE/JOHN", "4111111111111111", "DOE/JOHN"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(swipe::MaskText(row.text, row.account), row.masked) << row.what;
    }
}

}  // namespace
