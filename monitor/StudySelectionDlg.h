// "Study Selection" (template 138): the studies of the study list, shown by
// name, number, compound or group, to open one in the main view (Load),
// print its report (Print), export it as CSV (Export) or remove it from the
// list (Delete, the registered director only).
//
// Modeless and without a parent; the main view builds the object once and
// creates its window from the Monitor command. Load and Cancel end the
// window and report WM_DIALOG_RESULT 138 to the view (1 with the chosen file
// in m_strSelectedPath, 2 with it empty); Print, Export and Delete leave it
// open. Every handler reads the User Registration File afresh, so the list
// is never acted on from a stale copy.
#pragma once

#include <vector>

#include "platform/core/CString.h"
#include "dialogs/ColouredDialog.h"

class CNUVOLEXView;
class CSystemData;
class CUserRegistration;

class CStudySelectionDlg : public CColouredDialog {
public:
    explicit CStudySelectionDlg(CNUVOLEXView* view);

    // One line of the study list as a display mode shows it, with the entry
    // of the study list it stands for.
    struct StudyLine {
        CString text;
        int entry;
    };
    // The lines of display mode 0..3 (name, number, compound, group ID) in
    // list order: one per entry in modes 0 to 2; in mode 3 every non-empty
    // group ID, entry by entry in group order. No lines for any other mode.
    static std::vector<StudyLine> StudyLines(const CUserRegistration& registration, int mode);

    // Writes the study loaded in `data` to `path` as CSV text (StudyCsvText),
    // replacing a file of that name whole. A failed write leaves any old
    // file as it was, shows "A File cannot be opened." and returns FALSE.
    // Uses no window, so the object need not have one.
    BOOL ExportStudyCsv(const CString& path, const CSystemData& data);
    // The export cell `cell` ("," and a date text) with a two-digit year
    // ",yy/..." made four digits ",20yy/..."; any other cell unchanged.
    static CString WidenYear(const CString& cell);

    // The view the result goes to; nothing is sent when it is null.
    CNUVOLEXView* m_pView;
    // The parameter file of the study that Load chose; "" after Cancel.
    CString m_strSelectedPath;
    // The text of the selected line of the list, and the display mode.
    CString m_strListText;
    int m_nDisplayMode = 0;
    // 12-point Arial for the title, made at each opening.
    CFont m_fontTitle;

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Load (also a double-click on a line).
    void OnOK() override;
    // Cancel, Esc and the close box.
    void OnCancel() override;
    void OnPrint();
    void OnExport();
    void OnDelete();
    void OnDropdownDisplayBy();
    void OnSelchangeDisplayBy();
    void OnDblclkStudyList();

private:
    // Empties the list and fills it with the lines of the combo's mode, then
    // selects again the first line that begins with the text selected before.
    void FillStudyList();
    // The entry of the selected line, counted again in the stored list; -1
    // when no line is selected or the list has no such line.
    int SelectedEntry(const CUserRegistration& registration) const;
    bool LineSelected() const;
    // For Print and Export: the selected study read from its parameter file
    // into `data` (which holds the system files); false after 61559, for an
    // empty path, or when the file could not be read in the current version
    // (the loader has said why).
    bool LoadSelectedStudy(CSystemData& data);
    // Ends the window, then tells the view how it ended.
    void ReportResult(int result);
};
