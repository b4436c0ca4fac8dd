#include "archive/served_archive.h"

#include "archive/mhtml_archive.h"
#include "core/content_file.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace handbook {

namespace {

bool isDrivePath(QStringView text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(0).unicode() < 128
        && (text.at(1) == u':' || text.at(1) == u'|') && (text.at(2) == u'\\' || text.at(2) == u'/');
}

// "C:\Docs\a.htm" and "\\server\share\a.htm" as file URLs; anything else as it was.
QString bareToUrl(const QString &text)
{
    QString path = text;
    if (isDrivePath(path)) {
        path.replace(u'\\', u'/');
        path[1] = u':';
        return QStringLiteral("file:///") + path;
    }
    if (path.startsWith(u"\\\\")) {
        path.replace(u'\\', u'/');
        return QStringLiteral("file:") + path;
    }
    return text;
}

bool knownCharset(const QByteArray &name)
{
    return !name.isEmpty() && QStringDecoder(name.constData()).isValid();
}

QByteArray metaCharset(const QByteArray &body)
{
    thread_local const QRegularExpression meta(
        QStringLiteral(R"(<meta\b[^>]*?charset\s*=\s*["']?\s*([A-Za-z0-9_:.+-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(QString::fromLatin1(body.left(4096)));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

bool isUtf16(const QByteArray &charset, const QByteArray &body)
{
    return charset.startsWith("utf-16") || charset.startsWith("utf-32") || body.startsWith("\xff\xfe")
        || body.startsWith("\xfe\xff");
}

QString encodePath(const QString &path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/:@!$*+,;=")));
}

// Appends text known to hold Latin-1 only (what the rewriter reads, and URLs it makes).
void appendLatin1(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    for (const QChar c : text)
        *to++ = c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
}

// Rewrites the references of HTML and CSS text to point below the archive's prefix. The text
// is handled as Latin-1 so that any ASCII-compatible charset passes through byte for byte.
// The rewritten text of all parts together stays within twice their size plus
// kRewriteAllowance: for a part that would exceed it the rewriter gives nothing.
class Rewriter final
{
public:
    Rewriter(QString prefix, QHash<QString, QString> byContentId, QHash<QString, QString> byLocation,
        const std::stop_token &stop)
        : m_prefix(std::move(prefix))
        , m_byContentId(std::move(byContentId))
        , m_byLocation(std::move(byLocation))
        , m_stop(stop)
    { }

    // The rewritten text, or nullopt when it would exceed the bound or a stop was requested.
    std::optional<QByteArray> html(const QByteArray &body)
    {
        return inWindows(body, '>', [this](const QByteArray &piece) {
            // Attributes that carry a URL, also in namespaced spellings (o:href, v:imagedata
            // src); "data-src" and the like are left alone.
            thread_local const QRegularExpression attribute(
                QStringLiteral(R"((?<![\w:.-])(?:[\w-]+:)?(?:src|href|background|lowsrc|dynsrc|data|)"
                               R"(poster|action|longdesc|usemap|codebase|cite)\s*=\s*)"
                               R"(("[^"]*"|'[^']*'|[^\s"'>]+))"),
                QRegularExpression::CaseInsensitiveOption);
            const qsizetype limit = limitFor(piece);
            std::optional<QByteArray> out = replace(piece, attribute, limit, Fetched::ByAttribute);
            if (out)
                out = css(*out, limit);
            return out;
        });
    }

    std::optional<QByteArray> stylesheet(const QByteArray &body)
    {
        return inWindows(body, '}', [this](const QByteArray &piece) { return css(piece, limitFor(piece)); });
    }

private:
    qsizetype limitFor(const QByteArray &body) const { return 2 * body.size() + m_allowance; }

    // Long text is rewritten a window at a time, each cut after the last `end` (a tag's or a
    // rule's) in its second half, so that no more than the text, its rewritten copy and one
    // window in UTF-16 are held at once. Every window settles its growth as a part would: the
    // bound on the whole holds.
    template <typename Rewrite>
    std::optional<QByteArray> inWindows(const QByteArray &body, char end, const Rewrite &rewrite)
    {
        if (body.size() <= kRewriteWindow)
            return settle(body, rewrite(body));
        QByteArray out;
        bool changed = false;
        for (qsizetype from = 0; from < body.size();) {
            qsizetype to = std::min(body.size(), from + kRewriteWindow);
            if (to < body.size()) {
                const qsizetype cut = body.lastIndexOf(end, to - 1);
                if (cut >= from + kRewriteWindow / 2)
                    to = cut + 1;
            }
            const QByteArray piece = body.mid(from, to - from);
            const std::optional<QByteArray> rewritten = settle(piece, rewrite(piece));
            if (!rewritten)
                return std::nullopt;
            // What was not rewritten comes back as it was, the same bytes.
            if (!changed && rewritten->constData() != piece.constData()) {
                changed = true;
                // As much as the text may grow to: growing past a smaller reserve would copy it
                // all, and address space not written to is no memory the system gives.
                out.reserve(limitFor(body));
                out.append(body.constData(), from);
            }
            if (changed)
                out.append(*rewritten);
            from = to;
        }
        if (!changed)
            return body;
        return out;
    }
    static constexpr qsizetype kRewriteWindow = 4 * 1024 * 1024;

    // Takes what a part grew beyond twice its size from the allowance left to the others.
    std::optional<QByteArray> settle(const QByteArray &body, std::optional<QByteArray> out)
    {
        if (out)
            m_allowance -= std::max<qsizetype>(0, out->size() - 2 * body.size());
        return out;
    }

    std::optional<QByteArray> css(const QByteArray &text, qsizetype limit)
    {
        thread_local const QRegularExpression url(
            QStringLiteral(R"re(url\(\s*("[^"]*"|'[^']*'|[^)"'\s]+))re"),
            QRegularExpression::CaseInsensitiveOption);
        thread_local const QRegularExpression import(
            QStringLiteral(R"(@import\s+("[^"]*"|'[^']*'))"), QRegularExpression::CaseInsensitiveOption);
        std::optional<QByteArray> out = replace(text, url, limit, Fetched::Always);
        if (out)
            out = replace(*out, import, limit, Fetched::Always);
        return out;
    }

    enum class Fetched { Always, ByAttribute };

    // Whether the engine fetches what an attribute names as the page loads: a picture, frame,
    // object or style sheet, not a link the reader may follow.
    static bool fetchedByEngine(QStringView text, const QRegularExpressionMatch &match)
    {
        const qsizetype start = match.capturedStart(0);
        QStringView name = text.mid(start, match.capturedStart(1) - start);
        name = name.left(name.indexOf(u'=')).trimmed();
        name = name.mid(name.lastIndexOf(u':') + 1);
        if (name.compare(u"href", Qt::CaseInsensitive) == 0) {
            // Only a <link> fetches what its href names; its tag opens a short way before. The
            // look back is bounded, or text of many bare "href=" would cost its square.
            const qsizetype from = std::max<qsizetype>(0, start - kTagLookBack);
            const QStringView before = text.mid(from, start - from);
            const qsizetype tag = before.lastIndexOf(u'<');
            return tag >= 0 && before.mid(tag + 1, 4).compare(u"link", Qt::CaseInsensitive) == 0;
        }
        for (const char16_t *followed : { u"action", u"longdesc", u"usemap", u"cite" }) {
            if (name.compare(QStringView(followed), Qt::CaseInsensitive) == 0)
                return false;
        }
        return true;
    }
    static constexpr qsizetype kTagLookBack = 512;

    // Replaces capture 1 of every match with its rewritten reference; nullopt once the result
    // exceeds `limit` bytes, the archive's references the engine would fetch exceed
    // kMaxFetchedReferences, or a stop is requested.
    std::optional<QByteArray> replace(
        const QByteArray &bytes, const QRegularExpression &pattern, qsizetype limit, Fetched fetched)
    {
        const QString text = QString::fromLatin1(bytes);
        QByteArray out;
        qsizetype copied = 0;
        QRegularExpressionMatchIterator it = pattern.globalMatch(text);
        while (it.hasNext()) {
            if (m_stop.stop_requested())
                return std::nullopt;
            const QRegularExpressionMatch match = it.next();
            if ((fetched == Fetched::Always || fetchedByEngine(text, match))
                && ++m_fetched > kMaxFetchedReferences)
                return std::nullopt;
            QString value = match.captured(1);
            const QChar quote = (value.startsWith(u'"') || value.startsWith(u'\'')) ? value.at(0) : QChar();
            if (!quote.isNull())
                value = value.mid(1, value.size() - 2);
            const QString rewritten = reference(value);
            if (rewritten == value)
                continue;
            if (out.isEmpty())
                out.reserve(std::min(limit, text.size() + 1024));
            appendLatin1(out, QStringView(text).mid(copied, match.capturedStart(1) - copied));
            const QChar outQuote = quote.isNull() ? (rewritten.contains(u'"') ? u'\'' : u'"') : quote;
            out += static_cast<char>(outQuote.unicode());
            appendLatin1(out, rewritten);
            out += static_cast<char>(outQuote.unicode());
            copied = match.capturedEnd(1);
            if (out.size() + (text.size() - copied) > limit)
                return std::nullopt;
        }
        if (copied == 0)
            return bytes;
        appendLatin1(out, QStringView(text).mid(copied));
        return out;
    }

    QString reference(const QString &value) const
    {
        const QString trimmed = value.trimmed();
        if (trimmed.startsWith(u"cid:", Qt::CaseInsensitive)) {
            const QString id = QUrl::fromPercentEncoding(trimmed.mid(4).toLatin1());
            const auto found = m_byContentId.constFind(id);
            return found != m_byContentId.cend() ? *found
                                                 : m_prefix + encodePath(QStringLiteral("/-/cid/") + id);
        }
        if (const auto found = m_byLocation.constFind(trimmed); found != m_byLocation.cend())
            return *found;
        if (isDrivePath(trimmed))
            return below(trimmed);
        if (trimmed.startsWith(u"file:", Qt::CaseInsensitive)) {
            QString rest = trimmed.mid(5);
            if (rest.startsWith(u"//localhost", Qt::CaseInsensitive)
                && (rest.size() == 11 || rest.at(11) == u'/' || rest.at(11) == u'\\'))
                rest = rest.mid(11);
            else if (rest.startsWith(u"//") && !rest.startsWith(u"///")
                && !isDrivePath(QStringView(rest).mid(2)))
                return value; // a share on another machine is no part of the archive
            while (rest.startsWith(u'/') || rest.startsWith(u'\\'))
                rest.remove(0, 1);
            return below(rest);
        }
        thread_local const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        // A relative reference written with Windows separators: only file URLs turn those into
        // slashes, and the pages are no longer file URLs.
        if (trimmed.contains(u'\\') && !scheme.match(trimmed).hasMatch()) {
            QString relative = trimmed;
            return relative.replace(u'\\', u'/');
        }
        return value;
    }

    // A local path ("C:/Docs/a.png", "tmp/a.png") at the same path below the prefix.
    QString below(QString path) const
    {
        path.replace(u'\\', u'/');
        if (isDrivePath(path))
            path[1] = u':';
        return m_prefix + u'/' + path;
    }

    QString m_prefix;
    QHash<QString, QString> m_byContentId; // Content-ID -> URL
    QHash<QString, QString> m_byLocation; // exact web location as written -> URL
    const std::stop_token &m_stop;
    qsizetype m_allowance = kRewriteAllowance;
    qsizetype m_fetched = 0; // references the engine would fetch, in all parts so far
};

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

const QString kErrorPage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Страница не открывается</title>"
    "<style>body{font-family:sans-serif;margin:2em;color:#333}h1{font-size:150%}</style></head>"
    "<body><h1 id=\"handbook-error\">Страница не открывается</h1>"
    "<p>Файл «%1» не удаётся показать.</p><p>%2</p></body></html>");

} // namespace

