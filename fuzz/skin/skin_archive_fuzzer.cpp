// Opens arbitrary bytes as a packed skin and loads it whole, as the skin manager does with
// "Wood.asz": ZIP reading, the bounded unpacking of entries, "Options.dat" and the PNG images. No
// input may crash, hang or allocate past the skin's limits.
#include "skin_format/skin_error.h"
#include "skin_format/skin_files.h"
#include "skin_format/skin_loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const auto files = handbook::SkinFiles::openPackedBytes(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz.asz"));
        try {
            (void)files->read(QStringLiteral("Options.dat"));
        } catch (const handbook::SkinError &) { }
        (void)handbook::loadSkin(*files, QStringLiteral("fuzz"));
    } catch (const handbook::SkinError &) { }
    return 0;
}
