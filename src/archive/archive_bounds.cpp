#include "archive/archive_bounds.h"

#include <QByteArray>
#include <QSet>

#include <cstring>

namespace handbook {

namespace {

// Between two looks at a request to stop.
constexpr qsizetype kStopStride = 4 * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArrayView trimmedRight(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Characters an unquoted parameter value of the boundary is read exactly with: none of the
// separators of RFC 2045, no control or 8-bit bytes.
bool isPlainToken(QByteArrayView token)
{
    for (const char c : token) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f || std::strchr("()<>@,;:\\\"/[]?=", c))
            return false;
    }
    return true;
}

enum class Line { Field, Continuation, Invalid };

// A header line as the parser tells them apart: a field name of no blanks or control
// characters up to a colon, or a folded continuation; anything else it skips.
Line classify(QByteArrayView text, qsizetype &nameLength)
{
    if (text.front() == ' ' || text.front() == '\t')
        return Line::Continuation;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ':') {
            nameLength = i;
            return i > 0 ? Line::Field : Line::Invalid;
        }
        if (c <= ' ' || c == 0x7f)
            return Line::Invalid;
    }
    return Line::Invalid;
}

// Fields by which the parser takes an archive's own header as ended at a line that is no field.
bool isMessageField(QByteArrayView name)
{
    for (const char *field : { "Subject", "From", "Date", "To", "Cc" }) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One header: of the archive itself, of a part, or of an embedded message.
struct Block
{
    bool top = false;
    qsizetype lines = 0;
    qsizetype bytes = 0;
    bool hasField = false;
    bool contentType = false; // a Content-Type field was read
    bool messageField = false;
    bool container = false; // of a multipart or message type
    bool message = false; // of a message type: its body begins with a header
    bool inContentType = false; // the field being read is Content-Type
    QByteArray typeValue; // that field so far, unfolded
};

class Scan
{
public:
    explicit Scan(const std::stop_token &stop)
        : m_stop(stop)
    { }

    ArchiveBound run(QByteArrayView bytes)
    {
        Block block;
        block.top = true;
        bool inHeader = true;
        qsizetype pos = 0;
        qsizetype checked = 0;
        const qsizetype size = bytes.size();
        while (pos < size) {
            if (pos - checked >= kStopStride) {
                if (m_stop.stop_requested())
                    return ArchiveBound::None;
                checked = pos;
            }
            const char *start = bytes.data() + pos;
            const auto *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(size - pos)));
            const qsizetype length = newline ? newline - start : size - pos;
            const qsizetype next = pos + length + (newline ? 1 : 0);
            QByteArrayView text(start, length);
            if (text.endsWith('\r'))
                text.chop(1);

            if (!inHeader) {
                const Boundary boundary = text.startsWith("--") ? boundaryOf(text.sliced(2)) : Boundary::None;
                if (boundary != Boundary::None) {
                    // In a digest a part that names no type is an embedded message: the parser
                    // builds three objects for it.
                    m_parts += m_digest ? 3 : 1;
                    if (m_parts > kMaxArchiveParts)
                        return ArchiveBound::Parts;
                    // A part follows an opening boundary; the multipart's epilogue, body text
                    // again, a closing one.
                    block = Block();
                    inHeader = boundary == Boundary::Opening;
                }
                pos = next;
                continue;
            }

            if (text.isEmpty()) {
                if (const ArchiveBound passed = endBlock(block); passed != ArchiveBound::None)
                    return passed;
                // An embedded message, and a part of a digest that names no type, have a
                // header of their own at the start of the body.
                inHeader = block.message || (m_digest && !block.contentType);
                block = Block();
                pos = next;
                continue;
            }
            qsizetype nameLength = 0;
            const Line kind = classify(text, nameLength);
            // A boundary of a multipart around ends a header that has a field: the parser takes
            // it for a part whose writer left out the empty line.
            const bool boundary = kind == Line::Invalid && block.hasField && text.startsWith("--")
                && boundaryOf(text.sliced(2)) != Boundary::None;
            if (kind != Line::Continuation)
                endField(block);
            if (kind == Line::Invalid) {
                // The parser takes it for no archive at all, but for a mailbox's "From " line.
                if (block.top && !block.hasField && !text.startsWith("From "))
                    return ArchiveBound::None;
                if (boundary || (block.top ? block.messageField : block.contentType)) {
                    // The body begins without an empty line: this line is its first.
                    if (const ArchiveBound passed = endBlock(block); passed != ArchiveBound::None)
                        return passed;
                    block = Block();
                    inHeader = false;
                    continue;
                }
            }
            // Lines the parser skips are counted too: it holds them as well.
            ++block.lines;
            ++m_lines;
            block.bytes += length + 1;
            m_bytes += length + 1;
            if (block.lines > kMaxPartHeaderLines || m_lines > kMaxHeaderLines)
                return ArchiveBound::HeaderLines;
            if (block.bytes > kMaxPartHeaderBytes || m_bytes > kMaxHeaderBytes)
                return ArchiveBound::HeaderBytes;
            if (kind == Line::Field) {
                block.hasField = true;
                const QByteArrayView name = text.first(nameLength);
                if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                    block.inContentType = true;
                    block.typeValue = text.sliced(nameLength + 1).toByteArray();
                } else if (isMessageField(name)) {
                    block.messageField = true;
                }
            } else if (kind == Line::Continuation && block.inContentType) {
                block.typeValue += text;
            }
            pos = next;
        }
        return inHeader ? endBlock(block) : ArchiveBound::None;
    }

