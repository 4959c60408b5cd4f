// The scriptable stand-in for the OPOS MSR control: a dispatch object whose
// answers come from a script shared by every instance created while it is
// registered, and which records each call it receives, also in the
// transcript.
#include "support/stand_in_msr.h"

#include "strivo/com/class_table.h"
#include "strivo/msr/msr_dispids.h"

#include "strivo/msr/opos_constants.h"

#include <utility>

namespace testsupport {

struct StandInScript::State {
    // Current property values by DISPID; ResultCode (22) is among them and is
    // overwritten by every method call and put.
    std::map<std::int32_t, com::Variant> values;
    struct MethodAnswer {
        std::int32_t returned = 0;
        std::int32_t resultCode = 0;
    };
    std::map<std::int32_t, MethodAnswer> methodAnswers;
    std::map<std::int32_t, std::int32_t> putResults;
    bool putStoresValue = true;
    std::function<void(const RecordedCall&)> hook;
    std::vector<RecordedCall> calls;
    Transcript transcript;
    // The connected sink and the object that connected it; the sink goes
    // away with that object.
    com::IEventSink* sink = nullptr;
    const void* sinkOwner = nullptr;
};

namespace {

// Every member of the MSR interface (properties, methods, events), from the
// member list; the events share no number with the properties and methods.
#define STAND_IN_NAME(name, ...) {msrdisp::name, #name},
constexpr NamedDispid kDispidNames[] = {STRIVO_MSR_MEMBERS(STAND_IN_NAME, STAND_IN_NAME, STAND_IN_NAME)};
#undef STAND_IN_NAME

// Each property's type, which is what an unscripted get of it answers; a
// get of anything else answers a number.
struct TypedProperty {
    std::int32_t dispid;
    com::VarType type;
};
constexpr com::VarType kTypeBool = com::VarType::Bool;
constexpr com::VarType kTypeI4 = com::VarType::I4;
constexpr com::VarType kTypeString = com::VarType::Bstr;
#define STAND_IN_TYPE(name, dispid, type, access) {msrdisp::name, kType##type},
constexpr TypedProperty kPropertyTypes[] = {STRIVO_MSR_MEMBERS(STAND_IN_TYPE, STRIVO_MSR_SKIP, STRIVO_MSR_SKIP)};
#undef STAND_IN_TYPE

std::string ArgumentList(const std::vector<com::Variant>& args)
{
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        out += i == 0 ? "" : ", ";
        out += Describe(args[i]);
    }
    return out + ")";
}

// One call as a transcript line.
std::string CallLine(const RecordedCall& call)
{
    const std::string name = DispidName(call.dispid);
    switch (call.kind) {
    case com::InvokeKind::PropertyGet:
        return "get " + name;
    case com::InvokeKind::PropertyPut:
        return "put " + name + " = " + (call.args.size() == 1 ? Describe(call.args[0]) : ArgumentList(call.args));
    case com::InvokeKind::Method:
        return "call " + name + ArgumentList(call.args);
    }
    return "? " + name;
}

// What an unscripted property reads: a value of the property's own type.
com::Variant DefaultValue(std::int32_t dispid)
{
    com::VarType type = kTypeI4;
    for (const TypedProperty& p : kPropertyTypes) {
        if (p.dispid == dispid) {
            type = p.type;
        }
    }
    if (type == kTypeBool) {
        return com::Variant::FromRawBool(0);
    }
    if (type == kTypeString) {
        return com::Variant::FromBstr({});
    }
    return com::Variant::FromI4(0);
}

class StandInMsr final : public com::IDispatch {
public:
    explicit StandInMsr(std::shared_ptr<StandInScript::State> state) : state_(std::move(state)) {}

    ~StandInMsr() override
    {
        if (state_->sinkOwner == this) {
            state_->sink = nullptr;
            state_->sinkOwner = nullptr;
        }
    }

    com::HResult Invoke(std::int32_t dispid, com::InvokeKind kind, std::span<const com::Variant> args,
                        com::Variant* result) override
    {
        RecordedCall call;
        call.dispid = dispid;
        call.kind = kind;
        call.args.assign(args.begin(), args.end());
        state_->calls.push_back(call);
        state_->transcript.Add(CallLine(call));

        // The hook may change the script, fire events or call back into this
        // object; take a copy so it may also replace itself.
        if (auto hook = state_->hook) {
            hook(call);
        }

        switch (kind) {
        case com::InvokeKind::PropertyGet: {
            const auto it = state_->values.find(dispid);
            if (result != nullptr) {
                *result = it != state_->values.end() ? it->second : DefaultValue(dispid);
            }
            return com::S_OK;
        }
        case com::InvokeKind::PropertyPut: {
            if (args.size() != 1) {
                return com::DISP_E_BADPARAMCOUNT;
            }
            if (state_->putStoresValue) {
                state_->values[dispid] = args[0];
            }
            const auto it = state_->putResults.find(dispid);
            SetResultCode(it != state_->putResults.end() ? it->second : 0);
            return com::S_OK;
        }
        case com::InvokeKind::Method: {
            const auto it = state_->methodAnswers.find(dispid);
            StandInScript::State::MethodAnswer answer{0, StandInScript::OtherCode(0)};
            if (it != state_->methodAnswers.end()) {
                answer = it->second;
            }
            SetResultCode(answer.resultCode);
            if (result != nullptr) {
                *result = com::Variant::FromI4(answer.returned);
            }
            return com::S_OK;
        }
        }
        return com::DISP_E_MEMBERNOTFOUND;
    }

