// The Reader: each call is one dispatch call on the MSR control object, with
// the control's UTF-16 strings turned into UTF-8 text or bytes, and the
// control's events handed to the program's callbacks.
#include "strivo/msr/reader.h"

#include "control/msr_control.h"
#include "facade/device_source_impl.h"
#include "facade/event_count.h"
#include "strivo/com/variant.h"
#include "strivo/msr/control_class.h"
#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

#include <algorithm>
#include <mutex>

namespace strivo::msr {

namespace {

using com::Variant;

std::array<std::int32_t, 4> UnpackTrackErrors(std::int32_t extended)
{
    std::array<std::int32_t, 4> codes{};
    const auto packed = static_cast<std::uint32_t>(extended);
    for (std::size_t t = 0; t < 4; ++t) {
        codes[t] = static_cast<std::int32_t>((packed >> (8 * t)) & 0xFF);
    }
    return codes;
}

}  // namespace

// Internal to the library, like everything not marked for export (a member
// class of an exported class would be exported with it).
struct __attribute__((visibility("hidden"))) Reader::Impl final : com::IEventSink {
    opos::MsrControl control;
    std::function<void(const DataEvent&)> onData;
    std::function<void(ErrorEvent&)> onError;
    std::function<void(const StatusUpdateEvent&)> onStatus;
    std::function<void(DirectIOEvent&)> onDirectIO;

    Variant Get(std::int32_t dispid) const
    {
        Variant v;
        const_cast<opos::MsrControl&>(control).Invoke(dispid, com::InvokeKind::PropertyGet, {}, &v);
        return v;
    }
    bool GetBool(std::int32_t dispid) const { return Get(dispid).boolean(); }
    std::int32_t GetI4(std::int32_t dispid) const { return Get(dispid).i4(); }
    std::string GetText(std::int32_t dispid) const { return com::NarrowFromOle(Get(dispid).bstr()); }

    Result Outcome() { return Result{GetI4(msrdisp::ResultCode), GetI4(msrdisp::ResultCodeExtended)}; }
    Result Put(std::int32_t dispid, const Variant& arg)
    {
        control.Invoke(dispid, com::InvokeKind::PropertyPut, std::span<const Variant>(&arg, 1), nullptr);
        return Outcome();
    }
    Result PutBool(std::int32_t dispid, bool value) { return Put(dispid, Variant::FromBool(value)); }
    Result PutI4(std::int32_t dispid, std::int32_t value) { return Put(dispid, Variant::FromI4(value)); }
    Result Call(std::int32_t dispid, std::span<const Variant> args)
    {
        Variant rc;
        if (!com::Succeeded(control.Invoke(dispid, com::InvokeKind::Method, args, &rc))) {
            return Result{OPOS_E_FAILURE, 0};
        }
        return Outcome();
    }

