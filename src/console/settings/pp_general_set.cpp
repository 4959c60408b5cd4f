// The General Settings page. Each field's radio buttons are found by code
// minus '0' in a table of IDs; checking a radio from code stores nothing, only
// an operator click does. Terminal type and inter-character delay are shown
// but disabled.
#include "console/settings/pp_general_set.h"

#include "console/res/settings_templates.h"

#include <array>
#include <cstddef>
#include <span>

namespace ids = res::general_set_page;

namespace {

// Radio IDs of each field, indexed by code - '0'.
constexpr std::array<int, 2> kMsrReadingIds = {ids::IDC_READING_DISABLED, ids::IDC_READING_ENABLED};
constexpr std::array<int, 6> kTerminalTypeIds = {ids::IDC_TERMINAL_PC_AT,        ids::IDC_TERMINAL_PS2_25_30,
                                                 ids::IDC_TERMINAL_PS2_50_60_80, ids::IDC_TERMINAL_PS2_70,
                                                 ids::IDC_TERMINAL_MAC_ADB,      ids::IDC_TERMINAL_RS232};
constexpr std::array<int, 4> kDecodingMethodIds = {ids::IDC_DECODE_RAW, ids::IDC_DECODE_BOTH_DIRECTIONS,
                                                   ids::IDC_DECODE_ALONG, ids::IDC_DECODE_AGAINST};
constexpr std::array<int, 3> kBeepIds = {ids::IDC_BEEP_OFF, ids::IDC_BEEP_LOW, ids::IDC_BEEP_HIGH};
constexpr std::array<int, 6> kInterCharDelayIds = {ids::IDC_DELAY_2_MS,  ids::IDC_DELAY_5_MS,  ids::IDC_DELAY_10_MS,
                                                   ids::IDC_DELAY_20_MS, ids::IDC_DELAY_50_MS, ids::IDC_DELAY_100_MS};

// The radio of a code; 0 for a code outside the field's range (which the
// codes never are: only the radio handlers and the defaults store them).
int RadioFor(std::span<const int> ids, char code)
{
    const int index = code - '0';
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) {
        return 0;
    }
    return ids[static_cast<std::size_t>(index)];
}

}  // namespace

CPPGeneralSet::CPPGeneralSet(CMsrTestDlg* owner, const ReaderSettings& settings)
    : ui::PropertyPage(res::SettingsTemplate138()), m_pMain(owner), m_settings(settings)
{
    // A click stores the radio's code into its field; nothing else.
    const auto mapField = [this](std::span<const int> ids, char ReaderSettings::*field) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const char code = static_cast<char>('0' + i);
            MapCommand(ids[i], [this, field, code] { m_settings.*field = code; });
        }
    };
    mapField(kMsrReadingIds, &ReaderSettings::msrReading);
    mapField(kTerminalTypeIds, &ReaderSettings::terminalType);
    mapField(kDecodingMethodIds, &ReaderSettings::decodingMethod);
    mapField(kBeepIds, &ReaderSettings::beep);
    mapField(kInterCharDelayIds, &ReaderSettings::interCharDelay);
    MapCommand(ids::IDC_DEFAULT, [this] { OnDefault(); });
}

CPPGeneralSet::~CPPGeneralSet() = default;

bool CPPGeneralSet::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    CheckDlgButton(RadioFor(kMsrReadingIds, m_settings.msrReading), 1);
    CheckDlgButton(RadioFor(kTerminalTypeIds, m_settings.terminalType), 1);
    for (int id : kTerminalTypeIds) {
        EnableItem(id, false);
    }
    CheckDlgButton(RadioFor(kDecodingMethodIds, m_settings.decodingMethod), 1);
    CheckDlgButton(RadioFor(kBeepIds, m_settings.beep), 1);
    CheckDlgButton(RadioFor(kInterCharDelayIds, m_settings.interCharDelay), 1);
    for (int id : kInterCharDelayIds) {
        EnableItem(id, false);
    }
    return true;
}

void CPPGeneralSet::OnDefault()
{
    ReaderSettings defaults{};
    SetDefaultReaderSettings(defaults);
    const struct {
        std::span<const int> ids;
        char ReaderSettings::*field;
    } shown[] = {
        {kMsrReadingIds, &ReaderSettings::msrReading},
        {kDecodingMethodIds, &ReaderSettings::decodingMethod},
        {kBeepIds, &ReaderSettings::beep},
    };
    for (const auto& f : shown) {
        const char current = m_settings.*(f.field);
        const char wanted = defaults.*(f.field);
        if (current != wanted) {
            CheckDlgButton(RadioFor(f.ids, current), 0);
            CheckDlgButton(RadioFor(f.ids, wanted), 1);
        }
    }
    // Terminal type and inter-character delay are disabled, so their codes
    // are still those the page was built with; their radios stay as they are.
    m_settings = defaults;
}
