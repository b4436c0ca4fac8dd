// Prints how long handbook-content takes:
//  1. check and index over the sample handbook: whole runs of the program (start to exit), and
//     the work alone inside one process, warm cache;
//  2. the same over a generated folder: the sample with 1,000 more pages of about 30 KB with a
//     picture each, all linked from the start page, so that check reads every one; index builds
//     its 36 files there, and the page-to-index-text work is timed over all 1,000 pages as well.
//     The peak resident memory of the program's runs is printed too;
//  3. the check of one web archive full of distinct links, half of them to files beside it and
//     half to files that do not exist, at 10,000, 30,000 and 60,000 links and at 10 MB: the cost
//     of a page should grow with its links, not with their square;
//  0. (first, so that the peak memory is its own) pack: over the sources `new` writes with the
//     test fixtures of each editor added, and over 1,000 more source pages of about 20 KB with a
//     64 KB picture each, the work alone and the whole program (pack and the index files); then
//     the peak of one run over a start page that shows 99 pictures of almost the largest size a
//     source file may have (sparse files: they take no disk);
// It asserts nothing.

#include "content_tool/content_check.h"
#include "content_tool/index_builder.h"
#include "content_tool/new_handbook.h"
#include "content_tool/page_check.h"
#include "content_tool/page_file.h"
#include "content_tool/source_pack.h"
#include "search/cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace handbook;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPages = 1000;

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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(source, target))
            qFatal("cannot copy %s", qPrintable(source));
    }
}

// A whole run of the program, start to exit; the median of `runs`.
double programMs(int runs, const QStringList &arguments)
{
    return medianMs(runs, [&] {
        QProcess process;
        process.start(QStringLiteral(HANDBOOK_CONTENT_TOOL), arguments);
        if (!process.waitForFinished(600000))
            qFatal("handbook-content did not finish");
    });
}

// Peak resident memory of the largest child so far, in KB.
long childPeakKb()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// Pages of the handbook's kind: a web archive with a windows-1251 HTML part of Russian text in
// paragraphs, a picture part, and links to the start page and the next page.
class PageMaker final
{
public:
    PageMaker()
    {
        for (const QString &word :
            u"погрузчик вилы груз мачта гидросистема насос тормоз рулевое управление оператор безопасность "
            u"аккумулятор двигатель колесо подъем опускание грузоподъемность противовес кабина рычаг "
            u"давление масло цилиндр скорость наклон каретка поддон стеллаж"_s.split(u' '))
            m_words.append(toWindows1251(word).value());
        QByteArray picture(8 * 1024, '\0');
        for (char &byte : picture)
            byte = char(m_random.bounded(256));
        m_picture = picture.toBase64();
    }

    QByteArray page(int n, const QByteArray &next)
    {
        const QByteArray title = toWindows1251(u"Тема %1"_s.arg(n)).value();
        QByteArray html
            = "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
              "<title>"
            + title + "</title></head><body><p><a href=\"../INDEX.HTML\">INDEX</a> | <a href=\"" + next
            + "\">next</a></p><h1>" + title + "</h1><img src=\"" + QByteArray::number(n)
            + "_files/image001.png\">\r\n";
        while (html.size() < 20 * 1024) {
            html += "<p>";
            for (int w = 0; w < 40; ++w)
                html += m_words.at(m_random.bounded(int(m_words.size()))) + ' ';
            html += "</p>\r\n";
        }
        html += "</body></html>\r\n";
        const QByteArray location = "file:///C:/Handbook/teoria/more/" + QByteArray::number(n);
        return "MIME-Version: 1.0\r\n"
               "Content-Type: multipart/related; boundary=\"----=_NextPart_01\"; type=\"text/html\"\r\n\r\n"
               "------=_NextPart_01\r\n"
               "Content-Type: text/html; charset=\"windows-1251\"\r\n"
               "Content-Transfer-Encoding: 8bit\r\n"
               "Content-Location: "
            + location + ".htm\r\n\r\n" + html
            + "\r\n------=_NextPart_01\r\n"
              "Content-Type: image/png\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Location: "
            + location + "_files/image001.png\r\n\r\n" + m_picture + "\r\n------=_NextPart_01--\r\n";
    }

private:
    QList<QByteArray> m_words;
    QRandomGenerator m_random { 20260318 };
    QByteArray m_picture;
};

