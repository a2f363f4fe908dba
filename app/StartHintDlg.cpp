/*
 * Shows a start hint that closes itself. OnInitDialog picks the text from the setup status in the
 * system record, exchanges it into the label and starts the kShowMs close timer. A click on the
 * label ends the dialog at once through CloseNow. OnCreate centres the window at its own client
 * size, and OnEraseBkgnd paints the body and its shaded edges.
 */
#include "app/StartHintDlg.h"

#include "app/DialogSupport.h"
#include "resources/gui/ShellTemplates.h"
#include "data/SystemData.h"

namespace {

constexpr int kHintLabel = 1270;
constexpr COLORREF kHintColour = RGB(204, 255, 255);
constexpr COLORREF kShade = RGB(172, 223, 223);
constexpr COLORREF kCorner = RGB(215, 215, 200);

} // namespace

CStartHintDlg::CStartHintDlg(CWnd* parent) : CTimedDialog(resources::kDialog193, parent, kShowMs, kHintColour) {}

const MessageMapBase* CStartHintDlg::GetMessageMap() const
{
    static const auto map = MessageMap<CStartHintDlg>(CTimedDialog::GetMessageMap())
                                .Create(&CStartHintDlg::OnCreate)
                                .EraseBkgnd(&CStartHintDlg::OnEraseBkgnd)
                                .Notify(STN_CLICKED, kHintLabel, &CStartHintDlg::OnHintClicked);
    return &map;
}

CString CStartHintDlg::HintFor(const CString& setupStatus)
{
    // An empty status counts as a first-run step, like "1stStepOK" and "OperatorOK". Every other
    // status gets the start instructions.
    if (setupStatus.IsEmpty() || setupStatus == "1stStepOK" || setupStatus == "OperatorOK")
        return "*USB Interface Configuration can be reset by choosing the \"I/O(USB) Setup\" option under System "
               "Config Menu.";
    return "Select \"New\" or \"Open\" at the \"File\" Menu to Start.";
}

void CStartHintDlg::DoDataExchange(CDataExchange* dx)
{
    CTimedDialog::DoDataExchange(dx);
    DDX_Text(dx, kHintLabel, m_strHint);
}

int CStartHintDlg::OnCreate(CREATESTRUCT* cs)
{
    if (CTimedDialog::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    PlaceCentred(client.Width(), client.Height());
    return 0;
}

BOOL CStartHintDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    FillBand(dc, client, kHintColour);
    // The edges scale with the client area. At 280 by 88, the right shade runs from x 272 and its
    // top corner ends at y 8; the bottom shade starts at y 80 and its left corner ends at x 28.
    FillBand(dc, CRect(w * 136 / 140, 0, w, h), kShade);
    FillBand(dc, CRect(w * 136 / 140, 0, w, h * 4 / 44), kCorner);
    FillBand(dc, CRect(0, h * 40 / 44, w, h), kShade);
    FillBand(dc, CRect(0, h * 40 / 44, w * 14 / 140, h), kCorner);
    return TRUE;
}

BOOL CStartHintDlg::OnInitDialog()
{
    CTimedDialog::OnInitDialog();
    const auto data = dialogsupport::LoadSystemRecord();
    m_strHint = HintFor(data->m_registration.m_strSetupStatus);
    UpdateData(FALSE);
    StartCloseTimer();
    return TRUE;
}

void CStartHintDlg::OnHintClicked()
{
    CloseNow();
}
