#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <stop_token>

namespace handbook {

struct Archive;

// Which paths an archive serves and where its main page sits; kept with the unpacked archive
// and counted in its cost.
struct ArchiveLayout
{
    QString mainPath; // path of the page the archive opens with; "/" when it has no location
    QString mainFolder; // folder part of mainPath, ending in '/'
    QHash<QString, QString> paths; // case-folded path -> path as served

    // The served spelling of a path of this archive, matched ignoring case; empty when the
    // path is no part of it.
    QString find(const QString &path) const;
};

// One part as the scheme answers it.
struct ServedPart
{
    QByteArray contentType; // with a charset parameter for text, unquoted
    QByteArray body;
};

// Bounds on what an unpacked archive keeps, so that no crafted archive costs much more memory
// than its own size (the cache's budget then holds):
// - The rewritten HTML and CSS of all parts together is at most twice their decoded size plus
//   kRewriteAllowance. A reference grows by the prefix, about 40 bytes, and can be as short as
//   3 ("C:/"); real pages hold one reference in hundreds of bytes and grow by a few per cent.
//   An archive with a part that would grow beyond that shows the error page: its text is no
//   page anyone wrote, and unrewritten it would cost the renderer as much again.
// - Header values past the parser's limits (kMaxLocation and the like) count as absent; a
//   served path longer than kMaxLocation, or past kMaxLayoutChars for the whole layout, is
//   replaced by the part's number.
// - cost() counts every byte kept: bodies, content types, and the layout's paths in UTF-16
//   with kEntryCost for the hash nodes and headers of each part.
// Together, for an archive file of N bytes with P parts (at most 20,000):
//   cost() <= 2 N + kRewriteAllowance + 4 kMaxLayoutChars + P (kPartCostBound) + kFixedCost.
constexpr qsizetype kRewriteAllowance = 1024 * 1024;
constexpr qsizetype kMaxLayoutChars = 256 * 1024;
constexpr qsizetype kEntryCost = 160;
// A part's own share past its body: kEntryCost, its content type (a media type of at most 127
// bytes and a charset of at most 40) and a path of its number in two spellings.
constexpr qsizetype kPartCostBound = kEntryCost + 192 + 4 * 16;
// The error page, the main page's path and folder.
constexpr qsizetype kFixedCost = 64 * 1024;

// An archive made ready to be served below one URL prefix ("<scheme>://<host>/<key>"): each part
// at the path of its own location, the HTML and CSS rewritten so that every reference to another
// part (cid:, file:///C:/..., file://localhost/..., bare C:\..., exact web locations) points
// below the prefix. A file that is no archive becomes a single error page at "/".
class ServedArchive final
{
public:
    // Stops early once `stop` is requested; the result is then an error page.
    static std::shared_ptr<const ServedArchive> build(const Archive &archive, const QString &prefix,
        const QString &fileName, const std::stop_token &stop = {});
    static std::shared_ptr<const ServedArchive> failure(const QString &fileName, const QString &reason);

    // The part at a path below the prefix, matched ignoring case; nullptr when there is none.
    const ServedPart *part(const QString &path) const;

    std::shared_ptr<const ArchiveLayout> layout() const { return m_layout; }
    bool isError() const { return m_isError; }
    QString error() const { return m_error; }
    // Bytes held, the layout's included, for the cache's budget.
    qint64 cost() const { return m_cost; }

private:
    ServedArchive() = default;
    void add(const QString &path, ServedPart part);
    void setMain(const QString &path);

    std::shared_ptr<ArchiveLayout> m_layout = std::make_shared<ArchiveLayout>();
    QHash<QString, ServedPart> m_parts;
    bool m_isError = false;
    QString m_error;
    qint64 m_cost = 0;
};

// The URL of a path below an archive's prefix, percent-encoded.
QString urlBelow(const QString &prefix, const QString &path);

// The path below the prefix at which a part located at `location` is served ("" when the
// location gives none). Relative locations resolve against `base`.
QString servedPathOfLocation(const QString &location, const QString &base);

// The charset to answer an HTML part with: the part's own when known, else its <meta>, else
// UTF-8 when the bytes are valid UTF-8, else windows-1251.
QByteArray htmlCharset(const QByteArray &declared, const QByteArray &body);

} // namespace handbook
