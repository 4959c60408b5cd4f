// CMSRCO members: one dispatch call each, through a handful of helpers that
// build the call for a given DISPID and take the result apart.
#include "binding/msr_co.h"

#include "strivo/msr/opos_constants.h"

#include <span>

using com::InvokeKind;
using com::Variant;
using com::VarType;

namespace {

// One dispatch call; false when there is no control or the call failed
// below the level of OPOS results.
bool Call(com::IDispatch* control, std::int32_t dispid, InvokeKind kind, std::span<const Variant> args, Variant* result)
{
    if (control == nullptr) {
        return false;
    }
    return com::Succeeded(control->Invoke(dispid, kind, args, result));
}

}  // namespace

bool CMSRCO::GetBool(std::int32_t dispid) const
{
    Variant result;
    if (!Call(m_pControl, dispid, InvokeKind::PropertyGet, {}, &result)) {
        return false;
    }
    return result.boolean();
}

std::int32_t CMSRCO::GetI4(std::int32_t dispid) const
{
    // A ResultCode that never came from the control must not read as a
    // success.
    const std::int32_t onFailure = dispid == msrdisp::ResultCode ? OPOS_E_FAILURE : 0;
    Variant result;
    if (!Call(m_pControl, dispid, InvokeKind::PropertyGet, {}, &result) || !result.is(VarType::I4)) {
        return onFailure;
    }
    return result.i4();
}

std::string CMSRCO::GetString(std::int32_t dispid) const
{
    Variant result;
    if (!Call(m_pControl, dispid, InvokeKind::PropertyGet, {}, &result) || !result.is(VarType::Bstr)) {
        return {};
    }
    return com::NarrowFromOle(result.bstr());
}

void CMSRCO::PutBool(std::int32_t dispid, bool value)
{
    const Variant arg = Variant::FromBool(value);
    Call(m_pControl, dispid, InvokeKind::PropertyPut, {&arg, 1}, nullptr);
}

void CMSRCO::PutI4(std::int32_t dispid, std::int32_t value)
{
    const Variant arg = Variant::FromI4(value);
    Call(m_pControl, dispid, InvokeKind::PropertyPut, {&arg, 1}, nullptr);
}

std::int32_t CMSRCO::CallI4(std::int32_t dispid, const Variant* args, std::size_t count)
{
    Variant result;
    if (!Call(m_pControl, dispid, InvokeKind::Method, {args, count}, &result) || !result.is(VarType::I4)) {
        return OPOS_E_FAILURE;
    }
    return result.i4();
}

// Properties: the accessors of every property of the member list, each one
// dispatch call through the helper of the property's type.
#define CMSRCO_SET_ReadOnly(name, type)
#define CMSRCO_SET_ReadWrite(name, type) \
    void CMSRCO::Set##name(Value##type value) { Put##type(msrdisp::name, value); }
#define CMSRCO_PROPERTY(name, dispid, type, access)                                    \
    CMSRCO::Value##type CMSRCO::Get##name() const { return Get##type(msrdisp::name); } \
    CMSRCO_SET_##access(name, type)
STRIVO_MSR_MEMBERS(CMSRCO_PROPERTY, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP)
#undef CMSRCO_PROPERTY
#undef CMSRCO_SET_ReadWrite
#undef CMSRCO_SET_ReadOnly

// Methods.
std::int32_t CMSRCO::CheckHealth(std::int32_t level)
{
    const Variant arg = Variant::FromI4(level);
    return CallI4(msrdisp::CheckHealth, &arg, 1);
}

std::int32_t CMSRCO::ClaimDevice(std::int32_t timeout)
{
    const Variant arg = Variant::FromI4(timeout);
    return CallI4(msrdisp::ClaimDevice, &arg, 1);
}

std::int32_t CMSRCO::ClearInput() { return CallI4(msrdisp::ClearInput, nullptr, 0); }
std::int32_t CMSRCO::Close() { return CallI4(msrdisp::Close, nullptr, 0); }

std::int32_t CMSRCO::Open(const std::string& deviceName)
{
    // The OLE string lives for the duration of the call only.
    const Variant arg = Variant::FromNarrow(deviceName);
    return CallI4(msrdisp::Open, &arg, 1);
}

std::int32_t CMSRCO::ReleaseDevice() { return CallI4(msrdisp::ReleaseDevice, nullptr, 0); }
