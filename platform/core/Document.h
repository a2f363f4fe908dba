// The document base of the main program: a path, a title and a modified
// flag. It holds no data of its own; the application's document class
// derives from it, and the GUI framework's document template creates and
// keeps it. (A document that handles commands derives from CCmdTarget too.)
#pragma once

#include "platform/core/CString.h"

class CDocument {
public:
    CDocument() = default;
    virtual ~CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetPathName() const { return m_strPathName; }
    void SetPathName(const CString& path) { m_strPathName = path; }

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title) { m_strTitle = title; }

    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // A new, empty document: no path, not modified.
    virtual bool OnNewDocument()
    {
        m_strPathName.Empty();
        m_bModified = false;
        return true;
    }
    // A document for a file named on the command line or by the shell (the
    // file has been found readable): not modified.
    virtual bool OnOpenDocument(const char* path)
    {
        m_bModified = false;
        return true;
    }

private:
    CString m_strPathName;
    CString m_strTitle;
    bool m_bModified = false;
};
