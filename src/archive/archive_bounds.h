#pragma once

#include <QByteArrayView>
#include <QString>

#include <stop_token>

namespace handbook {

// Bounds on the shape of a web archive, checked by one pass over its bytes before the MIME
// parser builds anything: the parser keeps an object for every part and every header line it
// meets, about a kilobyte each, so a small file of nothing but boundaries or header lines
// would cost gigabytes. Real writers stay far inside: a page with a few hundred pictures has a
// few hundred parts, each with a header of a few lines, in one or two multiparts.
constexpr qsizetype kMaxArchiveParts = 20000; // boundary lines in the whole archive (three each
                                              // once a digest is declared)
constexpr qsizetype kMaxMultiparts = 64; // multipart (and embedded message) parts: the nesting
constexpr qsizetype kMaxPartHeaderLines = 100; // lines of one part's header
constexpr qsizetype kMaxPartHeaderBytes = 64 * 1024; // bytes of one part's header
constexpr qsizetype kMaxHeaderLines = 100000; // lines of all headers together
constexpr qsizetype kMaxHeaderBytes = 8 * 1024 * 1024; // bytes of all headers together

// Which bound an archive is past.
enum class ArchiveBound {
    None,
    Parts,
    HeaderLines, // of one part, or of all together
    HeaderBytes, // of one part, or of all together
    Nesting,
};

// The first bound the bytes are past, found the way the MIME parser reads them: a header runs
// to the first empty line (or, once it has a field, to a boundary, and once it named its type,
// to the first line that is no header field); a body line is a boundary when it is "--" and a
// boundary any header declared, optionally followed by "--", then blanks. Where a declared boundary cannot be
// told exactly (parameter continuations, escapes, encoded words) every line that starts with "--" counts as
// one, so no shape the parser reads as more parts passes. Linear in the size, holds no more
// than the declared boundaries; returns None when asked to stop. Thread-safe.
ArchiveBound archiveBoundPassed(QByteArrayView bytes, const std::stop_token &stop = {});

// Why an archive past a bound is not shown, a sentence for the reader in Russian.
QString archiveBoundReason(ArchiveBound bound);

} // namespace handbook
