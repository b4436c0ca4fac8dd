#pragma once

// Web archives of the shapes that cost a MIME parser most per byte, for tests and benchmarks:
// each a small page first, then one shape repeated `count` times.

#include <QByteArray>

namespace fixture {

inline QByteArray archiveHead(const QByteArray &boundary = "b")
{
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + boundary + "\"\r\n\r\n";
}

inline QByteArray pageHeader()
{
    return "Content-Location: file:///C:/X/p.htm\r\nContent-Type: text/html; charset=utf-8\r\n";
}

inline QByteArray pageBody()
{
    return "<html><body><p>Shape</p></body></html>\r\n";
}

// The page, then `count` empty parts: one boundary line and an empty header each, no end.
inline QByteArray emptyPartsArchive(qsizetype count)
{
    return archiveHead() + "--b\r\n" + pageHeader() + "\r\n" + pageBody()
        + QByteArray("--b\r\n\r\n\r\n").repeated(count);
}

// The page with `count` more lines in its header.
inline QByteArray headerLinesArchive(qsizetype count)
{
    return archiveHead() + "--b\r\n" + pageHeader() + QByteArray("X: y\r\n").repeated(count) + "\r\n"
        + pageBody() + "--b--\r\n";
}

// `count` multiparts, each the one part of the one before, the page the innermost one's part.
inline QByteArray nestedArchive(qsizetype count)
{
    QByteArray out = archiveHead("n0");
    for (qsizetype i = 1; i < count; ++i)
        out += "--n" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=n"
            + QByteArray::number(i) + "\r\n\r\n";
    return out + "--n" + QByteArray::number(count - 1) + "\r\n" + pageHeader() + "\r\n" + pageBody();
}

} // namespace fixture
