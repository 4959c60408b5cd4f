// CMSRCO at the dispatch level: each member reaches the control as one call
// with its fixed DISPID, invoke kind and argument types, and takes the
// control's answer apart as its own result type. The control is the
// scriptable stand-in created through the class table.
#include "binding/msr_co.h"

#include "binding/member_contract.h"
#include "strivo/com/class_table.h"
#include "support/stand_in_msr.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using com::InvokeKind;
using com::Variant;
using com::VarType;
using testsupport::RecordedCall;
using testsupport::StandInScript;

enum class ResultType { None, Bool, I4, String };

// What a member gave back, whatever its type.
using Answer = std::variant<std::monostate, bool, std::int32_t, std::string>;

struct MemberRow {
    std::string name;
    std::function<Answer(CMSRCO&)> call;
    std::int32_t dispid;
    InvokeKind kind;
    std::vector<Variant> args;  // what the control must receive, type and value
    ResultType result;
};

const char* const kUnicode = "Zo\u00eb \u00c5ngstr\u00f6m \u6771\u4eac";
const char16_t* const kUnicodeOle = u"Zo\u00eb \u00c5ngstr\u00f6m \u6771\u4eac";

// The DISPID that the table of member_contract.h writes out for a member.
std::int32_t Dispid(std::string_view name) { return msrcontract::Dispid(name); }

ResultType ResultOf(msrcontract::Type type)
{
    switch (type) {
    case msrcontract::Bool:
        return ResultType::Bool;
    case msrcontract::I4:
        return ResultType::I4;
    case msrcontract::String:
        return ResultType::String;
    case msrcontract::NoType:
        break;
    }
    return ResultType::None;
}

// The property rows are made for every property of the member list, the one
// the wrapper's accessors are made from; what each must reach (DISPID, kind,
// argument and result types) comes from the written-out table instead, so
// that a wrong number or type in the list or the wrapper shows up here. A
// property the table lacks expects DISPID -1 and fails.
MemberRow GetRow(const char* name, std::function<Answer(CMSRCO&)> get)
{
    const msrcontract::Member* m = msrcontract::Find(name);
    return {std::string("Get") + name,
            std::move(get),
            Dispid(name),
            InvokeKind::PropertyGet,
            {},
            m != nullptr ? ResultOf(m->type) : ResultType::None};
}

// The values each put passes: both booleans; for numbers, small and extreme
// ones.
std::vector<bool> PutValues(bool) { return {true, false}; }
std::vector<std::int32_t> PutValues(std::int32_t) { return {0, 1, 2, 15, -1, 0x7FFFFFFF}; }

std::string ValueText(bool value) { return value ? "true" : "false"; }
std::string ValueText(std::int32_t value) { return std::to_string(value); }

// The argument a put of value must pass in the table's type of the property.
template <typename T>
Variant PutArgument(const msrcontract::Member* m, T value)
{
    if (m != nullptr && m->type == msrcontract::Bool) {
        return Variant::FromRawBool(value ? -1 : 0);
    }
    if (m != nullptr && m->type == msrcontract::I4) {
        return Variant::FromI4(static_cast<std::int32_t>(value));
    }
    return Variant();
}

template <typename T>
void AddPutRows(std::vector<MemberRow>& rows, const char* name, void (CMSRCO::*set)(T))
{
    const msrcontract::Member* m = msrcontract::Find(name);
    for (T value : PutValues(T{})) {
        rows.push_back({std::string("Set") + name + "(" + ValueText(value) + ")",
                        [set, value](CMSRCO& msr) -> Answer {
                            (msr.*set)(value);
                            return {};
                        },
                        Dispid(name),
                        InvokeKind::PropertyPut,
                        {PutArgument(m, value)},
                        ResultType::None});
    }
}

