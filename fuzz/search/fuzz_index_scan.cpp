// Differential check of the index-file scan: random file bytes and a random word, searched by the
// chunked scanner (small chunks, reads cut short at random) and by FileContainsWord on a real
// file, each against the plain way of doing it: load everything, split the lines, join them with
// CR LF and look for the word.
//
// Input layout: chunk size, title limit, word length, read-pattern seed, the word, the file.

#include "search/index_file.h"
#include "search/index_scanner.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using handbook::ChunkSource;
using handbook::IndexScanner;

namespace {

struct Reference
{
    bool found = false;
    QByteArray title;
};

Reference referenceScan(const QByteArray &file, const QByteArray &word, std::size_t titleLimit)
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

    Reference result;
    result.found = !word.isEmpty() && text.contains(word);
    if (!lines.isEmpty())
        result.title = lines.first().left(qsizetype(titleLimit));
    return result;
}

// Hands out the file in pieces of varying size, often shorter than asked, as read() may.
class MemorySource final : public ChunkSource
{
public:
    MemorySource(const QByteArray &data, std::uint32_t seed)
        : m_data(data)
        , m_seed(seed | 1)
    { }

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        m_seed = m_seed * 1103515245u + 12345u;
        const std::size_t remaining = std::size_t(m_data.size()) - m_offset;
        const std::size_t piece
            = std::min({ capacity, remaining, std::size_t(1 + (m_seed >> 16) % capacity) });
        std::copy_n(m_data.constData() + m_offset, piece, buffer);
        m_offset += piece;
        return piece;
    }

private:
    const QByteArray &m_data;
    std::uint32_t m_seed;
    std::size_t m_offset = 0;
};

[[noreturn]] void fail(const char *what, const Reference &expected, bool found, const QByteArray &title)
{
    std::fprintf(stderr, "%s: expected found=%d title=%s, got found=%d title=%s\n", what, expected.found,
        expected.title.toHex().constData(), found, title.toHex().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::size_t chunkSize = 1 + data[0] % 32;
    const std::size_t titleLimit = data[1] == 0xFF ? IndexScanner::kTitleLimit : data[1] % 40;
    const std::size_t wordLength = std::min<std::size_t>(data[2] % 41, size - 4);
    const std::uint32_t seed = data[3];
    const QByteArray word(reinterpret_cast<const char *>(data + 4), qsizetype(wordLength));
    const QByteArray file(
        reinterpret_cast<const char *>(data + 4 + wordLength), qsizetype(size - 4 - wordLength));

    const Reference expected = referenceScan(file, word, titleLimit);
    IndexScanner scanner(chunkSize, titleLimit);
    MemorySource source(file, seed);
    const handbook::ScanResult got = scanner.scan(source, word);
    if (got.found != expected.found || got.title != expected.title)
        fail("chunked scan", expected, got.found, got.title);

    // The real entry point, on a real file, with its own buffer and the program's title limit.
    static const QTemporaryDir scratch; // removed when the fuzzer exits
    static const QString path = scratch.filePath(QStringLiteral("index.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        std::abort();
    out.close();
    const Reference expectedFromFile = referenceScan(file, word, IndexScanner::kTitleLimit);
    const bool foundInFile = handbook::FileContainsWord(path, word);
    if (foundInFile != expectedFromFile.found || handbook::FoundTitle != expectedFromFile.title)
        fail("FileContainsWord", expectedFromFile, foundInFile, handbook::FoundTitle);
    return 0;
}
