/*
 * Builds web archives as byte strings and checks what the scan of their shape and the parser make
 * of them. Small builders vary one quantity at a time, such as parts, multiparts or header lines,
 * and sizes are computed from the bounds' own constants, so several rows can sit exactly at a
 * bound or one past it. An archive past a bound must be refused whole, with the bound's reason and
 * no parts. The later tests cover limits that leave the archive readable: parts nested too deeply
 * are left out, and overlong header values come back empty. A stop request also ends parsing
 * without parts.
 */
#include "archive/archive_bounds.h"
#include "archive/mhtml_archive.h"
#include "core/content_file.h"
#include "support/archive_shapes.h"

#include <QTest>

#include <stop_token>

using namespace handbook;
using fixture::archiveHead;
using fixture::pageBody;
using fixture::pageHeader;

// Lets the enumeration be a column of a test's data table. The macro specialises a template of
// Qt's, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(handbook::ArchiveBound)

namespace {

// Opens with the boundary line but leaves the closing one to the caller, so more parts can follow.
// It fits an archive whose boundary is b.
QByteArray page()
{
    return "--b\r\n" + pageHeader() + "\r\n" + pageBody();
}

// The page and `count` parts of one picture each; `header` more lines in each picture's header.
QByteArray picturesArchive(qsizetype count, const QByteArray &header = {})
{
    QByteArray out = archiveHead() + page();
    // The extra header text goes in before the empty line that ends the picture's header, so each
    // of its lines must bring its own line end.
    for (qsizetype i = 0; i < count; ++i)
        out += "--b\r\nContent-Location: file:///C:/X/p.files/" + QByteArray::number(i)
            + ".png\r\nContent-Type: image/png\r\n" + header + "\r\nPNG\r\n";
    // With the page and the closing line, an archive of n pictures has n + 2 boundary lines and n
    // + 1 parts to read.
    return out + "--b--\r\n";
}

// `count` multiparts side by side below the archive's own, a page in each.
QByteArray siblingsArchive(qsizetype count)
{
    QByteArray out = archiveHead();
    // The boundary s can serve every sibling because each one is closed before the next opens.
    // Counting the archive's own, n siblings make n + 1 multiparts, with n pages to read.
    for (qsizetype i = 0; i < count; ++i)
        out += "--b\r\nContent-Type: multipart/alternative; boundary=s\r\n\r\n--s\r\n" + pageHeader() + "\r\n"
            + pageBody() + "--s--\r\n";
    return out + "--b--\r\n";
}

} // namespace

class tst_MhtmlArchive final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bounds_data();
    void bounds();
    void depth();
    void stopped();
    void longHeaderValue_data();
    void longHeaderValue();
    void longType_data();
    void longType();
};

