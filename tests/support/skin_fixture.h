#pragma once

// Small skins for tests: a complete "Options.dat" with one image, packed into a ZIP by libzip or
// laid out as a folder, and a way to make a ZIP header lie about an entry's size.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QTemporaryFile>

#include <utility>
#include <zip.h>

namespace skinfixture {

using Files = QList<std::pair<QString, QByteArray>>;

// Every section the program needs, each with its own colours, the button with a nine-slice image.
inline QByteArray options(const QByteArray &extraButtonLines = {})
{
    return "[SKIN]\nName = Test\n\n"
           "[PANEL]\nColor = #102030\nTextColor = #F0E0D0\n"
           "[PANEL_LOW]\nColor = #203040\nTextColor = #E0D0C0\n"
           "[BUTTON]\nColor = #304050\nTextColor = #D0C0B0\nImage = face.png\nSlices = 2 2 2 2\n"
        + extraButtonLines
        + "[EDIT]\nColor = #F8F0E0\nTextColor = #000000\n"
          "[SPLITTER]\nColor = #405060\nTextColor = #C0B0A0\n"
          "[FRAME]\nColor = #506070\nTextColor = #B0A090\nCaptionHeight = 20\nBorderWidth = 3\n";
}

inline QByteArray png(int w = 8, int h = 8, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline Files goodFiles()
{
    return { { QStringLiteral("Options.dat"), options() }, { QStringLiteral("face.png"), png() } };
}

// The bytes of a ZIP archive holding `files` (deflated).
inline QByteArray zip(const Files &files)
{
    QTemporaryFile temp;
    temp.open();
    const QByteArray path = QFile::encodeName(temp.fileName());
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : files) {
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    QFile file(temp.fileName());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Makes the local and central headers of entry `name` claim `size` unpacked bytes.
inline QByteArray claimSize(QByteArray bytes, const QByteArray &name, quint32 size)
{
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
        if (bytes.mid(at + 30, name.size()) == name)
            put32(bytes, at + 22, size);
    }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        if (bytes.mid(at + 46, name.size()) == name)
            put32(bytes, at + 24, size);
    }
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeFolder(const QString &folder, const Files &files)
{
    for (const auto &[name, bytes] : files) {
        if (!writeFile(QDir(folder).filePath(name), bytes))
            return false;
    }
    return true;
}

} // namespace skinfixture
