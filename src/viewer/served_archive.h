#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

namespace handbook {

struct Archive;

// Which paths an archive serves and where its main page sits; small, kept for every archive
// the viewer has shown.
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

// An archive made ready to be served below one URL prefix ("<scheme>://<host>/<key>"): each part
// at the path of its own location, the HTML and CSS rewritten so that every reference to another
// part (cid:, file:///C:/..., file://localhost/..., bare C:\..., exact web locations) points
// below the prefix. A file that is no archive becomes a single error page at "/".
class ServedArchive final
{
public:
    static std::shared_ptr<const ServedArchive> build(
        const Archive &archive, const QString &prefix, const QString &fileName);
    static std::shared_ptr<const ServedArchive> failure(const QString &fileName, const QString &reason);

    // The part at a path below the prefix, matched ignoring case; nullptr when there is none.
    const ServedPart *part(const QString &path) const;

    std::shared_ptr<const ArchiveLayout> layout() const { return m_layout; }
    bool isError() const { return m_isError; }
    QString error() const { return m_error; }
    // Bytes held, for the cache's budget.
    qint64 cost() const { return m_cost; }

private:
    ServedArchive() = default;
    void add(const QString &path, ServedPart part);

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
