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

// Memory of one process in kilobytes, from smaps_rollup. PSS counts a page shared by n processes
// as 1/n to each: file pages (the libraries) are shared with every process that maps them,
// also processes of other programs, so their share moves with what else runs on the machine.
struct Memory
{
    qint64 pss = 0;
    qint64 pssAnon = 0; // the process's own heap and stacks, shared only with its forks
    qint64 pssFile = 0; // mapped files: the libraries, fonts, the ICU data
    qint64 pssShmem = 0; // shared memory: the engine's tiles and buffers between its processes
    qint64 rss = 0;
};

inline Memory memoryOf(qint64 pid)
{
    Memory memory;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    const auto value = [](const QByteArray &line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
    };
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            memory.pss = value(line);
        else if (line.startsWith("Pss_Anon:"))
            memory.pssAnon = value(line);
        else if (line.startsWith("Pss_File:"))
            memory.pssFile = value(line);
        else if (line.startsWith("Pss_Shmem:"))
            memory.pssShmem = value(line);
        else if (line.startsWith("Rss:"))
            memory.rss = value(line);
    }
    return memory;
}

// Proportional set size in kilobytes.
inline qint64 pssKiB(qint64 pid)
{
    return memoryOf(pid).pss;
}

inline QByteArray engineType(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return "gone";
    for (const QByteArray &arg : file.readAll().split('\0')) {
        if (arg.startsWith("--type="))
            return arg.mid(7);
    }
    return "browser";
}

inline qint64 parentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold spaces, so read after its closing bracket.
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// What a process of the web engine is: "browser" for the program's own process, else the
// engine's --type ("zygote", "utility", "gpu-process"). Renderers are forked from a zygote and
// keep its command line, so a zygote's child is taken for a renderer.
inline QString processKind(qint64 pid)
{
    const QByteArray type = engineType(pid);
    if (type == "zygote" && engineType(parentOf(pid)) == "zygote")
        return QStringLiteral("renderer");
    return QString::fromLatin1(type);
}

// How many processes outside `tree` map a file whose path contains `name`. Each of them takes its
// share of that file's pages from the PSS of the processes in the tree.
inline int otherMappers(const QList<qint64> &tree, const QByteArray &name)
{
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || tree.contains(pid))
            continue;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name))
            ++count;
    }
    return count;
}

inline qint64 treePssKiB(qint64 pid)
{
    qint64 total = 0;
    for (qint64 p : processTree(pid))
        total += pssKiB(p);
    return total;
}

} // namespace bench
