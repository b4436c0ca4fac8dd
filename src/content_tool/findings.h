#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace handbook {

// What is wrong with a content file, in the terms an author fixes it in. Each message has its
// own text and fix in every language of the tool (findings.cpp); `kind` groups them for scripts.
enum class Message {
    MissingStartPage,
    MissingTopicPage, // %1: the topic's text in the contents
    MissingSearchPage, // %1: the number of the index file whose hits open it
    MissingReferencePage,
    MissingIndexFile,
    MissingHelpStartPage,
    MissingHelpPage, // %1: the topic's text in the help contents
    IsFolder,
    NotRegularFile,
    TooLarge, // %1: size in megabytes
    CannotRead, // %1: the system's reason (Finding::systemError, or a ready text)
    LeadsOut, // %1: where the link leads; a file or folder the tool does not read
    IndexTooLarge, // %1: size in megabytes, %2: the bound in megabytes
    EmptyPage,
    NotAnArchive,
    ManyParts, // a web archive past the bound on its parts: the viewer does not open it
    LongHeaders, // past the bounds on the lines or bytes of its headers
    DeepNesting, // past the bound on its multiparts
    PageShownAsError, // an archive that reads but that the viewer shows as its error page (%1: why)
    PartNotInArchive, // %1: the reference as the page resolves it
    PictureMissing, // %1: the reference; a plain HTML page's picture or style sheet
    BrokenLink, // %1: the reference
    EmptyTitle,
    Utf8Text,
    ByteOrderMark,
    Utf16Text,
    ControlBytes, // %1: the first offending byte in hex, %2: its offset
    NoLowerCaseWord,
    TitleDiffers, // %1: the index file's title, %2: the page's title
    UntitledPage, // the index command: a page with neither title nor heading
    NotReplaced, // the index command: an index file that is a link or no regular file
    CannotWrite, // the index command; %1: the system's reason
    LinkOnTheWay, // the index command; %1: the folder on the way that is a link
    // The pack command, of a source page (%1: the reference as written) or of a file it writes.
    SourceLeadsOut,
    SourceThroughLink,
    SourceMissing,
    SourceIsLink, // a page or folder of source/ that is a link
    SourceTooLarge, // %1: the bound in megabytes
    ArchiveTooLarge, // %1: the bound in megabytes
    TooManyParts, // %1: the bound
    SourceClash, // %1: the source that made the file first, %2: the file
    FileNotReplaced,
    FileLinkOnTheWay, // %1: the folder on the way that is a link
    FileNotWritten, // %1: the system's reason
    FileTaken, // a file's place below source/, or that of a page the command builds
    ArchiveNotShown, // %1: why the viewer shows its error page in place of the page
    TooManyReferences, // %1: the bound; of a page, or of a frame or style sheet it shows (%2)
    MoreFindings, // %1: how many more a page has that are not listed
};

enum class FindingKind {
    MissingFile,
    Unreadable,
    LeadsOut,
    NotAnArchive,
    MissingPart,
    BrokenLink,
    EmptyTitle,
    NotWindows1251,
    NoLowerCaseWord,
    TitleDiffers,
    UntitledPage,
    CannotWrite,
    MoreFindings,
};

// Errors make a command fail; hints are worth a look but the program works.
enum class Severity { Error, Hint };

enum class Language { Russian, English };

struct Finding
{
    Message message;
    QString path; // relative to the content folder, '/'-separated, spelled as on disk when found
    QStringList args; // the details the message names
    // A system error number whose reason the message names after `args`, in the language the
    // finding is read in; 0 for none.
    int systemError = 0;

    FindingKind kind() const;
    Severity severity() const;
    bool operator==(const Finding &) const = default;
};
size_t qHash(const Finding &finding, size_t seed = 0);

// "missing-file", "not-windows-1251", ...: the names scripts see.
QString kindName(FindingKind kind);

// What is wrong and how to fix it, in one language.
QString problemText(const Finding &finding, Language language);
QString fixText(const Finding &finding, Language language);

// The text with every control character but tab written as "\x1b", "\x07", "\x9b": a page's
// names and titles reach the terminal as they are, and there an escape sequence could erase the
// lines above, set the window title or the clipboard. Hex escapes, not the Control Pictures
// symbols, since those exist for C0 only, and a terminal font may lack them; the code shown is
// the one to look for in the page. Line ends are escaped too, so a finding stays one line.
QString visibleText(const QString &text);

// "path: what is wrong — how to fix it", one line, in visibleText() form.
QString findingLine(const Finding &finding, Language language);
// One compact JSON object: path, kind, severity, message, fix.
QByteArray findingJson(const Finding &finding, Language language);

} // namespace handbook
