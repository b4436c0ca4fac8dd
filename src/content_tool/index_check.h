#pragma once

#include "content_tool/findings.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>

#include <optional>

namespace handbook {

// Tells, from an index file's bytes fed in pieces, whether they are windows-1251 text and whether
// the text after the first line holds a word the search can find: two or more lower-case
// Cyrillic letters in a row, the only letters the search field lets through. Memory stays the
// same whatever the size.
class IndexTextAnalyzer final
{
public:
    IndexTextAnalyzer();
    Q_DISABLE_COPY_MOVE(IndexTextAnalyzer)

    void feed(QByteArrayView bytes);

    // The first reason the bytes are no windows-1251 text, with its details; nullopt when they are.
    std::optional<Finding> encodingProblem(const QString &path) const;
    bool hasLowerCaseWord() const { return m_lowerCaseWord; }

private:
    qint64 m_offset = 0;
    QByteArray m_head; // the first bytes, for a byte order mark
    bool m_inBody = false; // past the first line
    int m_run = 0; // lower-case letters in a row
    bool m_lowerCaseWord = false;
    qint64 m_badOffset = -1;
    unsigned char m_badByte = 0;
    QStringDecoder m_utf8 { QStringDecoder::Utf8 };
    bool m_utf8Valid = true;
    bool m_utf8Cyrillic = false;
};

struct IndexReport
{
    bool missing = false; // no such file; the caller words that
    bool read = false; // opened and is windows-1251 text: `title` is its title
    QString title; // the first line as the result list shows it, whitespace simplified
    QList<Finding> findings;
};

// Checks one index file, read with the program's own index reader for its title. Given a `root`,
// a file that leads out of that folder is not read.
IndexReport checkIndexFile(const QString &path, const QString &displayPath, const QString &root = QString());

} // namespace handbook
