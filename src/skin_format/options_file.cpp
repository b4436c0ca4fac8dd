/*
 * Turns the bytes of a skin's options into sections of key and value, or throws at the first fault
 * with the line it is on. parse() cuts the bytes into lines, decodes and classifies each one, and
 * adds entries to the section opened last. The lookups at the top serve readers of the result and
 * also parse() itself, which finds duplicates with them.
 */
#include "skin_format/options_file.h"

#include "skin_format/skin_error.h"

#include <QStringDecoder>

namespace handbook {

namespace {

// Never returns, so the checks in parse() need no else branch after calling it.
[[noreturn]] void fail(const QString &fileLabel, int line, const QString &what)
{
    throw SkinError(QStringLiteral("%1, строка %2: %3").arg(fileLabel).arg(line).arg(what));
}

// ASCII only on purpose of the comparison ranges: Cyrillic letters and inner spaces are refused in
// names.
bool isKeyChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'-' || c == u'.';
}

bool isName(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isKeyChar(c))
            return false;
    }
    return true;
}

} // namespace

// The pointer leads into the entries list and is good only until that list changes.
const OptionsEntry *OptionsSection::entry(QStringView key) const
{
    for (const OptionsEntry &e : entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

const OptionsSection *OptionsFile::section(QStringView name) const
{
    for (const OptionsSection &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

OptionsFile OptionsFile::parse(QByteArrayView bytes, const QString &fileLabel)
{
    // Counts the whole input, a byte-order mark included.
    if (bytes.size() > kMaxBytes)
        throw SkinError(QStringLiteral("%1: %2 байт, больше %3, допустимых для настроек скина")
                            .arg(fileLabel)
                            .arg(bytes.size())
                            .arg(kMaxBytes));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    OptionsFile file;
    OptionsSection *current = nullptr;
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        ++lineNumber;
        // A last line without a line feed runs to the end of the data; pos then becomes size + 1,
        // which ends the loop. Cutting before decoding works because in UTF-8 the line feed byte
        // never occurs inside another character.
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw = bytes.sliced(pos, end - pos);
        pos = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The limit is in bytes without the line end, so 512 Cyrillic letters of two bytes each
        // already fill it.
        if (raw.size() > kMaxLineLength)
            fail(fileLabel, lineNumber, QStringLiteral("строка длиннее %1 байт").arg(kMaxLineLength));

        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The type must be QString, not auto: decode() does its work on conversion, and hasError()
        // below means something only after that.
        const QString text = decoder.decode(raw);
        if (decoder.hasError())
            fail(fileLabel, lineNumber, QStringLiteral("строка не в кодировке UTF-8"));
        if (text.contains(QChar(0)))
            fail(fileLabel, lineNumber, QStringLiteral("в строке нулевой байт"));

        // This view and those cut from it point into `text`, which lives for one round; whatever
        // is kept is copied with toString().
        const QStringView line = QStringView(text).trimmed();
        // A comment sign counts only at the start of a line; after a value it belongs to the
        // value.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;

        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                fail(fileLabel, lineNumber, QStringLiteral("имя раздела должно кончаться знаком «]»"));
            // Inner blanks go too: "[ EDIT ]" names EDIT, while "[]" leaves an empty name and is
            // refused.
            const QStringView name = line.sliced(1, line.size() - 2).trimmed();
            if (!isName(name))
                fail(fileLabel, lineNumber,
                    QStringLiteral("«%1» — не имя раздела (буквы, цифры, «_», «-», «.»)").arg(name));
            if (const OptionsSection *earlier = file.section(name))
                fail(fileLabel, lineNumber,
                    QStringLiteral("раздел [%1] указан дважды (впервые в строке %2)")
                        .arg(name)
                        .arg(earlier->line));
            file.m_sections.append(OptionsSection { name.toString(), lineNumber, {} });
            // Taken anew after each append, since growing the list may move the sections and leave
            // an older pointer dangling.
            current = &file.m_sections.last();
            continue;
        }

        // The first sign splits the line: "A = b=c" gives key A and value "b=c". An empty value is
        // allowed, an empty key is not.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            fail(fileLabel, lineNumber,
                QStringLiteral("ожидалось «[РАЗДЕЛ]» или «Ключ = Значение», а найдено «%1»").arg(line));
        const QStringView key = line.first(equals).trimmed();
        const QStringView value = line.sliced(equals + 1).trimmed();
        if (!isName(key))
            fail(fileLabel, lineNumber,
                QStringLiteral("«%1» — не имя ключа (буквы, цифры, «_», «-», «.»)").arg(key));
        if (!current)
            fail(fileLabel, lineNumber, QStringLiteral("«%1» стоит до первого раздела").arg(key));
        // Keys are unique within their section only; another section may use the same key.
        if (const OptionsEntry *earlier = current->entry(key))
            fail(fileLabel, lineNumber,
                QStringLiteral("«%1» указан в [%2] дважды (впервые в строке %3)")
                    .arg(key, current->name)
                    .arg(earlier->line));
        current->entries.append(OptionsEntry { key.toString(), value.toString(), lineNumber });
    }
    return file;
}

} // namespace handbook
