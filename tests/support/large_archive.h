#pragma once

// A large web archive for tests and benchmarks: a small page saying "Большой archive" and one
// part of random bytes, base64 in lines of 76 characters as mail programs write them, that makes
// the file at least `size` bytes long.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

namespace fixture {

inline bool writeLargeArchive(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok
        = file.write("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
                     "Content-Location: file:///C:/X/huge.htm\r\n"
                     "Content-Type: text/html; charset=utf-8\r\n\r\n"
                     "<html><body><p>\xd0\x91\xd0\xbe\xd0\xbb\xd1\x8c\xd1\x88\xd0\xbe\xd0\xb9 "
                     "archive</p></body></html>\r\n"
                     "--b\r\nContent-Location: file:///C:/X/huge.files/blob.bin\r\n"
                     "Content-Transfer-Encoding: base64\r\nContent-Type: application/octet-stream\r\n\r\n")
        > 0;
    QByteArray chunk(57 * 1024, Qt::Uninitialized);
    for (char &c : chunk)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    QByteArray lines;
    const QByteArray encoded = chunk.toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    while (ok && file.size() < size)
        ok = file.write(lines) == lines.size();
    return ok && file.write("--b--\r\n") > 0;
}

} // namespace fixture
