// The OPOS MSR control object's dispatch interface: each DISPID to its
// property (msr_properties) or method (msr_methods), with the argument checks
// of automation.
#include "control/msr_control_impl.h"

#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

namespace opos {

namespace {

// Reads an I4 argument that may also come by reference.
bool ArgI4(const Variant& v, std::int32_t& out)
{
    if (IsNumber(v)) {
        out = ToI4(v);
        return true;
    }
    if (v.is(com::VarType::ByRefI4) && v.refI4()) {
        out = *v.refI4();
        return true;
    }
    return false;
}

}  // namespace

MsrControl::MsrControl() : impl_(std::make_unique<Impl>()) {}

MsrControl::~MsrControl() = default;

void MsrControl::Advise(com::IEventSink* sink)
{
    std::lock_guard lock(impl_->mutex);
    impl_->sink = sink;
}

void MsrControl::SetDeviceLookup(DeviceLookup lookup)
{
    std::lock_guard lock(impl_->mutex);
    impl_->lookup = std::move(lookup);
}

std::string MsrControl::ErrorReason() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->p.errorReason;
}

void MsrControl::WaitForDeviceThreads() { DeviceThread::WaitAllIdle(); }

com::HResult MsrControl::Invoke(std::int32_t dispid, com::InvokeKind kind, std::span<const com::Variant> args,
                                com::Variant* result)
{
    Impl& c = *impl_;
    // Each call is one step under the control's lock, against what the
    // device thread queues meanwhile.
    std::unique_lock lock(c.mutex);
    auto answer = [&](std::int32_t rc) {
        c.p.resultCode = rc;
        c.p.resultCodeExtended = 0;
        if (result) {
            *result = Variant::FromI4(rc);
        }
        return com::S_OK;
    };

    if (kind == com::InvokeKind::PropertyGet) {
        return GetProperty(c, dispid, args, result);
    }
    if (kind == com::InvokeKind::PropertyPut) {
        return PutProperty(c, dispid, args, result);
    }
    if (kind != com::InvokeKind::Method) {
        return com::DISP_E_MEMBERNOTFOUND;
    }
    auto needArgs = [&](std::size_t n) { return args.size() == n; };
    std::int32_t n = 0;
    switch (dispid) {
    case msrdisp::Open:
        if (!needArgs(1)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        if (!args[0].is(com::VarType::Bstr)) {
            return com::DISP_E_TYPEMISMATCH;
        }
        return answer(c.Open(com::NarrowFromOle(args[0].bstr())));
    case msrdisp::Close:
        if (!needArgs(0)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        return answer(c.CloseDevice());
    case msrdisp::ClaimDevice:
        if (!needArgs(1)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        if (!ArgI4(args[0], n)) {
            return com::DISP_E_TYPEMISMATCH;
        }
        return answer(c.Claim(n));
    case msrdisp::ReleaseDevice:
        if (!needArgs(0)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        return answer(c.Release());
    case msrdisp::ClearInput:
        if (!needArgs(0)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        return answer(c.ClearInput());
    case msrdisp::CheckHealth:
        if (!needArgs(1)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        if (!ArgI4(args[0], n)) {
            return com::DISP_E_TYPEMISMATCH;
        }
        return answer(c.CheckHealth(n));
    case msrdisp::DirectIO: {
        if (!needArgs(3)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        std::int32_t data = 0;
        const bool textIn = args[2].is(com::VarType::Bstr) || args[2].is(com::VarType::ByRefBstr);
        if (!ArgI4(args[0], n) || !ArgI4(args[1], data) || !textIn) {
            return com::DISP_E_TYPEMISMATCH;
        }
        std::string text = com::NarrowFromOle(args[2].refBstr() ? *args[2].refBstr() : args[2].bstr());
        const std::int32_t rc = c.DirectIO(n, data, text);
        if (std::int32_t* out = args[1].refI4()) {
            *out = data;
        }
        if (com::OleString* out = args[2].refBstr()) {
            *out = com::OleFromNarrow(text);
        }
        return answer(rc);
    }
    case msrdisp::RetrieveCardProperty: {
        // Name by value or by reference; pValue only by reference, where
        // the value goes.
        if (!needArgs(2)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        const com::OleString* name = args[0].refBstr() ? args[0].refBstr() : &args[0].bstr();
        com::OleString* value = args[1].refBstr();
        if ((!args[0].is(com::VarType::Bstr) && !args[0].refBstr()) || value == nullptr) {
            return com::DISP_E_TYPEMISMATCH;
        }
        std::string text;
        const std::int32_t rc = c.RetrieveCardProperty(com::NarrowFromOle(*name), text);
        *value = com::OleFromNarrow(text);
        return answer(rc);
    }
    case msrdisp::ResetStatistics:
    case msrdisp::UpdateStatistics: {
        if (!needArgs(1)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        const com::OleString* names = args[0].refBstr() ? args[0].refBstr() : &args[0].bstr();
        if (!args[0].is(com::VarType::Bstr) && !args[0].refBstr()) {
            return com::DISP_E_TYPEMISMATCH;
        }
        const std::string text = com::NarrowFromOle(*names);
        return answer(dispid == msrdisp::ResetStatistics ? c.ResetStatistics(text) : c.UpdateStatistics(text));
    }
    case msrdisp::RetrieveStatistics: {
        // The names go in and the document comes out in the same string,
        // which is therefore by reference.
        if (!needArgs(1)) {
            return com::DISP_E_BADPARAMCOUNT;
        }
        com::OleString* buffer = args[0].refBstr();
        if (buffer == nullptr) {
            return com::DISP_E_TYPEMISMATCH;
        }
        std::string xml;
        const std::int32_t rc = c.RetrieveStatistics(com::NarrowFromOle(*buffer), xml);
        if (rc == OPOS_SUCCESS) {
            *buffer = com::OleFromNarrow(xml);
        }
        return answer(rc);
    }
    default:
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace opos
