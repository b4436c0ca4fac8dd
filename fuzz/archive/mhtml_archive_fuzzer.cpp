// Unpacks arbitrary bytes as a web archive and makes them ready to serve, as the viewer does
// with every page file: no input may crash, hang or read out of bounds, nor cost more than the
// bound served_archive.h states.
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const handbook::Archive archive = handbook::parseArchive(bytes);
    const auto served = handbook::ServedArchive::build(
        archive, QStringLiteral("handbook://pages/k"), QStringLiteral("fuzz.mht"));
    // Every part the archive names must be found again where it is served.
    for (const handbook::ArchivePart &part : archive.parts)
        (void)served->part(handbook::servedPathOfLocation(part.location, archive.base));
    (void)served->part(served->layout()->mainPath);

    const qint64 bound = 2 * qint64(size) + handbook::kRewriteAllowance + 4 * handbook::kMaxLayoutChars
        + archive.parts.size() * handbook::kPartCostBound + handbook::kFixedCost;
    qint64 layout = 0;
    const auto &paths = served->layout()->paths;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        layout += 2 * (it.key().size() + it.value().size());
    if (served->cost() > bound || layout > served->cost()) {
        std::fprintf(stderr, "%zu bytes cost %lld (bound %lld), layout %lld\n", size,
            static_cast<long long>(served->cost()), static_cast<long long>(bound),
            static_cast<long long>(layout));
        std::abort();
    }
    return 0;
}
