#include "content_tool/html_text.h"

#include <QRegularExpression>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace handbook {

namespace {

void silentError(void *, const char *, ...) { }

// Once per process: libxml2 must be readied before threads use it, and its generic error
// handler would print what the parser options already ask it to keep quiet about.
void readyLibxml()
{
    // A static local is initialized exactly once, even when several threads arrive together; later
    // calls cost next to nothing.
    static const bool ready = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, silentError);
        return true;
    }();
    (void)ready;
}

using Attributes = const xmlChar **; // name, value, name, value, ..., null; a value may be null

QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

bool named(const xmlChar *name, const char *wanted)
{
    return xmlStrcmp(name, reinterpret_cast<const xmlChar *>(wanted)) == 0;
}

// The first attribute of that name, if the element has one.
const xmlChar *const *find(Attributes attributes, const char *name)
{
    for (Attributes at = attributes; at && at[0]; at += 2) {
        if (named(at[0], name))
            return at;
    }
    return nullptr;
}

QString attribute(Attributes attributes, const char *name)
{
    const xmlChar *const *at = find(attributes, name);
    return at ? fromXml(at[1]) : QString();
}

bool hasAttribute(Attributes attributes, const char *name)
{
    return find(attributes, name) != nullptr;
}

bool isOneOf(const xmlChar *name, std::initializer_list<const char *> names)
{
    for (const char *wanted : names) {
        if (named(name, wanted))
            return true;
    }
    return false;
}

bool isHeading(const xmlChar *name)
{
    return isOneOf(name, { "h1", "h2", "h3", "h4", "h5", "h6" });
}

// Elements whose content is never drawn as text. (The head's title and style sheets are read
// on their own; anything else in it has no text.)
bool isInvisible(const xmlChar *name, Attributes attributes)
{
    if (isOneOf(name, { "script", "noscript", "template", "xml", "object", "embed", "select" }))
        return true;
    if (hasAttribute(attributes, "hidden"))
        return true;
    // Word marks hidden text this way; a style sheet could hide more, but that is rare in
    // pages saved from a word processor.
    QString style = attribute(attributes, "style").toLower();
    style.remove(u' ');
    return style.contains(u"display:none") || style.contains(u"mso-hide:all");
}

// Elements that start and end a line of text.
bool isBlock(const xmlChar *name)
{
    return isOneOf(name,
        { "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "dt", "dd", "tr", "table", "ul", "ol", "dl",
            "blockquote", "pre", "hr", "address", "center", "section", "article", "header", "footer", "nav",
            "aside", "main", "figure", "figcaption", "caption", "form", "fieldset", "legend", "body", "br" });
}

void appendWithin(QString &to, QStringView text)
{
    to += text.first(std::min(text.size(), std::max<qsizetype>(0, kMaxHtmlLine - to.size())));
}

struct ParserFree
{
    void operator()(htmlParserCtxt *context) const
    {
        xmlFreeDoc(context->myDoc); // none is built; freed should the parser have made one
        htmlFreeParserCtxt(context);
    }
};

// The parser's events in document order, as a walk over the page's element tree would meet
// them: an element's start, its text, its end. The parser may drop an element without telling
// (a start tag it cannot finish); its own stack of open elements shows that, and such an
// element ends as if its end had been told, before the next event.
class Summarizer final
{
public:
    Summarizer(const HtmlSource &source, const HtmlLineSink &lines)
        : m_source(source)
        , m_sink(lines)
        , m_collecting(bool(lines))
    { }

    HtmlSummary run()
    {
        readyLibxml();
        const std::unique_ptr<htmlParserCtxt, ParserFree> context(htmlNewParserCtxt());
        if (!context || !context->sax)
            return {};
        m_context = context.get();
        xmlSAXHandler handler {};
        handler.startElement = [](void *, const xmlChar *name, const xmlChar **attributes) {
            current()->start(name, attributes);
        };
        handler.endElement = [](void *, const xmlChar *) { current()->end(); };
        const auto onText = [](void *, const xmlChar *chars, int size) {
            current()->addText(QString::fromUtf8(reinterpret_cast<const char *>(chars), size));
        };
        handler.characters = onText;
        handler.ignorableWhitespace = onText;
        handler.cdataBlock = onText;
        *context->sax = handler;
        // The text is decoded already: a <meta> charset in it must not make the parser decode
        // again. The parser pulls the text as it goes and lets go of what it has read.
        const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
            | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC;
        Summarizer *const outer = current();
        current() = this;
        xmlDoc *const doc = htmlCtxtReadIO(
            context.get(),
            [](void *self, char *buffer, int size) {
                return static_cast<Summarizer *>(self)->read(buffer, size);
            },
            nullptr, this, nullptr, "UTF-8", options);
        current() = outer;
        if (doc && doc != context->myDoc)
            xmlFreeDoc(doc);
        m_context = nullptr;
        closeTo(0);
        endLine();
        return std::move(m_summary);
    }

private:
    // The summarizer whose parse runs on this thread: the parser's context holds its own
    // pointer where the events' first argument would be.
    static Summarizer *&current()
    {
        thread_local Summarizer *running = nullptr;
        return running;
    }

