#pragma once

#include <QByteArray>
#include <QList>

#include <limits>

namespace handbook {

// A URL a source page or style sheet names, found in its bytes, so that it can be rewritten in
// place. Pages are read byte by byte as an ASCII-compatible charset (UTF-8, windows-1251, any
// ISO 8859 or KOI8): tags, attribute names and URLs are ASCII there.
struct SourceReference
{
    enum class Use {
        Shown, // drawn inside the page: pictures, style sheets, fonts, scripts, objects
        Frame, // a page shown inside the page: frames and inline frames
        Followed, // opened by a click: links and image-map areas
    };
    qsizetype offset = 0; // of the value in the bytes, as written (entities and all)
    qsizetype length = 0;
    QByteArray value; // entities decoded
    Use use = Use::Shown;
};

// Every reference of an HTML page: src, href, background, poster, data of the elements that
// show or open something, srcset candidates, and the url() and @import of its <style> blocks and
// style attributes. In the order of the bytes. Precondition: none; any bytes are safe, and the
// scan is linear in their length. Past `limit` references the scan stops: a list longer than
// `limit` says there are more. Of a tag past its 1,000th attribute nothing is read (memory stays
// within a small multiple of the page whatever its markup).
QList<SourceReference> htmlReferences(
    const QByteArray &html, qsizetype limit = std::numeric_limits<qsizetype>::max() - 1);

// The url() and @import references of a style sheet (comments skipped), with offsets into `css`;
// `limit` as above.
QList<SourceReference> cssSourceReferences(
    const QByteArray &css, qsizetype limit = std::numeric_limits<qsizetype>::max() - 1);

// The bytes with each reference's value replaced (the list in the order of the bytes, not
// overlapping): `replacements[i]` for `references[i]`, an empty one meaning "leave it".
QByteArray replaceReferences(
    const QByteArray &bytes, const QList<SourceReference> &references, const QList<QByteArray> &replacements);

} // namespace handbook
