// The bounds on an archive's shape against the MIME parser itself: for archives of lines drawn
// at random from the shapes the parser tells apart (boundaries open and closing, with blanks
// after them, of declared and undeclared names; fields, folded lines, lines that are no field,
// empty lines; multipart, digest and message types; a mailbox's From line), whatever the scan
// lets through, the parser builds no more objects and header fields than the bounds allow.

// GMime's headers must come before any Qt header: Qt's keyword macros break them.
#include <gmime/gmime.h>

#include "archive/archive_bounds.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>

using namespace handbook;

namespace {

struct Built
{
    qint64 objects = 0;
    qint64 fields = 0;
};

void count(GMimeObject *object, Built &built)
{
    if (!object)
        return;
    ++built.objects;
    if (GMimeHeaderList *headers = g_mime_object_get_header_list(object))
        built.fields += g_mime_header_list_get_count(headers);
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            count(g_mime_multipart_get_part(multipart, i), built);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        count(GMIME_OBJECT(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))), built);
    } else if (GMIME_IS_MESSAGE(object)) {
        count(g_mime_message_get_mime_part(GMIME_MESSAGE(object)), built);
    }
}

Built parsed(const QByteArray &bytes)
{
    g_mime_init();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    Built built;
    count(GMIME_OBJECT(message), built);
    if (message)
        g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    return built;
}

QByteArray randomArchive(quint32 seed, int lines)
{
    QRandomGenerator random(seed);
    const auto pick = [&](int n) { return int(random.bounded(n)); };
    const char *const names[] = { "a", "a", "a", "b ", "c--" };
    const char *const heads[] = {
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=a\r\n\r\n",
        "From x\r\nContent-Type: multipart/mixed; boundary=\"b \"\r\n\r\n",
        "Subject: y\r\nContent-Type: multipart/digest; boundary=a\r\nnot a field\r\n",
        "Content-Type: message/rfc822\r\n\r\n",
    };
    QByteArray out = heads[pick(8) < 6 ? 0 : pick(4)];
    // Types and closing boundaries are rare, or the first would end or nest everything.
    const int rare = 1 + pick(4000);
    for (int i = 0; i < lines; ++i) {
        const QByteArray name = names[pick(5)];
        int shape = pick(16);
        if ((shape == 3 || shape == 8 || shape == 9 || shape == 15) && pick(rare) != 0)
            shape = 6;
        switch (shape) {
        case 0:
        case 1:
        case 2:
            out += "--" + name + "\r\n";
            break;
        case 3:
            out += "--" + name + "--\r\n";
            break;
        case 4:
        case 5:
            out += "\r\n";
            break;
        case 6:
            out += "X: y\r\n";
            break;
        case 7:
            out += " folded\r\n";
            break;
        case 8:
            out += "Content-Type: multipart/mixed; boundary=" + name + "\r\n";
            break;
        case 9:
            out += "Content-Type: message/rfc822\r\n";
            break;
        case 10:
            out += "Content-Type: text/plain\r\n";
            break;
        case 11:
            out += "no field here\r\n";
            break;
        case 12:
            out += "From z\r\n";
            break;
        case 13:
            out += "Subject: s\r\n";
            break;
        case 14:
            out += "--" + name + "  \t\r\n";
            break;
        default:
            out += "Content-Type: multipart/digest; boundary=\"" + name + "\"\r\n";
            break;
        }
    }
    return out;
}

} // namespace

class tst_ArchiveBounds final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithParser_data();
    void agreesWithParser();
};

void tst_ArchiveBounds::agreesWithParser_data()
{
    QTest::addColumn<quint32>("seed");
    // About half let through with trees of up to 20,000 objects, half with larger ones refused.
    for (quint32 seed = 1; seed <= 60; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void tst_ArchiveBounds::agreesWithParser()
{
    QFETCH(quint32, seed);
    const QByteArray bytes = randomArchive(seed, 60000 + int(QRandomGenerator(seed).bounded(140000)));
    if (archiveBoundPassed(bytes) != ArchiveBound::None)
        return; // refused before the parser sees it
    const Built built = parsed(bytes);
    // The archive's message and its part, and an embedded message and its part for each
    // multipart that is a message.
    QVERIFY2(built.objects <= kMaxArchiveParts + 2 * kMaxMultiparts + 2,
        qPrintable(QString::number(built.objects)));
    QVERIFY2(built.fields <= kMaxHeaderLines, qPrintable(QString::number(built.fields)));
}

QTEST_GUILESS_MAIN(tst_ArchiveBounds)
#include "tst_archive_bounds.moc"
