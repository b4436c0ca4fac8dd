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

} // namespace handbook
