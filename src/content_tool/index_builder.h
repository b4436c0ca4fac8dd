#pragma once

#include "content_tool/findings.h"
#include "content_tool/page_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace handbook {

// A line of a page's text as the search looks for it: in lower case, since the search field
// takes only lower-case letters, with "ё" as "е", since it lets no "ё" through, and with soft
// hyphens taken out, since they would split a word the search looks for whole.
QString searchForm(const QString &line);

struct IndexText
{
    QByteArray bytes; // windows-1251, CR LF line ends
    qsizetype dropped = 0; // characters windows-1251 cannot hold
    bool untitled = false; // the page has neither a title nor a heading
};

struct IndexedPage
{
    PageFile page;
    IndexText text; // when the page reads
};

// A page and its index file: first line its title (its <title>, else its first heading) as the
// result list shows it, then its visible text in search form, one line per block, as far as the
// most an index file may hold and a line past it.
IndexedPage readIndexedPage(const QString &pagePath, const QString &root = QString());

struct IndexFileResult
{
    enum class Outcome { Written, Kept, Failed };
    int number = 0;
    QString indexPath; // relative to the content folder
    Outcome outcome = Outcome::Failed;
    qsizetype dropped = 0;
    QList<Finding> findings; // why it failed, or hints (a page without a title)
};

struct IndexRunReport
{
    bool folderReadable = false;
    int written = 0;
    int kept = 0;
    int failed = 0;
    qsizetype dropped = 0;
};

// Builds the index files of the folder's searchable pages, in the numbering the search reads
// them in. An existing index file is kept unless `force`; one that is a link or no regular file
// is never replaced. Each file is written whole to a temporary file beside it and renamed into
// place, so a search never reads half a file. `onFile` hears of each file as it is done.
IndexRunReport buildIndexFiles(
    const QString &folder, bool force, const std::function<void(const IndexFileResult &)> &onFile);

} // namespace handbook
