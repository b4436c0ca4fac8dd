/*
 * Extracts from an HTML page its title, first heading, visible lines of text and references to
 * other files. summarizeHtml() has libxml2 build a tree and walks it in document order, calling
 * enter() and leave() of one Summarizer for each node. The Summarizer gathers text into a current
 * line that block elements close, and records references as it meets elements. Style sheets and
 * style attributes go through cssReferences(), which can also be used on its own.
 */
#include "content_tool/html_text.h"

#include <QRegularExpression>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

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

struct DocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

bool named(const xmlNode *node, const char *name)
{
    return xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// xmlGetProp() returns an allocated copy, which is freed here once converted. A missing attribute
// gives a null pointer and so an empty string; hasAttribute() tells it from one that is present
// but empty.
QString attribute(const xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

bool hasAttribute(const xmlNode *node, const char *name)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar *>(name)) != nullptr;
}

bool isOneOf(const xmlNode *node, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (named(node, name))
            return true;
    }
    return false;
}

bool isHeading(const xmlNode *node)
{
    return isOneOf(node, { "h1", "h2", "h3", "h4", "h5", "h6" });
}

// Elements whose content is never drawn as text. (The head's title and style sheets are read
// on their own; anything else in it has no text.)
bool isInvisible(const xmlNode *node)
{
    if (isOneOf(node, { "script", "noscript", "template", "xml", "object", "embed", "select" }))
        return true;
    if (hasAttribute(node, "hidden"))
        return true;
    // Word marks hidden text this way; a style sheet could hide more, but that is rare in
    // pages saved from a word processor.
    QString style = attribute(node, "style").toLower();
    // "Display: None" has become "display:none" by now, so one spelling is enough for each test.
    style.remove(u' ');
    return style.contains(u"display:none") || style.contains(u"mso-hide:all");
}

// Elements that start and end a line of text.
bool isBlock(const xmlNode *node)
{
    return isOneOf(node,
        { "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "dt", "dd", "tr", "table", "ul", "ol", "dl",
            "blockquote", "pre", "hr", "address", "center", "section", "article", "header", "footer", "nav",
            "aside", "main", "figure", "figcaption", "caption", "form", "fieldset", "legend", "body", "br" });
}

// Holds the state of one walk. It relies on leave() following enter() for every node, including
// those whose children are skipped.
class Summarizer final
{
public:
    HtmlSummary take()
    {
        // Text after the last block element is still in the current line. The summary is moved
        // out, so this is the last call on the object.
        endLine();
        return std::move(m_summary);
    }

    // Returns whether to go into the node's children.
    bool enter(const xmlNode *node)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            const QString text = fromXml(node->content);
            // Added raw, so that a word split by inline elements stays whole; endLine() tidies the
            // spaces.
            m_line += text;
            if (m_inHeading)
                m_heading += text;
            return false;
        }
        // The document node has to be let through, or the walk would end at the root. Comments and
        // the like are skipped.
        if (node->type != XML_ELEMENT_NODE)
            return node->type == XML_HTML_DOCUMENT_NODE || node->type == XML_DOCUMENT_NODE;
        // Comes before the visibility test, so a script's or hidden picture's own file still
        // counts. The children of a hidden element are not visited, and neither are their
        // references.
        collectReferences(node);
        if (named(node, "title")) {
            // The first title with any text wins; an empty one leaves the place to the next.
            if (m_summary.title.isEmpty()) {
                xmlChar *content = xmlNodeGetContent(node);
                m_summary.title = fromXml(content).simplified();
                xmlFree(content);
            }
            return false;
        }
        if (named(node, "style")) {
            xmlChar *content = xmlNodeGetContent(node);
            addCss(fromXml(content));
            xmlFree(content);
            return false;
        }
        if (isInvisible(node))
            return false;
        // Cells and pictures do not end the line, but need a space, or the words on either side
        // would run together.
        if (isBlock(node))
            endLine();
        else if (isOneOf(node, { "td", "th", "img" }))
            m_line += u' ';
        // A heading nested in the current one does not start anew; its text joins the outer one.
        if (isHeading(node) && !m_headingDone && !m_inHeading) {
            m_inHeading = true;
            m_headingNode = node;
        }
        return true;
    }

    void leave(const xmlNode *node)
    {
        if (node->type != XML_ELEMENT_NODE)
            return;
        // Compared by node, not by name, so the end of a nested heading does not close the outer
        // one.
        if (node == m_headingNode) {
            m_inHeading = false;
            m_headingNode = nullptr;
            m_summary.firstHeading = m_heading.simplified();
            // A heading without text, such as one holding just a picture, leaves this false, and
            // the next heading gets its turn.
            m_headingDone = !m_summary.firstHeading.isEmpty();
            m_heading.clear();
        }
        if (isBlock(node))
            endLine();
        else if (isOneOf(node, { "td", "th" }))
            m_line += u' ';
    }

