// Reads arbitrary bytes as a skin's "Options.dat": no input may crash or hang; whatever parses is
// looked up again by every name it holds, as the loader does.
#include "skin_format/options_file.h"
#include "skin_format/skin_error.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const handbook::OptionsFile file = handbook::OptionsFile::parse(
            QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
            QStringLiteral("Options.dat"));
        for (const handbook::OptionsSection &section : file.sections()) {
            if (file.section(section.name) != &section)
                __builtin_trap();
            for (const handbook::OptionsEntry &entry : section.entries) {
                if (section.entry(entry.key) != &entry)
                    __builtin_trap();
            }
        }
    } catch (const handbook::SkinError &) { }
    return 0;
}
