// Prints the peak resident memory that opening one web archive adds, beside the file's size and
// the bound of twice the size plus 150 MB, for an honest archive of large photographs (about
// 450 MB) and for the three shapes that cost a MIME parser most per byte: 2,000,000 empty parts
// (18 MB), 5,000,000 header lines in the page's header (30 MB) and 400,000 nested multiparts
// (22 MB). Each archive is opened in a process of its own, once the way the viewer unpacks it
// and once the way `handbook-content check` reads it, so one run's peak does not hide the next.
// The files are generated into a temporary folder. It asserts nothing.

#include "archive/archive_loader.h"
#include "archive/served_archive.h"
#include "content_tool/findings.h"
#include "content_tool/page_file.h"
#include "support/archive_shapes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A status line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
qint64 statusKb(const char *name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The child: opens the archive once, prints "<added peak kB> <ms> <error or ->".
int open(const QString &how, const QString &path)
{
    // The peak from here on: the high-water mark is set back to what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (how == u"viewer") {
        const auto archive = handbook::loadServedArchive(path, QStringLiteral("handbook://pages/k"), {});
        error = archive->error();
    } else {
        const handbook::PageFile page = handbook::readPageFile(path);
        if (page.malformed)
            error = QStringLiteral("finding: ")
                + handbook::problemText({ *page.malformed, {}, {} }, handbook::Language::English);
    }
    const qint64 ms = timer.elapsed();
    std::printf("%lld %lld %s\n", statusKb("VmHWM:") - before, ms,
        error.isEmpty() ? "-" : qPrintable(error.left(60)));
    return 0;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An archive as a word processor saves a page of `count` photographs of `photoBytes` each:
// base64 in lines of 76 characters.
bool writePhotos(const QString &path, int count, qsizetype photoBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray page = fixture::archiveHead() + "--b\r\n" + fixture::pageHeader() + "\r\n<html><body>";
    for (int i = 0; i < count; ++i)
        page += "<img src=\"p.files/" + QByteArray::number(i) + ".jpg\">";
    bool ok = file.write(page + "</body></html>\r\n") > 0;
    QByteArray photo(photoBytes, Qt::Uninitialized);
    for (int i = 0; ok && i < count; ++i) {
        for (char &c : photo)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        const QByteArray encoded = photo.toBase64();
        QByteArray lines;
        lines.reserve(encoded.size() + encoded.size() / 38);
        for (qsizetype at = 0; at < encoded.size(); at += 76)
            lines += encoded.mid(at, 76) + "\r\n";
        ok = file.write("--b\r\nContent-Location: file:///C:/X/p.files/" + QByteArray::number(i)
                 + ".jpg\r\nContent-Transfer-Encoding: base64\r\nContent-Type: image/jpeg\r\n\r\n")
                > 0
            && file.write(lines) == lines.size();
    }
    return ok && file.write("--b--\r\n") > 0;
}

// An archive of one long page of paragraphs, a picture now and then, as a converter writes a
// whole book into one page.
bool writeText(const QString &path, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok
        = file.write(fixture::archiveHead() + "--b\r\n" + fixture::pageHeader() + "\r\n<html><body>\r\n") > 0;
    const QByteArray paragraph = "<p>Погрузчик вилочный: проверка тормозов, рулевого управления и "
                                 "гидросистемы перед началом смены.</p>\r\n";
    const QByteArray chunk = paragraph.repeated(1000) + "<img src=\"file:///C:/X/p.files/1.png\">\r\n";
    for (qsizetype written = 0; ok && written < size; written += chunk.size())
        ok = file.write(chunk) == chunk.size();
    return ok && file.write("</body></html>\r\n--b--\r\n") > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"--open")
        return open(arguments.at(2), arguments.at(3));

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    struct Shape
    {
        const char *name;
        QString file;
    };
    const QList<Shape> shapes {
        { "honest: 30 photographs of 11 MB", dir.filePath(QStringLiteral("photos.mht")) },
        { "2,000,000 empty parts", dir.filePath(QStringLiteral("parts.mht")) },
        { "5,000,000 header lines", dir.filePath(QStringLiteral("header.mht")) },
        { "400,000 nested multiparts", dir.filePath(QStringLiteral("nested.mht")) },
        { "honest: one page of 200 MB of text", dir.filePath(QStringLiteral("text.mht")) },
    };
    if (!writePhotos(shapes.at(0).file, 30, 11 * 1024 * 1024)
        || !write(shapes.at(1).file, fixture::emptyPartsArchive(2000000))
        || !write(shapes.at(2).file, fixture::headerLinesArchive(5000000))
        || !write(shapes.at(3).file, fixture::nestedArchive(400000))
        || !writeText(shapes.at(4).file, 200 * 1024 * 1024))
        qFatal("cannot write the archives");

    std::printf("%-34s %8s %8s | %-7s %10s %8s  %s\n", "archive", "size MB", "bound MB", "reader", "peak+ MB",
        "ms", "result");
    for (const Shape &shape : shapes) {
        const double size = double(QFileInfo(shape.file).size()) / (1024 * 1024);
        for (const QString &how : { QStringLiteral("viewer"), QStringLiteral("tool") }) {
            QProcess child;
            child.start(app.applicationFilePath(), { QStringLiteral("--open"), how, shape.file });
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::printf("%-34s the child failed\n", shape.name);
                continue;
            }
            const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
            std::printf("%-34s %8.1f %8.1f | %-7s %10.1f %8s  %s\n", shape.name, size, 2 * size + 150,
                qPrintable(how), out.value(0).toDouble() / 1024, out.value(1).constData(),
                out.mid(2).join(' ').constData());
        }
    }
    return 0;
}
