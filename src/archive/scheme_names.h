#pragma once

#include <QString>

namespace handbook {

// The URL scheme the viewers serve the handbook's archives under, and its one host: every
// archive's parts live below "handbook://pages/<key>/".
inline QString pageScheme()
{
    return QStringLiteral("handbook");
}

inline QString pageHost()
{
    return QStringLiteral("pages");
}

// The host the handbook's plain local files (the start page, its pictures and styles) are served
// under, a separate origin from the archives: "handbook://files/<absolute path>".
inline QString filesHost()
{
    return QStringLiteral("files");
}

} // namespace handbook
