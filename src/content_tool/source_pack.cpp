#include "content_tool/source_pack.h"

#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "content_tool/content_check.h"
#include "content_tool/file_problem.h"
#include "content_tool/folder_writer.h"
#include "content_tool/mhtml_writer.h"
#include "content_tool/page_file.h"
#include "content_tool/source_references.h"
#include "core/content_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace handbook {

namespace {

using Use = SourceReference::Use;

// Where the parts of every archive are located: a folder no machine has, below which the
// sources keep their places, so that references between them resolve as they do on disk.
const QString kSourceBase = QStringLiteral("/handbook-source/");

bool isPageName(const QString &name)
{
    return name.endsWith(u".html", Qt::CaseInsensitive) || name.endsWith(u".htm", Qt::CaseInsensitive);
}

bool isStartPage(const QString &relative)
{
    return relative.compare(u"teoria/index.html", Qt::CaseInsensitive) == 0;
}

QString withoutSuffix(const QString &relative)
{
    const qsizetype dot = relative.lastIndexOf(u'.');
    const qsizetype slash = relative.lastIndexOf(u'/');
    return dot > slash ? relative.left(dot) : relative;
}

QString archiveNameOf(const QString &relative)
{
    return withoutSuffix(relative) + QStringLiteral(".mht");
}

QString sourcePath(const QString &relative)
{
    return kSourceFolder.toString() + u'/' + relative;
}

// The files of source/ as listed, each folder once; nothing behind a link is listed or read.
class SourceTree final
{
public:
    explicit SourceTree(const QString &root)
        : m_root(root)
    { }

    struct Entry
    {
        QString name;
        bool link = false;
        bool folder = false;
        bool file = false;
    };

    enum class Found { File, Missing, Folder, NotRegular, ThroughLink };
    struct Lookup
    {
        Found found = Found::Missing;
        QString relative; // as spelled on disk, for File
    };

    // A path below source/, each name matched exactly, else ignoring case (pages written on
    // Windows name their pictures in any case).
    Lookup find(const QStringList &segments)
    {
        QString folder;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const Entry *entry = entryOf(folder, segments.at(i));
            if (!entry)
                return { Found::Missing, {} };
            if (entry->link)
                return { Found::ThroughLink, {} };
            const QString relative = folder.isEmpty() ? entry->name : folder + u'/' + entry->name;
            if (i + 1 == segments.size()) {
                return { entry->file    ? Found::File
                        : entry->folder ? Found::Folder
                                        : Found::NotRegular,
                    relative };
            }
            if (!entry->folder)
                return { Found::Missing, {} };
            folder = relative;
        }
        return { Found::Folder, folder };
    }

    const QList<Entry> &entries(const QString &folder) { return listing(folder).entries; }

    bool exists(const QString &relative) { return find(relative.split(u'/')).found == Found::File; }

private:
    struct Listing
    {
        QList<Entry> entries;
        QHash<QString, qsizetype> exact;
        QHash<QString, qsizetype> folded;
    };

    const Entry *entryOf(const QString &folder, const QString &name)
    {
        const Listing &list = listing(folder);
        qsizetype at = list.exact.value(name, -1);
        if (at < 0)
            at = list.folded.value(name.toCaseFolded(), -1);
        return at < 0 ? nullptr : &list.entries.at(at);
    }

    const Listing &listing(const QString &folder)
    {
        const auto known = m_listings.constFind(folder);
        if (known != m_listings.constEnd())
            return *known;
        Listing list;
        const QDir dir(folder.isEmpty() ? m_root : m_root + u'/' + folder);
        const QFileInfoList infos = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &info : infos) {
            const Entry entry { info.fileName(), info.isSymLink(), !info.isSymLink() && info.isDir(),
                !info.isSymLink() && info.isFile() };
            list.exact.insert(entry.name, list.entries.size());
            list.folded.insert(entry.name.toCaseFolded(), list.entries.size());
            list.entries.append(entry);
        }
        return *m_listings.insert(folder, list);
    }

    QString m_root;
    QHash<QString, Listing> m_listings;
};

