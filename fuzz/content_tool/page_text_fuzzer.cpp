// Reads arbitrary bytes as a page's HTML and as an index file, as handbook-content does with
// every page and index file of a content folder: no input may crash, hang or read out of bounds.
#include "content_tool/index_check.h"
#include "content_tool/page_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The page read as check and index read it: a few megabytes at a time, every visible line kept.
    (void)handbook::summarizeServedHtml(QByteArray(), bytes, [](const QString &) { return true; });

    handbook::IndexTextAnalyzer analyzer;
    analyzer.feed(bytes.first(bytes.size() / 2));
    analyzer.feed(bytes.sliced(bytes.size() / 2));
    (void)analyzer.encodingProblem(QStringLiteral("fuzz.txt"));
    return 0;
}
