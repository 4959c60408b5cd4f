// The card types through the control: CardType, CardTypeList,
// CardPropertyList and RetrieveCardProperty, filled when a card is delivered
// and cleared with the other data properties, as a container reaches them
// by dispatch; a bank card whose tracks carry two accounts is said on stderr.
#include "strivo-msr/control/control_fixture.h"

#include <utility>

namespace opostest {
namespace {

using CardTypesTest = OposTest;

// The names CardPropertyList is expected to hold for a BANK card, joined by commas in alphabetical
// order; the two-accounts row appends one more name to this list.
constexpr const char* kBankNames =
    "AccountNumber,ExpirationDate,FirstName,MiddleInitial,ServiceCode,Suffix,Surname,Title";
// The names for an AAMVA card, also in alphabetical order; every licence row expects this whole
// list, even when tracks that hold some of these fields are empty or not read.
constexpr const char* kLicenceNames =
    "Address,BirthDate,City,Class,Endorsements,ExpirationDate,EyeColor,FirstName,Gender,HairColor,Height,"
    "LicenseNumber,MiddleInitial,PostalCode,Restrictions,State,Suffix,Surname,Weight";

// Only tracks 1 and 2 are recorded, so this licence parses without track 3; the row that reads it
// with mask 5, which leaves out track 2, gets no type at all.
const opos::TestCard kLicenceTracks12{"licence",
                                      {"WASEATTLE^DOE$JANE$Q^1200 MAIN ST^", "6360201234567=270119850704=", "", ""}};
// Track 1 and track 2 hold different account numbers; AccountNumber and ExpirationDate are
// expected from track 1, and the card is also used to check the message on stderr.
const opos::TestCard kTwoAccounts{"two accounts",
                                  {"B4111111111111111^DOE/JOHN^2512101", "5555555555554444=3012201", "", ""}};
// Neither type recognises these tracks, so CardType and CardPropertyList stay empty even though
// the card is read and delivered.
const opos::TestCard kUnknown{"unknown", {"HELLO WORLD", "12345", "", ""}};

// One card read under one TracksToRead mask and one ParseDecodeData setting, with the properties
// it should leave behind.
struct TypeRow {
    const char* what;
    opos::TestCard card;
    // A bit mask of tracks; going by the rows, 7 reads all three, 3 leaves out track 3 and 5
    // leaves out track 2.
    std::int32_t tracksToRead;
    bool parse;
    const char* type;
    // A std::string, not a pointer, so that the two-accounts row can append "_AccountMismatch" to
    // the bank names.
    std::string names;
    // Only these names are queried through RetrieveCardProperty; a row may check a few of its
    // type's names or none.
    std::vector<std::pair<const char*, const char*>> values;
    const char* accountNumber;  // the AccountNumber property
    const char* surname;        // the Surname property
};

// Each kind of card gives its type, its type's names and their values; a
// licence leaves the bank card's parsed properties empty.
TEST_F(CardTypesTest, EachCardGivesItsTypeAndProperties)
{
    // clang-format off
    const TypeRow rows[] = {
        {"bank card", Card(0), 7, true, "BANK", kBankNames,
         {{"AccountNumber", "4111111111111111"}, {"ExpirationDate", "2912"}, {"Surname", "PUBLIC"}, {"Title", "MR"},
          {"ServiceCode", "101"}, {"Suffix", ""}},
         "4111111111111111", "PUBLIC"},
        {"bank card's track 2 alone", Card(4), 7, true, "BANK", kBankNames,
         {{"AccountNumber", "6011000990139424"}, {"Surname", ""}}, "6011000990139424", ""},
        {"licence", kLicenceTracks12, 7, true, "AAMVA", kLicenceNames,
         {{"LicenseNumber", "1234567"}, {"City", "SEATTLE"}, {"Surname", "DOE"}, {"BirthDate", "19850704"},
          {"ExpirationDate", "2701"}, {"Class", ""}},
         "", ""},
        // The built-in licence: track 3 recorded in the alphanumeric set.
        {"licence with its track 3", Card(5), 7, true, "AAMVA", kLicenceNames,
         {{"Address", "1200 MAIN ST"}, {"BirthDate", "19850704"}, {"City", "PORTLAND"}, {"Class", "C"},
          {"Endorsements", "M"}, {"ExpirationDate", "2701"}, {"EyeColor", "HAZ"}, {"FirstName", "JANE"},
          {"Gender", "2"}, {"HairColor", "BRO"}, {"Height", "506"}, {"LicenseNumber", "1234567"},
          {"MiddleInitial", "Q"}, {"PostalCode", "972041234"}, {"Restrictions", "B"}, {"State", "OR"},
          {"Suffix", ""}, {"Surname", "SAMPLE"}, {"Weight", "130"}},
         "", ""},
        {"licence without track 3 read", Card(5), 3, true, "AAMVA", kLicenceNames,
         {{"LicenseNumber", "1234567"}, {"Class", ""}, {"PostalCode", ""}}, "", ""},
        {"licence without track 2 read", kLicenceTracks12, 5, true, "", "", {}, "", ""},
        {"two accounts", kTwoAccounts, 7, true, "BANK", std::string(kBankNames) + ",_AccountMismatch",
         {{"AccountNumber", "4111111111111111"}, {"ExpirationDate", "2512"}},
         "4111111111111111", "DOE"},
        {"not parsed", Card(0), 7, false, "", "", {}, "", ""},
        {"not recognised", kUnknown, 7, true, "", "", {}, "", ""},
    };
    // clang-format on
    for (const TypeRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh control and sink for each row, so that one row's card, type and events cannot
        // carry over into the next.
        opos::MsrControl fresh;
        RecordingSink s;
        fresh.Advise(&s);
        Ctl k(fresh);
        ASSERT_EQ(k.Open(), 0);
        ASSERT_EQ(k.Claim(), 0);
        // TracksToRead and ParseDecodeData are set after Claim and before Enable, so the card is
        // read under this row's settings.
        ASSERT_EQ(k.Put(msrdisp::TracksToRead, row.tracksToRead), 0);
        ASSERT_EQ(k.PutBool(msrdisp::ParseDecodeData, row.parse), 0);
        ASSERT_EQ(k.Enable(), 0);
        ASSERT_EQ(k.PutBool(msrdisp::DataEventEnabled, true), 0);
        ::testing::internal::CaptureStderr();
        const auto swiped = reader->Swipe(row.card);
        ASSERT_TRUE(swiped.read) << swiped.error;
        Pump();
        ::testing::internal::GetCapturedStderr();
        // Exactly one DataEvent, so the properties read below belong to this one card.
        ASSERT_EQ(s.Of(msrdisp::DataEvent).size(), 1u);
        EXPECT_EQ(k.Str(msrdisp::CardType), row.type);
        EXPECT_EQ(k.Str(msrdisp::CardPropertyList), row.names);
        // CardTypeList does not depend on the card: it is the same for unparsed and unrecognised
        // cards.
        EXPECT_EQ(k.Str(msrdisp::CardTypeList), "BANK,AAMVA");
        for (const auto& [name, expected] : row.values) {
            std::string value;
            EXPECT_EQ(k.RetrieveCardProperty(name, value), OPOS_SUCCESS) << name;
            EXPECT_EQ(value, expected) << name;
        }
        // Track3Data keeps the raw track even when a licence is parsed from it.
        if (row.tracksToRead & MSR_TR_3) {
            EXPECT_EQ(k.Str(msrdisp::Track3Data), row.card.tracks[2]) << "track 3 as the card holds it";
        }
        EXPECT_EQ(k.Str(msrdisp::AccountNumber), row.accountNumber);
        EXPECT_EQ(k.Str(msrdisp::Surname), row.surname);
        // The comparison is between std::string values, because comparing two char pointers would
        // compare addresses.
        if (std::string(row.type) == "AAMVA") {
            for (std::int32_t dispid : {msrdisp::ExpirationDate, msrdisp::FirstName, msrdisp::ServiceCode,
                                        msrdisp::Track1DiscretionaryData, msrdisp::Track2DiscretionaryData}) {
                EXPECT_EQ(k.Str(dispid), "") << "a licence fills no bank field, DISPID " << dispid;
            }
        }
    }
}

struct RetrieveRow {
    const char* name;
    std::int32_t rc;
    const char* value;
};

// RetrieveCardProperty answers exactly the names of CardPropertyList;
// any other name is OPOS_E_ILLEGAL with an empty value. Before the first
// card every name is; a closed device answers OPOS_E_CLOSED.
TEST_F(CardTypesTest, RetrieveCardPropertyAnswersTheListedNamesOnly)
{
    std::string value;
    // Before Open the call fails with OPOS_E_CLOSED and leaves value empty.
    EXPECT_EQ(c.RetrieveCardProperty("AccountNumber", value), OPOS_E_CLOSED);
    EXPECT_EQ(value, "");
    OpenClaimEnable(true);
    // Open, claimed and enabled, but with no card yet delivered, every name is illegal.
    EXPECT_EQ(c.RetrieveCardProperty("AccountNumber", value), OPOS_E_ILLEGAL) << "no card yet";
    EXPECT_EQ(value, "");
    reader->Swipe(Card(0));
    Pump();
    // Names must match exactly: a different case, a trailing space or a comma list is refused. A
    // licence name is refused on a bank card, and so is _AccountMismatch, which is listed only on
    // a card whose tracks disagree.
    const RetrieveRow rows[] = {
        {"AccountNumber", OPOS_SUCCESS, "4111111111111111"},
        {"FirstName", OPOS_SUCCESS, "JOHN"},
        {"MiddleInitial", OPOS_SUCCESS, "Q"},
        {"Suffix", OPOS_SUCCESS, ""},
        {"accountnumber", OPOS_E_ILLEGAL, ""},
        {"AccountNumber ", OPOS_E_ILLEGAL, ""},
        {"AccountNumber,Title", OPOS_E_ILLEGAL, ""},
        {"LicenseNumber", OPOS_E_ILLEGAL, ""},
        {"_AccountMismatch", OPOS_E_ILLEGAL, ""},
        {"", OPOS_E_ILLEGAL, ""},
    };
    for (const RetrieveRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(c.RetrieveCardProperty(row.name, value), row.rc);
        EXPECT_EQ(value, row.value);
    }
    ASSERT_EQ(c.Call(msrdisp::Close), 0);
    // Close makes the call fail with OPOS_E_CLOSED again, even though a card was read before it.
    EXPECT_EQ(c.RetrieveCardProperty("AccountNumber", value), OPOS_E_CLOSED);
    EXPECT_EQ(value, "");
}

// The card's type and properties are data properties: each delivered card
// replaces them, Close clears them, and CardTypeList is set by Open.
TEST_F(CardTypesTest, ClearedWithTheOtherDataProperties)
{
    // CardTypeList is empty until Open fills it in.
    EXPECT_EQ(c.Str(msrdisp::CardTypeList), "") << "closed";
    OpenClaimEnable(true);
    EXPECT_EQ(c.Str(msrdisp::CardTypeList), "BANK,AAMVA");
    EXPECT_EQ(c.Str(msrdisp::CardType), "");
    reader->Swipe(Card(0));
    Pump();
    ASSERT_EQ(c.Str(msrdisp::CardType), "BANK");
    // Each delivered card turns DataEventEnabled off, so it is set again before the next swipe can
    // be delivered.
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    reader->Swipe(kUnknown);
    Pump();
    // An unrecognised card replaces the earlier BANK type rather than leaving it in place.
    EXPECT_EQ(c.Str(msrdisp::CardType), "");
    EXPECT_EQ(c.Str(msrdisp::CardPropertyList), "");
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    reader->Swipe(Card(0));
    Pump();
    ASSERT_EQ(c.Str(msrdisp::CardType), "BANK");
    ASSERT_EQ(c.Call(msrdisp::Close), 0);
    // Close empties all three properties.
    EXPECT_EQ(c.Str(msrdisp::CardType), "");
    EXPECT_EQ(c.Str(msrdisp::CardPropertyList), "");
    EXPECT_EQ(c.Str(msrdisp::CardTypeList), "");
    ASSERT_EQ(c.Open(), 0);
    // Reopening brings back CardTypeList but not the last card's type.
    EXPECT_EQ(c.Str(msrdisp::CardType), "");
    EXPECT_EQ(c.Str(msrdisp::CardTypeList), "BANK,AAMVA");
}

// pValue must come by reference (that is where the value goes); Name by
// value or by reference.
TEST_F(CardTypesTest, RetrieveCardPropertyArguments)
{
    OpenClaimEnable(true);
    reader->Swipe(Card(0));
    Pump();
    com::OleString name = com::OleFromNarrow("Surname");
    com::OleString out;
    com::Variant r;
    const auto invoke = [&](std::vector<com::Variant> args) {
        // Calls through the dispatch interface directly, bypassing Ctl, so the exact variant types
        // of the arguments reach the control.
        return control->Invoke(msrdisp::RetrieveCardProperty, com::InvokeKind::Method, args, &r);
    };
    // Both arguments are passed as by-reference BSTRs; the return value is the OPOS result and the
    // text lands in out.
    EXPECT_EQ(invoke({com::Variant::RefBstr(&name), com::Variant::RefBstr(&out)}), com::S_OK);
    EXPECT_EQ(r.i4(), OPOS_SUCCESS);
    EXPECT_EQ(com::NarrowFromOle(out), "PUBLIC");
    // pValue passed by value is refused, because the control would have nowhere to write the
    // result.
    EXPECT_EQ(invoke({com::Variant::FromNarrow("Surname"), com::Variant::FromNarrow("")}), com::DISP_E_TYPEMISMATCH);
    // A Name that is not a string is refused.
    EXPECT_EQ(invoke({com::Variant::FromI4(1), com::Variant::RefBstr(&out)}), com::DISP_E_TYPEMISMATCH);
    // A by-reference BSTR with a null pointer is refused as well.
    EXPECT_EQ(invoke({com::Variant::FromNarrow("Surname"), com::Variant::RefBstr(nullptr)}), com::DISP_E_TYPEMISMATCH);
    // With only one argument, the count is wrong before any type is checked.
    EXPECT_EQ(invoke({com::Variant::FromNarrow("Surname")}), com::DISP_E_BADPARAMCOUNT);
}

// Tracks that carry two accounts are said on stderr with the device's name
// and without either number; one card's tracks are not.
TEST_F(CardTypesTest, TwoAccountsAreSaidOnStderr)
{
    OpenClaimEnable(true);
    ::testing::internal::CaptureStderr();
    reader->Swipe(kTwoAccounts);
    Pump();
    // The two-accounts card turned DataEventEnabled off when it was delivered, so it is enabled
    // again before the ordinary card is swiped.
    ASSERT_EQ(c.PutBool(msrdisp::DataEventEnabled, true), 0);
    reader->Swipe(Card(0));
    Pump();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("(") + opos::kDefaultLogicalName +
                        "): the card just delivered: track 1 and "
                        "track 2 carry different account numbers"),
              std::string::npos)
        << said;
    // Neither account number appears, not even its first four digits.
    EXPECT_EQ(said.find("4111"), std::string::npos) << said;
    EXPECT_EQ(said.find("5555"), std::string::npos) << said;
    EXPECT_EQ(said.find("account"), said.rfind("account")) << "said once, for the one card: " << said;
}

}  // namespace
}  // namespace opostest
