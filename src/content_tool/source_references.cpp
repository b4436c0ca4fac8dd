/*
 * Finds the references in HTML or CSS bytes in one forward scan, without building a tree, and
 * splices new text over them. A scan yields a list of entries, each with the offset and length of
 * the raw text in the scanned bytes, its decoded value and how the page uses it. HTML scanning
 * hands style attributes and style blocks to the CSS scanner, which adds to the same list. Because
 * replacement works on those offsets, it must be given the very bytes that were scanned, and
 * everything outside the replaced spans stays byte for byte as it was.
 */
#include "content_tool/source_references.h"

#include <QString>

#include <algorithm>

namespace handbook {

namespace {

using Use = SourceReference::Use;

// The attributes of one tag that are read; real markup has a handful.
constexpr qsizetype kMaxTagAttributes = 1000;

// Tests plain ASCII bytes, so the result does not depend on the locale and bytes of 0x80 and above
// are never taken for spaces.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only the bytes are lowered, so `word` must already be lower case or it cannot match. The bound
// checked is the end of the whole buffer, not of a range the caller may be scanning.
bool startsWithAt(const QByteArray &bytes, qsizetype at, QByteArrayView word)
{
    if (at + word.size() > bytes.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (lower(bytes.at(at + i)) != word.at(i))
            return false;
    }
    return true;
}

// The index of `word` (lower case) at or after `from`, ignoring case; -1 when absent.
qsizetype findIgnoringCase(const QByteArray &bytes, QByteArrayView word, qsizetype from)
{
    if (word.isEmpty())
        return from;
    const char first = word.at(0);
    for (qsizetype i = from; i + word.size() <= bytes.size(); ++i) {
        if (lower(bytes.at(i)) == first && startsWithAt(bytes, i, word))
            return i;
    }
    return -1;
}

// Turns the text of an attribute into the value it stands for: a.html?x=1&amp;y=2 becomes
// a.html?x=1&y=2. Only five named entities and numeric ones are known; others are copied as
// written.
QByteArray decodeEntities(QByteArrayView raw)
{
    if (!raw.contains('&'))
        return raw.toByteArray();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != '&') {
            out += raw.at(i);
            continue;
        }
        // The ';' must come within ten bytes of the '&'. In &#x1F600; it is 8 bytes away and fits;
        // a bare '&' with no near ';' is kept as text.
        const qsizetype end = raw.indexOf(';', i);
        if (end < 0 || end - i > 10) {
            out += '&';
            continue;
        }
        const QByteArrayView name = raw.sliced(i + 1, end - i - 1);
        int code = -1;
        if (name == "amp")
            code = '&';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name.startsWith('#')) {
            bool ok = false;
            const QByteArrayView digits = name.sliced(1);
            const int number = digits.startsWith('x') || digits.startsWith('X')
                ? digits.sliced(1).toByteArray().toInt(&ok, 16)
                : digits.toByteArray().toInt(&ok, 10);
            if (ok && number > 0)
                code = number;
        }
        // Unknown names, unreadable numbers and &#0; all leave the code at -1. Only the '&' is
        // added here and the loop goes on at the next byte, so &nbsp; comes out unchanged.
        if (code < 0) {
            out += '&';
            continue;
        }
        // Characters beyond ASCII are written as UTF-8: &#233; gives the two bytes C3 A9.
        if (code < 0x80)
            out += char(code);
        else
            out += QStringView(QChar::fromUcs4(char32_t(code))).toUtf8();
        i = end;
    }
    return out;
}

