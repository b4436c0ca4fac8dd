/*
 * Checks a content folder in two passes that add to one report. The first goes through the fixed
 * list of files the program asks for, checking pages and index files and comparing their titles;
 * the second follows the links collected from those pages to further pages inside the folder. A
 * shared set of absolute paths keeps a page from being read twice. The folder is first turned into
 * a normalised root and tested for access, and the checker relies on both having been done.
 */
#include "content_tool/content_check.h"

#include "archive/archive_paths.h"
#include "content_tool/folder_bounds.h"
#include "content_tool/index_check.h"
#include "content_tool/page_check.h"
#include "content_tool/program_files.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace handbook {

namespace {

// Decides by name alone which link targets are worth reading as pages. Case is ignored for the
// HTML suffixes, so "PAGE.HTM" counts.
bool isPageName(const QString &path)
{
    return isArchiveName(path) || path.endsWith(u".htm", Qt::CaseInsensitive)
        || path.endsWith(u".html", Qt::CaseInsensitive);
}

class FolderChecker final
{
public:
    explicit FolderChecker(const QString &root)
        : m_root(root)
        , m_dir(root)
    { }

    // Meant to be called once, as the report is moved out at the end.
    CheckReport run()
    {
        m_report.folderReadable = true;
        QHash<int, QString> pageTitles; // by index number, for pages that were read
        QStringList linked;
        // Order matters here: an index file is compared with its page's title only if that page
        // came earlier in the list. Otherwise the title is not yet known and the comparison is
        // silently left out.
        for (const ProgramFile &file : programFiles()) {
            const QString path = contentPath(m_root, file.literal);
            const QString shown = displayPath(path);
            // Recorded before the folder test below, so a file skipped because its folder leads
            // out is not read later through a link either. The path is made absolute but symbolic
            // links are not resolved; paths are matched as text.
            m_checked.insert(QFileInfo(path).absoluteFilePath());
            if (folderLeadsOut(shown))
                continue;
            if (file.isPage()) {
                const PageReport page = checkPage(path, shown, m_root);
                if (page.missing)
                    m_report.findings.append(file.missing(shown));
                m_report.findings += page.findings;
                m_report.pages += page.read;
                // Pages with a negative index number have no index file to be compared with.
                if (page.read && file.indexNumber >= 0)
                    pageTitles.insert(file.indexNumber, page.title);
                linked += page.linkedFiles;
                continue;
            }
            IndexReport index = checkIndexFile(path, shown, m_root);
            if (index.missing)
                m_report.findings.append(file.missing(shown));
            m_report.findings += index.findings;
            m_report.indexFiles += !index.missing;
            const QString pageTitle = pageTitles.value(file.indexNumber);
            // A title missing on either side is no difference. value() gives an empty string for a
            // page that was not read, which ends the comparison here too.
            if (index.read && !index.title.isEmpty() && !pageTitle.isEmpty() && index.title != pageTitle)
                m_report.findings.append({ Message::TitleDiffers, shown, { index.title, pageTitle } });
        }
        followLinks(linked);
        return std::move(m_report);
    }

private:
    // Whether the content folder (teoria, poisk, Spravka) that holds a file leads out of the
    // folder; said once for the folder, and none of its files is read.
    bool folderLeadsOut(const QString &shown)
    {
        // For "teoria/0.mht" the folder is "teoria". A file directly in the root has no slash and
        // so no folder to test.
        const qsizetype slash = shown.indexOf(u'/');
        if (slash <= 0)
            return false;
        const QString folder = shown.left(slash);
        // An empty stored target means the folder stays inside. The stored answer is also what
        // limits the LeadsOut finding to one per folder, since it is added only on the first
        // lookup.
        if (const auto known = m_folderTargets.constFind(folder); known != m_folderTargets.constEnd())
            return !known->isEmpty();
        const std::optional<QString> target = outsideTarget(m_dir.filePath(folder), m_root);
        m_folderTargets.insert(folder, target.value_or(QString()));
        if (target)
            m_report.findings.append({ Message::LeadsOut, folder, { *target } });
        return target.has_value();
    }

    // Always uses '/', which folderLeadsOut() needs to find the folder part.
    QString displayPath(const QString &path) const
    {
        return QDir::fromNativeSeparators(m_dir.relativeFilePath(path));
    }

    // Judges by the text of the relative path. The slash in "../" matters: a file named
    // "..notes.htm" lies inside, while "../notes.htm" does not. A path on another Windows drive
    // has no relative form and stays absolute, hence the last test.
    bool isInside(const QString &path) const
    {
        const QString relative = m_dir.relativeFilePath(path);
        return !relative.startsWith(u"../") && relative != u".." && !QDir::isAbsolutePath(relative);
    }

    // Pages that links open are pages the reader sees too. Each is read once, so the walk ends
    // with the folder's pages, however they link to each other; pages outside the folder are no
    // part of the handbook and are left alone.
    void followLinks(QStringList queue)
    {
        // The list grows while it is walked, so it is indexed and its size is read anew each time;
        // appending could invalidate iterators. If two pages link to each other, the second link
        // finds its target in m_checked and adds nothing.
        for (qsizetype i = 0; i < queue.size(); ++i) {
            const QString path = queue.at(i);
            if (m_checked.contains(path) || !isPageName(path) || !isInside(path))
                continue;
            m_checked.insert(path);
            const PageReport page = checkPage(path, displayPath(path), m_root);
            m_report.findings += page.findings;
            m_report.pages += page.read;
            queue += page.linkedFiles;
        }
    }

    QString m_root;
    QDir m_dir;
    QSet<QString> m_checked; // absolute paths
    QHash<QString, QString> m_folderTargets; // content folder -> where it leads out to, or empty
    CheckReport m_report;
};

} // namespace

bool CheckReport::hasErrors() const
{
    return std::any_of(findings.cbegin(), findings.cend(),
        [](const Finding &finding) { return finding.severity() == Severity::Error; });
}

// Relative folders resolve against the current directory: "book/../guide/" under "/home" gives
// "/home/guide".
QString contentRoot(const QString &folder)
{
    QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // The length test keeps "/" from becoming an empty path. Separators are converted only
    // afterwards, as this test looks for '/'.
    if (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return QDir::toNativeSeparators(root);
}

// On Unix the execute permission of a folder is what allows files in it to be opened; read
// permission alone only lists their names.
bool isReadableFolder(const QString &root)
{
    const QFileInfo info(root);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// The default report returned for an unusable folder has folderReadable false, which callers must
// test before trusting its zero counts.
CheckReport checkContentFolder(const QString &folder)
{
    const QString root = contentRoot(folder);
    if (!isReadableFolder(root))
        return {};
    return FolderChecker(root).run();
}

} // namespace handbook
