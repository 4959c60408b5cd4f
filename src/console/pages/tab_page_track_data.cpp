// The Track Data tab page: each refresh reads the six track properties once
// and writes them unchanged into their read-only fields.
// Texts go to the fields through c_str(), so a value holding a NUL shows
// only up to it.
#include "console/pages/tab_page_track_data.h"

#include "console/res/page_templates.h"
#include "console/window/msr_test_dlg.h"

namespace ids = res::track_data_page;

CTabPageTrackData::CTabPageTrackData(CMsrTestDlg* owner) : ui::Dialog(res::PageTemplate131(), owner), m_pMain(owner) {}

CTabPageTrackData::~CTabPageTrackData() = default;

void CTabPageTrackData::ShowTrackData()
{
    CMSRCO& msr = m_pMain->m_msr;
    SetDlgItemText(ids::IDC_TRACK1_DATA, msr.GetTrack1Data().c_str());
    SetDlgItemText(ids::IDC_TRACK1_DISCRETIONARY_DATA, msr.GetTrack1DiscretionaryData().c_str());
    SetDlgItemText(ids::IDC_TRACK2_DATA, msr.GetTrack2Data().c_str());
    SetDlgItemText(ids::IDC_TRACK2_DISCRETIONARY_DATA, msr.GetTrack2DiscretionaryData().c_str());
    SetDlgItemText(ids::IDC_TRACK3_DATA, msr.GetTrack3Data().c_str());
    SetDlgItemText(ids::IDC_TRACK4_DATA, msr.GetTrack4Data().c_str());
}
