/*
 * Paints a dialog's own background and answers its controls' colour requests from settings stored
 * on the object. The setter methods only record settings, and OnEraseBkgnd and OnCtlColor read
 * them at each paint. Solid brushes are cached per colour, the picture and its pattern brush load
 * on first use, and fonts passed to SetTitleFont are deleted in OnDestroy.
 */
#include "dialogs/ColouredDialog.h"

CColouredDialog::CColouredDialog(const DialogTemplate& tmpl, CWnd* parent, COLORREF background)
    : CDialog(tmpl, parent), m_background(background)
{
}

const MessageMapBase* CColouredDialog::GetMessageMap() const
{
    // Built once and chained to CDialog's map, so messages without an entry here reach the base
    // handlers.
    static const auto map = MessageMap<CColouredDialog>(CDialog::GetMessageMap())
                                .EraseBkgnd(&CColouredDialog::OnEraseBkgnd)
                                .CtlColor(&CColouredDialog::OnCtlColor)
                                .Destroy(&CColouredDialog::OnDestroy);
    return &map;
}

void CColouredDialog::AddBand(int top, int bottom, int of, COLORREF colour)
{
    m_bands.push_back({top, bottom, of, colour});
}

void CColouredDialog::SetLabelColour(UINT firstId, UINT lastId, COLORREF colour)
{
    // Ranges are searched in the order added, and the first range containing a control's ID wins.
    m_labelColours.push_back({firstId, lastId, colour});
}

void CColouredDialog::SetLabelTextColour(UINT id, COLORREF colour)
{
    m_textColours[id] = colour;
}

void CColouredDialog::UsePicture(UINT bitmapId)
{
    m_nPictureId = bitmapId;
}

void CColouredDialog::SetTitleFont(CFont& font, UINT labelId)
{
    // A font that already exists keeps its face and size. The label must already exist, and the
    // font must outlive the window, which deletes it.
    if (!font.GetSafeHandle()) font.CreatePointFont(120, "Arial");
    GetDlgItem(labelId)->SetFont(&font);
    m_fonts.push_back(&font);
}

HBRUSH CColouredDialog::SolidBrush(COLORREF colour)
{
    // operator[] adds an empty slot for a new colour, which is filled once here; the brush lives
    // until the dialog object is destroyed.
    std::unique_ptr<CBrush>& brush = m_brushes[colour];
    if (!brush) brush = std::make_unique<CBrush>(colour);
    return *brush;
}

HBRUSH CColouredDialog::PictureBrush()
{
    if (!m_pictureBrush.GetSafeHandle() && (m_picture.GetSafeHandle() || m_picture.LoadBitmap(m_nPictureId)))
        m_pictureBrush.CreatePatternBrush(&m_picture);
    return m_pictureBrush;
}

BOOL CColouredDialog::OnEraseBkgnd(CDC* dc)
{
    if (m_nPictureId) {
        // If the bitmap cannot load, the dialog's normal background is drawn instead.
        if (!m_picture.GetSafeHandle() && !m_picture.LoadBitmap(m_nPictureId)) return CDialog::OnEraseBkgnd(dc);
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(&m_picture);
        const CSize size = m_picture.GetSize();
        dc->BitBlt(0, 0, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
        return TRUE;
    }
    // The background through the dialog's own brush, then the bands.
    CDialog::OnEraseBkgnd(dc);
    CRect client;
    GetClientRect(&client);
    const int height = client.Height();
    // Multiplied before dividing: with a height of 376, AddBand(1, 80, 188, c) fills rows
    // 376*1/188 = 2 to 376*80/188 = 160.
    for (const Band& band : m_bands)
        FillBand(dc, CRect(0, height * band.top / band.of, client.Width(), height * band.bottom / band.of),
                 band.colour);
    return TRUE;
}

HBRUSH CColouredDialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH standard = CDialog::OnCtlColor(dc, control, kind);
    if (m_nPictureId) {
        dc->SetBkMode(TRANSPARENT);
        HBRUSH picture = PictureBrush();
        return picture ? picture : standard;
    }
    // The dialog's own request gets the background brush; controls other than static-colour ones
    // keep the base brush.
    if (kind == CTLCOLOR_DLG) return SolidBrush(m_background);
    if (kind != CTLCOLOR_STATIC) return standard;

    const UINT id = control->GetDlgCtrlID();
    COLORREF colour = m_background;
    for (const LabelColour& label : m_labelColours) {
        if (id >= label.firstId && id <= label.lastId) {
            colour = label.colour;
            break;
        }
    }
    if (auto text = m_textColours.find(id); text != m_textColours.end()) dc->SetTextColor(text->second);
    dc->SetBkColor(colour);
    return SolidBrush(colour);
}

void CColouredDialog::OnDestroy()
{
    for (CFont* font : m_fonts)
        font->DeleteObject();
    m_fonts.clear();
    CDialog::OnDestroy();
}

void FillBand(CDC* dc, const CRect& rect, COLORREF colour)
{
    CBrush brush(colour);
    CBrush* previous = dc->SelectObject(&brush);
    dc->FillRect(rect, &brush);
    dc->SelectObject(previous);
}
