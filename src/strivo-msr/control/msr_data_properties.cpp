// The data properties (Track1Data..Track4Data, the parsed fields, the
// discretionary data and the card's type and properties), filled from a
// reading when its event is delivered.
#include "control/msr_control_impl.h"

#include "codec/binary_conversion.h"
#include "strivo/msr/opos_constants.h"

#include <algorithm>
#include <vector>

namespace opos {

namespace {

OleString OleFromBytes(std::span<const std::uint8_t> bytes)
{
    OleString s;
    s.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        s.push_back(static_cast<char16_t>(b));
    }
    return s;
}

}  // namespace

// Sets the data properties from a reading: tracks outside the mask are
// empty; parsing uses only tracks inside it. Only tracks that decoded
// cleanly get here with data (a track with a read error is outside the
// mask), so the decoded text is the card's content in either form.
//
// Decoded data is that text; undecoded data is each character's code
// without its parity bit, as the DecodeData table of the device model
// gives raw bytes (track 1: 0x00-0x3F, tracks 2 and 3: 0x00-0x0F).
// TransmitSentinels adds the start and end sentinels and nothing else, in
// both forms: the LRC character is checked by the codec, never delivered.
void MsrControl::Impl::FillData(const InputItem& item, std::int32_t mask)
{
    const Reading& r = item.reading;
    for (std::size_t t = 0; t < 4; ++t) {
        OleString& out = p.trackData[t];
        out.clear();
        if (!(mask & (1 << t)) || r.failed || r.tracks[t].raw.empty() || r.formats[t] == nullptr) {
            continue;
        }
        const codec::DecodeResult& d = r.decoded[t];
        const std::string& text = p.transmitSentinels ? d.withSentinels : d.data;
        if (p.decodeData) {
            out = com::OleFromNarrow(text);
            continue;
        }
        const std::vector<std::uint8_t> codes = codec::CharacterCodes(*r.formats[t], text);
        if (p.binaryConversion == OPOS_BC_NONE) {
            out = OleFromBytes(codes);
        } else {
            out = com::OleFromNarrow(
                codec::ToBinaryText(static_cast<codec::BinaryConversion>(p.binaryConversion), codes));
        }
    }
    // Parsing tells the card's type from the tracks' content (see
    // codec/card_types.h); only a bank card fills the parsed fields. A card
    // whose two tracks carry different accounts is said in the log too.
    p.parsed = {};
    p.cardType.clear();
    p.cardProperties.clear();
    if (p.decodeData && p.parseDecodeData && !r.failed) {
        const std::string t1 = (mask & MSR_TR_1) ? r.decoded[0].data : std::string();
        const std::string t2 = (mask & MSR_TR_2) ? r.decoded[1].data : std::string();
        const std::string t3 = (mask & MSR_TR_3) ? r.decoded[2].data : std::string();
        codec::CardReading card = codec::ReadCard(t1, t2, t3);
        if (!card.disagreement.empty()) {
            Diagnose(strivo::msr::LogLevel::Warning, "the card just delivered: " + card.disagreement);
        }
        p.parsed = std::move(card.bank);
        p.cardType = std::move(card.type);
        p.cardProperties = std::move(card.properties);
    }
    p.track1Discretionary = com::OleFromNarrow(p.parsed.track1Discretionary);
    p.track2Discretionary = com::OleFromNarrow(p.parsed.track2Discretionary);
}

// DataEvent's Status: the length of each track's data, one byte per
// track, track 1 in the lowest byte.
std::int32_t MsrControl::Impl::DataStatus() const
{
    std::uint32_t status = 0;
    for (std::size_t t = 0; t < 4; ++t) {
        const std::size_t len = std::min<std::size_t>(p.trackData[t].size(), 0xFF);
        status |= static_cast<std::uint32_t>(len) << (8 * t);
    }
    return static_cast<std::int32_t>(status);
}

}  // namespace opos
