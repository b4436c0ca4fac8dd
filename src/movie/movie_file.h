#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace handbook {

inline constexpr qint64 kMaxMovieBytes = 64 * 1024 * 1024;

// The bytes of a movie file, read once as hostile input: only a regular file, told by the opened
// file itself (a name swapped for a FIFO or a device after any look at it is caught too); opening
// never waits for a FIFO's writer; at most kMaxMovieBytes, counted as they arrive. Symbolic links
// to regular files are followed. Nothing when the file is missing, something else, too large or
// unreadable.
std::optional<QByteArray> readMovieFile(const QString &path);

// Whether bytes are a whole Flash movie the player can be given: at most kMaxMovieBytes, with an
// SWF signature ("FWS" plain, "CWS" zlib, "ZWS" LZMA), a sane version and length, and no part
// missing (a plain file as long as its header says, a zlib stream that ends and unpacks to that
// length, an LZMA body as long as its header says). Inflates in bounded memory.
bool isWholeMovie(QByteArrayView movie);

} // namespace handbook