    void Advise(com::IEventSink* sink) override
    {
        state_->sink = sink;
        state_->sinkOwner = sink != nullptr ? this : nullptr;
    }

private:
    void SetResultCode(std::int32_t rc) { state_->values[msrdisp::ResultCode] = com::Variant::FromI4(rc); }

    std::shared_ptr<StandInScript::State> state_;
};

}  // namespace

void StandInScript::SetI4(std::int32_t dispid, std::int32_t value)
{
    state->values[dispid] = com::Variant::FromI4(value);
}

void StandInScript::SetBool(std::int32_t dispid, std::int16_t raw)
{
    state->values[dispid] = com::Variant::FromRawBool(raw);
}

void StandInScript::SetString(std::int32_t dispid, const std::string& utf8)
{
    state->values[dispid] = com::Variant::FromNarrow(utf8);
}

void StandInScript::SetOleString(std::int32_t dispid, const com::OleString& value)
{
    state->values[dispid] = com::Variant::FromBstr(value);
}

std::string DispidName(std::int32_t dispid)
{
    for (const NamedDispid& n : kDispidNames) {
        if (n.dispid == dispid) {
            return n.name;
        }
    }
    return "#" + std::to_string(dispid);
}

std::span<const NamedDispid> DispidNames() { return kDispidNames; }

std::string Describe(const com::Variant& value)
{
    switch (value.type()) {
    case com::VarType::Empty:
        return "empty";
    case com::VarType::I4:
        return std::to_string(value.i4());
    case com::VarType::Bool:
        return value.boolean() ? "TRUE" : "FALSE";
    case com::VarType::Bstr:
        return "\"" + com::NarrowFromOle(value.bstr()) + "\"";
    case com::VarType::ByRefI4:
        return value.refI4() != nullptr ? "&" + std::to_string(*value.refI4()) : "&null";
    case com::VarType::ByRefBstr:
        return value.refBstr() != nullptr ? "&\"" + com::NarrowFromOle(*value.refBstr()) + "\"" : "&null";
    case com::VarType::ByRef:
        break;
    }
    return "?";
}

void StandInScript::SetMethodAnswer(std::int32_t dispid, std::int32_t returned, std::int32_t resultCode)
{
    state->methodAnswers[dispid] = {returned, resultCode};
}

void StandInScript::SetMethodReturns(std::int32_t dispid, std::int32_t rc)
{
    SetMethodAnswer(dispid, rc, OtherCode(rc));
}

void StandInScript::SetMethodResultCode(std::int32_t dispid, std::int32_t rc)
{
    SetMethodAnswer(dispid, OtherCode(rc), rc);
}

std::int32_t StandInScript::OtherCode(std::int32_t rc) { return rc == OPOS_SUCCESS ? OPOS_E_FAILURE : OPOS_SUCCESS; }

void StandInScript::SetPutResult(std::int32_t dispid, std::int32_t rc) { state->putResults[dispid] = rc; }
void StandInScript::SetPutStoresValue(bool stores) { state->putStoresValue = stores; }

void StandInScript::SetHook(std::function<void(const RecordedCall&)> hook) { state->hook = std::move(hook); }

const std::vector<RecordedCall>& StandInScript::Calls() const { return state->calls; }

std::vector<RecordedCall> StandInScript::CallsExceptGets() const
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& call : state->calls) {
        if (call.kind != com::InvokeKind::PropertyGet) {
            out.push_back(call);
        }
    }
    return out;
}

void StandInScript::ClearCalls() { state->calls.clear(); }

Transcript& StandInScript::transcript() { return state->transcript; }

bool StandInScript::Fire(std::int32_t dispid, std::vector<com::Variant> args)
{
    com::IEventSink* sink = state->sink;
    if (sink == nullptr) {
        return false;
    }
    const std::string name = DispidName(dispid);
    state->transcript.Add("event " + name + ArgumentList(args));
    sink->Invoke(dispid, std::span<com::Variant>(args));
    // What the handler left behind the by-reference arguments.
    std::string byRef;
    for (const com::Variant& arg : args) {
        if ((static_cast<std::uint16_t>(arg.type()) & static_cast<std::uint16_t>(com::VarType::ByRef)) != 0) {
            byRef += (byRef.empty() ? "" : ", ") + Describe(arg);
        }
    }
    if (!byRef.empty()) {
        state->transcript.Add("end " + name + ": " + byRef);
    }
    return true;
}

bool StandInScript::Advised() const { return state->sink != nullptr; }

std::shared_ptr<StandInScript> RegisterStandInMsr()
{
    auto script = std::make_shared<StandInScript>();
    script->state = std::make_shared<StandInScript::State>();
    std::shared_ptr<StandInScript::State> state = script->state;
    com::ClassTable::Instance().Register(
        kMsrClsid, [state]() -> std::unique_ptr<com::IDispatch> { return std::make_unique<StandInMsr>(state); });
    return script;
}

void UnregisterStandInMsr() { com::ClassTable::Instance().Unregister(kMsrClsid); }

}  // namespace testsupport
