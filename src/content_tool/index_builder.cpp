/*
 * Turns the content folder's searchable pages into the windows-1251 text files the search reads.
 * buildIndexFiles checks the folder and hands over to an IndexRun, which takes the page numbers in
 * turn: it looks at what already stands in the index file's place, reads the page through
 * readIndexedPage and writes the bytes below the root. A page that cannot be read or written costs
 * only its own number, and the run goes on with the next. Text is folded as Unicode first and
 * encoded after.
 */
#include "content_tool/index_builder.h"

#include "content_tool/content_check.h"
#include "content_tool/folder_writer.h"
#include "content_tool/page_file.h"
#include "content_tool/program_files.h"
#include "core/paths.h"
#include "search/cp1251.h"
#include "search/index_file.h"
#include "search/word_search.h"

#include <QDir>
#include <QFileInfo>

namespace handbook {

QString searchForm(const QString &line)
{
    // Lower-casing comes first so that the one replacement below catches the capital as well:
    // "Ёлка" becomes "ёлка", then "елка".
    QString form = line.toLower();
    form.replace(u'ё', u'е');
    form.remove(QChar(0x00AD));
    return form;
}

namespace {

// A character dropped from between two words leaves two spaces; one is enough.
QByteArray squeezed(const QByteArray &line)
{
    QByteArray out;
    out.reserve(line.size());
    for (const char c : line) {
        // A space is taken only after some other character, so leading spaces go and a run shrinks
        // to one; at most one is left at the end for chop() to remove. "  a  b " gives "a b".
        if (c == ' ' && (out.isEmpty() || out.endsWith(' ')))
            continue;
        out += c;
    }
    if (out.endsWith(' '))
        out.chop(1);
    return out;
}

} // namespace

IndexedPage readIndexedPage(const QString &pagePath, const QString &root)
{
    IndexedPage read;
    QByteArray lines;
    // Lines past the most an index file may hold are not read: the search refuses the file
    // either way.
    read.page = readPageFile(pagePath, root, [&](const QString &line) {
        // Squeezing comes after the encoding, since the characters dropped there are what leaves
        // the gaps. A line with nothing left is skipped, so the body gets no blank lines.
        const QByteArray encoded = squeezed(toWindows1251Dropping(searchForm(line), read.text.dropped));
        if (!encoded.isEmpty())
            lines += encoded + "\r\n";
        // The line that crosses the limit is still kept: the file then ends up over it and is
        // refused, where a cut at the limit would pass for the whole page.
        return lines.size() <= kMaxIndexFileSize;
    });
    const QString title = read.page.title();
    read.text.untitled = title.isEmpty();
    // The title is known only once the page is read, hence the separate buffer for the lines. It
    // skips searchForm, so it keeps its capitals and its "ё". Its line is written even when empty,
    // or the first line of text would be taken for the title.
    read.text.bytes = squeezed(toWindows1251Dropping(title, read.text.dropped)) + "\r\n" + lines;
    return read;
}

namespace {

using Outcome = IndexFileResult::Outcome;

class IndexRun final
{
public:
    IndexRun(const QString &root, bool force, const std::function<void(const IndexFileResult &)> &onFile)
        : m_root(root)
        , m_dir(root)
        , m_force(force)
        , m_onFile(onFile)
    { }

    IndexRunReport run()
    {
        IndexRunReport report;
        // The caller has checked the folder by now; for one that cannot be read it returns a
        // default report, where this stays false.
        report.folderReadable = true;
        const QList<ProgramFile> files = programFiles();
        for (int n = 0; n < kIndexFileCount; ++n) {
            const IndexFileResult result = buildOne(n, files);
            report.written += result.outcome == Outcome::Written;
            report.kept += result.outcome == Outcome::Kept;
            report.failed += result.outcome == Outcome::Failed;
            report.dropped += result.dropped;
            if (m_onFile)
                m_onFile(result);
        }
        return report;
    }

private:
    QString shown(const QString &path) const
    {
        // For the index file this is both the path shown in findings and the one handed to
        // writeBelowFolder, so it must stay relative to the root.
        return QDir::fromNativeSeparators(m_dir.relativeFilePath(path));
    }

    IndexFileResult buildOne(int n, const QList<ProgramFile> &files)
    {
        // The outcome starts as Failed, so a return below that only adds a finding counts as a
        // failure.
        IndexFileResult result;
        result.number = n;
        const QString indexPath = contentPath(m_root, indexFileLiteral(n));
        result.indexPath = shown(indexPath);
        const QFileInfo existing(indexPath);
        // exists() follows links and is false for one whose target is gone; isSymLink() makes such
        // a link count as present too.
        if ((existing.exists() || existing.isSymLink()) && !m_force) {
            result.outcome = Outcome::Kept;
            return result;
        }
        // Never through a link, never over a folder, a FIFO or a device: what the index file
        // names is replaced, not what it points to.
        if (existing.isSymLink() || (existing.exists() && !existing.isFile())) {
            result.findings.append({ Message::NotReplaced, result.indexPath, {} });
            return result;
        }

        const QString pagePath = contentPath(m_root, indexedPageLiteral(n));
        const IndexedPage read = readIndexedPage(pagePath, m_root);
        const PageFile &page = read.page;
        if (page.problem || page.malformed) {
            const QString pageShown = shown(pagePath);
            if (page.problem && page.problem->missing) {
                // Every indexed page is a file the program asks for, by its topic if it has one.
                const auto file = std::find_if(files.cbegin(), files.cend(),
                    [&](const ProgramFile &f) { return f.isPage() && f.indexNumber == n; });
                result.findings.append(file != files.cend()
                        ? file->missing(pageShown)
                        : Finding { Message::MissingSearchPage, pageShown, { QString::number(n) } });
            } else if (page.problem) {
                result.findings.append(page.problem->finding(pageShown));
            } else {
                result.findings.append({ *page.malformed, pageShown, {} });
            }
            return result;
        }

        const IndexText &text = read.text;
        // Set before the write, so these characters are counted even if the write then fails.
        result.dropped = text.dropped;
        if (text.untitled)
            result.findings.append({ Message::UntitledPage, shown(pagePath), {} });
        // Written only inside the folder: never through a link on the way.
        const FolderWrite written = writeBelowFolder(m_root, result.indexPath, text.bytes);
        switch (written.outcome) {
        case FolderWrite::Outcome::Written:
            result.outcome = Outcome::Written;
            break;
        case FolderWrite::Outcome::NotReplaced:
            result.findings.append({ Message::NotReplaced, result.indexPath, {} });
            break;
        case FolderWrite::Outcome::ThroughLink:
            result.findings.append({ Message::LinkOnTheWay, result.indexPath, { written.detail } });
            break;
        case FolderWrite::Outcome::Failed:
            result.findings.append({ Message::CannotWrite, result.indexPath, { written.detail } });
            break;
        }
        return result;
    }

    QString m_root;
    QDir m_dir;
    bool m_force;
    // Refers to the caller's callback, so a run must not outlive the call it was made in.
    const std::function<void(const IndexFileResult &)> &m_onFile;
};

} // namespace

IndexRunReport buildIndexFiles(
    const QString &folder, bool force, const std::function<void(const IndexFileResult &)> &onFile)
{
    const QString root = contentRoot(folder);
    if (!isReadableFolder(root))
        return {};
    return IndexRun(root, force, onFile).run();
}

} // namespace handbook
