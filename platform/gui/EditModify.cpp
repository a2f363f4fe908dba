// The modification flag of edits: set when the user changes the text,
// cleared when code sets the text or clears the flag.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/gui/Controls.h"

BOOL CEdit::GetModify() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) return line->isModified();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) return plain->document()->isModified();
    return FALSE;
}

void CEdit::SetModify(BOOL modified)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->setModified(modified != FALSE);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->document()->setModified(modified != FALSE);
}
