/*
 * Checks that an index file is text the search can use: inside the folder, not too large, in
 * windows-1251, with a title and at least one lower-case word after it. checkIndexFile reads the
 * file, gives up early if that fails, then feeds the bytes to an IndexTextAnalyzer and asks it for
 * its verdicts. The analyzer gathers everything in a single pass and keeps its state between
 * calls, so its questions are to be asked after the last feed().
 */
#include "content_tool/index_check.h"

#include "content_tool/file_problem.h"
#include "content_tool/folder_bounds.h"
#include "search/cp1251.h"
#include "search/index_file.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace handbook {

namespace {

// Bytes that windows-1251 text never holds: those the program's decoder gives no character for,
// and control characters other than tab, line ends and form feed.
const std::array<bool, 256> &badBytes()
{
    // Built once, by decoding each byte value by itself, so that feed() needs one lookup per byte.
    // A value that does not decode to exactly one character is treated as the replacement
    // character, and so as bad.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> bad {};
        for (int byte = 0; byte < 256; ++byte) {
            const QString decoded = fromWindows1251(QByteArray(1, char(byte)));
            const QChar c = decoded.size() == 1 ? decoded.at(0) : QChar(QChar::ReplacementCharacter);
            const bool allowedControl = c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
            bad[byte] = c == QChar::ReplacementCharacter
                || (c.category() == QChar::Other_Control && !allowedControl);
        }
        return bad;
    }();
    return table;
}

bool isSearchLetter(unsigned char byte)
{
    // "а" to "я" in windows-1251, the codes the search field lets through.
    return byte >= 224;
}

bool isCyrillic(QChar c)
{
    return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
}

} // namespace

IndexTextAnalyzer::IndexTextAnalyzer() = default;

void IndexTextAnalyzer::feed(QByteArrayView bytes)
{
    if (m_head.size() < 3)
        m_head += bytes.first(std::min<qsizetype>(3 - m_head.size(), bytes.size())).toByteArray();
    const std::array<bool, 256> &bad = badBytes();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only the first bad byte is kept, with its offset counted from the start of all the bytes
        // fed, not of this piece.
        if (m_badOffset < 0 && bad[byte]) {
            m_badOffset = m_offset + i;
            m_badByte = byte;
        }
        // The first line is the title, whose words do not count. With CR LF the CR ends it, and
        // the LF is then met in the body, where it only resets the run.
        if (!m_inBody) {
            m_inBody = byte == '\r' || byte == '\n';
            continue;
        }
        if (isSearchLetter(byte)) {
            // Two letters in a row make a word. The run carries over between calls: "д" ending one
            // piece and "ом" starting the next reach 2 at the "о".
            if (++m_run >= 2)
                m_lowerCaseWord = true;
        } else {
            m_run = 0;
        }
    }
    if (m_utf8Valid) {
        const QString decoded = m_utf8.decode(bytes);
        m_utf8Valid = !m_utf8.hasError();
        if (m_utf8Valid && !m_utf8Cyrillic)
            m_utf8Cyrillic = std::any_of(decoded.cbegin(), decoded.cend(), isCyrillic);
    }
    m_offset += bytes.size();
}

std::optional<Finding> IndexTextAnalyzer::encodingProblem(const QString &path) const
{
    // The order matters. UTF-16 and UTF-8 text can hold bytes that count as bad, so both are named
    // before the bad byte is. Plain ASCII is valid UTF-8 too, hence the demand for a Cyrillic
    // character; a byte order mark is reported by itself only when there is none.
    if (m_head.startsWith("\xff\xfe") || m_head.startsWith("\xfe\xff"))
        return Finding { Message::Utf16Text, path, {} };
    if (m_utf8Valid && m_utf8Cyrillic)
        return Finding { Message::Utf8Text, path, {} };
    if (m_head.startsWith("\xef\xbb\xbf"))
        return Finding { Message::ByteOrderMark, path, {} };
    if (m_badOffset >= 0)
        return Finding { Message::ControlBytes, path,
            { QStringLiteral("%1").arg(m_badByte, 2, 16, QLatin1Char('0')).toUpper(),
                QString::number(m_badOffset) } };
    return std::nullopt;
}

IndexReport checkIndexFile(const QString &path, const QString &displayPath, const QString &root)
{
    IndexReport report;
    if (!root.isEmpty()) {
        if (const std::optional<QString> target = outsideTarget(path, root)) {
            report.findings.append({ Message::LeadsOut, displayPath, { *target } });
            return report;
        }
    }
    const ContentFileBytes read = readContentFile(path, {}, kMaxIndexFileSize);
    if (read.failure == ReadFailure::TooLarge) {
        constexpr qint64 megabyte = 1024 * 1024;
        // The size is rounded up and the limit down, so the size shown is always the larger: 3
        // megabytes and one byte show as 4.
        report.findings.append({ Message::IndexTooLarge, displayPath,
            { QString::number((read.size + megabyte - 1) / megabyte),
                QString::number(kMaxIndexFileSize / megabyte) } });
        return report;
    }
    if (const std::optional<FileProblem> problem = fileProblem(read)) {
        // A missing file gets a flag and no finding here, which leaves the wording to the caller.
        if (problem->missing)
            report.missing = true;
        else
            report.findings.append(problem->finding(displayPath));
        return report;
    }

    IndexTextAnalyzer analyzer;
    analyzer.feed(read.bytes);
    // The title as the search reads it, whatever the file holds.
    const QByteArray rawTitle = matchIndexText(read.bytes, {}).title;

    const std::optional<Finding> encoding = analyzer.encodingProblem(displayPath);
    if (encoding)
        report.findings.append(*encoding);
    report.title = fromWindows1251(rawTitle).simplified();
    if (report.title.isEmpty())
        report.findings.append({ Message::EmptyTitle, displayPath, {} });
    // Text in another encoding has no words of ours: that finding would only repeat the first.
    if (!encoding && !analyzer.hasLowerCaseWord())
        report.findings.append({ Message::NoLowerCaseWord, displayPath, {} });
    // Text in another encoding does not count as read, though its title is still filled in above.
    report.read = !encoding;
    return report;
}

} // namespace handbook
