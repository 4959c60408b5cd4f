#include "strivo-swipe/event_lines.h"

#include "strivo-swipe/account_mask.h"
#include "strivo-swipe/json_line.h"
#include "strivo/msr/opos_constants.h"

#include <array>
#include <optional>

namespace swipe {

namespace msr = strivo::msr;

namespace {

// One character of undecoded data, as the codes of a track stand for them:
// track 1 codes 0x00-0x3F are ' '..'_', the other tracks' 0x00-0x0F '0'..'?'.
char CharacterOfCode(int track, std::uint8_t code) { return static_cast<char>(code + (track == 1 ? 0x20 : 0x30)); }

// The data cut into the units that each stand for one character (a byte of
// text, a code's hex pair, its nibble pair or decimal triple), with the
// characters they stand for, so that a hidden character hides its unit.
struct Units {
    std::vector<std::string> units;
    std::string characters;
};

Units CutIntoUnits(int track, const std::vector<std::uint8_t>& bytes, TrackForm form)
{
    static constexpr char kHex[] = "0123456789abcdef";
    Units u;
    const auto plain = [&] {
        u = {};
        for (std::uint8_t b : bytes) {
            u.units.emplace_back(1, static_cast<char>(b));
            u.characters += static_cast<char>(b);
        }
        return u;
    };
    if (form.decoded) {
        return plain();
    }
    std::size_t width = 1;
    if (form.conversion == msr::BinaryConversion::Nibble) {
        width = 2;
    } else if (form.conversion == msr::BinaryConversion::Decimal) {
        width = 3;
    }
    if (width == 1) {
        for (std::uint8_t code : bytes) {
            u.units.push_back({kHex[code >> 4], kHex[code & 0xF]});
            u.characters += CharacterOfCode(track, code);
        }
        return u;
    }
    // Nibble text is two characters '0'..'?' a code, decimal text three
    // digits; text not of that form is taken as it stands.
    if (bytes.size() % width != 0) {
        return plain();
    }
    for (std::size_t i = 0; i < bytes.size(); i += width) {
        unsigned code = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const unsigned ch = bytes[i + k];
            const unsigned top = width == 2 ? '?' : '9';
            if (ch < '0' || ch > top) {
                return plain();
            }
            code = width == 2 ? code * 16 + (ch - '0') : code * 10 + (ch - '0');
        }
        if (code > 0xFF) {
            return plain();
        }
        u.units.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                             bytes.begin() + static_cast<std::ptrdiff_t>(i + width));
        u.characters += CharacterOfCode(track, static_cast<std::uint8_t>(code));
    }
    return u;
}

bool Hex(TrackForm form) { return !form.decoded && form.conversion == msr::BinaryConversion::None; }

// The OPOS name of a code, or nothing when it has none.
std::optional<std::string> NameOf(std::int32_t code, std::string (*names)(std::int32_t))
{
    std::string name = names(code);
    if (name == std::to_string(code)) {
        return std::nullopt;
    }
    return name;
}

std::string LocusNameOf(std::int32_t code)
{
    switch (code) {
    case OPOS_EL_OUTPUT:
        return "OPOS_EL_OUTPUT";
    case OPOS_EL_INPUT:
        return "OPOS_EL_INPUT";
    case OPOS_EL_INPUT_DATA:
        return "OPOS_EL_INPUT_DATA";
    default:
        return std::to_string(code);
    }
}

std::string StatusNameOf(std::int32_t code)
{
    switch (code) {
    case OPOS_SUE_POWER_ONLINE:
        return "OPOS_SUE_POWER_ONLINE";
    case OPOS_SUE_POWER_OFF:
        return "OPOS_SUE_POWER_OFF";
    case OPOS_SUE_POWER_OFFLINE:
        return "OPOS_SUE_POWER_OFFLINE";
    case OPOS_SUE_POWER_OFF_OFFLINE:
        return "OPOS_SUE_POWER_OFF_OFFLINE";
    default:
        return std::to_string(code);
    }
}

void Name(JsonLine& line, std::string_view key, const std::optional<std::string>& name)
{
    if (name) {
        line.Text(key, *name);
    } else {
        line.Null(key);
    }
}

}  // namespace

