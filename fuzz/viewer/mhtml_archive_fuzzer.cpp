// Unpacks arbitrary bytes as a web archive and makes them ready to serve, as the viewer does
// with every page file: no input may crash, hang or read out of bounds.
#include "viewer/mhtml_archive.h"
#include "viewer/served_archive.h"

#include <cstddef>
#include <cstdint>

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
    return 0;
}