// url(...) and @import "..." of CSS text between `from` and `to`; offsets are into `bytes`.
void scanCss(const QByteArray &bytes, qsizetype from, qsizetype to, bool decode, QList<SourceReference> &out,
    qsizetype limit)
{
    qsizetype i = from;
    // Narrows a span to the bare reference and records it. For url( "a.png" ) the span 4 to 13
    // loses its spaces (5 to 12), then its quotes (6 to 11), giving offset 6 and length 5. The
    // quotes lie outside the recorded span, so they survive a replacement. Empty spans are
    // dropped.
    auto add = [&](qsizetype start, qsizetype end) {
        while (start < end && isSpace(bytes.at(start)))
            ++start;
        while (end > start && isSpace(bytes.at(end - 1)))
            --end;
        // The length test keeps a single quote character from being taken as both the opening and
        // the closing one.
        if (end > start && (bytes.at(start) == '"' || bytes.at(start) == '\'')
            && bytes.at(end - 1) == bytes.at(start) && end - start >= 2) {
            ++start;
            --end;
        }
        if (end <= start)
            return;
        const QByteArrayView raw(bytes.constData() + start, end - start);
        QByteArray value = decode ? decodeEntities(raw) : raw.toByteArray();
        // A style attribute quotes its url() with entities: url(&quot;a.png&quot;).
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // When the quotes were entities, only the value loses them; the span still covers them.
        // For url(&quot;a.png&quot;) the value is a.png but the length is 17, so a replacement
        // takes the place of the entities too.
        out.append({ start, end - start, value, Use::Shown });
    };
    // Scanning stops once the list holds more than `limit` entries, not at `limit` itself. With a
    // limit of 2 it ends at 3, so a caller can tell a full list from one that was cut off.
    while (i < to && out.size() <= limit) {
        const char c = bytes.at(i);
        if (c == '/' && i + 1 < to && bytes.at(i + 1) == '*') {
            // The search runs over the whole buffer, so a hit at or past `to` counts as missing
            // and the comment fills the rest of the range. Without that check a style attribute
            // could run on into the markup after it.
            const qsizetype end = bytes.indexOf("*/", i + 2);
            i = end < 0 || end >= to ? to : end + 2;
        } else if ((c == 'u' || c == 'U') && startsWithAt(bytes, i, "url(")) {
            const qsizetype start = i + 4;
            qsizetype end = start;
            while (end < to && isSpace(bytes.at(end)))
                ++end;
            // A quoted address is stepped over first, so that a ')' inside it, as in
            // url("a(1).png"), does not end the reference early.
            if (end < to && (bytes.at(end) == '"' || bytes.at(end) == '\'')) {
                const char quote = bytes.at(end);
                const qsizetype close = bytes.indexOf(quote, end + 1);
                end = close < 0 || close >= to ? to : close + 1;
            }
            const qsizetype close = bytes.indexOf(')', end);
            end = close < 0 || close >= to ? to : close;
            add(start, end);
            i = end + 1;
        } else if (c == '@' && startsWithAt(bytes, i, "@import")) {
            qsizetype at = i + 7;
            while (at < to && isSpace(bytes.at(at)))
                ++at;
            if (at < to && (bytes.at(at) == '"' || bytes.at(at) == '\'')) {
                const char quote = bytes.at(at);
                const qsizetype close = bytes.indexOf(quote, at + 1);
                const qsizetype end = close < 0 || close >= to ? to : close;
                add(at + 1, end);
                i = end + 1;
            } else {
                i = at; // url(...) follows and is found as such
            }
        } else {
            ++i;
        }
    }
}

// The offset and length point into the page's bytes and leave out the quotes, so references can be
// recorded without searching again. The flag tells a bare name from one with an empty value.
struct Attribute
{
    QByteArray name; // lower case
    qsizetype offset = 0;
    qsizetype length = 0;
    bool hasValue = false;
};