private:
    void endLine()
    {
        // Line breaks and runs of spaces in the source become single spaces, and a line with
        // nothing else is dropped.
        const QString line = m_line.simplified();
        if (!line.isEmpty())
            m_summary.lines << line;
        m_line.clear();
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

    // Sorts references by use: Followed for links and frames, Shown for what the page itself draws
    // or loads.
    void collectReferences(const xmlNode *node)
    {
        using Use = HtmlReference::Use;
        if (isOneOf(node, { "a", "area" })) {
            add(attribute(node, "href"), Use::Followed);
        } else if (isOneOf(node, { "iframe", "frame" })) {
            add(attribute(node, "src"), Use::Followed);
        } else if (named(node, "link")) {
            // The attribute may hold several words, such as "shortcut icon", hence the search
            // within it.
            const QString rel = attribute(node, "rel").toLower();
            if (rel.contains(u"stylesheet") || rel.contains(u"icon"))
                add(attribute(node, "href"), Use::Shown);
        } else if (isOneOf(
                       node, { "img", "input", "script", "embed", "video", "audio", "source", "track" })) {
            add(attribute(node, "src"), Use::Shown);
        } else if (named(node, "object")) {
            add(attribute(node, "data"), Use::Shown);
        }
        // Asked of every element, since both attributes may occur on any of them.
        if (hasAttribute(node, "background"))
            add(attribute(node, "background"), Use::Shown);
        if (hasAttribute(node, "style"))
            addCss(attribute(node, "style"));
    }

    HtmlSummary m_summary;
    QString m_line;
    QString m_heading;
    const xmlNode *m_headingNode = nullptr;
    bool m_inHeading = false;
    bool m_headingDone = false;
};

} // namespace

HtmlSummary summarizeHtml(const QString &html)
{
    readyLibxml();
    const QByteArray utf8 = html.toUtf8();
    // htmlReadMemory() takes the length as an int; a larger size would not survive the conversion
    // below.
    if (utf8.size() > INT_MAX)
        return {};
    // The text is decoded already: a <meta> charset in it must not make the parser decode again.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
        | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC;
    const std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options));
    Summarizer summarizer;
    if (!doc)
        return summarizer.take();
    // Walked without recursion: a hostile page may nest elements as deep as it likes.
    xmlNode *const top = reinterpret_cast<xmlNode *>(doc.get());
    xmlNode *node = top;
    while (node) {
        // A node that is skipped or has no children is left at once, below.
        if (summarizer.enter(node) && node->children) {
            node = node->children;
            continue;
        }
        summarizer.leave(node);
        // Without a next sibling the parent is finished too, so climb and leave each one until a
        // sibling turns up or the top is reached.
        while (node != top && !node->next) {
            node = node->parent;
            summarizer.leave(node);
        }
        if (node == top)
            break;
        node = node->next;
    }
    return summarizer.take();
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
