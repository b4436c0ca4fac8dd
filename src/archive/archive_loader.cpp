/*
 * Turns a path into an archive ready to serve by reading, parsing and building, each handed the
 * same stop token; a failed read returns a failure result under the file's name at once.
 */
#include "archive/archive_loader.h"

#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "core/content_file.h"

#include <QFileInfo>

namespace handbook {

std::shared_ptr<const ServedArchive> loadServedArchive(
    const QString &path, const QString &prefix, const std::stop_token &stop)
{
    const QString name = QFileInfo(path).fileName();
    ContentFileBytes file = readContentFile(path, stop);
    if (!file.ok())
        return ServedArchive::failure(name, file.error());
    const Archive archive = parseArchive(file.bytes, stop);
    file.bytes = QByteArray();
    return ServedArchive::build(archive, prefix, name, stop);
}

} // namespace handbook
