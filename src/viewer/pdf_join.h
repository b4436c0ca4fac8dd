#pragma once

#include <QByteArray>
#include <QList>
#include <QPageRanges>

namespace handbook {

// Joins PDF documents into one, in order, each page as it is: its text, fonts and pictures are
// copied, nothing is painted again. `twoSided`: a document with an odd number of pages is
// followed by a blank page, so that on paper printed on both sides the next one begins on a
// sheet of its own. With `pages`, only those pages of the joined document (counted from 1, blank
// ones included) are kept. Empty when no page is left or a document does not read as PDF.
QByteArray joinPdfs(const QList<QByteArray> &documents, bool twoSided = false, const QPageRanges &pages = {});

} // namespace handbook
