// Differential check of the index-file match: random file bytes and a random word, answered by
// matchIndexText and by FileContainsWord on a real file, each against the plain way of doing
// it: load everything, split the lines, join them with CR LF and look for the word.
//
// Input layout: word length, the word, the file.

#include "search/index_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

handbook::IndexMatch referenceMatch(const QByteArray &file, const QByteArray &word)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < file.size()) {
        if (file[i] != '\r' && file[i] != '\n') {
            ++i;
            continue;
        }
        lines.append(file.mid(start, i - start));
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            ++i;
        start = ++i;
    }
    if (start < file.size())
        lines.append(file.mid(start));

    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";

    handbook::IndexMatch result;
    result.found = !word.isEmpty() && text.contains(word);
    if (!lines.isEmpty())
        result.title = lines.first().left(handbook::kTitleLimit);
    return result;
}

[[noreturn]] void fail(
    const char *what, const handbook::IndexMatch &expected, bool found, const QByteArray &title)
{
    std::fprintf(stderr, "%s: expected found=%d title=%s, got found=%d title=%s\n", what, expected.found,
        expected.title.toHex().constData(), found, title.toHex().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t wordLength = std::min<std::size_t>(data[0] % 41, size - 1);
    const QByteArray word(reinterpret_cast<const char *>(data + 1), qsizetype(wordLength));
    const QByteArray file(
        reinterpret_cast<const char *>(data + 1 + wordLength), qsizetype(size - 1 - wordLength));

    const handbook::IndexMatch expected = referenceMatch(file, word);
    const handbook::IndexMatch got = handbook::matchIndexText(file, word);
    if (got.found != expected.found || got.title != expected.title)
        fail("matchIndexText", expected, got.found, got.title);

    // The real entry point, on a real file of the working folder.
    static const QTemporaryDir scratch; // removed when the fuzzer exits
    static const bool entered = QDir::setCurrent(scratch.path());
    static const QString path = scratch.filePath(QStringLiteral("index.txt"));
    QFile out(path);
    if (!entered || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        std::abort();
    out.close();
    const bool foundInFile = handbook::FileContainsWord(path, word);
    if (foundInFile != expected.found || handbook::FoundTitle != expected.title)
        fail("FileContainsWord", expected, foundInFile, handbook::FoundTitle);
    return 0;
}