QString urlBelow(const QString &prefix, const QString &path)
{
    return prefix + encodePath(path);
}

QString ArchiveLayout::find(const QString &path) const
{
    return paths.value(path.toCaseFolded());
}

QString servedPathOfLocation(const QString &location, const QString &base)
{
    const QString written = bareToUrl(location.trimmed());
    if (written.isEmpty())
        return {};
    QUrl url(written, QUrl::TolerantMode);
    if (url.isRelative()) {
        const QUrl baseUrl(bareToUrl(base.trimmed()), QUrl::TolerantMode);
        if (!baseUrl.isValid() || baseUrl.isRelative()) {
            QString path = url.path(QUrl::FullyDecoded).replace(u'\\', u'/');
            return path.startsWith(u'/') ? path : u'/' + path;
        }
        url = baseUrl.resolved(url);
    }
    const QString scheme = url.scheme().toLower();
    QString path = url.path(QUrl::FullyDecoded).replace(u'\\', u'/');
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    if (scheme == u"file") {
        const QString host = url.host(QUrl::FullyDecoded);
        if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
            return QStringLiteral("/-/unc/") + host + path;
        return path;
    }
    if (scheme == u"cid")
        return QStringLiteral("/-/cid/") + QUrl::fromPercentEncoding(written.mid(4).toUtf8());
    return QStringLiteral("/-/") + scheme + u'/' + url.host(QUrl::FullyDecoded) + path;
}