std::string TrackText(int track, const std::vector<std::uint8_t>& bytes, TrackForm form, bool showAccount,
                      std::string_view account)
{
    const Units u = CutIntoUnits(track, bytes, form);
    std::vector<bool> hidden(u.units.size(), false);
    if (!showAccount) {
        hidden = HiddenCharacters(u.characters, account);
    }
    std::string out;
    for (std::size_t i = 0; i < u.units.size(); ++i) {
        out += hidden[i] ? std::string(u.units[i].size(), '*') : u.units[i];
    }
    return out;
}

CardProperties ReadCardProperties(msr::Reader& reader)
{
    CardProperties card{reader.CardType(), {}};
    for (const std::string& name : reader.CardPropertyList()) {
        card.properties.emplace_back(name, reader.RetrieveCardProperty(name));
    }
    return card;
}

std::string DataEventLine(const msr::DataEvent& event, const msr::CardData& data, const CardProperties& card,
                          TrackForm form, bool showAccount)
{
    const std::string& account = data.accountNumber;
    const auto text = [&](const std::string& value) { return showAccount ? value : MaskText(value, account); };
    JsonLine line;
    line.Text("event", "DataEvent").Number("status", event.status).Text("trackEncoding", Hex(form) ? "hex" : "text");
    static constexpr const char* kTrackKeys[] = {"track1", "track2", "track3", "track4"};
    for (int t = 1; t <= 4; ++t) {
        line.Text(kTrackKeys[t - 1],
                  TrackText(t, data.tracks[static_cast<std::size_t>(t - 1)], form, showAccount, account));
    }
    line.Text("accountNumber", showAccount ? account : MaskAccountNumber(account))
        .Text("expirationDate", data.expirationDate)
        .Text("title", data.title)
        .Text("firstName", data.firstName)
        .Text("middleInitial", data.middleInitial)
        .Text("surname", data.surname)
        .Text("suffix", data.suffix)
        .Text("serviceCode", data.serviceCode)
        .Text("track1DiscretionaryData", text(data.track1DiscretionaryData))
        .Text("track2DiscretionaryData", text(data.track2DiscretionaryData));
    JsonLine properties;
    for (const auto& [name, value] : card.properties) {
        if (showAccount) {
            properties.Text(name, value);
        } else if (name == "AccountNumber") {
            properties.Text(name, MaskAccountNumber(value));
        } else if (name == "LicenseNumber") {
            properties.Text(name, MaskLicenseNumber(value));
        } else {
            properties.Text(name, MaskText(value, account));
        }
    }
    line.Text("cardType", card.type).Raw("cardProperties", properties.Json());
    return line.Json();
}

std::string ErrorEventLine(const msr::ErrorEvent& event)
{
    std::vector<std::string> tracks;
    if (event.resultCode == OPOS_E_EXTENDED) {
        for (int t = 1; t <= 4; ++t) {
            const std::int32_t code = event.trackErrors[static_cast<std::size_t>(t - 1)];
            JsonLine track;
            track.Number("track", t).Number("code", code);
            Name(track, "name", NameOf(code, msr::TrackErrorName));
            tracks.push_back(track.Json());
        }
    }
    JsonLine line;
    line.Text("event", "ErrorEvent").Number("resultCode", event.resultCode);
    Name(line, "resultCodeName", NameOf(event.resultCode, msr::ResultCodeName));
    line.Number("resultCodeExtended", event.resultCodeExtended).Number("locus", event.locus);
    Name(line, "locusName", NameOf(event.locus, LocusNameOf));
    line.Raw("trackErrors", JsonArray(tracks));
    line.Text("reason", event.reason);
    return line.Json();
}

std::string StatusUpdateEventLine(const msr::StatusUpdateEvent& event)
{
    JsonLine line;
    line.Text("event", "StatusUpdateEvent").Number("status", event.status);
    Name(line, "statusName", NameOf(event.status, StatusNameOf));
    return line.Json();
}

std::string DirectIOEventLine(const msr::DirectIOEvent& event)
{
    JsonLine line;
    line.Text("event", "DirectIOEvent")
        .Number("eventNumber", event.eventNumber)
        .Number("data", event.data)
        .Text("text", event.text);
    return line.Json();
}

}  // namespace swipe
