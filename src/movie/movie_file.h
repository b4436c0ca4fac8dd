#pragma once

#include <QString>

namespace handbook {

// Whether a file is a whole Flash movie the player can be given: a regular file (not a folder,
// FIFO or device) of at most MaxMovieBytes, with an SWF signature ("FWS" plain, "CWS" zlib,
// "ZWS" LZMA), a sane version and length, and no part missing (a plain file as long as its
// header says, a zlib stream that ends and unpacks to that length, an LZMA body as long as its
// header says). Reads the file once, in bounded memory; never blocks on special files.
bool isWholeMovie(const QString &path);

inline constexpr qint64 MaxMovieBytes = 64 * 1024 * 1024;

} // namespace handbook