// A reference resolved against the location of the part that makes it.
struct Resolved
{
    enum class Where { Ignored, Outside, Inside };
    Where where = Where::Ignored;
    QStringList segments; // below source/
};

QUrl locationOf(const QString &relative)
{
    return QUrl::fromLocalFile(kSourceBase + relative);
}

Resolved resolve(const QUrl &base, const QString &value)
{
    static const QSet<QString> kNotFiles { QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("ftp"), QStringLiteral("mailto"), QStringLiteral("javascript"), QStringLiteral("data"),
        QStringLiteral("about"), QStringLiteral("tel"), QStringLiteral("news"), QStringLiteral("blob"),
        QStringLiteral("cid") };
    QString written = value.trimmed();
    if (written.isEmpty() || written.startsWith(u'#'))
        return {};
    written.replace(u'\\', u'/'); // as the engine reads a file URL
    const QUrl url(written, QUrl::TolerantMode);
    if (!url.isValid())
        return { Resolved::Where::Outside, {} };
    if (kNotFiles.contains(url.scheme().toLower()))
        return {};
    const QUrl resolved = base.resolved(url);
    const QString path = resolved.path(QUrl::FullyDecoded);
    if (resolved.scheme() != u"file" || !resolved.host().isEmpty() || !path.startsWith(kSourceBase))
        return { Resolved::Where::Outside, {} };
    // resolved() has taken out the dot segments, percent-encoded ones too; "a//b" is "a/b", as
    // the file system reads it.
    return { Resolved::Where::Inside, path.mid(kSourceBase.size()).split(u'/', Qt::SkipEmptyParts) };
}