// Decides by tag and attribute name, both expected in lower case. The returned use means something
// only when `isReference` comes back true.
Use useOf(const QByteArray &tag, const QByteArray &attribute, const QList<Attribute> &attributes,
    const QByteArray &bytes, bool &isReference)
{
    isReference = true;
    if (attribute == "href") {
        if (tag == "a" || tag == "area")
            return Use::Followed;
        if (tag == "link") {
            // Style sheets and icons are shown; other relations (next, alternate, help) name
            // pages a reader may be taken to.
            for (const Attribute &other : attributes) {
                if (other.name == "rel") {
                    // Matching a part of the value covers lists such as "shortcut icon" as well as
                    // a lone "stylesheet".
                    const QByteArray rel = bytes.mid(other.offset, other.length).toLower();
                    if (rel.contains("stylesheet") || rel.contains("icon"))
                        return Use::Shown;
                }
            }
            return Use::Followed;
        }
        isReference = false;
        return Use::Shown;
    }
    if (attribute == "src") {
        if (tag == "frame" || tag == "iframe")
            return Use::Frame;
        isReference = tag == "img" || tag == "input" || tag == "script" || tag == "embed" || tag == "video"
            || tag == "audio" || tag == "source" || tag == "track";
        return Use::Shown;
    }
    if (attribute == "background" || attribute == "lowsrc")
        return Use::Shown;
    if (attribute == "poster")
        return Use::Shown;
    if (attribute == "data" && tag == "object")
        return Use::Shown;
    isReference = false;
    return Use::Shown;
}

// The candidates of a srcset value: "a.png 1x, b.png 2x".
void scanSrcset(
    const QByteArray &bytes, const Attribute &attribute, QList<SourceReference> &out, qsizetype limit)
{
    qsizetype i = attribute.offset;
    const qsizetype end = attribute.offset + attribute.length;
    while (i < end && out.size() <= limit) {
        while (i < end && (isSpace(bytes.at(i)) || bytes.at(i) == ','))
            ++i;
        const qsizetype start = i;
        // The address ends at white space, not at a comma, because an address may itself contain
        // commas.
        while (i < end && !isSpace(bytes.at(i)))
            ++i;
        qsizetype stop = i;
        if (stop > start && bytes.at(stop - 1) == ',')
            --stop;
        if (stop > start)
            out.append({ start, stop - start,
                decodeEntities(QByteArrayView(bytes.constData() + start, stop - start)), Use::Shown });
        while (i < end && bytes.at(i) != ',')
            ++i;
    }
}

} // namespace

// Entities mean nothing in a style sheet file, so values are taken undecoded.
QList<SourceReference> cssSourceReferences(const QByteArray &css, qsizetype limit)
{
    QList<SourceReference> out;
    scanCss(css, 0, css.size(), false, out, limit);
    return out;
}