void tst_MhtmlArchive::bounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ArchiveBound>("bound");
    QTest::addColumn<qsizetype>("parts"); // read, when within every bound

    using B = ArchiveBound;
    // The closing boundary is a boundary line too.
    QTest::addRow("parts: at the bound")
        << picturesArchive(kMaxArchiveParts - 2) << B::None << kMaxArchiveParts - 1;
    // One picture more than the row above gives kMaxArchiveParts + 1 boundary lines, counting the
    // page's and the closing one.
    QTest::addRow("parts: one past") << picturesArchive(kMaxArchiveParts - 1) << B::Parts << qsizetype(0);
    QTest::addRow("empty parts past the bound")
        << fixture::emptyPartsArchive(kMaxArchiveParts) << B::Parts << qsizetype(0);
    // Four near misses of the boundary b, among them one that begins with it and goes on. Were any
    // of them counted as a boundary, the repetition would pass the bound on parts; as text they
    // leave the page as the one part.
    QTest::addRow("lines like a boundary in the page's text: text") << archiveHead() + "--b\r\n"
            + pageHeader() + "\r\n" + QByteArray("-->\r\n--c\r\n-- b\r\n--bb\r\n").repeated(kMaxArchiveParts)
            + "--b--\r\n" << B::None << qsizetype(1);
    // The parser ends a header that has a field at a boundary: a part with no empty line.
    QTest::addRow("boundaries in headers past the bound")
        << archiveHead() + page() + QByteArray("--b\r\nX: y\r\n").repeated(kMaxArchiveParts) << B::Parts
        << qsizetype(0);
    // None of these ten parts has an empty line after its header, and each is still read as a
    // part: the page and ten make eleven.
    QTest::addRow("boundaries in headers within the bound: parts") << archiveHead() + page()
            + QByteArray("--b\r\nContent-Location: file:///C:/X/a.png\r\n").repeated(10)
            + "--b--\r\n" << B::None << qsizetype(11);
    QTest::addRow("a mailbox's From line first: read on")
        << "From someone\r\n" + fixture::emptyPartsArchive(kMaxArchiveParts) << B::Parts << qsizetype(0);
    // The lines between the inner closing boundary and the next outer one outnumber a header's
    // bound twice over, yet count as neither header lines nor parts. Reading must resume at the
    // outer boundary: the page and the picture make two.
    QTest::addRow("epilogue after a closing boundary: text") << archiveHead()
            + "--b\r\nContent-Type: multipart/alternative; boundary=s\r\n\r\n--s\r\n" + pageHeader() + "\r\n"
            + pageBody() + "--s--\r\n" + QByteArray("epilogue\r\n").repeated(2 * kMaxPartHeaderLines)
            + "--b\r\nContent-Location: file:///C:/X/a.png\r\nContent-Type: image/png\r\n\r\nPNG\r\n--b--\r\n"
                                                             << B::None << qsizetype(2);
    // Here a line naming x counts although the boundary is b, while in the row of near misses
    // above such lines were text. The difference is the boundary's form: given in numbered pieces,
    // it is not matched by name.
    QTest::addRow("boundary in parameter continuations: every line of two hyphens counts")
        << "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary*0=\"b\"\r\n\r\n" + page()
            + QByteArray("--x\r\n\r\n").repeated(kMaxArchiveParts)
        << B::Parts << qsizetype(0);
    // Repeated closing lines each count towards the bound, even after the first one has ended the
    // multipart.
    QTest::addRow("boundary with blanks after it, lines of the closing one past the bound")
        << archiveHead("b ") + page() + QByteArray("--b --  \r\n\r\n").repeated(kMaxArchiveParts) << B::Parts
        << qsizetype(0);

    const QByteArray line = "X-Saved-By: a writer\r\n";
    // The location and the type. Taking them off the bound below makes the header exactly
    // kMaxPartHeaderLines long; the boundary line before it and the empty line after it are not
    // counted.
    const qsizetype own = 2; // the picture header's own lines
    QTest::addRow("header lines of a part: at the bound")
        << picturesArchive(1, line.repeated(kMaxPartHeaderLines - own)) << B::None << qsizetype(2);
    QTest::addRow("header lines of a part: one past")
        << picturesArchive(1, line.repeated(kMaxPartHeaderLines - own + 1)) << B::HeaderLines << qsizetype(0);
    QTest::addRow("header lines of the page, as the bomb writes them")
        << fixture::headerLinesArchive(kMaxPartHeaderLines) << B::HeaderLines << qsizetype(0);
    // Each picture's header is exactly at its own bound, so only the sum can fail. Division rounds
    // down, so one part more is sure to pass the total: were the bounds 10 and 3, it would be 4
    // parts of 3 lines, 12 in all.
    QTest::addRow("header lines of all parts together: past the bound") << picturesArchive(
        kMaxHeaderLines / kMaxPartHeaderLines + 1, line.repeated(kMaxPartHeaderLines - own))
                                                                        << B::HeaderLines << qsizetype(0);
    // Before the part names its type, the parser skips lines that are no field, and holds them.
    QTest::addRow("header lines the parser skips count too")
        << archiveHead() + page() + "--b\r\n" + QByteArray("no field here\r\n").repeated(kMaxPartHeaderLines)
            + "Content-Type: image/png\r\n\r\nPNG\r\n--b--\r\n"
        << B::HeaderLines << qsizetype(0);
    // The part's own header is a single line. The long one belongs to the message inside it, after
    // the empty line, and would look like plain body text to a scan that ignored the part's type.
    QTest::addRow("header of an embedded message counts") << archiveHead() + page()
            + "--b\r\nContent-Type: message/rfc822\r\n\r\n" + line.repeated(kMaxPartHeaderLines + 1)
            + "\r\nbody\r\n--b--\r\n" << B::HeaderLines << qsizetype(0);
    // In a digest, a part that names no type is an embedded message.
    QTest::addRow("header of a digest's untyped part counts")
        << archiveHead() + page() + "--b\r\nContent-Type: multipart/digest; boundary=d\r\n\r\n--d\r\n\r\n"
            + line.repeated(kMaxPartHeaderLines + 1) + "\r\nbody\r\n--d--\r\n--b--\r\n"
        << B::HeaderLines << qsizetype(0);
    // The html line is no field, and since the type is already known it ends the header. The lines
    // after it have the form of fields but are body text, so twice the bound of them does no harm.
    QTest::addRow("body after a typed header without an empty line: no header") << archiveHead() + "--b\r\n"
            + pageHeader() + "<html>\r\n" + line.repeated(2 * kMaxPartHeaderLines)
            + "</html>\r\n--b--\r\n" << B::None << qsizetype(1);

    // One copy is 13 + 60 × 1001 = 60,073 bytes in 61 lines, which a part's header may hold. Two
    // copies, 120,146 bytes, are past the bound on bytes.
    const QByteArray folded
        = "X-Folded: a\r\n" + QByteArray(" " + QByteArray(998, 'f') + "\r\n").repeated(60);
    QTest::addRow("header bytes of a part: within") << picturesArchive(1, folded) << B::None << qsizetype(2);
    QTest::addRow("header bytes of a part: past, one folded field")
        << picturesArchive(1, folded + folded) << B::HeaderBytes << qsizetype(0);
    // The value alone is as long as the bound, so the field's name in front of it is enough to
    // pass it.
    QTest::addRow("header bytes of a part: past, one line")
        << picturesArchive(1, "X-Long: " + QByteArray(kMaxPartHeaderBytes, 'l') + "\r\n") << B::HeaderBytes
        << qsizetype(0);
    // Each header stays within its own bound, as the first folded row shows. The rounded-down
    // quotient plus one makes the folded text alone exceed the bound on all headers together.
    QTest::addRow("header bytes of all parts together: past the bound")
        << picturesArchive(kMaxHeaderBytes / folded.size() + 1, folded) << B::HeaderBytes << qsizetype(0);

    // One sibling fewer than the bound, because the archive's outer multipart takes one place.
    // Each sibling holds one page, hence the number of parts.
    QTest::addRow("multiparts: at the bound")
        << siblingsArchive(kMaxMultiparts - 1) << B::None << kMaxMultiparts - 1;
    QTest::addRow("multiparts: one past") << siblingsArchive(kMaxMultiparts) << B::Nesting << qsizetype(0);
    QTest::addRow("nested past the bound")
        << fixture::nestedArchive(kMaxMultiparts + 1) << B::Nesting << qsizetype(0);
}

