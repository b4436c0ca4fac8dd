#include "content_tool/page_file.h"

#include "archive/archive_paths.h"
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "content_tool/folder_bounds.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace handbook {

namespace {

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
    return contentType.startsWith("text/html") || contentType.startsWith("application/xhtml+xml");
}

QString checkPrefix()
{
    return QStringLiteral("handbook-check://pages/p");
}

QString decodeServedText(const QByteArray &contentType, const QByteArray &body)
{
    QByteArray charset;
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0)
        charset = contentType.mid(at + 8).trimmed();
    if (charset.isEmpty())
        charset = htmlCharset(QByteArray(), body);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

PageFile readPageFile(const QString &path, const QString &root)
{
    PageFile page;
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
    if (file.bytes.isEmpty()) {
        page.malformed = Message::EmptyPage;
        return page;
    }
    if (!isArchiveName(path)) {
        page.html = decodeServedText(QByteArray(), file.bytes);
        page.summary = summarizeHtml(page.html);
        return page;
    }
    {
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
    if (main && isHtmlType(main->contentType)) {
        page.html = decodeServedText(main->contentType, main->body);
        page.summary = summarizeHtml(page.html);
    }
    return page;
}

} // namespace handbook
