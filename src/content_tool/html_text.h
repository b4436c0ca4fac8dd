#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace handbook {

// A URL a page names, as written.
struct HtmlReference
{
    enum class Use {
        Shown, // drawn inside the page: pictures, style sheets, backgrounds, scripts
        Followed, // opened by a click or in a frame: links, image-map areas, frames
    };
    QString value;
    Use use = Use::Shown;

    bool operator==(const HtmlReference &) const = default;
};

// What a page shows, as far as a check cares.
struct HtmlSummary
{
    QString title; // the first <title>, whitespace simplified
    QString firstHeading; // the first <h1> .. <h6>, whitespace simplified
    QList<HtmlReference> references; // in document order, style sheets' url() included
};

// Hears the visible text, one line per block (paragraph, heading, list item, table row),
// whitespace simplified, no empty lines; returns whether it wants more lines.
using HtmlLineSink = std::function<bool(const QString &line)>;

// Longest title, heading or line of text kept, in characters: what lies past it is left out.
inline constexpr qsizetype kMaxHtmlLine = 16 * 1024 * 1024;

// Gives the next piece of a page's text in `piece`; returns false once the text has ended.
using HtmlSource = std::function<bool(QString &piece)>;

// Reads a page's HTML a piece at a time with libxml2's HTML parser, which takes any text, however
// broken, and nests without limit of our own stack. Only the summary is kept and, while the sink
// wants them, the lines: memory stays that of a piece and of the longest line, title or style
// sheet, never that of the page. Precondition: none; any text is safe.
HtmlSummary summarizeHtml(const HtmlSource &source, const HtmlLineSink &lines = {});
HtmlSummary summarizeHtml(QStringView html, const HtmlLineSink &lines = {});

// The url() and @import references of a style sheet, comments left out.
QStringList cssReferences(const QString &css);

} // namespace handbook
