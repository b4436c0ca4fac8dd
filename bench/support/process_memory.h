#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

// Memory figures of a process tree, read from /proc (Linux).
namespace bench {

inline QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> result;
    const QDir task(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : task.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(task.filePath(tid + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            bool ok = false;
            const qint64 value = child.trimmed().toLongLong(&ok);
            if (ok)
                result << value;
        }
    }
    return result;
}

inline QList<qint64> processTree(qint64 pid)
{
    QList<qint64> all { pid };
    for (qsizetype i = 0; i < all.size(); ++i)
        all << childrenOf(all.at(i));
    return all;
}

// Proportional set size in kilobytes, from smaps_rollup.
inline qint64 pssKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

inline qint64 treePssKiB(qint64 pid)
{
    qint64 total = 0;
    for (qint64 p : processTree(pid))
        total += pssKiB(p);
    return total;
}

} // namespace bench
