// The Parsed Data tab page: each refresh reads the eight parsed-card
// properties once and writes them unchanged into their read-only fields.
// Texts go to the fields through c_str(), so a value holding a NUL shows
// only up to it.
#include "console/pages/tab_page_parsed_data.h"

#include "console/res/page_templates.h"
#include "console/window/msr_test_dlg.h"

namespace ids = res::parsed_data_page;

CTabPageParsedData::CTabPageParsedData(CMsrTestDlg* owner) : ui::Dialog(res::PageTemplate132(), owner), m_pMain(owner)
{}

CTabPageParsedData::~CTabPageParsedData() = default;

void CTabPageParsedData::ShowParsedData()
{
    CMSRCO& msr = m_pMain->m_msr;
    SetDlgItemText(ids::IDC_ACCOUNT_NUMBER, msr.GetAccountNumber().c_str());
    SetDlgItemText(ids::IDC_EXPIRATION_DATE, msr.GetExpirationDate().c_str());
    SetDlgItemText(ids::IDC_FIRST_NAME, msr.GetFirstName().c_str());
    SetDlgItemText(ids::IDC_MIDDLE_INITIAL, msr.GetMiddleInitial().c_str());
    SetDlgItemText(ids::IDC_SURNAME, msr.GetSurname().c_str());
    SetDlgItemText(ids::IDC_TITLE, msr.GetTitle().c_str());
    SetDlgItemText(ids::IDC_SUFFIX, msr.GetSuffix().c_str());
    SetDlgItemText(ids::IDC_SERVICE_CODE, msr.GetServiceCode().c_str());
}
