#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace handbook {

// Where the scanner reads an index file's bytes from. read() fills at most `capacity` bytes of
// `buffer` and returns how many it filled, 0 only at the end of the file; it may fill fewer than
// asked before the end. A failure is thrown.
class ChunkSource
{
public:
    virtual ~ChunkSource() = default;
    virtual std::size_t read(char *buffer, std::size_t capacity) = 0;

protected:
    ChunkSource() = default;
    Q_DISABLE_COPY_MOVE(ChunkSource)
};

struct ScanResult
{
    bool found = false;
    QByteArray title; // the first line, cut at the scanner's title limit
};

// Answers, for one index file, whether a word occurs in the file's text and what its first line
// is. The file's text is its lines (each ended by CR LF, a lone CR or a lone LF; a last line may
// lack an end) with every line followed by CR LF; the word is an exact, case-sensitive byte
// substring of it, and an empty word never occurs.
//
// The file is never held whole: it passes once through one reusable buffer of chunkSize bytes
// (plus the word's length), and reading stops as soon as both answers are known. A word free of
// CR and LF is looked for in the raw bytes, since rewriting line ends touches only CR/LF runs;
// a word holding CR or LF is matched against the rewritten text as it streams past.
class IndexScanner final
{
public:
    static constexpr std::size_t kDefaultChunkSize = 256 * 1024;
    // Bounds the memory a file with an enormous first line can take.
    static constexpr std::size_t kTitleLimit = 64 * 1024;

    // Precondition: chunkSize > 0.
    explicit IndexScanner(std::size_t chunkSize = kDefaultChunkSize, std::size_t titleLimit = kTitleLimit);
    Q_DISABLE_COPY_MOVE(IndexScanner)

    ScanResult scan(ChunkSource &source, QByteArrayView word);

private:
    std::size_t m_chunkSize;
    std::size_t m_titleLimit;
    std::vector<char> m_buffer;
};

} // namespace handbook
