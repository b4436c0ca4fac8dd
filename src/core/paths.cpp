/*
 * Builds the program's folder paths and finds files whose names differ in case from the ones asked
 * for. A content path gets platform separators, then goes through a NameResolver, which walks it
 * by component and consults a cached, case-folded folder listing only for names that fail an exact
 * check. resolveIgnoringCase() makes a resolver for one call, so no listing outlives it. The
 * containment check stands apart: it compares canonical paths and ignores no case.
 */
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace handbook {

QString workingRoot()
{
    QString dir = QDir::currentPath();
    if (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return QDir::toNativeSeparators(dir);
}

QString programFolder()
{
    QString dir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

QString programCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/handbook");
}

QString contentPath(const QString &root, QStringView literal)
{
    QString relative = literal.toString();
    relative.replace(u'\\', QDir::separator());
    return resolveIgnoringCase(root + relative);
}

QString resolveIgnoringCase(const QString &absolutePath)
{
    NameResolver resolver;
    return resolver.resolve(absolutePath);
}

const QHash<QString, QString> &NameResolver::listing(const QString &folder)
{
    if (const auto it = m_listings.constFind(folder); it != m_listings.constEnd())
        return it.value();
    QHash<QString, QString> names;
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Of entries that differ in case only, the first in the listing wins.
        const QString key = entry.toCaseFolded();
        if (!names.contains(key))
            names.insert(key, entry);
    }
    // The reference holds only until another listing is added, since a growing QHash may move its
    // values; resolve() copies the name out at once.
    return m_listings.emplace(folder, std::move(names)).value();
}

QString NameResolver::resolve(const QString &absolutePath)
{
    if (absolutePath.isEmpty() || QFileInfo::exists(absolutePath))
        return absolutePath;

    const QChar sep = QDir::separator();
    const QStringList parts = absolutePath.split(sep);
    QString resolved = parts.first(); // empty on Unix: the path starts at the root
    qsizetype i = 1;
    for (; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // For "/teoria/INDEX.HTML" the parts are "", "teoria" and "INDEX.HTML": the first lookup
        // must list "/", as an empty name is not the root.
        const QString base = resolved.isEmpty() ? QString(sep) : resolved;
        const QString exact = resolved + sep + part;
        if (part.isEmpty() || part == u"." || part == u".." || QFileInfo::exists(exact)) {
            resolved = exact;
            continue;
        }
        const QString match = listing(base).value(part.toCaseFolded());
        if (match.isEmpty())
            break;
        resolved += sep + match;
    }
    // Nothing can exist below an unmatched component, so the rest is appended unchecked.
    for (; i < parts.size(); ++i)
        resolved += sep + parts.at(i);
    return resolved;
}

bool liesWithin(const QString &path, const QString &root)
{
    QString folder = QFileInfo(root).canonicalFilePath();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The closing slash keeps "/a/bc" from passing as inside "/a/b"; the root itself does not pass
    // either.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    // A dangling symbolic link skips this branch, leaving `canonical` empty, so the final
    // comparison fails.
    if (canonical.isEmpty() && !info.isSymLink()) {
        // Missing: its folder must lie within, and its name be a plain name.
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        const QString name = info.fileName();
        if (parent.isEmpty() || name.isEmpty() || name == u"." || name == u"..")
            return false;
        canonical = parent + u'/' + name;
    }
    return canonical.startsWith(folder);
}

} // namespace handbook
