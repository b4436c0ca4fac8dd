// Prints how fast the word search runs and how much memory it takes:
//  1. the 36 index files of the sample handbook (or 36 generated ones), warm cache;
//  2. 10,000 generated index files of about 20 KB, against grep -F -l over the same files;
//  3. time and peak resident memory of searching a 4 MB index file, the largest the search
//     reads, and of refusing a larger one, each in a child process.
// It asserts nothing.

#include "core/errors.h"
#include "search/cp1251.h"
#include "search/index_file.h"
#include "search/word_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace handbook;
using namespace Qt::StringLiterals;

namespace {

// Search words and index texts meet as raw windows-1251 bytes, so whatever is passed here must
// have a form in that code page; there is no fallback for a character without one.
QByteArray cp(const QString &text)
{
    return toWindows1251(text).value();
}

// Needs at least one run. The middle element is the upper one for an even count: 7 runs give
// times[3], the fourth fastest, and 300 give times[150]. The work gets no warm-up here, so callers
// that want a warm cache run it once beforehand.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Index-file text: a title line, then CR LF lines of words of the handbook's kind.
class TextMaker final
{
public:
    TextMaker()
    {
        // The pieces of the literal join before the split, so each but the last ends in a space to
        // keep words at the seams apart. "штабелер", "лебедка" and "аа" occur in none of these
        // words; adding one that holds them would spoil the expected hit counts.
        const QStringList words
            = u"погрузчик вилы груз мачта гидросистема насос тормоз рулевое "
              u"управление оператор безопасность аккумулятор двигатель колесо "
              u"подъем опускание грузоподъемность противовес кабина рычаг "
              u"давление масло цилиндр скорость наклон каретка поддон стеллаж"_s.split(u' ');
        for (const QString &word : words)
            m_words.append(cp(word));
    }