const std::vector<MemberRow>& Members()
{
    static const std::vector<MemberRow> rows = [] {
        using enum ResultType;
        std::vector<MemberRow> r;
        // clang-format off
#define PUT_ROWS_ReadOnly(name)
#define PUT_ROWS_ReadWrite(name) AddPutRows(r, #name, &CMSRCO::Set##name);
#define PROPERTY_ROWS(name, dispid, type, access) \
        r.push_back(GetRow(#name, [](CMSRCO& m) -> Answer { return m.Get##name(); })); \
        PUT_ROWS_##access(name)
        STRIVO_MSR_MEMBERS(PROPERTY_ROWS, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP)
#undef PROPERTY_ROWS
#undef PUT_ROWS_ReadWrite
#undef PUT_ROWS_ReadOnly
        // clang-format on
        const std::vector<MemberRow> methods = {
            {"CheckHealth(3)",
             [](CMSRCO& m) -> Answer { return m.CheckHealth(3); },
             Dispid("CheckHealth"),
             InvokeKind::Method,
             {Variant::FromI4(3)},
             I4},
            {"ClaimDevice(1000)",
             [](CMSRCO& m) -> Answer { return m.ClaimDevice(1000); },
             Dispid("ClaimDevice"),
             InvokeKind::Method,
             {Variant::FromI4(1000)},
             I4},
            {"ClearInput",
             [](CMSRCO& m) -> Answer { return m.ClearInput(); },
             Dispid("ClearInput"),
             InvokeKind::Method,
             {},
             I4},
            {"Close", [](CMSRCO& m) -> Answer { return m.Close(); }, Dispid("Close"), InvokeKind::Method, {}, I4},
            {"Open(unicode)",
             [](CMSRCO& m) -> Answer { return m.Open(kUnicode); },
             Dispid("Open"),
             InvokeKind::Method,
             {Variant::FromBstr(kUnicodeOle)},
             I4},
            {"Open(QuellorUSBMiniMSR)",
             [](CMSRCO& m) -> Answer { return m.Open("QuellorUSBMiniMSR"); },
             Dispid("Open"),
             InvokeKind::Method,
             {Variant::FromBstr(u"QuellorUSBMiniMSR")},
             I4},
            {"ReleaseDevice",
             [](CMSRCO& m) -> Answer { return m.ReleaseDevice(); },
             Dispid("ReleaseDevice"),
             InvokeKind::Method,
             {},
             I4},
        };
        r.insert(r.end(), methods.begin(), methods.end());
        return r;
    }();
    return rows;
}

// Same type and same value (by-reference pointers compared as pointers).
::testing::AssertionResult SameVariant(const Variant& want, const Variant& got)
{
    if (want.type() != got.type()) {
        return ::testing::AssertionFailure()
               << "type " << static_cast<int>(got.type()) << ", want " << static_cast<int>(want.type());
    }
    if (want.i4() != got.i4() || want.rawBool() != got.rawBool() || want.bstr() != got.bstr() ||
        want.refI4() != got.refI4() || want.refBstr() != got.refBstr()) {
        return ::testing::AssertionFailure() << "value differs (i4 " << got.i4() << ", bool " << got.rawBool()
                                             << ", bstr '" << com::NarrowFromOle(got.bstr()) << "')";
    }
    return ::testing::AssertionSuccess();
}

Answer Neutral(ResultType type)
{
    switch (type) {
    case ResultType::None:
        return {};
    case ResultType::Bool:
        return false;
    case ResultType::I4:
        return std::int32_t{0};
    case ResultType::String:
        return std::string{};
    }
    return {};
}

class MsrCoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = testsupport::RegisterStandInMsr();
        control_ = com::ClassTable::Instance().Create(CMSRCO::kClsid);
        ASSERT_NE(control_, nullptr);
        msr_.Attach(control_.get());
    }
    void TearDown() override { testsupport::UnregisterStandInMsr(); }

    // The single call that the member made, or a failure.
    ::testing::AssertionResult OneCall(const MemberRow& row)
    {
        const auto& calls = script_->Calls();
        if (calls.size() != 1) {
            return ::testing::AssertionFailure() << calls.size() << " calls";
        }
        const RecordedCall& c = calls[0];
        if (c.dispid != row.dispid || c.kind != row.kind) {
            return ::testing::AssertionFailure() << "dispid " << c.dispid << " kind " << static_cast<int>(c.kind);
        }
        if (c.args.size() != row.args.size()) {
            return ::testing::AssertionFailure() << c.args.size() << " args";
        }
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            if (auto r = SameVariant(row.args[i], c.args[i]); !r) {
                return r << " in argument " << i;
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<StandInScript> script_;
    std::unique_ptr<com::IDispatch> control_;
    CMSRCO msr_;
};

TEST_F(MsrCoTest, ClsidIsTheMsrControlClass)
{
    EXPECT_STREQ(CMSRCO::kClsid, testsupport::kMsrClsid);
    EXPECT_EQ(msr_.Control(), control_.get());
}

// The wrapper has a get for each property of the table and puts for exactly
// the read-write ones, and no accessor of a property the table lacks.
TEST(MsrCoMembers, AccessorsFollowTheTable)
{
    std::set<std::string> gets;
    std::set<std::string> puts;
    for (const MemberRow& row : Members()) {
        if (row.kind == InvokeKind::PropertyGet) {
            gets.insert(row.name.substr(3));  // after "Get"
        } else if (row.kind == InvokeKind::PropertyPut) {
            puts.insert(row.name.substr(3, row.name.find('(') - 3));  // between "Set" and "("
        }
    }
    std::set<std::string> properties;
    std::set<std::string> writable;
    for (const msrcontract::Member& m : msrcontract::kMembers) {
        if (m.kind == msrcontract::Property) {
            properties.insert(m.name);
            if (m.access == msrcontract::ReadWrite) {
                writable.insert(m.name);
            }
        }
    }
    EXPECT_EQ(gets, properties);
    EXPECT_EQ(puts, writable);
}

// Every member is one call with its DISPID, kind and argument types, and
// returns the control's answer in its own type.
TEST_F(MsrCoTest, EveryMemberIsOneDispatchCall)
{
    for (const MemberRow& row : Members()) {
        SCOPED_TRACE(row.name);
        script_->ClearCalls();
        Answer want;
        switch (row.result) {
        case ResultType::None:
            break;
        case ResultType::Bool:
            script_->SetBool(row.dispid, 1);
            want = true;
            break;
        case ResultType::I4:
            if (row.kind == InvokeKind::Method) {
                script_->SetMethodReturns(row.dispid, 100 + row.dispid);
                want = std::int32_t{100 + row.dispid};
            } else {
                script_->SetI4(row.dispid, -70000 - row.dispid);
                want = std::int32_t{-70000 - row.dispid};
            }
            break;
        case ResultType::String:
            script_->SetString(row.dispid, row.name + " \u00e9");
            want = row.name + " \u00e9";
            break;
        }
        const Answer got = row.call(msr_);
        EXPECT_TRUE(OneCall(row));
        EXPECT_EQ(got, want);
    }
}

// Any nonzero OLE boolean counts as true.
TEST_F(MsrCoTest, BoolGetsTreatAnyNonzeroAsTrue)
{
    struct RawRow {
        std::int16_t raw;
        bool want;
    };
    const RawRow raws[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
    for (const MemberRow& row : Members()) {
        if (row.result != ResultType::Bool) {
            continue;
        }
        for (const RawRow& r : raws) {
            SCOPED_TRACE(row.name + " raw " + std::to_string(r.raw));
            script_->SetBool(row.dispid, r.raw);
            EXPECT_EQ(row.call(msr_), Answer{r.want});
        }
    }
}

// Strings come back as UTF-8 with the same characters, stop at an embedded
// NUL, and an empty string stays empty.
TEST_F(MsrCoTest, StringGetsConvertFromOle)
{
    struct StringRow {
        const char* label;
        std::u16string ole;
        std::string want;
    };
    const StringRow rows[] = {
        {"non-ASCII", kUnicodeOle, kUnicode},
        {"embedded NUL", std::u16string(u"B4111\0tail", 10), "B4111"},
        {"leading NUL", std::u16string(u"\0x", 2), ""},
        {"empty", u"", ""},
        {"surrogate pair", u"\U0001F4B3 card", "\U0001F4B3 card"},
    };
    for (const StringRow& s : rows) {
        SCOPED_TRACE(s.label);
        script_->SetOleString(Dispid("Track1Data"), s.ole);
        EXPECT_EQ(msr_.GetTrack1Data(), s.want);
        script_->SetOleString(Dispid("CheckHealthText"), s.ole);
        EXPECT_EQ(msr_.GetCheckHealthText(), s.want);
    }
}

// A put passes the value as a VT_BOOL / VT_I4 variant whatever the value.
TEST_F(MsrCoTest, PutsPassTheirValueUnchanged)
{
    msr_.SetDeviceEnabled(true);
    msr_.SetDeviceEnabled(false);
    msr_.SetTracksToRead(0);
    msr_.SetTracksToRead(-1);
    msr_.SetPowerNotify(0x7FFFFFFF);
    const auto& calls = script_->Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_TRUE(SameVariant(Variant::FromRawBool(-1), calls[0].args.at(0)));
    EXPECT_TRUE(SameVariant(Variant::FromRawBool(0), calls[1].args.at(0)));
    EXPECT_TRUE(SameVariant(Variant::FromI4(0), calls[2].args.at(0)));
    EXPECT_TRUE(SameVariant(Variant::FromI4(-1), calls[3].args.at(0)));
    EXPECT_TRUE(SameVariant(Variant::FromI4(0x7FFFFFFF), calls[4].args.at(0)));
}

// The wrapper adds nothing: a method's nonzero result comes back as it is,
// apart from what ResultCode reads afterwards, and ResultCode after a put
// reads whatever the control says.
TEST_F(MsrCoTest, ResultsComeBackUnchecked)
{
    script_->SetMethodAnswer(Dispid("Open"), 104, 105);
    EXPECT_EQ(msr_.Open("QuellorUSBMiniMSR"), 104);
    EXPECT_EQ(msr_.GetResultCode(), 105);
    script_->SetPutResult(Dispid("DeviceEnabled"), 101);
    msr_.SetDeviceEnabled(true);
    EXPECT_EQ(msr_.GetResultCode(), 101);
    script_->SetMethodReturns(Dispid("ReleaseDevice"), -5);
    EXPECT_EQ(msr_.ReleaseDevice(), -5);
    EXPECT_EQ(script_->CallsExceptGets().size(), 3u);
}

// A dispatch object whose calls all fail below the OPOS level, though it
// fills in a result anyway.
class FailingControl final : public com::IDispatch {
public:
    int calls = 0;
    com::HResult Invoke(std::int32_t, InvokeKind, std::span<const Variant>, Variant* result) override
    {
        ++calls;
        if (result != nullptr) {
            *result = Variant::FromI4(111);
        }
        return com::E_FAIL;
    }
    void Advise(com::IEventSink*) override {}
};

// With no control, or when a call fails, gets give 0/false/"", while methods
// and ResultCode give OPOS_E_FAILURE: a call that never reached the control
// is not a success.
TEST(MsrCoNoControl, EveryMemberGivesANeutralValueAndMethodsFail)
{
    CMSRCO detached;
    FailingControl failing;
    CMSRCO broken;
    broken.Attach(&failing);
    for (const MemberRow& row : Members()) {
        SCOPED_TRACE(row.name);
        const bool fails = row.kind == InvokeKind::Method || row.dispid == Dispid("ResultCode");
        const Answer expected = fails ? Answer{std::int32_t{111}} : Neutral(row.result);
        EXPECT_EQ(row.call(detached), expected);
        EXPECT_EQ(row.call(broken), expected);
    }
    EXPECT_EQ(failing.calls, static_cast<int>(Members().size()));
    EXPECT_EQ(detached.Control(), nullptr);
}

// A get answered with another type than the property's gives the neutral
// value of the member's type.
TEST_F(MsrCoTest, WrongResultTypeGivesNeutralValue)
{
    script_->SetString(Dispid("State"), "2");    // State is I4
    script_->SetI4(Dispid("DeviceEnabled"), 1);  // DeviceEnabled is BOOL
    script_->SetI4(Dispid("Track1Data"), 7);     // Track1Data is a string
    EXPECT_EQ(msr_.GetState(), 0);
    EXPECT_FALSE(msr_.GetDeviceEnabled());
    EXPECT_EQ(msr_.GetTrack1Data(), "");
}

}  // namespace
