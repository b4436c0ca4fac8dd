#include "search/word_search.h"

#include "core/paths.h"
#include "search/cp1251.h"
#include "search/index_file.h"

namespace handbook {

QString indexFileLiteral(int n)
{
    return QStringLiteral("\\poisk\\%1.txt").arg(n);
}

QString indexedPageLiteral(int n)
{
    return QStringLiteral("\\teoria\\%1.mht").arg(n);
}

void searchIndexFiles(const std::function<QString()> &currentRoot,
    const std::function<QString()> &currentWord, const std::function<void(const SearchHit &hit)> &onHit)
{
    for (int n = 0; n < kIndexFileCount; ++n) {
        const QString indexPath = contentPath(currentRoot(), indexFileLiteral(n));
        // An empty word is never found, so it stands in for one that cannot be encoded.
        const QByteArray word = toWindows1251(currentWord()).value_or(QByteArray());
        if (FileContainsWord(indexPath, word))
            onHit({ fromWindows1251(FoundTitle), contentPath(currentRoot(), indexedPageLiteral(n)) });
    }
}

} // namespace handbook