    // `size` is a lower bound: the length is tested once a line, so the last line may run past it.
    // `insert` goes in at most once, and an empty one leaves the text with vocabulary words alone.
    QByteArray file(int number, qsizetype size, const QByteArray &insert)
    {
        QByteArray text = cp(u"Тема %1: устройство погрузчика"_s.arg(number)) + "\r\n";
        // The inserted word lands somewhere in the second half.
        qsizetype insertAt = insert.isEmpty() ? -1 : m_random.bounded(qint64(size / 2), qint64(size));
        while (text.size() < size) {
            for (int w = 0; w < 12; ++w) {
                text += m_words.at(m_random.bounded(int(m_words.size())));
                text += ' ';
                // Tested after a whole word and its space, so the insert never splits a word. With
                // size 1500 the position is drawn from 750 to 1499, and the insert follows the
                // first word that reaches it.
                if (insertAt >= 0 && text.size() >= insertAt) {
                    text += insert + ' ';
                    insertAt = -1;
                }
            }
            text += ".\r\n";
        }
        return text;
    }

private:
    QList<QByteArray> m_words;
    // The fixed seed repeats the same texts from run to run, but the sequence is shared by all
    // callers of one maker: a change in how many files an earlier part generates changes the texts
    // of the later parts.
    QRandomGenerator m_random { 20260318 };
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void sampleHandbook(TextMaker &maker)
{
    std::printf("1. The 36 index files of the handbook, warm cache, median of 300 searches\n");
    QTemporaryDir generated;
    QString root = QStringLiteral(HANDBOOK_SAMPLE_DIR);
    if (QDir(root + u"/poisk"_s).exists()) {
        std::printf("   files: %s/poisk\n", qPrintable(root));
    } else {
        root = generated.path();
        QDir(root).mkpath(u"poisk"_s);
        QDir(root).mkpath(u"teoria"_s);
        // Sizes climb from 1500 bytes to 5000 at n = 35, and each fifth file from 0 on, eight in
        // all, gets the word that the vocabulary lacks.
        for (int n = 0; n < kIndexFileCount; ++n) {
            const QByteArray insert = n % 5 == 0 ? cp(u"штабелер"_s) : QByteArray();
            writeFile(root + u"/poisk/%1.txt"_s.arg(n), maker.file(n, 1500 + 100 * n, insert));
            writeFile(root + u"/teoria/%1.mht"_s.arg(n), QByteArray());
        }
        std::printf(
            "   files: 36 generated ones, 1.5-5 KB (no sample handbook in %s)\n", HANDBOOK_SAMPLE_DIR);
    }
    // The search reads index files of the working folder only.
    QDir::setCurrent(root);
    for (const QString &word : { u"насос"_s, u"штабелер"_s, u"лебедка"_s }) {
        int hits = 0;
        const auto search = [&] {
            // Reset inside the timed work, so the printed count belongs to one search; without it
            // 8 hits would add up to 2408 over the warm-up and 300 timed runs.
            hits = 0;
            searchIndexFiles(
                [&root] { return root; }, [&word] { return word; }, [&hits](const SearchHit &) { ++hits; });
        };
        // Untimed, to bring the files into the page cache before the median is taken.
        search();
        const double ms = medianMs(300, search);
        std::printf("   %s %2d hits  %.3f ms per search (goal < 1 ms)\n", qPrintable(word.leftJustified(10)),
            hits, ms);
    }
}

void manyFiles(TextMaker &maker)
{
    constexpr int kFiles = 10000;
    constexpr qsizetype kSize = 20 * 1024;
    std::printf("\n2. %d generated index files of %lld bytes, warm cache, median of 7 runs\n", kFiles,
        static_cast<long long>(kSize));
    QTemporaryDir dir;
    // One list serves both readers, so they see the same files in the same order. grep gets it
    // whole on its command line, whose length the system limits; that matters when raising kFiles.
    QStringList paths;
    const QByteArray present = cp(u"штабелер"_s);
    qint64 total = 0;
    for (int n = 0; n < kFiles; ++n) {
        paths.append(dir.filePath(u"%1.txt"_s.arg(n)));
        const QByteArray text = maker.file(n, kSize, n % 10 == 0 ? present : QByteArray());
        total += text.size();
        writeFile(paths.last(), text);
    }
    std::printf("   %.1f MB in all\n", double(total) / 1e6);
    QDir::setCurrent(dir.path());

    // The empty word reads each file for its title and searches nothing: the cost of opening and
    // reading alone.
    for (const QByteArray &word : { present, cp(u"лебедка"_s), cp(u"аа"_s), QByteArray() }) {
        int ours = 0;
        const auto searchOurs = [&] {
            ours = 0;
            for (const QString &path : std::as_const(paths))
                ours += FileContainsWord(path, word) ? 1 : 0;
        };
        // grep takes the pattern from a file because a process argument goes through QString and
        // would not keep the windows-1251 bytes. The file is not in `paths`, so neither reader
        // searches it.
        const QString wordFile = dir.filePath(u"word"_s);
        writeFile(wordFile, word);
        int greps = 0;
        const auto searchGrep = [&] {
            QProcess grep;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // In the C locale grep compares single bytes; under a UTF-8 locale the windows-1251
            // text would be invalid characters.
            environment.insert(u"LC_ALL"_s, u"C"_s);
            grep.setProcessEnvironment(environment);
            grep.start(u"grep"_s, QStringList { u"-F"_s, u"-l"_s, u"-f"_s, wordFile, u"--"_s } + paths);
            grep.waitForFinished(-1);
            // With -l grep prints one line per matching file, so the line count is comparable with
            // `ours`. Its time includes starting the process and passing the names.
            greps = int(grep.readAllStandardOutput().count('\n'));
        };
        searchOurs();
        const double oursMs = medianMs(7, searchOurs);
        // No grep row here: an empty pattern file holds no pattern, so there would be nothing to
        // compare.
        if (word.isEmpty()) {
            const QString label = u"(empty)"_s.leftJustified(10);
            // Bytes / 1000 / ms equals MB/s: 205,000,000 bytes in 100 ms give 2050.
            std::printf("   %s ours %4d files %7.1f ms (%5.0f MB/s)\n", qPrintable(label), ours, oursMs,
                double(total) / 1e3 / oursMs);
            continue;
        }
        searchGrep();
        const double grepMs = medianMs(7, searchGrep);
        std::printf("   %s ours %4d files %7.1f ms (%5.0f MB/s)   grep -F -l %4d files %7.1f ms   "
                    "grep/ours %.2f (goal >= 1)\n",
            qPrintable(fromWindows1251(word).leftJustified(10)), ours, oursMs, double(total) / 1e3 / oursMs,
            greps, grepMs, grepMs / oursMs);
    }
}

// `field` must include the colon, because the number is read from right after it: "VmHWM:" on a
// line ending in "1234 kB" gives 1234. Returns -1 if the file cannot be opened or has no such
// line.
qint64 statusKb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The child's part: search one file and report the memory the process took at its peak.
int measureOneFile(const QString &path, const QByteArray &word)
{
    // The high-water mark never falls by itself, so this needs a fresh process: the difference to
    // the second reading is what the search added to the peak.
    const qint64 before = statusKb("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    const char *answer = "refused";
    // A refusal is a result to be timed like the others, not a failure, so the exception becomes
    // the answer. Each answer must stay one word, since the parent splits the line at spaces and
    // expects four fields.
    try {
        answer = FileContainsWord(path, word) ? "yes" : "no";
    } catch (const HandbookError &) { }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%s %.3f %lld %lld\n", answer, ms, static_cast<long long>(before),
        static_cast<long long>(statusKb("VmHWM:")));
    return 0;
}

void largeFiles(TextMaker &maker)
{
    QTemporaryDir dir;
    std::printf("\n3. The largest index file the search reads (%lld MB) and a larger one, in a process "
                "of its own each\n",
        static_cast<long long>(kMaxIndexFileSize >> 20));
    const QByteArray word = cp(u"штабелер"_s);
    const QString largest = dir.filePath(u"largest.txt"_s);
    // Cut short by the word's length so that appending it gives exactly the size limit: 4,194,304
    // - 8 + 8 bytes. The word then occurs only at the very end, and finding it takes a scan of the
    // whole file.
    QByteArray text = maker.file(0, kMaxIndexFileSize, QByteArray()).left(kMaxIndexFileSize - word.size());
    writeFile(largest, text + word);
    // Sparse: it claims a gigabyte and takes no room on disk.
    const QString larger = dir.filePath(u"larger.txt"_s);
    writeFile(larger, text.left(1024 * 1024));
    if (!QFile(larger).resize(1024LL * 1024 * 1024))
        qFatal("cannot grow %s", qPrintable(larger));
    struct Case
    {
        const char *label;
        QString path;
        QByteArray word;
    };
    const Case cases[] = { { "4 MB, absent word", largest, cp(u"лебедка"_s) },
        { "4 MB, word at the very end", largest, word },
        { "4 MB, absent word with a line end", largest, cp(u"лебедка"_s) + "\r\n" },
        { "1 GB (sparse), refused", larger, word } };
    for (const Case &c : cases) {
        QProcess child;
        // manyFiles made its temporary folder the current one, and that folder is removed when it
        // returns, so the child is given one that exists.
        child.setWorkingDirectory(dir.path());
        // The word travels as hex, plain ASCII that survives the argument conversion; main turns
        // it back into bytes.
        child.start(QCoreApplication::applicationFilePath(),
            { u"--one-file"_s, c.path, QString::fromLatin1(c.word.toHex()) });
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        // A child that crashed or never started leaves too few fields, so this also guards the
        // indexing below.
        if (figures.size() != 4) {
            std::printf("   %s: the child failed\n", c.label);
            continue;
        }
        std::printf("   %-36s found=%-7s %8.3f ms  peak RSS %lld KB before, %lld KB after\n", c.label,
            figures[0].constData(), figures[1].toDouble(), figures[2].toLongLong(), figures[3].toLongLong());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before QCoreApplication is built, so the child's first memory reading does not
    // include it.
    if (argc == 4 && QByteArray(argv[1]) == "--one-file")
        return measureOneFile(QString::fromLocal8Bit(argv[2]), QByteArray::fromHex(argv[3]));

    QCoreApplication app(argc, argv);
    TextMaker maker;
    sampleHandbook(maker);
    // Into a pipe or file stdout is buffered, so the finished part is pushed out before the next
    // long one starts.
    std::fflush(stdout);
    manyFiles(maker);
    std::fflush(stdout);
    largeFiles(maker);
    return 0;
}