    // The parser asks for up to `size` bytes of UTF-8 and gets them all, as from a file, until
    // the text ends; 0 ends it.
    int read(char *buffer, int size)
    {
        int count = 0;
        while (count < size) {
            if (m_at >= m_utf8.size() && !nextPiece())
                break;
            const int part = int(std::min<qsizetype>(size - count, m_utf8.size() - m_at));
            std::memcpy(buffer + count, m_utf8.constData() + m_at, size_t(part));
            m_at += part;
            count += part;
        }
        return count;
    }

    bool nextPiece()
    {
        if (m_ended)
            return false;
        QString piece;
        m_ended = !m_source(piece);
        // A pair of surrogates split between two pieces goes to the parser whole.
        QString text = m_highSurrogate + piece;
        m_highSurrogate.clear();
        if (!m_ended && !text.isEmpty() && text.back().isHighSurrogate()) {
            m_highSurrogate = text.back();
            text.chop(1);
        }
        m_utf8 = text.toUtf8();
        m_at = 0;
        return true;
    }

    enum class Capture { None, Title, Style };

    struct Open
    {
        bool block = false;
        bool cell = false;
    };

    qsizetype parserDepth() const { return m_context ? qsizetype(std::max(0, m_context->nameNr)) : 0; }

    void start(const xmlChar *name, Attributes attributes)
    {
        closeTo(std::max<qsizetype>(0, parserDepth() - 1));
        m_open.push_back({ isBlock(name), isOneOf(name, { "td", "th" }) });
        if (m_skipFrom)
            return;
        collectReferences(name, attributes);
        if (named(name, "title")) {
            skip(m_summary.title.isEmpty() ? Capture::Title : Capture::None);
            return;
        }
        if (named(name, "style")) {
            skip(Capture::Style);
            return;
        }
        if (isInvisible(name, attributes)) {
            skip(Capture::None);
            return;
        }
        if (isBlock(name))
            endLine();
        else if (isOneOf(name, { "td", "th", "img" }))
            addToLine(u" ");
        if (isHeading(name) && !m_headingDone && !m_headingFrom)
            m_headingFrom = depth();
    }

    void end()
    {
        closeTo(std::max<qsizetype>(1, parserDepth()));
        leave();
    }

    // Ends the open elements down to `depth` of them.
    void closeTo(qsizetype depth)
    {
        while (qsizetype(m_open.size()) > depth)
            leave();
    }

    qsizetype depth() const { return qsizetype(m_open.size()); }

    // The innermost open element ends.
    void leave()
    {
        if (m_open.empty())
            return;
        const qsizetype at = depth();
        const Open open = m_open.back();
        m_open.pop_back();
        if (m_skipFrom && at > m_skipFrom)
            return;
        if (m_skipFrom) {
            m_skipFrom = 0;
            if (m_capture == Capture::Title)
                m_summary.title = m_captured.simplified();
            else if (m_capture == Capture::Style)
                addCss(m_captured);
            m_capture = Capture::None;
            m_captured.clear();
        }
        if (at == m_headingFrom) {
            m_headingFrom = 0;
            m_summary.firstHeading = m_heading.simplified();
            m_headingDone = !m_summary.firstHeading.isEmpty();
            m_heading.clear();
        }
        if (open.block)
            endLine();
        else if (open.cell)
            addToLine(u" ");
    }

    void addText(const QString &text)
    {
        closeTo(parserDepth());
        if (m_skipFrom) {
            if (m_capture == Capture::Style)
                m_captured += text; // read whole: its references must all be found
            else if (m_capture == Capture::Title)
                appendWithin(m_captured, text);
            return;
        }
        addToLine(text);
        if (m_headingFrom)
            appendWithin(m_heading, text);
    }

