#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace handbook {

// One "Key = Value" line of a skin's "Options.dat".
struct OptionsEntry
{
    QString key;
    QString value;
    int line = 0;
};

// One "[NAME]" section with its entries in file order.
struct OptionsSection
{
    QString name;
    int line = 0;
    QList<OptionsEntry> entries;

    // The entry of that key (compared ignoring case), or nullptr.
    const OptionsEntry *entry(QStringView key) const;
};

// The text of "Options.dat": UTF-8 (a byte-order mark is skipped), LF or CR LF line ends, lines
// starting with ';' or '#' are comments. Section names and keys compare ignoring case. Entries
// before the first section, a section or key given twice, a line that is neither a section, an
// entry nor a comment, text that is not UTF-8, and a file or line longer than the limits are
// errors: parse() throws SkinError naming `fileLabel` and the line. Unknown sections and keys are
// kept like any other; what they mean is for the reader of the sections to decide.
class OptionsFile final
{
public:
    static constexpr qsizetype kMaxBytes = 256 * 1024;
    static constexpr qsizetype kMaxLineLength = 1024;

    static OptionsFile parse(QByteArrayView bytes, const QString &fileLabel);

    const QList<OptionsSection> &sections() const { return m_sections; }
    const OptionsSection *section(QStringView name) const;

private:
    QList<OptionsSection> m_sections;
};

} // namespace handbook