// A link's value with the page's suffix made the archive's: "7.html#a" -> "7.mht#a".
QByteArray linkToArchive(const QByteArray &raw)
{
    qsizetype end = raw.size();
    for (const char stop : { '?', '#' }) {
        const qsizetype at = raw.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QByteArray path = raw.left(end);
    const QByteArray lower = path.toLower();
    qsizetype suffix = -1;
    if (lower.endsWith(".html"))
        suffix = path.size() - 5;
    else if (lower.endsWith(".htm"))
        suffix = path.size() - 4;
    if (suffix < 0)
        return {};
    return path.left(suffix) + ".mht" + raw.mid(end);
}

class PageBuild;

class Packer final
{
public:
    Packer(const QString &root, const std::function<void(const PackedFile &)> &onFile)
        : m_root(root)
        , m_sourceRoot(root + u'/' + kSourceFolder.toString())
        , m_canonicalSource(QFileInfo(m_sourceRoot).canonicalFilePath())
        , m_tree(m_sourceRoot)
        , m_onFile(onFile)
    { }

    PackReport run();

private:
    friend class PageBuild;

    void addReportFinding(const Finding &finding)
    {
        m_report.errors += finding.severity() == Severity::Error;
        m_report.findings.append(finding);
    }

    // The pages of source/, below `folder`; a link (to a page or a folder) is not followed.
    void walk(const QString &folder, int depth, QStringList &pages)
    {
        const QList<SourceTree::Entry> entries = m_tree.entries(folder);
        for (const SourceTree::Entry &entry : entries) {
            const QString relative = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
            if (entry.link) {
                if (isPageName(entry.name) || QFileInfo(m_sourceRoot + u'/' + relative).isDir())
                    addReportFinding({ Message::SourceIsLink, sourcePath(relative), {} });
            } else if (entry.folder && depth + 1 < kMaxSourceDepth) {
                walk(relative, depth + 1, pages);
            } else if (entry.file && isPageName(entry.name)) {
                pages.append(relative);
            } else if (!entry.folder && !entry.file && isPageName(entry.name)) {
                // A FIFO or a device named as a page is never opened: it could keep the build waiting.
                addReportFinding({ Message::NotRegularFile, sourcePath(relative), {} });
            }
        }
    }

    // A file a page links to that no page becomes (a handout, a large picture, an archive made
    // elsewhere): copied once to its place in the content folder, where the link finds it.
    void copyLinked(const QString &relative)
    {
        // A link to the archive a source page becomes (a stale copy of it lies in source/) finds
        // that archive: the copy would replace it.
        if (m_linked.contains(relative) || m_built.contains(relative.toCaseFolded()))
            return;
        m_linked.insert(relative);
        PackedFile copy;
        copy.kind = PackedFile::Kind::Copy;
        copy.source = sourcePath(relative);
        copy.target = relative;
        ContentFileBytes file
            = readContentFileWithin(m_sourceRoot + u'/' + relative, m_canonicalSource, kMaxSourceFile);
        if (file.failure == ReadFailure::TooLarge)
            copy.findings.append({ Message::SourceTooLarge, copy.source,
                { QString::number(kMaxSourceFile / (1024 * 1024)) } });
        else if (const std::optional<FileProblem> problem = fileProblem(file))
            copy.findings.append(problem->finding(copy.source));
        else
            copy.written = write(relative, file.bytes, copy.findings);
        finish(copy);
    }

    void finish(PackedFile &file)
    {
        for (const Finding &finding : std::as_const(file.findings))
            m_report.errors += finding.severity() == Severity::Error;
        if (file.kind == PackedFile::Kind::Copy)
            m_report.copied += file.written;
        else if (file.written)
            ++m_report.written;
        else
            ++m_report.failed;
        m_onFile(file);
    }

    // Whether a file copied as it is may take `target`: not the place of an archive or start page
    // this build writes, whatever the order of the writes.
    bool mayCopyTo(const QString &target, QList<Finding> &findings) const
    {
        if (!m_built.contains(target.toCaseFolded()))
            return true;
        findings.append({ Message::FileTaken, target, {} });
        return false;
    }

    bool write(const QString &target, const QByteArray &bytes, QList<Finding> &findings)
    {
        // A build never writes over its own sources (a folder source/source/ would lead there).
        if (target.section(u'/', 0, 0, QString::SectionSkipEmpty).compare(kSourceFolder, Qt::CaseInsensitive)
            == 0) {
            findings.append({ Message::FileTaken, target, {} });
            return false;
        }
        const FolderWrite written = writeBelowFolder(m_root, target, bytes);
        switch (written.outcome) {
        case FolderWrite::Outcome::Written:
            return true;
        case FolderWrite::Outcome::NotReplaced:
            findings.append({ Message::FileNotReplaced, target, {} });
            break;
        case FolderWrite::Outcome::ThroughLink:
            findings.append({ Message::FileLinkOnTheWay, target, { written.detail } });
            break;
        case FolderWrite::Outcome::Failed:
            findings.append({ Message::FileNotWritten, target, { written.detail } });
            break;
        }
        return false;
    }

    QString m_root;
    QString m_sourceRoot;
    QString m_canonicalSource;
    SourceTree m_tree;
    QSet<QString> m_linked; // files copied for links
    QSet<QString> m_built; // case-folded: the archives and start pages this build writes
    const std::function<void(const PackedFile &)> &m_onFile;
    PackReport m_report;
};

// One page: its archive, or for the start page the page and its files.
class PageBuild final
{
public:
    PageBuild(Packer &packer, const QString &page, const QString &target)
        : m_packer(packer)
        , m_page(page)
        , m_copies(isStartPage(page))
    {
        m_file.kind = m_copies ? PackedFile::Kind::StartPage : PackedFile::Kind::Archive;
        m_file.source = sourcePath(page);
        m_file.target = target;
    }

    void run()
    {
        m_queue.append({ m_page, locationOf(m_page), Kind::Html, m_page });
        m_seen.insert(m_queue.first().location.toString(QUrl::FullyEncoded).toLatin1());
        for (qsizetype i = 0; i < m_queue.size(); ++i) {
            const Item item = m_queue.at(i);
            std::optional<QByteArray> bytes = read(item, i == 0);
            if (!bytes) {
                if (i == 0)
                    return finishPage(false);
                continue;
            }
            if (item.kind == Kind::Html)
                *bytes = html(item, *bytes);
            else if (item.kind == Kind::Css)
                *bytes = css(item, *bytes);
            if (m_tooManyReferences) {
                m_file.findings.append({ Message::TooManyReferences, m_file.source,
                    { QString::number(kMaxPageReferences), sourcePath(item.relative) } });
                finishPage(false);
                for (PackedFile &copy : m_copied)
                    m_packer.finish(copy);
                return;
            }
            if (m_copies && i > 0) {
                // A file beside the start page is written as soon as it is read: the page may
                // show many, and memory holds one at a time.
                PackedFile copy;
                copy.kind = PackedFile::Kind::Copy;
                copy.source = sourcePath(item.relative);
                copy.target = item.copy;
                copy.written = m_packer.mayCopyTo(copy.target, copy.findings)
                    && m_packer.write(copy.target, *bytes, copy.findings);
                m_copied.append(std::move(copy));
                continue;
            }
            const QByteArray location = item.location.toString(QUrl::FullyEncoded).toLatin1();
            m_parts.append({ contentType(item, *bytes), location,
                i == 0 || m_copies ? QByteArray() : contentIdOf(location), std::move(*bytes) });
        }
        if (m_copies) {
            const bool written = m_packer.write(m_file.target, m_parts.first().body, m_file.findings);
            finishPage(written);
            for (PackedFile &copy : m_copied)
                m_packer.finish(copy);
            return;
        }
        m_file.parts = int(m_parts.size());
        const QByteArray archive = writeMhtml(m_parts);
        m_parts.clear(); // the archive alone is held while the viewer's reader tries it
        if (const QString refused = refusedByViewer(archive); !refused.isEmpty()) {
            m_file.findings.append({ Message::ArchiveNotShown, m_file.source, { refused } });
            return finishPage(false);
        }
        finishPage(m_packer.write(m_file.target, archive, m_file.findings));
    }

private:
    enum class Kind { Html, Css, Other };
    struct Item
    {
        QString relative; // the file below source/, as spelled on disk
        QUrl location;
        Kind kind;
        QString copy; // where a file the start page shows is copied to: as the page spells it
    };

    // Why the viewer would show its error page in place of the archive: it holds the bounds of
    // the program's own reader (references, growth), which a page within the bounds here may
    // pass. Empty when the viewer shows it.
    QString refusedByViewer(const QByteArray &archive) const
    {
        const Archive parsed = parseArchive(archive);
        if (!parsed.ok())
            return parsed.error;
        const std::shared_ptr<const ServedArchive> served
            = ServedArchive::build(parsed, checkPrefix(), QFileInfo(m_file.target).fileName());
        return served->isError() ? served->error() : QString();
    }

    void finishPage(bool written)
    {
        if (m_unsaid > 0)
            m_file.findings.append({ Message::MoreFindings, m_file.source, { QString::number(m_unsaid) } });
        m_file.written = written;
        m_packer.finish(m_file);
    }

    void add(Message message, const QString &detail)
    {
        const Finding finding { message, m_file.source, { detail } };
        // Each once, however often the page makes the reference; a set keeps that linear.
        if (m_said.contains(finding))
            return;
        if (m_said.size() >= kMaxPageFindings) {
            ++m_unsaid;
            return;
        }
        m_said.insert(finding);
        m_file.findings.append(finding);
    }

    std::optional<QByteArray> read(const Item &item, bool main)
    {
        const QString path = m_packer.m_sourceRoot + u'/' + item.relative;
        ContentFileBytes file = readContentFileWithin(path, m_packer.m_canonicalSource, kMaxSourceFile);
        if (file.failure == ReadFailure::TooLarge) {
            m_file.findings.append({ Message::SourceTooLarge, sourcePath(item.relative),
                { QString::number(kMaxSourceFile / (1024 * 1024)) } });
            return std::nullopt;
        }
        if (const std::optional<FileProblem> problem = fileProblem(file)) {
            if (problem->missing)
                m_file.findings.append({ Message::SourceMissing, m_file.source, { item.relative } });
            else
                m_file.findings.append(problem->finding(sourcePath(item.relative)));
            return std::nullopt;
        }
        if (!main && !m_copies && m_total + file.bytes.size() > kMaxArchiveBytes) {
            add(Message::ArchiveTooLarge, QString::number(kMaxArchiveBytes / (1024 * 1024)));
            return std::nullopt;
        }
        m_total += file.bytes.size();
        return std::move(file.bytes);
    }

    QByteArray contentType(const Item &item, const QByteArray &bytes) const
    {
        if (item.kind == Kind::Html)
            return "text/html; charset=\"" + htmlCharset(QByteArray(), bytes) + '"';
        return mediaTypeOfName(item.relative);
    }

    // The page's references: what it shows becomes a part (or a copy beside the start page),
    // links to source pages lead to their archives.
    QByteArray html(const Item &item, const QByteArray &bytes)
    {
        QStringDecoder decoder(htmlCharset(QByteArray(), bytes).constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Utf8);
        const QList<SourceReference> references = htmlReferences(bytes, kMaxPageReferences);
        if (references.size() > kMaxPageReferences) {
            m_tooManyReferences = true;
            return {};
        }
        QList<QByteArray> replacements;
        replacements.reserve(references.size());
        for (const SourceReference &reference : references) {
            const QString value = decoder.decode(reference.value);
            const QByteArray raw = bytes.mid(reference.offset, reference.length);
            // A frame of the start page is a page of its own, shown from its archive.
            if (reference.use == Use::Followed || (reference.use == Use::Frame && m_copies))
                replacements.append(link(item.location, value, raw));
            else
                replacements.append(shown(item.location, value, raw, reference.use == Use::Frame));
        }
        return replaceReferences(bytes, references, replacements);
    }

    QByteArray css(const Item &item, const QByteArray &bytes)
    {
        const QList<SourceReference> references = cssSourceReferences(bytes, kMaxPageReferences);
        if (references.size() > kMaxPageReferences) {
            m_tooManyReferences = true;
            return {};
        }
        QList<QByteArray> replacements;
        for (const SourceReference &reference : references) {
            const QString value = QString::fromUtf8(reference.value);
            replacements.append(
                shown(item.location, value, bytes.mid(reference.offset, reference.length), false));
        }
        return replaceReferences(bytes, references, replacements);
    }

    // Where a reference leads below source/; nothing when it is ignored, or when it leads out of
    // source/ or through a link, each said as a finding.
    struct Target
    {
        Resolved resolved;
        SourceTree::Lookup found;
    };
    std::optional<Target> lookUp(const QUrl &base, const QString &value)
    {
        Resolved resolved = resolve(base, value);
        if (resolved.where == Resolved::Where::Ignored)
            return {};
        if (resolved.where == Resolved::Where::Outside) {
            add(Message::SourceLeadsOut, value);
            return {};
        }
        SourceTree::Lookup found = m_packer.m_tree.find(resolved.segments);
        if (found.found == SourceTree::Found::ThroughLink) {
            add(Message::SourceThroughLink, value);
            return {};
        }
        return Target { std::move(resolved), std::move(found) };
    }

    QByteArray link(const QUrl &base, const QString &value, const QByteArray &raw)
    {
        const std::optional<Target> target = lookUp(base, value);
        if (!target)
            return {};
        const auto &[resolved, found] = *target;
        switch (found.found) {
        case SourceTree::Found::File:
            if (isPageName(found.relative) && !isStartPage(found.relative))
                return linkToArchive(raw);
            if (!isPageName(found.relative))
                m_packer.copyLinked(found.relative);
            return {};
        case SourceTree::Found::Missing:
        case SourceTree::Found::Folder:
        case SourceTree::Found::NotRegular:
        case SourceTree::Found::ThroughLink: // said by lookUp
            break;
        }
        // A link written to the archive a source page becomes is fine as it is.
        const QString relative = resolved.segments.join(u'/');
        if (relative.endsWith(u".mht", Qt::CaseInsensitive)
            && (m_packer.m_tree.exists(withoutSuffix(relative) + QStringLiteral(".html"))
                || m_packer.m_tree.exists(withoutSuffix(relative) + QStringLiteral(".htm"))))
            return {};
        add(Message::BrokenLink, value);
        return {};
    }

    QByteArray shown(const QUrl &base, const QString &value, const QByteArray &raw, bool frame)
    {
        const std::optional<Target> target = lookUp(base, value);
        if (!target)
            return {};
        const auto &[resolved, found] = *target;
        if (found.found == SourceTree::Found::NotRegular) {
            // A FIFO or a device is never opened: it could keep the build waiting.
            m_file.findings.append({ Message::NotRegularFile, sourcePath(found.relative), {} });
            return {};
        }
        if (found.found != SourceTree::Found::File) {
            add(Message::SourceMissing, value);
            return {};
        }
        // In an archive each file once, at the place it has below source/, however the pages
        // spell it. Beside the plain start page a file is shown only at the name the page gives
        // (the viewer shows it from a file: URL), so it is copied to that name.
        const QString copy = resolved.segments.join(u'/');
        const QUrl location = locationOf(m_copies ? copy : found.relative);
        const QByteArray key = location.toString(QUrl::FullyEncoded).toLatin1();
        if (!m_seen.contains(key)) {
            if (m_queue.size() >= kMaxPackedParts) {
                add(Message::TooManyParts, QString::number(kMaxPackedParts));
                return {};
            }
            m_seen.insert(key);
            const Kind kind = frame || isPageName(found.relative)       ? Kind::Html
                : found.relative.endsWith(u".css", Qt::CaseInsensitive) ? Kind::Css
                                                                        : Kind::Other;
            m_queue.append({ found.relative, location, kind, copy });
        }
        // In an archive the page names its parts by Content-ID: the one way the engine's own
        // loader shows them too.
        if (!m_copies)
            return m_contentIds.contains(key) ? m_contentIds.value(key)
                                              : *m_contentIds.insert(key, "cid:" + contentIdOf(key));
        // The engine reads "pics\a.png" as "pics/a.png"; the viewer's rewriting does not.
        if (raw.contains('\\'))
            return QByteArray(raw).replace('\\', '/');
        return {};
    }

    Packer &m_packer;
    QString m_page;
    bool m_copies;
    PackedFile m_file;
    QList<Item> m_queue;
    QSet<QByteArray> m_seen;
    QHash<QByteArray, QByteArray> m_contentIds; // location -> "cid:...", shared by every reference to it
    QSet<Finding> m_said;
    qint64 m_unsaid = 0; // findings past kMaxPageFindings; those alike are counted more than once
    QList<MhtmlPart> m_parts;
    QList<PackedFile> m_copied; // the files beside the start page, written as they were read
    qint64 m_total = 0;
    bool m_tooManyReferences = false; // of the part just read: the page is not built
};

PackReport Packer::run()
{
    m_report.folder = PackReport::Folder::Usable;
    QStringList pages;
    walk(QString(), 0, pages);
    std::sort(pages.begin(), pages.end());
    m_report.pages = int(pages.size());
    QHash<QString, QString> targets; // case-folded target -> the source that makes it
    QList<std::pair<QString, QString>> builds; // page, target
    for (const QString &page : pages) {
        const QString target = isStartPage(page) ? page : archiveNameOf(page);
        const QString folded = target.toCaseFolded();
        if (const auto first = targets.constFind(folded); first != targets.constEnd()) {
            addReportFinding({ Message::SourceClash, sourcePath(page), { sourcePath(*first), target } });
            ++m_report.failed;
            continue;
        }
        targets.insert(folded, page);
        m_built.insert(folded);
        builds.append({ page, target });
    }
    for (const auto &[page, target] : std::as_const(builds))
        PageBuild(*this, page, target).run();
    return std::move(m_report);
}

} // namespace

PackReport packSources(const QString &folder, const std::function<void(const PackedFile &)> &onFile)
{
    const QString root = contentRoot(folder);
    if (!isReadableFolder(root))
        return {};
    const QFileInfo source(root + u'/' + kSourceFolder.toString());
    if (source.isSymLink()) {
        PackReport report;
        report.folder = PackReport::Folder::Usable;
        report.findings.append({ Message::SourceIsLink, kSourceFolder.toString(), {} });
        report.errors = 1;
        return report;
    }
    if (!source.isDir()) {
        PackReport report;
        report.folder = PackReport::Folder::NoSources;
        return report;
    }
    return Packer(root, onFile).run();
}

} // namespace handbook
