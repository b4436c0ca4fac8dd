#pragma once

// A small handbook on disk for tests: a start page and archive pages whose titles say which
// page and which handbook they are, so a test can tell where the viewer is.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace fixture {

inline QByteArray archive(const QString &title, const QString &body)
{
    return QByteArray(
               "MIME-Version: 1.0\r\n"
               "Content-Type: multipart/related; boundary=\"----=_NextPart_01\"; type=\"text/html\"\r\n"
               "\r\n"
               "------=_NextPart_01\r\n"
               "Content-Type: text/html; charset=\"utf-8\"\r\n"
               "Content-Transfer-Encoding: 8bit\r\n"
               "Content-Location: file:///C:/Handbook/page.htm\r\n"
               "\r\n"
               "<html><head><title>")
        + title.toUtf8() + "</title></head><body><p>" + body.toUtf8()
        + "</p></body></html>\r\n"
          "------=_NextPart_01--\r\n";
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes <root>/teoria/INDEX.HTML ("start <label>"), pages 0..38 ("page <n> <label>") and the
// reference page 00.mht ("reference <label>").
inline bool makeHandbook(const QString &root, const QString &label)
{
    bool ok = write(root + QStringLiteral("/teoria/INDEX.HTML"),
        "<html><head><title>start " + label.toUtf8() + "</title></head><body>start</body></html>");
    for (int n = 0; n <= 38; ++n) {
        const QString title = QStringLiteral("page %1 %2").arg(n).arg(label);
        ok = ok && write(root + QStringLiteral("/teoria/%1.mht").arg(n), archive(title, title));
    }
    const QString reference = QStringLiteral("reference ") + label;
    return ok
        && write(
            root + QStringLiteral("/teoria/00.mht"), archive(reference, QStringLiteral("Справочные данные")));
}

// The help pages' files under <root>/Spravka, the start page first.
inline const QStringList &helpPages()
{
    static const QStringList pages { QStringLiteral("Index.mht"), QStringLiteral("GlavnOkno.mht"),
        QStringLiteral("Poisk.mht"), QStringLiteral("Pechat.mht"), QStringLiteral("o_programme.mht") };
    return pages;
}

// Writes <root>/Spravka with every help page, titled "help <file name> <label>".
inline bool makeHelp(const QString &root, const QString &label)
{
    bool ok = true;
    for (const QString &page : helpPages()) {
        const QString title = QStringLiteral("help %1 %2").arg(page, label);
        ok = ok && write(root + QStringLiteral("/Spravka/") + page, archive(title, title));
    }
    return ok;
}

} // namespace fixture
