#include "content_tool/page_check.h"

#include "archive/archive_paths.h"
#include "archive/served_archive.h"
#include "content_tool/page_file.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace handbook {

namespace {

using Use = HtmlReference::Use;

bool isCssType(const QByteArray &contentType)
{
    return contentType.startsWith("text/css");
}

// Schemes no page check can judge or that open nothing from the handbook's folders.
bool isIgnoredScheme(const QString &scheme)
{
    static const QSet<QString> ignored { QStringLiteral("javascript"), QStringLiteral("mailto"),
        QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("tel"), QStringLiteral("news"),
        QStringLiteral("blob") };
    return ignored.contains(scheme);
}

bool isWebScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp";
}

class PageChecker final
{
public:
    PageChecker(const QString &path, const QString &displayPath, const QString &root, PageReport &report)
        : m_path(path)
        , m_displayPath(displayPath)
        , m_root(root)
        , m_report(report)
    { }

    void run()
    {
        const PageFile page = readPageFile(m_path, m_root);
        if (page.problem) {
            if (page.problem->missing)
                m_report.missing = true;
            else
                add(page.problem->finding(m_displayPath));
            return;
        }
        if (page.malformed) {
            add(*page.malformed, {});
            return;
        }
        if (page.archive && page.archive->isError()) {
            add(Message::PageShownAsError, { page.archive->error() });
            return;
        }
        m_report.read = true;
        m_report.title = page.title();
        if (page.archive)
            checkArchive(page);
        else
            checkPlainPage(page);
    }

private:
    // Each finding and each linked file once, in the order first met; the sets keep the cost of
    // a page linear in its links.
    void add(Message message, const QStringList &args) { add(Finding { message, m_displayPath, args }); }
    void add(Finding finding)
    {
        if (!m_findings.contains(finding)) {
            m_findings.insert(finding);
            m_report.findings.append(std::move(finding));
        }
    }

    void linked(const QString &localPath)
    {
        const QString absolute = QFileInfo(localPath).absoluteFilePath();
        if (!m_linked.contains(absolute)) {
            m_linked.insert(absolute);
            m_report.linkedFiles << absolute;
        }
    }

    // An archive as the viewer's scheme serves it: every reference the served HTML and CSS make
    // resolves against the URL of its own part, and what the scheme would answer decides.
    void checkArchive(const PageFile &page)
    {
        const ServedArchive &archive = *page.archive;
        const QString mainPath = archive.layout()->mainPath;
        QStringList paths = archive.layout()->paths.values();
        std::sort(paths.begin(), paths.end());
        paths.removeOne(mainPath);
        paths.prepend(mainPath);
        for (const QString &path : paths) {
            const ServedPart *part = archive.part(path);
            if (!part)
                continue;
            QList<HtmlReference> references;
            if (path == mainPath && isHtmlType(part->contentType)) {
                references = page.summary.references;
            } else if (isHtmlType(part->contentType)) {
                references = summarizeServedHtml(part->contentType, part->body).references;
            } else if (isCssType(part->contentType)) {
                for (const QString &value : cssReferences(decodeServedText(part->contentType, part->body)))
                    references.append({ value, Use::Shown });
            }
            const QUrl base(urlBelow(checkPrefix(), path));
            for (const HtmlReference &reference : references)
                checkArchiveReference(archive, base, path, reference);
        }
    }

    void checkArchiveReference(const ServedArchive &archive, const QUrl &base, const QString &partPath,
        const HtmlReference &reference)
    {
        if (reference.value.startsWith(u'#'))
            return;
        const QUrl url(reference.value, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (isIgnoredScheme(scheme))
            return;
        const QUrl prefix(checkPrefix());
        const QUrl resolved = base.resolved(url);
        const QString prefixPath = prefix.path();
        const QString fullPath = resolved.path(QUrl::FullyDecoded);
        const bool below = resolved.scheme() == prefix.scheme() && resolved.host() == prefix.host()
            && (fullPath == prefixPath || fullPath.startsWith(prefixPath + u'/'));
        if (!below) {
            // What the rewriting left pointing elsewhere: the web, a share on another machine,
            // another program's scheme. Only a link to the web may open from the handbook.
            if (!(isWebScheme(scheme) && reference.use == Use::Followed))
                problem(reference, reference.value);
            return;
        }
        QString path = fullPath.mid(prefixPath.size());
        if (path.isEmpty())
            path = QStringLiteral("/");
        if (archive.part(path))
            return;
        const QString shown = shownReference(reference.value, partPath, path);
        if (path.startsWith(u"/-/")) {
            const bool web = path.startsWith(u"/-/http/") || path.startsWith(u"/-/https/");
            if (!(web && reference.use == Use::Followed))
                problem(reference, shown);
            return;
        }
        if (reference.use == Use::Shown) {
            // The scheme serves parts only: a picture beside the archive on disk is never shown.
            problem(reference, shown);
            return;
        }
        const QString local = localTarget(m_path, archive.layout()->mainFolder, path, m_names);
        if (local.isEmpty() || !QFileInfo(local).isFile() || !liesWithin(local, m_root))
            problem(reference, shown);
        else
            linked(local);
    }

    // A plain HTML page is shown from a file URL: pictures load only at their exact names,
    // while the viewer resolves a link's file name ignoring case.
    void checkPlainPage(const PageFile &page)
    {
        const QUrl base = QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath());
        for (const HtmlReference &reference : page.summary.references) {
            if (reference.value.startsWith(u'#'))
                continue;
            const QUrl url(reference.value, QUrl::TolerantMode);
            const QString scheme = url.scheme().toLower();
            if (isIgnoredScheme(scheme) || (isWebScheme(scheme) && reference.use == Use::Followed))
                continue;
            const QUrl resolved = base.resolved(url);
            // A drive letter ("C:\...") reads as a scheme of one letter: nothing opens it.
            if (!resolved.isLocalFile()) {
                problem(reference, reference.value);
                continue;
            }
            const QString local = resolved.toLocalFile();
            if (reference.use == Use::Shown) {
                if (!QFileInfo(local).isFile())
                    problem(reference, reference.value);
                continue;
            }
            const QString found = m_names.resolve(local);
            if (QFileInfo(found).isFile() && liesWithin(found, m_root))
                linked(found);
            else
                problem(reference, reference.value);
        }
    }

    void problem(const HtmlReference &reference, const QString &shown)
    {
        if (reference.use == Use::Followed)
            add(Message::BrokenLink, { shown });
        else
            add(isArchiveName(m_path) ? Message::PartNotInArchive : Message::PictureMissing, { shown });
    }

    // A reference the way an author finds it in the page: as written when the rewriting left it
    // alone, else its path below the archive relative to the part that names it.
    static QString shownReference(const QString &value, const QString &partPath, const QString &path)
    {
        if (!value.startsWith(checkPrefix()))
            return value;
        if (path.startsWith(u"/-/cid/"))
            return QStringLiteral("cid:") + path.mid(7);
        const QString folder = partPath.left(partPath.lastIndexOf(u'/') + 1);
        const QString relative = QDir(folder).relativeFilePath(path);
        return relative.startsWith(u"../") ? path.mid(1) : relative;
    }

    const QString &m_path;
    const QString &m_displayPath;
    const QString &m_root;
    PageReport &m_report;
    QSet<Finding> m_findings;
    QSet<QString> m_linked;
    NameResolver m_names;
};

} // namespace

PageReport checkPage(const QString &path, const QString &displayPath, const QString &root)
{
    PageReport report;
    PageChecker(path, displayPath, root, report).run();
    return report;
}

} // namespace handbook
