#pragma once

#include <QPageRanges>
#include <QString>
#include <QStringList>

namespace handbook {

// Joins PDF files into one, `output`, in order, each page as it is: its text, fonts and pictures are
// copied, nothing is painted again. `twoSided`: a document with an odd number of pages is
// followed by a blank page, so that on paper printed on both sides the next one begins on a
// sheet of its own. With `pages`, only those pages of the joined document (counted from 1, blank
// ones included) are kept. The sources are read as the pages are written, not whole. False when no
// page is left, a document does not read as PDF or `output` cannot be written.
bool joinPdfs(const QStringList &documents, const QString &output, bool twoSided = false,
    const QPageRanges &pages = {});

} // namespace handbook