    // Leaves out what the element holds, up to its end; keeps its text if asked.
    void skip(Capture capture)
    {
        m_skipFrom = depth();
        m_capture = capture;
    }

    void addToLine(QStringView text)
    {
        if (m_collecting)
            appendWithin(m_line, text);
    }

    void endLine()
    {
        if (!m_collecting)
            return;
        const QString line = m_line.simplified();
        m_line.clear();
        if (!line.isEmpty())
            m_collecting = m_sink(line);
    }

    void add(const QString &value, HtmlReference::Use use)
    {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            m_summary.references.append({ trimmed, use });
    }

    void addCss(const QString &css)
    {
        for (const QString &reference : cssReferences(css))
            add(reference, HtmlReference::Use::Shown);
    }

    void collectReferences(const xmlChar *name, Attributes attributes)
    {
        using Use = HtmlReference::Use;
        if (isOneOf(name, { "a", "area" })) {
            add(attribute(attributes, "href"), Use::Followed);
        } else if (isOneOf(name, { "iframe", "frame" })) {
            add(attribute(attributes, "src"), Use::Followed);
        } else if (named(name, "link")) {
            const QString rel = attribute(attributes, "rel").toLower();
            if (rel.contains(u"stylesheet") || rel.contains(u"icon"))
                add(attribute(attributes, "href"), Use::Shown);
        } else if (isOneOf(
                       name, { "img", "input", "script", "embed", "video", "audio", "source", "track" })) {
            add(attribute(attributes, "src"), Use::Shown);
        } else if (named(name, "object")) {
            add(attribute(attributes, "data"), Use::Shown);
        }
        if (hasAttribute(attributes, "background"))
            add(attribute(attributes, "background"), Use::Shown);
        if (hasAttribute(attributes, "style"))
            addCss(attribute(attributes, "style"));
    }

    const HtmlSource &m_source;
    const HtmlLineSink &m_sink;
    htmlParserCtxt *m_context = nullptr;
    QByteArray m_utf8; // of the piece being read
    qsizetype m_at = 0; // into m_utf8
    QString m_highSurrogate; // the last piece's last character, when it began a pair
    bool m_ended = false;

    HtmlSummary m_summary;
    bool m_collecting; // a sink still wants lines
    QString m_line;
    std::vector<Open> m_open; // the elements open, outermost first
    qsizetype m_skipFrom = 0; // the depth of the element whose content is left out, or 0
    Capture m_capture = Capture::None;
    QString m_captured; // the text of the title or style sheet being left out
    qsizetype m_headingFrom = 0; // the depth of the first heading while in it, or 0
    QString m_heading;
    bool m_headingDone = false;
};

} // namespace

HtmlSummary summarizeHtml(const HtmlSource &source, const HtmlLineSink &lines)
{
    return Summarizer(source, lines).run();
}

HtmlSummary summarizeHtml(QStringView html, const HtmlLineSink &lines)
{
    // In pieces of a megabyte: the parser never holds the whole page as UTF-8.
    constexpr qsizetype piece = 1024 * 1024;
    qsizetype at = 0;
    return summarizeHtml(
        [&](QString &text) {
            text = html.sliced(at, std::min(piece, html.size() - at)).toString();
            at += text.size();
            return at < html.size();
        },
        lines);
}

// Returns references in order of appearance, duplicates included, without resolving them.
QStringList cssReferences(const QString &css)
{
    // Comments go first, so that a url() inside one is not reported. The match is lazy and ends at
    // the first closing mark.
    static const QRegularExpression comment(
        QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    // Group 1 is the argument of url(), quoted or bare; group 2 is the string of an @import
    // written without url(). Only one of them is filled in a match.
    static const QRegularExpression reference(
        QStringLiteral(R"re(url\(\s*("[^"]*"|'[^']*'|[^)"'\s]+)|@import\s+("[^"]*"|'[^']*'))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = css;
    text.remove(comment);
    QStringList out;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString value = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // Strips the quotes: of the seven characters in "a.png", the middle five remain.
        if (value.startsWith(u'"') || value.startsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        value = value.trimmed();
        if (!value.isEmpty())
            out << value;
    }
    return out;
}

} // namespace handbook
