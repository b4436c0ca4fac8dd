#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace handbook {

// The first line (raw Windows-1251 bytes) of the index file FileContainsWord read last; empty
// when that file had no line. A first line longer than kTitleLimit bytes is cut there, so that
// one malformed file cannot put megabytes into the result list.
extern QByteArray FoundTitle;

// The largest index file the search reads: a page's index file holds its visible text, a few
// kilobytes, while a file that claims gigabytes (a sparse one takes no room on disk) would keep
// the window waiting on every search. Past it the file is refused as one that cannot be opened.
inline constexpr qint64 kMaxIndexFileSize = 4 * 1024 * 1024;
inline constexpr qsizetype kTitleLimit = 64 * 1024;

// What one index file's bytes answer: whether `word` occurs in the file's text and what its
// first line is. The text is the file's lines (each ended by CR LF, a lone CR or a lone LF; a
// last line may lack an end), each followed by CR LF; the word is an exact, case-sensitive byte
// substring of it, and an empty word never occurs. The title is cut at kTitleLimit bytes.
struct IndexMatch
{
    bool found = false;
    QByteArray title;
};
IndexMatch matchIndexText(QByteArrayView bytes, QByteArrayView word);

// Whether `word` (Windows-1251 bytes) occurs in the text of the index file at `path`, as
// matchIndexText answers it. Sets FoundTitle as a side effect.
//
// The file must be a regular file of at most kMaxIndexFileSize bytes that lies, with every link
// resolved, within the working folder (workingRoot()), told by the opened file itself. Anything
// else (missing, unreadable, a folder, a FIFO or a device, a link that leads out of the working
// folder, a larger file or one that grows past the bound while read) raises HandbookError
// "Cannot open file "<path>". <reason>" and leaves FoundTitle as it was. Opening never blocks,
// whatever the path names.
//
// For a word that cannot be encoded, pass an empty word: the file is still opened and FoundTitle
// still set, and nothing is found.
bool FileContainsWord(const QString &path, const QByteArray &word);

} // namespace handbook
