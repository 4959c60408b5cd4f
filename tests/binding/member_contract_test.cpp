// The member list (STRIVO_MSR_MEMBERS), the msrdisp constants made from it
// and the stand-in's names against the written-out table of
// member_contract.h, in both directions: a member missing on either side, a
// wrong number, kind, type or access, or a doubled number fails with the
// member's name.
#include "binding/member_contract.h"

#include "strivo/msr/msr_dispids.h"
#include "support/stand_in_msr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using msrcontract::Member;

// The member list as the constants give it: each member's constant, and its
// kind, type and access as the list says.
std::vector<Member> Listed()
{
    using namespace msrcontract;
    constexpr Type kTypeBool = Bool;
    constexpr Type kTypeI4 = I4;
    constexpr Type kTypeString = String;
    constexpr Access kAccessReadOnly = ReadOnly;
    constexpr Access kAccessReadWrite = ReadWrite;
#define LISTED_PROPERTY(name, dispid, type, access) {#name, msrdisp::name, Property, kType##type, kAccess##access},
#define LISTED_METHOD(name, dispid) {#name, msrdisp::name, Method},
#define LISTED_EVENT(name, dispid) {#name, msrdisp::name, Event},
    return {STRIVO_MSR_MEMBERS(LISTED_PROPERTY, LISTED_METHOD, LISTED_EVENT)};
#undef LISTED_PROPERTY
#undef LISTED_METHOD
#undef LISTED_EVENT
}

const Member* FindIn(const std::vector<Member>& members, std::string_view name)
{
    for (const Member& m : members) {
        if (name == m.name) {
            return &m;
        }
    }
    return nullptr;
}

// Every listed member is in the table with the same number, kind, type and
// access, and every member of the table is listed.
TEST(MemberContract, ListAndTableHoldTheSameMembers)
{
    const std::vector<Member> listed = Listed();
    for (const Member& got : listed) {
        SCOPED_TRACE(got.name);
        const Member* want = msrcontract::Find(got.name);
        if (want == nullptr) {
            ADD_FAILURE() << got.name << " is in the member list but not in the table";
            continue;
        }
        EXPECT_EQ(got.dispid, want->dispid) << "DISPID of " << got.name;
        EXPECT_EQ(got.kind, want->kind) << "kind of " << got.name;
        EXPECT_EQ(got.type, want->type) << "type of " << got.name;
        EXPECT_EQ(got.access, want->access) << "access of " << got.name;
    }
    for (const Member& want : msrcontract::kMembers) {
        EXPECT_NE(FindIn(listed, want.name), nullptr) << want.name << " is in the table but not in the member list";
    }
}

// Within the table no name or number comes twice, so a number taken twice in
// the list cannot agree with it.
TEST(MemberContract, TableNamesAndNumbersAreUnique)
{
    std::set<std::string> names;
    std::set<std::int32_t> numbers;
    for (const Member& m : msrcontract::kMembers) {
        EXPECT_TRUE(names.insert(m.name).second) << m.name << " comes twice";
        EXPECT_TRUE(numbers.insert(m.dispid).second) << m.name << " has the number " << m.dispid << " of another";
    }
}

// The stand-in names each member by its number, knows no other names, and
// names an unknown number by the number.
TEST(MemberContract, StandInNamesMatchTheTable)
{
    for (const Member& want : msrcontract::kMembers) {
        EXPECT_EQ(testsupport::DispidName(want.dispid), want.name) << "DISPID " << want.dispid;
    }
    for (const testsupport::NamedDispid& got : testsupport::DispidNames()) {
        const Member* want = msrcontract::Find(got.name);
        if (want == nullptr) {
            ADD_FAILURE() << "the stand-in names " << got.name << ", which the table does not have";
            continue;
        }
        EXPECT_EQ(got.dispid, want->dispid) << "the stand-in's DISPID of " << got.name;
    }
    EXPECT_EQ(testsupport::DispidNames().size(), std::size(msrcontract::kMembers));
    EXPECT_EQ(testsupport::DispidName(999), "#999");
}

}  // namespace
