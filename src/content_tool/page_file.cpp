/*
 * Loads a page file and reduces it to a summary of its HTML, keeping the served archive when the
 * page is one. Reading stops at the first obstacle, recorded either as a problem with the file or
 * as malformed content. Plain pages and an archive's main part then go through the same decoding,
 * where one helper chooses the charset.
 */
#include "content_tool/page_file.h"

#include "archive/archive_paths.h"
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "content_tool/folder_bounds.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace handbook {

namespace {

// An archive that failed without passing a bound, ArchiveBound::None, is reported as no archive at
// all.
Message malformation(ArchiveBound bound)
{
    switch (bound) {
    case ArchiveBound::None:
        break;
    case ArchiveBound::Parts:
        return Message::ManyParts;
    case ArchiveBound::HeaderLines:
    case ArchiveBound::HeaderBytes:
        return Message::LongHeaders;
    case ArchiveBound::Nesting:
        return Message::DeepNesting;
    }
    return Message::NotAnArchive;
}

} // namespace

bool isHtmlType(const QByteArray &contentType)
{
    // Parameters may follow the type, hence the prefix match; it is case-sensitive and expects
    // lower case.
    return contentType.startsWith("text/html") || contentType.startsWith("application/xhtml+xml");
}

QString checkPrefix()
{
    return QStringLiteral("handbook-check://pages/p");
}

namespace {

QStringDecoder servedDecoder(const QByteArray &contentType, const QByteArray &body)
{
    QByteArray charset;
    // Lower-casing keeps the length, so the offset also fits the original: in "text/html;
    // charset=x" it is 11, and the name starts at 19.
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0)
        charset = contentType.mid(at + 8).trimmed();
    if (charset.isEmpty())
        charset = htmlCharset(QByteArray(), body);
    QStringDecoder decoder(charset.constData());
    // A charset name the decoder does not know falls back to UTF-8.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder;
}

} // namespace

QString decodeServedText(const QByteArray &contentType, const QByteArray &body)
{
    return servedDecoder(contentType, body).decode(body);
}

HtmlSummary summarizeServedHtml(
    const QByteArray &contentType, const QByteArray &body, const HtmlLineSink &lines)
{
    // Never the whole page as text: a few megabytes of it at a time.
    QStringDecoder decoder = servedDecoder(contentType, body);
    constexpr qsizetype piece = 4 * 1024 * 1024;
    qsizetype at = 0;
    // One decoder serves all pieces, as it carries a character cut at a piece's end over to the
    // next. A body of 10 MiB comes as 4, 4 and 2; the last piece is handed over together with
    // false, and an empty body gives one empty piece.
    return summarizeHtml(
        [&](QString &text) {
            const qsizetype size = std::min(piece, body.size() - at);
            text = decoder.decode(QByteArrayView(body).sliced(at, size));
            at += size;
            return at < body.size();
        },
        lines);
}

PageFile readPageFile(const QString &path, const QString &root, const HtmlLineSink &lines)
{
    PageFile page;
    // Checked before the file is opened, so a page outside the root is never loaded. An empty root
    // turns the check off.
    if (!root.isEmpty()) {
        if (const std::optional<QString> target = outsideTarget(path, root)) {
            page.problem = FileProblem { false, Message::LeadsOut, { *target } };
            return page;
        }
    }
    ContentFileBytes file = readContentFile(path);
    page.problem = fileProblem(file);
    if (page.problem)
        return page;
    // Tested ahead of parsing, so an empty .mht is called an empty page and not a broken archive.
    if (file.bytes.isEmpty()) {
        page.malformed = Message::EmptyPage;
        return page;
    }
    if (!isArchiveName(path)) {
        page.summary = summarizeServedHtml(QByteArray(), file.bytes, lines);
        return page;
    }
    {
        // The inner block frees the parsed archive before the summary is made, which keeps fewer
        // copies of a large page in memory.
        const Archive archive = parseArchive(file.bytes);
        file.bytes = QByteArray(); // the parts hold what is needed from here on
        if (!archive.ok()) {
            page.malformed = malformation(archive.bound);
            return page;
        }
        // The served archive holds what is needed from here on.
        page.archive = ServedArchive::build(archive, checkPrefix(), QFileInfo(path).fileName());
    }
    const ServedPart *main = page.archive->part(page.archive->layout()->mainPath);
    // Without an HTML main part the summary stays empty, and so does the title, yet the page still
    // counts as ok().
    if (main && isHtmlType(main->contentType)) {
        page.summary = summarizeServedHtml(main->contentType, main->body, lines);
    }
    return page;
}

} // namespace handbook
