// GMime's headers must come before any Qt header: Qt's keyword macros break them.
#include <gmime/gmime.h>

#include "viewer/mhtml_archive.h"

#include <cstring>
#include <memory>

namespace handbook {

namespace {

// Deeper nesting than this is no archive a word processor or browser writes; stop there.
constexpr int kMaxDepth = 16;
// More parts than this are not read: the archive shows what came first.
constexpr qsizetype kMaxParts = 20000;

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

QByteArray decodedBody(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), static_cast<qsizetype>(bytes->len));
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
        if (depth > kMaxDepth || m_archive.parts.size() >= kMaxParts || m_stopped)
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
        out.body = decodedBody(part);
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

} // namespace

Archive parseArchive(const QByteArray &bytes, const std::stop_token &stop)
{
    Archive archive;
    GMimeParserOptions *options = parserOptions();
    if (bytes.isEmpty()) {
        archive.error = QStringLiteral("Файл пуст.");
        return archive;
    }
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options));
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
        archive.error = QStringLiteral("Чтение прервано.");
    } else if (archive.root < 0)
        archive.error = QStringLiteral("В веб-архиве не найдено ни одной части.");
    return archive;
}

} // namespace handbook
