#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace handbook {

// The source of a new handbook: path below the content folder ("source/teoria/7.html") and bytes.
struct NewSourceFile
{
    QString path;
    QByteArray bytes;
};

// The sources of a handbook the program opens whole: one UTF-8 page for every page it asks for,
// titled as its contents name it (<title> and first heading) with a line on what to write there;
// the start page with the contents as links; the reference page; the help pages, the program's
// own. In the order of the program's files.
QList<NewSourceFile> newHandbookSources();

// Whether a folder already holds a handbook or its sources (teoria, poisk, Spravka or source,
// in any case).
bool holdsContent(const QString &root);

} // namespace handbook