void tst_MhtmlArchive::bounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ArchiveBound, bound);
    QFETCH(qsizetype, parts);
    // The scan is asked directly first, then the parser, which must report the same bound. A
    // mismatch thus shows whether the scan misjudged the bytes or the parser did not pass its
    // answer on.
    QCOMPARE(archiveBoundPassed(bytes), bound);
    const Archive archive = parseArchive(bytes);
    QCOMPARE(archive.bound, bound);
    if (bound == ArchiveBound::None) {
        QVERIFY2(archive.ok(), qPrintable(archive.error));
        QCOMPARE(archive.parts.size(), parts);
    } else {
        // A refused archive must not hand over the parts that came before the bound was passed,
        // and its error must be the text for that very bound.
        QVERIFY(!archive.ok());
        QCOMPARE(archive.error, archiveBoundReason(bound));
        QVERIFY(archive.parts.isEmpty());
    }
}

void tst_MhtmlArchive::depth()
{
    // Within the bound on multiparts, parts nested deeper than any writer nests them are not read.
    QByteArray bytes = archiveHead("n0") + "--n0\r\n" + pageHeader() + "\r\n" + pageBody();
    // The multiparts are n0 to n16. The page lies directly in n0 and the picture in n16, the
    // innermost.
    const int levels = 17;
    // Each step adds a part to the previous multipart and declares the next: for i = 1 it writes
    // the line --n0 and a multipart whose boundary is n1. None is closed, so each lies inside the
    // one before.
    for (int i = 1; i < levels; ++i)
        bytes += "--n" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=n"
            + QByteArray::number(i) + "\r\n\r\n";
    bytes += "--n" + QByteArray::number(levels - 1)
        + "\r\nContent-Location: file:///C:/X/deep.png\r\nContent-Type: image/png\r\n\r\nPNG\r\n";
    // Shows that the scan lets this archive through, so the missing picture below is due to its
    // depth and not to a refusal.
    QCOMPARE(archiveBoundPassed(bytes), ArchiveBound::None);
    const Archive archive = parseArchive(bytes);
    QVERIFY2(archive.ok(), qPrintable(archive.error));
    // Too deep a part is left out without an error; the page near the top is still delivered.
    QCOMPARE(archive.parts.size(), 1);
    QCOMPARE(archive.parts.first().location, QStringLiteral("file:///C:/X/p.htm"));
}

