// File open and save dialogs.
//
// The filter is "name|pattern|name|pattern||": each name is shown with its
// patterns in brackets after it, once (a name that ends in a bracketed
// pattern list has that list replaced); the patterns are trimmed, "*.*" is
// every file. A chosen name without an extension gets the default one. With
// OFN_OVERWRITEPROMPT a save dialog asks before replacing an existing file.
// An initial name without a folder opens in the folder of the last file
// chosen, else in the user's documents folder.
#pragma once

#include <QString>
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
    // A pair as the dialog lists it: "name (patterns)".
    static QString ShownFilter(const Filter& filter);

private:
    BOOL m_bOpen;
    CString m_strDefExt;
    CString m_strFileName;
    DWORD m_dwFlags;
    CString m_strFilter;
    CWnd* m_pParent;
    CString m_strPathName;
};