// The sample handbook with 1,000 more pages in teoria/more, each linked from the start page and
// chained to the next; topic pages 0 to 35 are generated ones too, so index reads pages of that
// size.
void makeLargeFolder(const QString &root)
{
    copyTree(QStringLiteral(HANDBOOK_SAMPLE_DIR), root);
    PageMaker maker;
    QByteArray start = "<html><head><title>1000</title></head><body><ul>\r\n";
    for (int n = 0; n < kPages; ++n) {
        const QByteArray name = QByteArray::number(n) + ".mht";
        const QByteArray next = QByteArray::number((n + 1) % kPages) + ".mht";
        const QByteArray page = maker.page(n, next);
        writeFile(root + u"/teoria/more/"_s + QString::fromLatin1(name), page);
        if (n < 36)
            writeFile(root + u"/teoria/"_s + QString::fromLatin1(name), page);
        start += "<li><a href=\"more/" + name + "\">" + name + "</a></li>\r\n";
    }
    start += "</ul></body></html>\r\n";
    writeFile(root + u"/teoria/INDEX.HTML"_s, start);
}

qint64 treeBytes(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

void sample()
{
    std::printf(
        "1. The sample handbook (%.0f KB), warm cache\n", double(treeBytes(HANDBOOK_SAMPLE_DIR)) / 1024);
    QTemporaryDir copy;
    copyTree(QStringLiteral(HANDBOOK_SAMPLE_DIR), copy.path());

    CheckReport report;
    const double checkMs = medianMs(20, [&] { report = checkContentFolder(copy.path()); });
    const double indexMs = medianMs(20, [&] { buildIndexFiles(copy.path(), true, {}); });
    std::printf("   work alone, median of 20:    check %7.1f ms (%d pages, %d index files, %lld findings)\n"
                "                                index --force %7.1f ms (36 files)\n",
        checkMs, report.pages, report.indexFiles, static_cast<long long>(report.findings.size()), indexMs);
    const double checkRun = programMs(10, { u"check"_s, copy.path() });
    const double indexRun = programMs(10, { u"index"_s, u"--force"_s, copy.path() });
    std::printf("   whole program, median of 10: check %7.1f ms, index --force %7.1f ms (goal < 1000 ms)\n",
        checkRun, indexRun);
}

void largeFolder()
{
    QTemporaryDir dir;
    makeLargeFolder(dir.path());
    std::printf("\n2. The sample plus %d generated pages of about 30 KB with a picture each (%.1f MB)\n",
        kPages, double(treeBytes(dir.path())) / 1e6);

    // Index first: the sample's own index files do not describe the generated pages.
    const double indexMs = medianMs(5, [&] { buildIndexFiles(dir.path(), true, {}); });
    CheckReport report;
    const double checkMs = medianMs(5, [&] { report = checkContentFolder(dir.path()); });
    std::printf("   work alone, median of 5:     index --force %7.1f ms (36 files)\n"
                "                                check %7.1f ms (%d pages, %lld findings), %.2f ms a page\n",
        indexMs, checkMs, report.pages, static_cast<long long>(report.findings.size()),
        checkMs / report.pages);
    qint64 bytes = 0;
    const double textMs = medianMs(3, [&] {
        bytes = 0;
        for (int n = 0; n < kPages; ++n)
            bytes += readIndexedPage(dir.filePath(u"teoria/more/%1.mht"_s.arg(n))).text.bytes.size();
    });
    std::printf("   index text of all %d pages, median of 3: %7.1f ms, %.2f ms a page, %.1f MB of text\n",
        kPages, textMs, textMs / kPages, double(bytes) / 1e6);

    const double indexRun = programMs(3, { u"index"_s, u"--force"_s, dir.path() });
    const double checkRun = programMs(3, { u"check"_s, dir.path() });
    std::printf("   whole program, median of 3:  index --force %7.1f ms, check %7.1f ms\n"
                "   peak resident memory of any run of the program: %ld KB\n",
        indexRun, checkRun, childPeakKb());
}

// A web archive of one HTML part whose links name `links` distinct files: even ones exist beside
// it (made here), odd ones do not. Or, with `bytes` > 0, as many links as fill that many bytes.
QByteArray linkArchive(const QString &folder, int links, qint64 bytes)
{
    QByteArray html = "<html><head><title>links</title></head><body>\r\n";
    for (int i = 0; bytes > 0 ? html.size() < bytes : i < links; ++i) {
        const QByteArray name = (i % 2 == 0 ? "f" : "m") + QByteArray::number(i) + ".htm";
        if (i % 2 == 0)
            writeFile(folder + u'/' + QString::fromLatin1(name), QByteArray());
        html += "<p><a href=\"" + name + "\">" + name + "</a></p>\r\n";
    }
    html += "</body></html>\r\n";
    return "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"----=_NextPart_01\"; type=\"text/html\"\r\n\r\n"
           "------=_NextPart_01\r\n"
           "Content-Type: text/html; charset=\"windows-1251\"\r\n"
           "Content-Transfer-Encoding: 8bit\r\n"
           "Content-Location: file:///C:/Handbook/teoria/links.htm\r\n\r\n"
        + html + "\r\n------=_NextPart_01--\r\n";
}

void manyLinks()
{
    std::printf("\n3. One web archive of distinct links, half to files beside it, half to none\n");
    struct Row
    {
        int links;
        qint64 bytes;
    };
    for (const Row row : { Row { 10000, 0 }, Row { 30000, 0 }, Row { 60000, 0 }, Row { 0, 10'000'000 } }) {
        QTemporaryDir dir;
        const QString teoria = dir.filePath(u"teoria"_s);
        const QByteArray archive = linkArchive(teoria, row.links, row.bytes);
        const QString path = teoria + u"/links.mht"_s;
        writeFile(path, archive);
        PageReport report;
        const double ms = medianMs(3, [&] { report = checkPage(path, u"teoria/links.mht"_s, dir.path()); });
        std::printf("   %6lld KB, %6lld links: check of the page, median of 3: %9.1f ms "
                    "(%lld findings, %lld linked files)\n",
            static_cast<long long>(archive.size() / 1024),
            static_cast<long long>(report.findings.size() + report.linkedFiles.size()), ms,
            static_cast<long long>(report.findings.size()),
            static_cast<long long>(report.linkedFiles.size()));
    }
}

// The sources of a new handbook, the fixtures of each editor in place of some of its pages.
void makeSources(const QString &root)
{
    for (const NewSourceFile &file : newHandbookSources())
        writeFile(root + u'/' + file.path, file.bytes);
    const QString teoria = root + u"/source/teoria"_s;
    for (const QString &kind : { u"libreoffice"_s, u"windows1251"_s, u"utf8"_s, u"browser"_s }) {
        const QString from = QStringLiteral(HANDBOOK_FIXTURE_DIR "/sources/") + kind;
        for (const QString &page : QDir(from).entryList({ u"*.htm"_s, u"*.html"_s }, QDir::Files))
            QFile::remove(teoria + u'/' + QFileInfo(page).completeBaseName() + u".html"_s);
        copyTree(from, teoria);
    }
}

// 1,000 more source pages in source/teoria/more, as a browser saves them: the page in windows-1251
// and its picture in N_files/, each linked from the start page and chained to the next.
void addSourcePages(const QString &root)
{
    QRandomGenerator random(20270103);
    QList<QByteArray> words;
    for (const QString &word :
        u"погрузчик вилы груз мачта гидросистема насос тормоз рулевое управление "
        u"оператор безопасность аккумулятор двигатель колесо подъем грузоподъемность"_s.split(u' '))
        words.append(toWindows1251(word).value());
    QByteArray picture(64 * 1024, '\0');
    for (char &byte : picture)
        byte = char(random.bounded(256));
    QByteArray start = "<html><head><meta charset=utf-8><title>1000</title></head><body><ul>\r\n";
    for (int n = 0; n < kPages; ++n) {
        const QByteArray name = QByteArray::number(n);
        const QByteArray title = toWindows1251(u"Тема %1"_s.arg(n)).value();
        QByteArray html
            = "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
              "<title>"
            + title + "</title></head><body><p><a href=\"../INDEX.HTML\">INDEX</a> | <a href=\""
            + QByteArray::number((n + 1) % kPages) + ".html\">next</a></p><h1>" + title + "</h1><img src=\""
            + name + "_files/image001.png\">\r\n";
        while (html.size() < 20 * 1024) {
            html += "<p>";
            for (int w = 0; w < 40; ++w)
                html += words.at(random.bounded(int(words.size()))) + ' ';
            html += "</p>\r\n";
        }
        html += "</body></html>\r\n";
        const QString more = root + u"/source/teoria/more/"_s;
        writeFile(more + QString::fromLatin1(name) + u".html"_s, html);
        picture[0] = char(n); // a picture of each page's own
        writeFile(more + QString::fromLatin1(name) + u"_files/image001.png"_s, picture);
        start += "<li><a href=\"more/" + name + ".html\">" + name + "</a></li>\r\n";
    }
    start += "</ul></body></html>\r\n";
    writeFile(root + u"/source/teoria/INDEX.HTML"_s, start);
}

void packRow(const QString &root, int runs)
{
    PackReport report;
    const double workMs = medianMs(runs, [&] { report = packSources(root, [](const PackedFile &) {}); });
    const double runMs = programMs(runs, { u"pack"_s, root });
    std::printf(
        "   work alone, median of %d:     pack %8.1f ms (%d pages, %d written, %d errors), %.2f ms a page\n"
        "   whole program, median of %d:  pack with the index files %8.1f ms\n",
        runs, workMs, report.pages, report.written, report.errors, workMs / std::max(1, report.pages), runs,
        runMs);
}

void pack()
{
    QTemporaryDir dir;
    makeSources(dir.path());
    std::printf("0. pack over the sources of a new handbook and the editors' fixtures (%.0f KB)\n",
        double(treeBytes(dir.filePath(u"source"_s))) / 1024);
    packRow(dir.path(), 10);
    addSourcePages(dir.path());
    std::printf("   the same with %d more source pages of 20 KB and a 64 KB picture each (%.1f MB)\n", kPages,
        double(treeBytes(dir.filePath(u"source"_s))) / 1e6);
    packRow(dir.path(), 3);
    std::printf("   peak resident memory of any run of the program: %ld KB\n", childPeakKb());
}

// The peak resident memory of one run of the program alone, in KB; its output is dropped.
long runPeakKb(const QStringList &arguments)
{
    QList<QByteArray> strings { QByteArray(HANDBOOK_CONTENT_TOOL) };
    for (const QString &argument : arguments)
        strings.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        qFatal("handbook-content did not run");
    return usage.ru_maxrss;
}

void startPagePictures()
{
    constexpr int kPictures = 99;
    constexpr qint64 kSize = kMaxSourceFile - 1024 * 1024;
    QTemporaryDir dir;
    QByteArray start = "<html><head><title>start</title></head><body>\r\n";
    for (int n = 0; n < kPictures; ++n) {
        const QByteArray name = "p" + QByteArray::number(n) + ".png";
        QFile picture(dir.filePath(u"source/teoria/"_s + QString::fromLatin1(name)));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        if (!picture.open(QIODevice::WriteOnly) || !picture.resize(kSize))
            qFatal("cannot make %s", name.constData());
        start += "<img src=\"" + name + "\">\r\n";
    }
    writeFile(dir.filePath(u"source/teoria/INDEX.HTML"_s), start + "</body></html>\r\n");
    std::printf(
        "   a start page showing %d pictures of %lld MB each: peak resident memory of pack %ld KB\n\n",
        kPictures, static_cast<long long>(kSize / (1024 * 1024)), runPeakKb({ u"pack"_s, dir.path() }));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each figure as soon as it is known, also into a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = app.arguments();
    // "--start-page" runs the start page's row alone.
    if (arguments.contains(u"--start-page"_s)) {
        startPagePictures();
        return 0;
    }
    // "--links" runs the third part alone.
    if (!arguments.contains(u"--links"_s)) {
        pack();
        startPagePictures();
        sample();
        largeFolder();
    }
    manyLinks();
    return 0;
}
