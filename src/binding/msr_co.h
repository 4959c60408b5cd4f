// CMSRCO: the typed wrapper over the hosted OPOS MSR control. Every member is
// exactly one dispatch call on the control with a fixed DISPID, invoke kind
// and argument/result types; the wrapper keeps no state beyond the pointer to
// the control and adds no checking or retrying of its own.
//
// When no control is attached (its creation failed) or a dispatch call fails
// below the level of OPOS result codes (the call itself returns a failure
// HRESULT, or the result has another type than expected), a get returns 0,
// false or "" and a put has no effect. A method, and a read of ResultCode,
// then give OPOS_E_FAILURE (111): a call that never reached the control must
// not be reported as a success. Callers that need to know whether the
// control exists ask Control().
#pragma once

#include "strivo/com/dispatch.h"
#include "strivo/msr/msr_dispids.h"

#include <cstdint>
#include <string>

class CMSRCO {
    // The C++ types of the member list's property types.
    using ValueBool = bool;
    using ValueI4 = std::int32_t;
    using ValueString = std::string;

public:
    static constexpr const char* kClsid = "{CCB90122-B81E-11D2-AB74-0040054C3719}";

    // Binds the wrapper to a control (not owned; null detaches).
    void Attach(com::IDispatch* control) { m_pControl = control; }
    com::IDispatch* Control() const { return m_pControl; }

    // Properties: Get<Name>() for every property of the control's member list
    // (STRIVO_MSR_MEMBERS in strivo/msr/msr_dispids.h) and Set<Name>(value)
    // for each read-write one, in the property's type: bool, std::int32_t or
    // std::string. So AutoDisable gives bool GetAutoDisable() const and
    // void SetAutoDisable(bool value); Track1Data gives
    // std::string GetTrack1Data() const.
#define CMSRCO_SET_ReadOnly(name, type)
#define CMSRCO_SET_ReadWrite(name, type) void Set##name(Value##type value);
#define CMSRCO_PROPERTY(name, dispid, type, access) \
    Value##type Get##name() const;                  \
    CMSRCO_SET_##access(name, type)
    STRIVO_MSR_MEMBERS(CMSRCO_PROPERTY, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP)
#undef CMSRCO_PROPERTY
#undef CMSRCO_SET_ReadWrite
#undef CMSRCO_SET_ReadOnly

    // Methods; each returns the control's OPOS result code.
    std::int32_t CheckHealth(std::int32_t level);
    std::int32_t ClaimDevice(std::int32_t timeout);
    std::int32_t ClearInput();
    std::int32_t Close();
    std::int32_t Open(const std::string& deviceName);
    std::int32_t ReleaseDevice();

private:
    bool GetBool(std::int32_t dispid) const;
    std::int32_t GetI4(std::int32_t dispid) const;
    std::string GetString(std::int32_t dispid) const;
    void PutBool(std::int32_t dispid, bool value);
    void PutI4(std::int32_t dispid, std::int32_t value);
    std::int32_t CallI4(std::int32_t dispid, const com::Variant* args, std::size_t count);

    com::IDispatch* m_pControl = nullptr;
};
