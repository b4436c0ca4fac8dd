#pragma once

#include <QString>

#include <functional>

namespace handbook {

// One index file per searchable page: "\poisk\<n>.txt" describes the page "\teoria\<n>.mht".
// Pages without an index file are never found.
inline constexpr int kIndexFileCount = 36;

// "\poisk\<n>.txt", relative to the working directory: index file n.
QString indexFileLiteral(int n);
// "\teoria\<n>.mht": the page a hit in index file n opens.
QString indexedPageLiteral(int n);

struct SearchHit
{
    QString title; // the index file's first line, decoded from Windows-1251
    QString pagePath; // root + "\teoria\<n>.mht"
};

// Looks for the word (the search field's text) in index files 0 to 35 under the root, in that
// order, and reports each file that holds it, as it is found. The root and the word are read
// afresh for every index file, so the paths always follow the current working directory. A word
// with a character Windows-1251 cannot hold is found nowhere, yet every file is still opened.
// The first file that cannot be opened (FileContainsWord) raises HandbookError and ends the
// search there; hits reported before it stand.
void searchIndexFiles(const std::function<QString()> &currentRoot,
    const std::function<QString()> &currentWord, const std::function<void(const SearchHit &hit)> &onHit);

} // namespace handbook