QByteArray htmlCharset(const QByteArray &declared, const QByteArray &body)
{
    if (knownCharset(declared))
        return declared;
    const QByteArray meta = metaCharset(body);
    if (knownCharset(meta))
        return meta;
    // Decoded a chunk at a time, so that a long page is not held in UTF-16 as a whole.
    QStringDecoder utf8(QStringDecoder::Utf8);
    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype at = 0; at < body.size() && !utf8.hasError(); at += chunk)
        [[maybe_unused]] const QString decoded
            = utf8.decode(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)));
    return utf8.hasError() ? QByteArrayLiteral("windows-1251") : QByteArrayLiteral("utf-8");
}

std::shared_ptr<const ServedArchive> ServedArchive::build(
    const Archive &archive, const QString &prefix, const QString &fileName, const std::stop_token &stop)
{
    if (!archive.ok())
        return failure(fileName, archive.error);

    const ArchivePart &root = archive.parts.at(archive.root);
    QString base = archive.base;
    if (base.isEmpty() && !QUrl(bareToUrl(root.location), QUrl::TolerantMode).isRelative())
        base = root.location;

    // Where each part is served, and the URLs references to it become.
    QList<QString> paths(archive.parts.size());
    QHash<QString, QString> byContentId;
    QHash<QString, QString> byLocation;
    qsizetype pathChars = 0;
    for (qsizetype i = 0; i < archive.parts.size(); ++i) {
        if (stop.stop_requested())
            return failure(fileName, stoppedReason());
        const ArchivePart &part = archive.parts.at(i);
        QString path = servedPathOfLocation(part.location, base);
        if (path.size() > kMaxLocation)
            path.clear(); // a short location resolved against a long base
        if (i == archive.root && (path.isEmpty() || path.startsWith(u"/-/cid/")))
            path = QStringLiteral("/");
        else if (path.isEmpty() && !part.contentId.isEmpty())
            path = QStringLiteral("/-/cid/") + part.contentId;
        // Past the budget of the layout a part keeps only its number, which costs little.
        if (path.isEmpty() || pathChars + path.size() > kMaxLayoutChars)
            path = QStringLiteral("/-/part/") + QString::number(i);
        else
            pathChars += path.size();
        paths[i] = path;
        const QString url = prefix + encodePath(path);
        if (!part.contentId.isEmpty())
            byContentId.insert(part.contentId, url);
        if (part.location.startsWith(u"cid:", Qt::CaseInsensitive))
            byContentId.insert(part.location.mid(4), url);
        else if (!part.location.isEmpty() && !part.location.startsWith(u"file:", Qt::CaseInsensitive)
            && !isDrivePath(part.location))
            byLocation.insert(part.location, url);
    }

    Rewriter rewriter(prefix, std::move(byContentId), std::move(byLocation), stop);
    auto served = std::shared_ptr<ServedArchive>(new ServedArchive);
    for (qsizetype i = 0; i < archive.parts.size(); ++i) {
        if (stop.stop_requested())
            return failure(fileName, stoppedReason());
        const ArchivePart &part = archive.parts.at(i);
        ServedPart out;
        std::optional<QByteArray> rewritten;
        if (part.mediaType == "text/html" || part.mediaType == "application/xhtml+xml") {
            const QByteArray charset = htmlCharset(part.charset, part.body);
            out.contentType = part.mediaType + "; charset=" + charset;
            rewritten = isUtf16(charset, part.body) ? part.body : rewriter.html(part.body);
        } else if (part.mediaType == "text/css") {
            out.contentType
                = knownCharset(part.charset) ? "text/css; charset=" + part.charset : part.mediaType;
            rewritten = isUtf16(part.charset, part.body) ? part.body : rewriter.stylesheet(part.body);
        } else if (part.mediaType.startsWith("text/") && knownCharset(part.charset)) {
            out.contentType = part.mediaType + "; charset=" + part.charset;
            rewritten = part.body;
        } else {
            out.contentType
                = part.mediaType.size() > 1 ? part.mediaType : QByteArrayLiteral("application/octet-stream");
            rewritten = part.body;
        }
        if (!rewritten) {
            if (stop.stop_requested())
                return failure(fileName, stoppedReason());
            // Text that references would blow up is no page anyone wrote; handed to the
            // renderer as it is, it would cost as much again there.
            return failure(fileName, QStringLiteral("В странице слишком много ссылок."));
        }
        out.body = *std::move(rewritten);
        served->add(paths.at(i), std::move(out));
    }
    if (stop.stop_requested())
        return failure(fileName, stoppedReason());
    served->setMain(paths.at(archive.root));
    return served;
}

