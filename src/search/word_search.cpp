#include "word_search.h"

#include "cp1251.h"
#include "index_file.h"
#include "paths.h"

namespace handbook {

void searchIndexFiles(const QString &root, const QString &word,
                      const std::function<void(const SearchHit &hit)> &onHit)
{
    // An empty word is never found, so it stands in for one that cannot be encoded.
    const QByteArray encoded = toWindows1251(word).value_or(QByteArray());
    for (int n = 0; n < kIndexFileCount; ++n) {
        const QString indexPath = formPath(root, QStringLiteral("\\poisk\\%1.txt").arg(n));
        if (FileContainsWord(indexPath, encoded))
            onHit({fromWindows1251(FoundTitle),
                   formPath(root, QStringLiteral("\\teoria\\%1.mht").arg(n))});
    }
}

} // namespace handbook
