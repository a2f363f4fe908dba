/*
 * Runs file open and save dialogs on Qt's widget-based QFileDialog and turns the pipe-separated
 * filter string and the OFN flags into its settings. DoModal parses m_strFilter with ParseFilter
 * and renders each pair through ShownFilter. It then picks a start folder and runs the dialog
 * through pf::RunModal. On acceptance it stores the chosen path as file-system bytes and keeps its
 * folder in a function-local static for the next dialog. GetFileName, GetFileExt and GetFileTitle
 * all split m_strPathName, which stays empty until a DoModal is accepted.
 */
#include "platform/gui/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/gui/Modal.h"
#include "platform/gui/WidgetHost.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_bOpen(openFileDialog), m_strDefExt(defaultExt ? defaultExt : ""), m_strFileName(fileName ? fileName : ""),
      m_dwFlags(flags), m_strFilter(filter ? filter : ""), m_pParent(parent)
{
}

// Splits on every '|' first, then reads the pieces two at a time as name and pattern list.
// Example: "Text|*.txt; *.log|All|*.*||" gives the pieces Text, "*.txt; *.log", All, "*.*", "",
// "". The empty last pair stops the loop, leaving {*.txt, *.log} and {*}. A leftover piece without
// a partner is dropped by the i + 1 < size test, and a null filter gives no filters.
std::vector<CFileDialog::Filter> CFileDialog::ParseFilter(const char* filter)
{
    std::vector<Filter> filters;
    const std::string text = filter ? filter : "";
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        // substr with npos takes the rest, so an empty text still yields one empty piece and parts
        // is never empty.
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name with an empty pattern list ends the list; anything after the "||"
        // terminator is ignored.
        if (parts[i].empty() && parts[i + 1].empty()) break;
        Filter f{CString(parts[i]), {}};
        // Patterns are separated by ';'; spaces around them do not count.
        std::string patterns = parts[i + 1];
        size_t from = 0;
        for (;;) {
            const size_t semi = patterns.find(';', from);
            CString pattern(patterns.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
            pattern.Trim();
            if (pattern == "*.*") pattern = "*";
            // Empty pieces, as from "a;;b" or a trailing ';', are skipped, so a filter may end
            // with no patterns at all.
            if (!pattern.IsEmpty()) f.patterns.push_back(pattern);
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        filters.push_back(f);
    }
    return filters;
}

namespace {

// The folder of the last file chosen in a file dialog of this program.
QString& LastFolder()
{
    // A function-local static, so it starts empty; DoModal writes it after each accepted choice.
    static QString folder;
    return folder;
}

// Where a dialog whose initial name carries no folder opens: the folder last
// used, else the user's documents folder, else the home folder (never the
// working folder the program happened to start in).
QString StartFolder()
{
    // A last folder that no longer exists is passed over by the isDir check.
    if (!LastFolder().isEmpty() && QFileInfo(LastFolder()).isDir()) return LastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

} // namespace

QString CFileDialog::ShownFilter(const Filter& filter)
{
    QStringList patterns;
    for (const CString& p : filter.patterns)
        patterns << pf::ToQt(p);
    // A name that already ends in its patterns in brackets ("Files (*.nvf)")
    // loses them: the patterns are shown once, as the dialog matches them.
    static const QRegularExpression kListAtEnd(QStringLiteral("\\s*\\([^()]*[*?][^()]*\\)\\s*$"));
    QString name = pf::ToQt(filter.name);
    // Example: the name "Files (*.nvf)" loses " (*.nvf)" and comes back as "Files (*.nvf)".
    // "Report (old)" keeps its brackets because the expression needs a '*' or '?' inside them.
    name.remove(kListAtEnd);
    // Trailing spaces go, so the name and " (" join with a single space.
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

INT_PTR CFileDialog::DoModal()
{
    // Without a parent the main window owns the dialog; with neither, it has no Qt parent.
    CWnd* owner = m_pParent ? m_pParent : AfxGetMainWnd();
    QFileDialog dialog(owner ? owner->GetWidget() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An open dialog accepts only an existing file; a save dialog accepts any name.
    dialog.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The overwrite question is switched off exactly when OFN_OVERWRITEPROMPT is absent.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_dwFlags & OFN_OVERWRITEPROMPT));
    QStringList nameFilters;
    for (const Filter& f : ParseFilter(m_strFilter))
        nameFilters << ShownFilter(f);
    if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
    if (!m_strDefExt.IsEmpty()) dialog.setDefaultSuffix(pf::ToQt(m_strDefExt));
    // The initial name is read as file-system bytes, matching encodeName on the way out.
    const QString initial = QFile::decodeName(QByteArray(m_strFileName.GetString()));
    // Only a bare name gets StartFolder; a name with a '/' leaves the folder to selectFile.
    if (!initial.contains(QLatin1Char('/'))) dialog.setDirectory(StartFolder());
    if (!initial.isEmpty()) dialog.selectFile(initial);

    pf::ModalEvent event{pf::ModalKind::FileDialog, 0, CString(), 0, &dialog, nullptr, {}};
    // IDOK accepts the dialog and any other value rejects it; the lambda holds the local dialog by
    // reference, so it is only usable while DoModal runs.
    event.close = [&dialog](int result) {
        static_cast<QDialog&>(dialog).done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
    };
    // A rejection, or an acceptance with no file, returns IDCANCEL and leaves m_strPathName and
    // the last folder as they were.
    if (pf::RunModal(&dialog, event) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;

    // Paths are the file system's bytes, whatever their encoding.
    m_strPathName = CString(QFile::encodeName(dialog.selectedFiles().first()).toStdString());
    LastFolder() = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    // Example: default extension "nvf" and a chosen "/home/u/report" give "/home/u/report.nvf".
    // "report." has a dot, so its empty extension gets nothing appended.
    if (!m_strDefExt.IsEmpty() && GetFileExt().IsEmpty() && GetFileName().Find('.') < 0)
        m_strPathName += "." + m_strDefExt;
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    // Only '/' separates folders: "/a/b.c" gives "b.c", and a path without a slash is returned
    // whole.
    const int slash = m_strPathName.ReverseFind('/');
    return slash < 0 ? m_strPathName : m_strPathName.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // The last dot wins: "x.tar.gz" gives "gz"; no dot gives an empty string.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // "x.tar.gz" gives "x.tar"; a name without a dot is returned whole.
    return dot < 0 ? name : name.Left(dot);
}