void tst_MhtmlArchive::stopped()
{
    // Long enough that the scan of its shape looks at the request on the way.
    std::stop_source stop;
    // Requested before parsing starts, so the result does not depend on timing between threads.
    stop.request_stop();
    const Archive archive = parseArchive(
        picturesArchive(1) + QByteArray("epilogue\r\n").repeated(1024 * 1024), stop.get_token());
    QCOMPARE(archive.error, stoppedReason());
    // A stopped parse passed no bound, so this field alone does not tell success from a stop; the
    // error text does.
    QCOMPARE(archive.bound, ArchiveBound::None);
    QVERIFY(archive.parts.isEmpty());
}

void tst_MhtmlArchive::longHeaderValue_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("kept");
    QTest::addRow("at the bound") << kMaxLocation << true;
    QTest::addRow("one past, in few bytes") << kMaxLocation + 1 << false;
    // A character takes at most four bytes in UTF-8, so a value of more than 4 × kMaxLocation
    // bytes must be too long whatever it holds. The value here is plain ASCII, one byte to a
    // character.
    QTest::addRow("past, in more bytes than its characters could take") << 4 * kMaxLocation + 1 << false;
}

void tst_MhtmlArchive::longHeaderValue()
{
    QFETCH(qsizetype, length);
    QFETCH(bool, kept);
    // The prefix is 11 characters long, so the whole location comes to exactly the wanted length.
    const QByteArray location = "file:///C:/" + QByteArray(length - 11, 'x');
    const Archive archive = parseArchive(archiveHead() + "--b\r\nContent-Location: " + location
        + "\r\nContent-Type: text/html\r\n\r\n" + pageBody() + "--b--\r\n");
    QVERIFY2(archive.ok(), qPrintable(archive.error));
    // An overlong location is dropped whole, not cut short, since a shortened one would name
    // something else. The part itself stays, or there would be no first part to look at.
    QCOMPARE(archive.parts.first().location, kept ? QString::fromLatin1(location) : QString());
}

void tst_MhtmlArchive::longType_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("mediaType");
    QTest::addColumn<QByteArray>("charset");
    QTest::addRow("as written") << QByteArray("Text/HTML; charset=UTF-8") << QByteArray("text/html")
                                << QByteArray("utf-8");
    // The two halves and the slash make 129 characters. The length of the whole type is what
    // counts, and past the bound it comes back empty.
    QTest::addRow("type and subtype each within, together past the bound")
        << QByteArray(64, 't') + '/' + QByteArray(64, 's') << QByteArray() << QByteArray();
    QTest::addRow("charset at the bound") << "text/html; charset=" + QByteArray(kMaxCharset, 'c')
                                          << QByteArray("text/html") << QByteArray(kMaxCharset, 'c');
    // An overlong charset is dropped by itself; the media type beside it is kept.
    QTest::addRow("charset one past") << "text/html; charset=" + QByteArray(kMaxCharset + 1, 'c')
                                      << QByteArray("text/html") << QByteArray();
}

void tst_MhtmlArchive::longType()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, mediaType);
    QFETCH(QByteArray, charset);
    const Archive archive = parseArchive(archiveHead() + "--b\r\nContent-Location: file:///C:/X/p.htm\r\n"
        + "Content-Type: " + type + "\r\n\r\n" + pageBody() + "--b--\r\n");
    // An unusable type or charset is no error of the archive: the part is still there, with the
    // field left empty.
    QVERIFY2(archive.ok(), qPrintable(archive.error));
    QCOMPARE(archive.parts.first().mediaType, mediaType);
    QCOMPARE(archive.parts.first().charset, charset);
}

QTEST_GUILESS_MAIN(tst_MhtmlArchive)
#include "tst_mhtml_archive.moc"
