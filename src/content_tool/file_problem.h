#pragma once

#include "content_tool/findings.h"
#include "core/content_file.h"

#include <QStringList>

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

// The problem of a read, in the tool's messages; nullopt when the file was read.
std::optional<FileProblem> fileProblem(const ContentFileBytes &read);

} // namespace handbook
