// GMime's headers must come before any Qt header: Qt's keyword macros break them.
#include <gmime/gmime.h>

#include "archive/mhtml_archive.h"

#include "archive/archive_bounds.h"
#include "core/content_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace handbook {

namespace {

// Deeper nesting than this is no archive a word processor or browser writes: parts below it
// are not read (the bounds checked before parsing allow more multiparts, side by side too).
constexpr int kMaxDepth = 16;

GMimeParserOptions *parserOptions()
{
    // Header values written raw in the archive's own code page (a Cyrillic file name in a
    // Content-Location) decode as windows-1251 when they are not valid UTF-8.
    static GMimeParserOptions *const options = [] {
        g_mime_init();
        GMimeParserOptions *created = g_mime_parser_options_new();
        const char *charsets[] = { "utf-8", "windows-1251", nullptr };
        g_mime_parser_options_set_fallback_charsets(created, charsets);
        return created;
    }();
    return options;
}

struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, Unref>;

// A header value as text; empty when absent or longer than `limit`.
QString fromUtf8(const char *text, qsizetype limit = kMaxLocation)
{
    if (!text || std::strlen(text) > static_cast<size_t>(limit) * 4)
        return {};
    const QString value = QString::fromUtf8(text).trimmed();
    return value.size() > limit ? QString() : value;
}

QByteArray lower(const char *text, qsizetype limit)
{
    if (!text)
        return {};
    const QByteArray value = QByteArray(text).trimmed().toLower();
    return value.size() > limit ? QByteArray() : value;
}

QString stripAngles(QString id)
{
    id = id.trimmed();
    if (id.startsWith(u'<') && id.endsWith(u'>'))
        id = id.mid(1, id.size() - 2);
    return id;
}

// The part's body, its transfer encoding undone, decoded in chunks so that a stop is noticed
// within one; nullopt when stopped.
std::optional<QByteArray> decodedBody(GMimePart *part, const std::stop_token &stop)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    GMimeStream *source = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!source || g_mime_stream_reset(source) == -1)
        return QByteArray();
    GObjectPtr<GMimeStream> filtered(g_mime_stream_filter_new(source));
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
        || encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        GObjectPtr<GMimeFilter> filter(g_mime_filter_basic_new(encoding, FALSE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
    }
    QByteArray body;
    // Decoding never makes the text longer; base64 makes it a quarter shorter.
    const gint64 encoded = g_mime_stream_length(source);
    if (encoded > 0)
        body.reserve(static_cast<qsizetype>(
            encoding == GMIME_CONTENT_ENCODING_BASE64 ? encoded / 4 * 3 + 4 : encoded));
    char chunk[64 * 1024];
    for (;;) {
        if (stop.stop_requested())
            return std::nullopt;
        const ssize_t got = g_mime_stream_read(filtered.get(), chunk, sizeof chunk);
        if (got <= 0)
            break;
        body.append(chunk, static_cast<qsizetype>(got));
    }
    // What the cache counts is what it keeps: no spare capacity beyond a little.
    if (body.capacity() > body.size() + body.size() / 8 + 4096)
        body.squeeze();
    return body;
}

class Collector
{
public:
    Collector(Archive &archive, const std::stop_token &stop)
        : m_archive(archive)
        , m_stop(stop)
    { }

    bool stopped() const { return m_stopped; }

