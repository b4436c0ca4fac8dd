#pragma once

// Copies of the sample handbook for tests that damage or rebuild a content folder.

#include "support/fixture_handbook.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace fixture {

inline bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

inline bool copySample(const QString &to)
{
    return copyTree(QStringLiteral(HANDBOOK_SAMPLE_DIR), to);
}

// A copy of the sample handbook in a folder of its own, made anew for each test function (call
// make() in init()), so that a test may damage it.
class SampleCopy
{
public:
    bool make()
    {
        m_dir.emplace();
        return m_dir->isValid() && copySample(m_dir->path());
    }
    QString root() const { return m_dir->path(); }
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

private:
    std::optional<QTemporaryDir> m_dir;
};

} // namespace fixture