    void Invoke(std::int32_t dispid, std::span<Variant> args) override
    {
        CountEvent();
        switch (dispid) {
        case msrdisp::DataEvent:
            if (onData && args.size() == 1) {
                DataEvent e;
                e.status = args[0].i4();
                for (std::size_t t = 0; t < 4; ++t) {
                    e.lengths[t] = static_cast<std::int32_t>((static_cast<std::uint32_t>(e.status) >> (8 * t)) & 0xFF);
                }
                onData(e);
            }
            break;
        case msrdisp::ErrorEvent:
            if (onError && args.size() == 4 && args[3].refI4()) {
                ErrorEvent e;
                e.resultCode = args[0].i4();
                e.resultCodeExtended = args[1].i4();
                e.locus = args[2].i4();
                if (e.resultCode == OPOS_E_EXTENDED) {
                    e.trackErrors = UnpackTrackErrors(e.resultCodeExtended);
                }
                e.response = static_cast<ErrorResponse>(*args[3].refI4());
                e.reason = control.ErrorReason();
                onError(e);
                *args[3].refI4() = static_cast<std::int32_t>(e.response);
            }
            break;
        case msrdisp::StatusUpdateEvent:
            if (onStatus && args.size() == 1) {
                onStatus(StatusUpdateEvent{args[0].i4()});
            }
            break;
        case msrdisp::DirectIOEvent:
            if (onDirectIO && args.size() == 3 && args[1].refI4() && args[2].refBstr()) {
                DirectIOEvent e{args[0].i4(), *args[1].refI4(), com::NarrowFromOle(*args[2].refBstr())};
                onDirectIO(e);
                *args[1].refI4() = e.data;
                *args[2].refBstr() = com::OleFromNarrow(e.text);
            }
            break;
        default:
            break;
        }
    }
};

const char* LibraryVersion() { return STRIVO_MSR_VERSION; }

std::string ResultCodeName(std::int32_t code)
{
    static const char* const names[] = {
        "OPOS_E_CLOSED",  "OPOS_E_CLAIMED",    "OPOS_E_NOTCLAIMED", "OPOS_E_NOSERVICE", "OPOS_E_DISABLED",
        "OPOS_E_ILLEGAL", "OPOS_E_NOHARDWARE", "OPOS_E_OFFLINE",    "OPOS_E_NOEXIST",   "OPOS_E_EXISTS",
        "OPOS_E_FAILURE", "OPOS_E_TIMEOUT",    "OPOS_E_BUSY",       "OPOS_E_EXTENDED",
    };
    if (code == OPOS_SUCCESS) {
        return "OPOS_SUCCESS";
    }
    if (code >= OPOS_E_CLOSED && code <= OPOS_E_EXTENDED) {
        return names[code - OPOS_E_CLOSED];
    }
    return std::to_string(code);
}

std::string TrackErrorName(std::int32_t code)
{
    switch (code) {
    case OPOS_SUCCESS:
        return "OPOS_SUCCESS";
    case OPOS_EMSR_START:
        return "OPOS_EMSR_START";
    case OPOS_EMSR_END:
        return "OPOS_EMSR_END";
    case OPOS_EMSR_PARITY:
        return "OPOS_EMSR_PARITY";
    case OPOS_EMSR_LRC:
        return "OPOS_EMSR_LRC";
    case OPOS_E_FAILURE:
        return "OPOS_E_FAILURE";
    default:
        return std::to_string(code);
    }
}

Reader::Reader(DeviceSource source) : impl_(std::make_unique<Impl>())
{
    // The built-in services are what Open starts; registering them is
    // idempotent, once per process is enough.
    static std::once_flag registered;
    std::call_once(registered, [] { opos::RegisterBuiltInServices(); });
    impl_->control.Advise(impl_.get());
    if (auto lookup = source.impl().Lookup()) {
        impl_->control.SetDeviceLookup(std::move(lookup));
    }
}

Reader::~Reader() { impl_->control.Advise(nullptr); }

void Reader::OnData(std::function<void(const DataEvent&)> callback) { impl_->onData = std::move(callback); }
void Reader::OnError(std::function<void(ErrorEvent&)> callback) { impl_->onError = std::move(callback); }
void Reader::OnStatusUpdate(std::function<void(const StatusUpdateEvent&)> callback)
{
    impl_->onStatus = std::move(callback);
}
void Reader::OnDirectIO(std::function<void(DirectIOEvent&)> callback) { impl_->onDirectIO = std::move(callback); }

Result Reader::Open(const std::string& logicalName)
{
    const Variant arg = Variant::FromNarrow(logicalName);
    return impl_->Call(msrdisp::Open, std::span<const Variant>(&arg, 1));
}

Result Reader::Claim(std::int32_t timeoutMs)
{
    const Variant arg = Variant::FromI4(timeoutMs);
    return impl_->Call(msrdisp::ClaimDevice, std::span<const Variant>(&arg, 1));
}

Result Reader::Release() { return impl_->Call(msrdisp::ReleaseDevice, {}); }
Result Reader::Close() { return impl_->Call(msrdisp::Close, {}); }
Result Reader::ClearInput() { return impl_->Call(msrdisp::ClearInput, {}); }

Result Reader::CheckHealth(HealthLevel level)
{
    const Variant arg = Variant::FromI4(static_cast<std::int32_t>(level));
    return impl_->Call(msrdisp::CheckHealth, std::span<const Variant>(&arg, 1));
}

Result Reader::DirectIO(std::int32_t command, std::int32_t& data, std::string& text)
{
    com::OleString ole = com::OleFromNarrow(text);
    const std::array<Variant, 3> args = {Variant::FromI4(command), Variant::RefI4(&data), Variant::RefBstr(&ole)};
    const Result r = impl_->Call(msrdisp::DirectIO, args);
    text = com::NarrowFromOle(ole);
    return r;
}

Result Reader::SetDeviceEnabled(bool enabled) { return impl_->PutBool(msrdisp::DeviceEnabled, enabled); }
Result Reader::SetDataEventEnabled(bool enabled) { return impl_->PutBool(msrdisp::DataEventEnabled, enabled); }
Result Reader::SetFreezeEvents(bool frozen) { return impl_->PutBool(msrdisp::FreezeEvents, frozen); }
Result Reader::SetAutoDisable(bool autoDisable) { return impl_->PutBool(msrdisp::AutoDisable, autoDisable); }
Result Reader::SetDecodeData(bool decode) { return impl_->PutBool(msrdisp::DecodeData, decode); }
Result Reader::SetParseDecodeData(bool parse) { return impl_->PutBool(msrdisp::ParseDecodeData, parse); }
Result Reader::SetTransmitSentinels(bool transmit) { return impl_->PutBool(msrdisp::TransmitSentinels, transmit); }
Result Reader::SetTracksToRead(std::int32_t tracks) { return impl_->PutI4(msrdisp::TracksToRead, tracks); }
Result Reader::SetErrorReportingType(ErrorReportingType type)
{
    return impl_->PutI4(msrdisp::ErrorReportingType, static_cast<std::int32_t>(type));
}
Result Reader::SetBinaryConversion(BinaryConversion conversion)
{
    return impl_->PutI4(msrdisp::BinaryConversion, static_cast<std::int32_t>(conversion));
}
Result Reader::SetPowerNotify(PowerNotify notify)
{
    return impl_->PutI4(msrdisp::PowerNotify, static_cast<std::int32_t>(notify));
}

bool Reader::DeviceEnabled() const { return impl_->GetBool(msrdisp::DeviceEnabled); }
bool Reader::DataEventEnabled() const { return impl_->GetBool(msrdisp::DataEventEnabled); }
bool Reader::FreezeEvents() const { return impl_->GetBool(msrdisp::FreezeEvents); }
bool Reader::AutoDisable() const { return impl_->GetBool(msrdisp::AutoDisable); }
bool Reader::DecodeData() const { return impl_->GetBool(msrdisp::DecodeData); }
bool Reader::ParseDecodeData() const { return impl_->GetBool(msrdisp::ParseDecodeData); }
bool Reader::TransmitSentinels() const { return impl_->GetBool(msrdisp::TransmitSentinels); }
std::int32_t Reader::TracksToRead() const { return impl_->GetI4(msrdisp::TracksToRead); }
ErrorReportingType Reader::GetErrorReportingType() const
{
    return static_cast<ErrorReportingType>(impl_->GetI4(msrdisp::ErrorReportingType));
}
BinaryConversion Reader::GetBinaryConversion() const
{
    return static_cast<BinaryConversion>(impl_->GetI4(msrdisp::BinaryConversion));
}
PowerNotify Reader::GetPowerNotify() const { return static_cast<PowerNotify>(impl_->GetI4(msrdisp::PowerNotify)); }

std::int32_t Reader::State() const { return impl_->GetI4(msrdisp::State); }
bool Reader::Claimed() const { return impl_->GetBool(msrdisp::Claimed); }
std::int32_t Reader::ResultCode() const { return impl_->GetI4(msrdisp::ResultCode); }
std::int32_t Reader::ResultCodeExtended() const { return impl_->GetI4(msrdisp::ResultCodeExtended); }
std::int32_t Reader::DataCount() const { return impl_->GetI4(msrdisp::DataCount); }
std::int32_t Reader::PowerState() const { return impl_->GetI4(msrdisp::PowerState); }

Capabilities Reader::GetCapabilities() const
{
    Capabilities caps;
    caps.iso = impl_->GetBool(msrdisp::CapISO);
    caps.jisOne = impl_->GetBool(msrdisp::CapJISOne);
    caps.jisTwo = impl_->GetBool(msrdisp::CapJISTwo);
    caps.transmitSentinels = impl_->GetBool(msrdisp::CapTransmitSentinels);
    caps.powerReporting = impl_->GetI4(msrdisp::CapPowerReporting);
    return caps;
}

std::string Reader::CheckHealthText() const { return impl_->GetText(msrdisp::CheckHealthText); }
std::string Reader::DeviceControlDescription() const { return impl_->GetText(msrdisp::DeviceControlDescription); }
std::int32_t Reader::DeviceControlVersion() const { return impl_->GetI4(msrdisp::DeviceControlVersion); }
std::string Reader::DeviceServiceDescription() const { return impl_->GetText(msrdisp::DeviceServiceDescription); }
std::int32_t Reader::DeviceServiceVersion() const { return impl_->GetI4(msrdisp::DeviceServiceVersion); }
std::string Reader::PhysicalDeviceDescription() const { return impl_->GetText(msrdisp::PhysicalDeviceDescription); }
std::string Reader::PhysicalDeviceName() const { return impl_->GetText(msrdisp::PhysicalDeviceName); }

std::vector<std::uint8_t> Reader::TrackData(int track) const
{
    static constexpr std::int32_t dispids[] = {msrdisp::Track1Data, msrdisp::Track2Data, msrdisp::Track3Data,
                                               msrdisp::Track4Data};
    if (track < 1 || track > 4) {
        return {};
    }
    // The control's track strings hold one character per byte: decoded
    // text, character codes or the binary conversion's digits.
    const Variant v = impl_->Get(dispids[track - 1]);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(v.bstr().size());
    for (char16_t unit : v.bstr()) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
    }
    return bytes;
}