    // Appends the leaves under an object; returns the index of the first one, or -1.
    qsizetype collect(GMimeObject *object, int depth)
    {
        if (depth > kMaxDepth || m_stopped)
            return -1;
        if (m_stop.stop_requested()) {
            m_stopped = true;
            return -1;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            const qsizetype first = m_archive.parts.size();
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                collect(g_mime_multipart_get_part(multipart, i), depth + 1);
            if (m_archive.parts.size() == first)
                return -1;
            return rootOf(object, first);
        }
        if (!GMIME_IS_PART(object))
            return -1; // embedded messages and the like are no page content
        GMimePart *part = GMIME_PART(object);
        GMimeContentType *type = g_mime_object_get_content_type(object);
        ArchivePart out;
        if (type) {
            out.mediaType = lower(g_mime_content_type_get_media_type(type), kMaxMediaType) + '/'
                + lower(g_mime_content_type_get_media_subtype(type), kMaxMediaType);
            if (out.mediaType.size() > kMaxMediaType)
                out.mediaType.clear();
            out.charset = lower(g_mime_content_type_get_parameter(type, "charset"), kMaxCharset);
        }
        out.location = fromUtf8(g_mime_object_get_header(object, "Content-Location"));
        out.contentId = stripAngles(fromUtf8(g_mime_object_get_content_id(object)));
        std::optional<QByteArray> body = decodedBody(part, m_stop);
        if (!body) {
            m_stopped = true;
            return -1;
        }
        out.body = *std::move(body);
        m_archive.parts.append(std::move(out));
        return m_archive.parts.size() - 1;
    }

private:
    // The part a multipart opens with: the one its "start" parameter names, else the first
    // HTML part among its leaves, else its first leaf.
    qsizetype rootOf(GMimeObject *multipart, qsizetype first) const
    {
        const QString start
            = stripAngles(fromUtf8(g_mime_object_get_content_type_parameter(multipart, "start")));
        const qsizetype end = m_archive.parts.size();
        if (!start.isEmpty()) {
            for (qsizetype i = first; i < end; ++i) {
                if (m_archive.parts.at(i).contentId == start)
                    return i;
            }
        }
        for (qsizetype i = first; i < end; ++i) {
            const QByteArray &type = m_archive.parts.at(i).mediaType;
            if (type == "text/html" || type == "application/xhtml+xml")
                return i;
        }
        return first;
    }

    Archive &m_archive;
    const std::stop_token &m_stop;
    bool m_stopped = false;
};

// The bytes as a GLib byte array without a copy: the parser's memory stream reads it, never
// writes or frees it.
struct BorrowedBytes
{
    explicit BorrowedBytes(const QByteArray &bytes)
        : array(g_byte_array_new_take(
            reinterpret_cast<guint8 *>(const_cast<char *>(bytes.constData())), gsize(bytes.size())))
    { }
    ~BorrowedBytes() { g_byte_array_free(array, FALSE); }
    Q_DISABLE_COPY_MOVE(BorrowedBytes)

    GByteArray *const array;
};

} // namespace

Archive parseArchive(const QByteArray &bytes, const std::stop_token &stop)
{
    Archive archive;
    GMimeParserOptions *options = parserOptions();
    if (bytes.isEmpty()) {
        archive.error = QStringLiteral("Файл пуст.");
        return archive;
    }
    // The parser builds the whole tree before anything else sees it; its shape is bounded first.
    archive.bound = archiveBoundPassed(bytes, stop);
    if (stop.stop_requested()) {
        archive.bound = ArchiveBound::None;
        archive.error = stoppedReason();
        return archive;
    }
    if (archive.bound != ArchiveBound::None) {
        archive.error = archiveBoundReason(archive.bound);
        return archive;
    }
    // Declared first, so that it outlives the stream and the parts that read it.
    const BorrowedBytes borrowed(bytes);
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(borrowed.array));
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options));
    parser.reset(); // its buffers of the last header are no longer needed
    GMimeObject *top = message ? g_mime_message_get_mime_part(message.get()) : nullptr;
    // Any text "parses" as a message with odd headers; an archive says what its content is.
    if (!top || !g_mime_object_get_header(top, "Content-Type")) {
        archive.error = QStringLiteral("Файл не является веб-архивом.");
        return archive;
    }
    archive.base = fromUtf8(g_mime_object_get_header(top, "Content-Base"));
    if (archive.base.isEmpty())
        archive.base = fromUtf8(g_mime_object_get_header(top, "Content-Location"));

    Collector collector(archive, stop);
    archive.root = collector.collect(top, 0);
    if (collector.stopped()) {
        archive.parts.clear();
        archive.root = -1;
        archive.error = stoppedReason();
    } else if (archive.root < 0)
        archive.error = QStringLiteral("В веб-архиве не найдено ни одной части.");
    return archive;
}

} // namespace handbook
