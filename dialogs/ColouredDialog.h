// The way the program's dialogs look: each paints its own background, a
// solid colour with optional bands across it or a picture, and answers the
// control-colour requests of its labels itself.
//
// Brushes and pictures are made on first use and kept with the dialog
// object, so repainting makes no new drawing objects; fonts set on labels
// are released when the window goes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/gui/Dialog.h"
#include "platform/gui/Gdi.h"

inline constexpr COLORREF kDialogWhite = RGB(255, 255, 255);

class CColouredDialog : public CDialog {
public:
    const MessageMapBase* GetMessageMap() const override;

protected:
    // A dialog and labels in `background`.
    CColouredDialog(const DialogTemplate& tmpl, CWnd* parent, COLORREF background = kDialogWhite);

    // A band across the whole width from top/of to bottom/of of the client
    // height (integer arithmetic), painted over the background in the order added.
    void AddBand(int top, int bottom, int of, COLORREF colour);
    // Labels (and the controls that ask as labels: group boxes, read-only
    // and disabled edits, check boxes and radio buttons) firstId..lastId in
    // `colour`; the others take the background.
    void SetLabelColour(UINT firstId, UINT lastId, COLORREF colour);
    // The text colour of one label.
    void SetLabelTextColour(UINT id, COLORREF colour);
    // Bitmap `bitmapId` drawn at its own size at the top left instead of the
    // background colour, and as the brush of the dialog and every control,
    // with their text drawn transparent.
    void UsePicture(UINT bitmapId);
    // Creates `font` as 12-point Arial and sets it on label `labelId`; the
    // font is released when the window goes.
    void SetTitleFont(CFont& font, UINT labelId);

    // A solid brush of `colour`, made once for this dialog.
    HBRUSH SolidBrush(COLORREF colour);

    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDestroy();

private:
    struct Band {
        int top;
        int bottom;
        int of;
        COLORREF colour;
    };
    struct LabelColour {
        UINT firstId;
        UINT lastId;
        COLORREF colour;
    };
    HBRUSH PictureBrush();

    COLORREF m_background;
    std::vector<Band> m_bands;
    std::vector<LabelColour> m_labelColours;
    std::map<UINT, COLORREF> m_textColours;
    std::map<COLORREF, std::unique_ptr<CBrush>> m_brushes;
    UINT m_nPictureId = 0;
    CBitmap m_picture;
    CBrush m_pictureBrush;
    std::vector<CFont*> m_fonts;
};

// Fills `rect` with `colour` through a solid brush selected into `dc`
// (the previous brush is put back).
void FillBand(CDC* dc, const CRect& rect, COLORREF colour);
