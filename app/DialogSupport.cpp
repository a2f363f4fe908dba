/*
 * Loads and stores the system files through a document object built for that one call, and
 * supplies the shared field-length checks, the Enter key translation and the fatal pen and brush
 * errors. Each load starts from scratchrecord::Take and fills that record.
 */
#include "app/DialogSupport.h"

#include "platform/core/Messages.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace dialogsupport {

SystemRecord LoadSystemRecord(bool withProtocol)
{
    SystemRecord record = scratchrecord::Take();
    CNUVOLEXDoc doc;
    doc.LoadSystemFiles(*record);
    // The protocol is read after the system files, into the same record.
    if (withProtocol) doc.LoadProtocolFile(*record);
    return record;
}

void SaveRegistration(const CSystemData& record)
{
    CNUVOLEXDoc doc;
    doc.SaveRegistrationFile(record);
}

SystemRecord LoadProtocol()
{
    return LoadSystemRecord(true);
}

void StoreProtocol(const CSystemData& record)
{
    CNUVOLEXDoc().SaveProtocolFile(record);
}

CString TooShortMessage(int minimum)
{
    return CString::Formatted("%s%d%s", "There are too few characters. The number of the minimum characters is ",
                              minimum, " characters.");
}

CString TooLongMessage(int maximum)
{
    return CString::Formatted("%s%d%s", "There are too many characters. The number of the maximum characters is ",
                              maximum, " characters.");
}

BOOL CheckMaximum(CString& field, int maximum)
{
    if (field.GetLength() <= maximum) return TRUE;
    AfxMessageBox(TooLongMessage(maximum));
    // The message comes before the cut, and the shortened text is written back through the
    // reference, so the caller sees the trimmed field.
    field = field.Left(maximum);
    return FALSE;
}

BOOL CheckLength(CString& field, int minimum, int maximum)
{
    // The minimum is tested first, so a short field never reaches the maximum check; with 2 and 8,
    // "a" fails as too short and "abcdefghij" becomes "abcdefgh".
    if (field.GetLength() < minimum) {
        AfxMessageBox(TooShortMessage(minimum));
        return FALSE;
    }
    return CheckMaximum(field, maximum);
}

void EnterMovesLikeTab(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
}

void PenFailed()
{
    AfxMessageBox(CString("A new pen was not able to be acquired."));
    FatalExit(1);
}

void BrushFailed()
{
    AfxMessageBox(msg::kNoBrush);
    FatalExit(1);
}

} // namespace dialogsupport
