#pragma once

#include "content_tool/findings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace handbook {

// What checking one page found.
struct PageReport
{
    bool missing = false; // no such file; the caller words that, knowing what the page is for
    bool read = false; // the page opened and parsed: `title` is the page's
    QString title; // its <title>, else its first heading
    QList<Finding> findings;
    QStringList linkedFiles; // existing local files its links open, absolute, each once
};

// Checks one page file, a web archive or a plain HTML page: that it reads and parses as the
// viewer reads it, that every picture and style it shows is there (in the archive, for an
// archive), and that every link to a local file leads to a file. Links to the web are not
// followed, and a link to a file outside `root` (links on disk resolved) leads nowhere, as in the
// viewer. `displayPath` names the page in findings.
PageReport checkPage(const QString &path, const QString &displayPath, const QString &root);

} // namespace handbook
