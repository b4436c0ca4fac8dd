#pragma once

#include "content_tool/file_problem.h"
#include "content_tool/html_text.h"

#include <QString>

#include <memory>
#include <optional>

namespace handbook {

class ServedArchive;

// A page file (a web archive, or the plain HTML start page) read the way the viewer reads it:
// the same archive reader, the same rewriting of the archive's references, the same charsets.
struct PageFile
{
    std::optional<FileProblem> problem; // the file could not be read at all
    std::optional<Message> malformed; // EmptyPage, NotAnArchive, or a bound it is past (ManyParts, ...)
    std::shared_ptr<const ServedArchive> archive; // for web archives that unpacked
    HtmlSummary summary; // of the HTML the page opens with

    bool ok() const { return !problem && !malformed; }
    // Its <title>, else its first heading; may be empty.
    QString title() const { return summary.title.isEmpty() ? summary.firstHeading : summary.title; }
};

// The URL prefix below which the check serves an archive. Only the paths below it matter: they
// are the paths the viewer's scheme sees.
QString checkPrefix();

// Reads a page; archives by name (.mht, .mhtml), as the viewer tells them apart. Given a `root`,
// a page that leads out of that folder is not read (problem LeadsOut). `lines` hears the visible
// text of the HTML the page opens with while it wants more.
PageFile readPageFile(const QString &path, const QString &root = QString(), const HtmlLineSink &lines = {});

bool isHtmlType(const QByteArray &contentType);

// Text of an HTML or CSS body in the charset a content type names ("text/html; charset=x");
// without one, the viewer's rule for HTML without a charset.
QString decodeServedText(const QByteArray &contentType, const QByteArray &body);

// The summary of an HTML body in that charset, decoded and read a piece at a time.
HtmlSummary summarizeServedHtml(
    const QByteArray &contentType, const QByteArray &body, const HtmlLineSink &lines = {});

} // namespace handbook
