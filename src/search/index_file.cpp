#include "search/index_file.h"

#include "core/content_file.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/system_reason.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace handbook {

QByteArray FoundTitle;

namespace {

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The file's lines, each followed by CR LF.
QByteArray joinedLines(QByteArrayView bytes)
{
    QByteArray text;
    text.reserve(bytes.size() + bytes.size() / 16 + 2);
    const char *at = bytes.begin();
    const char *end = bytes.end();
    while (at != end) {
        const char *lineEnd = std::find_if(at, end, isLineBreak);
        text.append(at, lineEnd - at);
        text.append("\r\n", 2);
        if (lineEnd == end)
            break;
        at = lineEnd + 1;
        if (*lineEnd == '\r' && at != end && *at == '\n')
            ++at;
    }
    return text;
}

QString readFailure(const ContentFileBytes &read)
{
    if (read.failure == ReadFailure::TooLarge)
        return QStringLiteral("Файл больше %1 МБ, а больше индексный файл быть не может.")
            .arg(kMaxIndexFileSize / (1024 * 1024));
    return systemReason(read.systemError);
}

} // namespace

IndexMatch matchIndexText(QByteArrayView bytes, QByteArrayView word)
{
    IndexMatch match;
    const QByteArrayView firstLine(bytes.begin(), std::find_if(bytes.begin(), bytes.end(), isLineBreak));
    match.title = firstLine.first(std::min(firstLine.size(), kTitleLimit)).toByteArray();
    if (word.isEmpty())
        return match;
    // Rewriting the line ends touches only runs of CR and LF, so a word free of them is looked
    // for in the bytes as they are.
    // memmem: measured a third faster than QByteArrayView::contains on Cyrillic text.
    if (std::any_of(word.begin(), word.end(), isLineBreak))
        match.found = QByteArrayView(joinedLines(bytes)).contains(word);
    else
        match.found = ::memmem(bytes.data(), std::size_t(bytes.size()), word.data(), std::size_t(word.size()))
            != nullptr;
    return match;
}

bool FileContainsWord(const QString &path, const QByteArray &word)
{
    // A folder, a FIFO or a device is refused, never waited on or read; so is a file the name
    // leads to out of the working folder. The system's own name of the current directory holds
    // no link, so it serves as the canonical folder as it is.
    const ContentFileBytes read = readContentFileWithin(path, QDir::currentPath(), kMaxIndexFileSize);
    if (read.failure == ReadFailure::CannotRead)
        throw HandbookError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(path, systemReason(read.systemError)));
    if (!read.ok())
        throw HandbookError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, readFailure(read)));
    IndexMatch match = matchIndexText(read.bytes, word);
    FoundTitle = std::move(match.title);
    return match.found;
}

} // namespace handbook