// The limit is tested between tags, so the plain attributes of one tag can carry the list further
// past it. A result longer than `limit` therefore means too many references, not an exact count.
QList<SourceReference> htmlReferences(const QByteArray &html, qsizetype limit)
{
    QList<SourceReference> out;
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size && out.size() <= limit) {
        const qsizetype open = html.indexOf('<', i);
        if (open < 0)
            break;
        i = open + 1;
        // Must come before the test for '!', which would end a comment at the first '>' inside it
        // and read the rest as tags.
        if (startsWithAt(html, open, "<!--")) {
            const qsizetype end = html.indexOf("-->", open + 4);
            i = end < 0 ? size : end + 3;
            continue;
        }
        if (i < size && (html.at(i) == '!' || html.at(i) == '?' || html.at(i) == '/')) {
            const qsizetype end = html.indexOf('>', i);
            i = end < 0 ? size : end + 1;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < size
            && ((html.at(i) >= 'a' && html.at(i) <= 'z') || (html.at(i) >= 'A' && html.at(i) <= 'Z')
                || (html.at(i) >= '0' && html.at(i) <= '9')))
            ++i;
        if (i == nameStart)
            continue; // a "<" of the text
        const QByteArray tag = html.mid(nameStart, i - nameStart).toLower();

        QList<Attribute> attributes;
        while (i < size && html.at(i) != '>') {
            if (isSpace(html.at(i)) || html.at(i) == '/') {
                ++i;
                continue;
            }
            Attribute attribute;
            const qsizetype start = i;
            while (i < size && !isSpace(html.at(i)) && html.at(i) != '=' && html.at(i) != '>'
                && html.at(i) != '/')
                ++i;
            // Every pass has to consume at least one byte, or the loop would never end.
            if (i == start)
                ++i; // a lone '=': skip it
            attribute.name = html.mid(start, i - start).toLower();
            while (i < size && isSpace(html.at(i)))
                ++i;
            if (i < size && html.at(i) == '=') {
                ++i;
                while (i < size && isSpace(html.at(i)))
                    ++i;
                attribute.hasValue = true;
                if (i < size && (html.at(i) == '"' || html.at(i) == '\'')) {
                    const char quote = html.at(i);
                    // Searching for the matching quote lets a value contain '>', as in alt="a >
                    // b", without ending the tag. An unclosed quote takes the rest of the page.
                    const qsizetype close = html.indexOf(quote, i + 1);
                    const qsizetype end = close < 0 ? size : close;
                    attribute.offset = i + 1;
                    attribute.length = end - i - 1;
                    i = end < size ? end + 1 : size;
                } else {
                    attribute.offset = i;
                    // Unlike in a name, '/' does not end an unquoted value, so href=teoria/7.html
                    // stays whole.
                    while (i < size && !isSpace(html.at(i)) && html.at(i) != '>')
                        ++i;
                    attribute.length = i - attribute.offset;
                }
            }
            // Attributes past the cap are still parsed, just not kept, so the end of the tag is
            // found correctly.
            if (attributes.size() < kMaxTagAttributes)
                attributes.append(attribute);
        }
        i = i < size ? i + 1 : size;

        for (const Attribute &attribute : attributes) {
            if (!attribute.hasValue)
                continue;
            if (attribute.name == "style") {
                scanCss(html, attribute.offset, attribute.offset + attribute.length, true, out, limit);
                continue;
            }
            if (attribute.name == "srcset") {
                scanSrcset(html, attribute, out, limit);
                continue;
            }
            bool isReference = false;
            const Use use = useOf(tag, attribute.name, attributes, html, isReference);
            if (!isReference)
                continue;
            qsizetype start = attribute.offset;
            qsizetype length = attribute.length;
            while (length > 0 && isSpace(html.at(start))) {
                ++start;
                --length;
            }
            while (length > 0 && isSpace(html.at(start + length - 1)))
                --length;
            if (length == 0)
                continue;
            out.append(
                { start, length, decodeEntities(QByteArrayView(html.constData() + start, length)), use });
        }

        // Raw text: nothing inside is a tag; a style block's url() are references.
        if (tag == "script" || tag == "style" || tag == "textarea" || tag == "title" || tag == "xmp") {
            // The scan resumes at the closing tag itself, which the next round skips like any end
            // tag. With no closing tag, the rest of the page is raw text.
            const qsizetype close = findIgnoringCase(html, QByteArray("</" + tag), i);
            const qsizetype end = close < 0 ? size : close;
            if (tag == "style")
                scanCss(html, i, end, false, out, limit);
            i = end;
        }
    }
    // Ascending offsets are what replaceReferences relies on, since it moves through the bytes
    // only once.
    std::stable_sort(out.begin(), out.end(),
        [](const SourceReference &a, const SourceReference &b) { return a.offset < b.offset; });
    return out;
}

// `replacements` runs parallel to `references` and needs an entry for each; an empty one keeps the
// original text. New text goes in as given, so any escaping its place needs must be done
// beforehand. In <a href="7.html"> the reference has offset 9 and length 6: nine bytes are copied,
// 7.mht is added, and copying resumes at 15.
QByteArray replaceReferences(
    const QByteArray &bytes, const QList<SourceReference> &references, const QList<QByteArray> &replacements)
{
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype at = 0;
    for (qsizetype i = 0; i < references.size(); ++i) {
        if (replacements.at(i).isEmpty())
            continue;
        const SourceReference &reference = references.at(i);
        // A reference that starts inside one already replaced is skipped; otherwise the length
        // copied below would be negative.
        if (reference.offset < at)
            continue;
        out += QByteArrayView(bytes.constData() + at, reference.offset - at);
        out += replacements.at(i);
        at = reference.offset + reference.length;
    }
    out += QByteArrayView(bytes.constData() + at, bytes.size() - at);
    return out;
}

} // namespace handbook
