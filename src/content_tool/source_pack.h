#pragma once

#include "content_tool/findings.h"

#include <QList>
#include <QString>

#include <functional>

namespace handbook {

// Bounds of a build from sources: a page, picture, style sheet or font of at most
// kMaxSourceFile bytes; an archive of at most kMaxPackedParts parts and kMaxArchiveBytes of
// bodies (the program's pages hold a few pictures of some hundred kilobytes each). Memory
// stays within one archive and the file being read.
inline constexpr qint64 kMaxSourceFile = 32LL * 1024 * 1024;
inline constexpr qint64 kMaxArchiveBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxPackedParts = 100;
// A page, frame or style sheet with more references than this is not built: real pages hold a
// few hundred, and memory stays small whatever the markup.
inline constexpr qsizetype kMaxPageReferences = 20000;
// A page's findings about its references past this many are counted, not listed.
inline constexpr int kMaxPageFindings = 200;
// Folders of source/ deeper than this are not looked into.
inline constexpr int kMaxSourceDepth = 16;

// The folder below a content folder that holds the sources.
inline constexpr QStringView kSourceFolder = u"source";

// One file a build wrote or meant to write.
struct PackedFile
{
    enum class Kind { Archive, StartPage, Copy };
    Kind kind = Kind::Archive;
    QString source; // "source/teoria/7.html"
    QString target; // "teoria/7.mht", relative to the content folder
    bool written = false;
    int parts = 0; // of an archive
    QList<Finding> findings;
};

struct PackReport
{
    enum class Folder { Usable, Unreadable, NoSources };
    Folder folder = Folder::Unreadable;
    int pages = 0; // source pages found
    int written = 0; // archives and start pages written
    int failed = 0; // pages not written
    int copied = 0; // files the start page shows and files pages link to, copied as they are
    int errors = 0; // error findings, of every file
    QList<Finding> findings; // those of no one file: links in source/, pages that clash
};

// Builds a content folder's pages from source/: each .html or .htm page (any case) becomes the
// web archive of the same name in the content folder (source/teoria/7.html -> teoria/7.mht),
// with every picture, style sheet, font, script and frame it shows from source/ as its parts,
// and its links to other source pages rewritten to the archives they become. The start page
// (teoria/INDEX.HTML) stays plain HTML and is written with the files it shows beside it. A
// reference that leads out of source/, through a link, or to a missing file is a finding and
// is not read. Writes only inside the folder (writeBelowFolder). `onFile` hears of each file.
PackReport packSources(const QString &folder, const std::function<void(const PackedFile &)> &onFile);

} // namespace handbook