std::shared_ptr<const ServedArchive> ServedArchive::failure(const QString &fileName, const QString &reason)
{
    auto served = std::shared_ptr<ServedArchive>(new ServedArchive);
    served->m_isError = true;
    served->m_error = reason;
    served->add(QStringLiteral("/"),
        { QByteArrayLiteral("text/html; charset=utf-8"),
            kErrorPage.arg(fileName.left(kMaxLocation).toHtmlEscaped(), reason.toHtmlEscaped()).toUtf8() });
    served->m_cost += 2 * reason.size();
    served->setMain(QStringLiteral("/"));
    return served;
}

const ServedPart *ServedArchive::part(const QString &path) const
{
    const QString served = m_layout->find(path);
    if (served.isEmpty())
        return nullptr;
    const auto found = m_parts.constFind(served);
    return found != m_parts.cend() ? &*found : nullptr;
}

void ServedArchive::add(const QString &path, ServedPart part)
{
    const QString folded = path.toCaseFolded();
    if (m_layout->paths.contains(folded))
        return; // the first part written at a location wins, as in a browser
    // UTF-16 for the path and its folded spelling, each held once; the part's bytes.
    m_cost += kEntryCost + 2 * (path.size() + folded.size()) + part.body.size() + part.contentType.size();
    m_layout->paths.insert(folded, path);
    m_parts.emplace(path, std::move(part));
}

void ServedArchive::setMain(const QString &path)
{
    m_layout->mainPath = path;
    m_layout->mainFolder = folderOf(path);
    m_cost += 2 * (m_layout->mainPath.size() + m_layout->mainFolder.size());
}

} // namespace handbook
