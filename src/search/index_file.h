#pragma once

#include "search/index_scanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace handbook {

// The first line (raw Windows-1251 bytes) of the index file FileContainsWord read last; empty
// when that file had no line. A first line longer than IndexScanner::kTitleLimit bytes is cut
// there, so that one malformed file cannot take unbounded memory.
extern QByteArray FoundTitle;

// The largest index file the search reads: a page's index file holds its visible text, a few
// kilobytes, while a file that claims gigabytes (a sparse one takes no room on disk) would keep
// the window waiting on every search. Past it the file is refused as one that cannot be opened.
inline constexpr qint64 kMaxIndexFileSize = 4 * 1024 * 1024;

// Whether `word` (Windows-1251 bytes) occurs in the text of the index file at `path`: the file's
// lines, each ended by CR LF, a lone CR or a lone LF, each followed by CR LF, searched as exact,
// case-sensitive bytes. An empty word is never found. Sets FoundTitle as a side effect.
//
// A path that cannot be opened as a regular file (missing, unreadable, a folder, a FIFO or a
// device) raises HandbookError "Cannot open file "<path>". <system reason>" and leaves
// FoundTitle as it was; so does one larger than kMaxIndexFileSize, with the bound for its reason
// (a file that grows past it while read is refused when it gets there). Opening never blocks,
// whatever the path names.
//
// For a word that cannot be encoded, pass an empty word: the file is still opened and FoundTitle
// still set, and nothing is found.
bool FileContainsWord(const QString &path, const QByteArray &word);

// FileContainsWord's work without its side effect, with a scanner of the caller's (a small chunk
// size puts chunk boundaries where a test wants them). Raises the same errors.
ScanResult scanIndexFile(const QString &path, QByteArrayView word, IndexScanner &scanner);

} // namespace handbook
