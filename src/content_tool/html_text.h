#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// What a page shows, as far as an index file and a check care: read with libxml2's HTML parser,
// which takes any text, however broken, and nests without limit of our own stack.
struct HtmlSummary
{
    QString title; // the first <title>, whitespace simplified
    QString firstHeading; // the first <h1> .. <h6>, whitespace simplified
    QStringList lines; // the visible text: one line per block (paragraph, heading, list item,
                       // table row), whitespace simplified, no empty lines
    QList<HtmlReference> references; // in document order, style sheets' url() included
};

// Precondition: none; any text is safe.
HtmlSummary summarizeHtml(const QString &html);

// The url() and @import references of a style sheet, comments left out.
QStringList cssReferences(const QString &css);

} // namespace handbook