std::string Reader::AccountNumber() const { return impl_->GetText(msrdisp::AccountNumber); }
std::string Reader::ExpirationDate() const { return impl_->GetText(msrdisp::ExpirationDate); }
std::string Reader::Title() const { return impl_->GetText(msrdisp::Title); }
std::string Reader::FirstName() const { return impl_->GetText(msrdisp::FirstName); }
std::string Reader::MiddleInitial() const { return impl_->GetText(msrdisp::MiddleInitial); }
std::string Reader::Surname() const { return impl_->GetText(msrdisp::Surname); }
std::string Reader::Suffix() const { return impl_->GetText(msrdisp::Suffix); }
std::string Reader::ServiceCode() const { return impl_->GetText(msrdisp::ServiceCode); }
std::string Reader::Track1DiscretionaryData() const { return impl_->GetText(msrdisp::Track1DiscretionaryData); }
std::string Reader::Track2DiscretionaryData() const { return impl_->GetText(msrdisp::Track2DiscretionaryData); }

CardData Reader::Data() const
{
    CardData d;
    for (int t = 1; t <= 4; ++t) {
        d.tracks[static_cast<std::size_t>(t - 1)] = TrackData(t);
    }
    d.accountNumber = AccountNumber();
    d.expirationDate = ExpirationDate();
    d.title = Title();
    d.firstName = FirstName();
    d.middleInitial = MiddleInitial();
    d.surname = Surname();
    d.suffix = Suffix();
    d.serviceCode = ServiceCode();
    d.track1DiscretionaryData = Track1DiscretionaryData();
    d.track2DiscretionaryData = Track2DiscretionaryData();
    return d;
}