private:
    void endField(Block &block)
    {
        if (!block.inContentType)
            return;
        block.inContentType = false;
        block.contentType = true;
        const QByteArray lower = block.typeValue.toLower();
        if (lower.contains("multipart") || lower.contains("message")) {
            block.container = true;
            block.message = block.message || lower.contains("message");
        }
        if (lower.contains("digest"))
            m_digest = true;
        declareBoundaries(block.typeValue, lower);
        block.typeValue.clear();
    }

    ArchiveBound endBlock(Block &block)
    {
        endField(block);
        if (block.container && ++m_multiparts > kMaxMultiparts)
            return ArchiveBound::Nesting;
        return ArchiveBound::None;
    }

    // Every boundary parameter of a Content-Type value, anywhere in it: more than the parser
    // takes, never less.
    void declareBoundaries(const QByteArray &value, const QByteArray &lower)
    {
        const qsizetype size = value.size();
        for (qsizetype at = lower.indexOf("boundary"); at >= 0; at = lower.indexOf("boundary", at)) {
            qsizetype i = at += 8;
            while (i < size && isBlank(value[i]))
                ++i;
            if (i < size && value[i] == '*') {
                m_everyDashLine = true; // continued or encoded: put together by rules of its own
                continue;
            }
            if (i >= size || value[i] != '=')
                continue;
            ++i;
            while (i < size && isBlank(value[i]))
                ++i;
            QByteArray boundary;
            if (i < size && value[i] == '"') {
                const qsizetype end = value.indexOf('"', i + 1);
                boundary = value.mid(i + 1, end < 0 ? -1 : end - i - 1);
                if (end < 0 || boundary.contains('\\') || boundary.contains("=?"))
                    m_everyDashLine = true;
            } else {
                qsizetype end = i;
                while (end < size && value[end] != ';' && !isBlank(value[end]))
                    ++end;
                boundary = value.mid(i, end - i);
                if (!isPlainToken(boundary))
                    m_everyDashLine = true;
            }
            m_boundaries.insert(trimmedRight(boundary).toByteArray());
            m_boundaries.insert(boundary);
        }
    }

    enum class Boundary { None, Opening, Closing };

    // What a body line is that starts with "--" and then `rest`.
    Boundary boundaryOf(QByteArrayView rest) const
    {
        if (m_everyDashLine)
            return Boundary::Opening; // the header that may follow is counted
        if (m_boundaries.isEmpty())
            return Boundary::None;
        rest = trimmedRight(rest);
        if (m_boundaries.contains(QByteArray::fromRawData(rest.data(), rest.size())))
            return Boundary::Opening;
        if (rest.endsWith("--")
            && m_boundaries.contains(QByteArray::fromRawData(rest.data(), rest.size() - 2)))
            return Boundary::Closing;
        return Boundary::None;
    }

    const std::stop_token &m_stop;
    QSet<QByteArray> m_boundaries;
    bool m_everyDashLine = false;
    bool m_digest = false;
    qsizetype m_parts = 0;
    qsizetype m_multiparts = 0;
    qsizetype m_lines = 0;
    qsizetype m_bytes = 0;
};

} // namespace

ArchiveBound archiveBoundPassed(QByteArrayView bytes, const std::stop_token &stop)
{
    return Scan(stop).run(bytes);
}

QString archiveBoundReason(ArchiveBound bound)
{
    switch (bound) {
    case ArchiveBound::None:
        break;
    case ArchiveBound::Parts:
        return QStringLiteral("В веб-архиве слишком много частей.");
    case ArchiveBound::HeaderLines:
    case ArchiveBound::HeaderBytes:
        return QStringLiteral("В веб-архиве слишком длинные заголовки частей.");
    case ArchiveBound::Nesting:
        return QStringLiteral("В веб-архиве слишком много вложенных частей.");
    }
    return {};
}

} // namespace handbook
