// File open and save dialogs.
//
// The filter is "name|pattern|name|pattern||": each name is shown as written
// (spaces kept), the patterns are trimmed, "*.*" is every file. A chosen
// name without an extension gets the default one. With OFN_OVERWRITEPROMPT
// a save dialog asks before replacing an existing file.
#pragma once

#include <vector>

#include "platform/gui/Wnd.h"

enum : DWORD {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);

    INT_PTR DoModal();
    CString GetPathName() const { return m_strPathName; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    struct Filter {
        CString name;
        std::vector<CString> patterns;
    };
    // The filter pairs as parsed.
    static std::vector<Filter> ParseFilter(const char* filter);

private:
    BOOL m_bOpen;
    CString m_strDefExt;
    CString m_strFileName;
    DWORD m_dwFlags;
    CString m_strFilter;
    CWnd* m_pParent;
    CString m_strPathName;
};
