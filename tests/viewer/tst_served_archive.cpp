#include "viewer/mhtml_archive.h"
#include "viewer/served_archive.h"

#include <QTest>

using namespace handbook;

namespace {

// It has no closing slash because part paths begin with one: the prefix plus /C:/D/p.htm gives the
// full address.
const QString kPrefix = QStringLiteral("handbook://pages/k");

// A word-processor archive: the page, and a picture with both a location and a Content-ID,
// and a picture that came from the web.
QByteArray archiveWith(const QByteArray &html)
{
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Location: file:///C:/D/p.htm\r\nContent-Type: text/html; "
           "charset=\"windows-1251\"\r\n\r\n"
        + html
        + "\r\n--b\r\nContent-Location: file:///C:/D/p.files/img.png\r\nContent-ID: <img1>\r\n"
          "Content-Transfer-Encoding: base64\r\nContent-Type: image/png\r\n\r\niVBORw0KGgo=\r\n"
          "--b\r\nContent-Location: http://example.com/a.png\r\nContent-Type: "
          "image/png\r\n\r\nPNG\r\n--b--\r\n";
}

} // namespace

// Qt Test pairs slots by name: references_data fills the table and references runs once per row of
// it.
class tst_ServedArchive final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void references_data();
    void references();
    void charset_data();
    void charset();
    void partsByLocation();
};

void tst_ServedArchive::references_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("served");

    const QByteArray img = "handbook://pages/k/C:/D/p.files/img.png";
    QTest::addRow("cid") << QByteArray("<img src=\"cid:img1\">") << "<img src=\"" + img + "\">";
    QTest::addRow("file:///C:/") << QByteArray("<img src=\"file:///C:/D/p.files/img.png\">")
                                 << "<img src=\"" + img + "\">";
    QTest::addRow("file://localhost/")
        << QByteArray("<img src='file://localhost/C:/D/p.files/img.png'>") << "<img src='" + img + "'>";
    // An unquoted value gains double quotes when it is rewritten, while the row above keeps its
    // single quotes.
    QTest::addRow("bare C:\\, unquoted")
        << QByteArray("<img src=C:\\D\\p.files\\img.png>") << "<img src=\"" + img + "\">";
    QTest::addRow("namespaced attribute")
        << QByteArray("<v:imagedata o:href=\"cid:img1\"/>") << "<v:imagedata o:href=\"" + img + "\"/>";
    QTest::addRow("CSS url() in a style attribute") << QByteArray("<div style=\"background:url(cid:img1)\">")
                                                    << "<div style=\"background:url(\"" + img + "\")\">";
    // The path of a web part starts with /-/ and the scheme, which keeps it apart from drive paths
    // such as /C:/.
    QTest::addRow("exact web location of a part")
        << QByteArray("<img src=\"http://example.com/a.png\">")
        << QByteArray("<img src=\"handbook://pages/k/-/http/example.com/a.png\">");
    QTest::addRow("relative with backslashes")
        << QByteArray("<a href=\"p.files\\x.htm\">") << QByteArray("<a href=\"p.files/x.htm\">");
    // No part has this location, yet the link is still rewritten: a local drive path does not need
    // a match, unlike a web address. The name's bytes are neither converted to UTF-8 nor
    // percent-encoded.
    QTest::addRow("Cyrillic file name in windows-1251 stays byte for byte")
        << QByteArray("<a href=\"file:///C:/D/\xc3\xe8\xe4\xf0.mht\">")
        << QByteArray("<a href=\"handbook://pages/k/C:/D/\xc3\xe8\xe4\xf0.mht\">");
    // Left alone: the web, shares, scripts, and attributes that only look like references.
    for (const char *same : { "<a href=\"http://example.org/\">", "<a href=\"file://server/share/x.htm\">",
             "<a href=\"javascript:void(0)\">", "<img data-src=\"file:///C:/x.png\">",
             "<p>file:///C:/D/p.files/img.png</p>" })
        QTest::addRow("unchanged: %s", same) << QByteArray(same) << QByteArray(same);
}

void tst_ServedArchive::references()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, served);
    const auto archive
        = ServedArchive::build(parseArchive(archiveWith(html)), kPrefix, QStringLiteral("p.mht"));
    QVERIFY(!archive->isError());
    QCOMPARE(archive->layout()->mainPath, QStringLiteral("/C:/D/p.htm"));
    const ServedPart *page = archive->part(QStringLiteral("/C:/D/p.htm"));
    QVERIFY(page);
    // The fixture puts line ends around the HTML, so they are trimmed before comparing.
    QCOMPARE(page->body.trimmed(), served);
}

void tst_ServedArchive::charset_data()
{
    QTest::addColumn<QByteArray>("declared");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("charset");

    // These bytes cannot be UTF-8: 0xCF opens a two-byte sequence, but 0xEE is no continuation
    // byte. The rows without a usable declaration rely on that.
    const QByteArray cp1251 = "<p>\xcf\xee\xe3\xf0\xf3\xe7\xf7\xe8\xea</p>";
    QTest::addRow("part header") << QByteArray("windows-1251") << cp1251 << QByteArray("windows-1251");
    QTest::addRow("unknown in the header, bytes not UTF-8")
        << QByteArray("x-no-such-charset") << cp1251 << QByteArray("windows-1251");
    // The declaration in the page wins over the guess from the bytes, which would give
    // windows-1251 as in the last row.
    QTest::addRow("only in <meta>") << QByteArray()
                                    << "<meta http-equiv=Content-Type content=\"text/html; charset=koi8-r\">"
            + cp1251 << QByteArray("koi8-r");
    QTest::addRow("none, valid UTF-8")
        << QByteArray() << QByteArray("<p>\xd0\x9f\xd0\xbe</p>") << QByteArray("utf-8");
    QTest::addRow("none, not UTF-8") << QByteArray() << cp1251 << QByteArray("windows-1251");
}

void tst_ServedArchive::charset()
{
    QFETCH(QByteArray, declared);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, charset);
    QCOMPARE(htmlCharset(declared, body), charset);
}

void tst_ServedArchive::partsByLocation()
{
    const auto archive
        = ServedArchive::build(parseArchive(archiveWith("<p>x</p>")), kPrefix, QStringLiteral("p.mht"));
    // Windows file names: any case finds the part; the charset goes out unquoted.
    const ServedPart *picture = archive->part(QStringLiteral("/c:/d/P.FILES/IMG.PNG"));
    QVERIFY(picture);
    QCOMPARE(picture->contentType, QByteArray("image/png"));
    // This holds only if the base64 body was decoded, since the archive text has no such bytes.
    QCOMPARE(picture->body.left(4), QByteArray("\x89PNG"));
    QCOMPARE(archive->part(QStringLiteral("/C:/D/p.htm"))->contentType,
        QByteArray("text/html; charset=windows-1251"));
    QVERIFY(archive->part(QStringLiteral("/-/http/example.com/a.png")));
    // An unknown path gives a null pointer, even when its folder holds other parts.
    QVERIFY(!archive->part(QStringLiteral("/C:/D/p.files/other.png")));
}

QTEST_GUILESS_MAIN(tst_ServedArchive)
#include "tst_served_archive.moc"
