#pragma once

#include "content_tool/findings.h"
#include "core/regular_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace handbook {

// Why a content file could not be read; `missing` when there is no such file at all (which
// file is missing matters to the author, so the caller words that).
struct FileProblem
{
    bool missing = false;
    Message message = Message::CannotRead;
    QStringList args;
    int systemError = 0; // named after args, in the reader's language

    Finding finding(const QString &path) const { return { message, path, args, systemError }; }
};

// Reads a content file as hostile input: regular files only, and opening never blocks (a FIFO
// or a device is refused, not waited on). Symbolic links to regular files are followed.
class ContentFile final
{
public:
    explicit ContentFile(const QString &path);
    ~ContentFile();
    Q_DISABLE_COPY_MOVE(ContentFile)

    // Set when the file could not be opened, or when a read failed.
    const std::optional<FileProblem> &problem() const { return m_problem; }
    qint64 size() const;

    // Fills at most `capacity` bytes; 0 at the end of the file or after a failure.
    qsizetype read(char *buffer, qsizetype capacity);
    // The whole file; nullopt with problem() set when it cannot be read or is larger than `limit`.
    std::optional<QByteArray> readAll(qint64 limit);

private:
    void fail();

    RegularFile m_file;
    std::optional<FileProblem> m_problem;
};

} // namespace handbook
