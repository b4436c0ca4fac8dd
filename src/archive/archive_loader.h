#pragma once

#include <QString>

#include <memory>
#include <stop_token>

namespace handbook {

class ServedArchive;

// Reads and unpacks the archive at a path, ready to be served below `prefix`. Never fails: a
// file that cannot be read, is no regular file, is no archive or is past a bound on its shape
// gives an error page, and so does a request to stop, which is honoured between chunks of the
// work. The file's bytes are let go once parsed, before the parts are rewritten: an archive
// costs its size and its decoded parts at most at once. Thread-safe.
std::shared_ptr<const ServedArchive> loadServedArchive(
    const QString &path, const QString &prefix, const std::stop_token &stop);

} // namespace handbook
