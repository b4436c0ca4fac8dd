#pragma once

#include <QString>

#include <optional>

namespace handbook {

// Where `path` leads once every link on the way is resolved, when that lies outside the folder
// `root`; nothing when it stays inside or leads nowhere (a missing file is missing, not out).
std::optional<QString> outsideTarget(const QString &path, const QString &root);

} // namespace handbook