std::string Reader::CardType() const { return impl_->GetText(msrdisp::CardType); }

std::vector<std::string> Reader::CardPropertyList() const
{
    const std::string list = impl_->GetText(msrdisp::CardPropertyList);
    std::vector<std::string> names;
    for (std::size_t from = 0; from < list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        names.push_back(list.substr(from, comma - from));
        from = comma + 1;
    }
    return names;
}

std::string Reader::RetrieveCardProperty(const std::string& name)
{
    com::OleString value;
    const std::array<Variant, 2> args = {Variant::FromNarrow(name), Variant::RefBstr(&value)};
    impl_->Call(msrdisp::RetrieveCardProperty, args);
    return com::NarrowFromOle(value);
}

bool Reader::CapStatisticsReporting() const { return impl_->GetBool(msrdisp::CapStatisticsReporting); }
bool Reader::CapUpdateStatistics() const { return impl_->GetBool(msrdisp::CapUpdateStatistics); }

Result Reader::RetrieveStatistics(const std::string& names, std::string& xml)
{
    com::OleString buffer = com::OleFromNarrow(names);
    const Variant arg = Variant::RefBstr(&buffer);
    const Result r = impl_->Call(msrdisp::RetrieveStatistics, std::span<const Variant>(&arg, 1));
    xml = r.ok() ? com::NarrowFromOle(buffer) : std::string();
    return r;
}

Result Reader::ResetStatistics(const std::string& names)
{
    const Variant arg = Variant::FromNarrow(names);
    return impl_->Call(msrdisp::ResetStatistics, std::span<const Variant>(&arg, 1));
}

Result Reader::UpdateStatistics(const std::string& namesAndValues)
{
    const Variant arg = Variant::FromNarrow(namesAndValues);
    return impl_->Call(msrdisp::UpdateStatistics, std::span<const Variant>(&arg, 1));
}

std::array<std::int32_t, 4> Reader::TrackErrors() const
{
    if (ResultCode() != OPOS_E_EXTENDED) {
        return {};
    }
    return UnpackTrackErrors(ResultCodeExtended());
}

}  // namespace strivo::msr
