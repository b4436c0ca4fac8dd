/*
 * Turns a command line into one of four jobs on a handbook folder and the outcome into an exit
 * status. run() settles the language and the output form first, then hands over to one command
 * method, which calls a worker function from another header and words its report. The commands
 * build on each other: makeNew() ends in pack(), and pack() ends in index(), each folding the
 * status of the later step into its own. Findings appear in both output forms, while progress and
 * summaries are left out under --json. Complaints about the command line or the folder go to the
 * error stream with the unusable status.
 */
#include "content_tool/commands.h"

#include "content_tool/content_check.h"
#include "content_tool/findings.h"
#include "content_tool/folder_writer.h"
#include "content_tool/index_builder.h"
#include "content_tool/new_handbook.h"
#include "content_tool/source_pack.h"
#include "search/word_search.h"

#include <QCommandLineParser>
#include <QDir>

namespace handbook {

namespace {

// The values double as row numbers of kTexts, so a new one has to be inserted at the same place in
// both lists. CheckSummary, for example, is value 4 and must stay the fifth row.
enum class Text {
    Usage,
    UnknownCommand,
    BadLanguage,
    UnreadableFolder,
    CheckSummary,
    Written,
    Kept,
    NotWritten,
    Dropped,
    IndexSummary,
    NoSources,
    Packed,
    Copied,
    PackSummary,
    HoldsContent,
    CannotMake,
    SourcesWritten,
};

// Views onto string literals, which live as long as the program, so the table can be constexpr and
// owns nothing.
struct TextRow
{
    // Labels the row for whoever edits the table; text() goes by position and does not compare it.
    Text id;
    QStringView russian;
    QStringView english;
};

// Rows stand in the order of Text. Both languages of a row need the same placeholders with the
// same meaning, because callers fill %1, %2 and so on by position without knowing the language;
// the word order around them may differ, as in Dropped.
constexpr TextRow kTexts[] = {
    { Text::Usage,
        u"Использование:\n"
        u"  handbook-content check [ПАПКА] [--json] [--lang ru|en]\n"
        u"      проверяет папку справочника (по умолчанию текущую) так, как её читает программа\n"
        u"  handbook-content index [ПАПКА] [--force] [--lang ru|en]\n"
        u"      создаёт индексные файлы poisk/0.txt .. poisk/35.txt из страниц teoria/0.mht .. 35.mht\n"
        u"  handbook-content new ПАПКА [--force] [--lang ru|en]\n"
        u"      создаёт новый справочник: исходные страницы HTML в ПАПКА/source и собранный из них "
        u"справочник\n"
        u"  handbook-content pack [ПАПКА] [--json] [--lang ru|en]\n"
        u"      собирает веб-архивы (.mht) из страниц HTML папки source, затем индексные файлы\n",
        u"Usage:\n"
        u"  handbook-content check [FOLDER] [--json] [--lang ru|en]\n"
        u"      checks a handbook folder (the current one by default) the way the program reads it\n"
        u"  handbook-content index [FOLDER] [--force] [--lang ru|en]\n"
        u"      builds the index files poisk/0.txt .. poisk/35.txt from the pages teoria/0.mht .. 35.mht\n"
        u"  handbook-content new FOLDER [--force] [--lang ru|en]\n"
        u"      makes a new handbook: HTML source pages in FOLDER/source and the handbook built from them\n"
        u"  handbook-content pack [FOLDER] [--json] [--lang ru|en]\n"
        u"      builds the web archives (.mht) from the HTML pages of the source folder, then the index "
        u"files\n" },
    { Text::UnknownCommand, u"неизвестная команда «%1»", u"unknown command “%1”" },
    { Text::BadLanguage, u"язык «%1» не поддерживается: ru или en",
        u"language “%1” is not supported: ru or en" },
    { Text::UnreadableFolder, u"папка «%1» не читается", u"the folder “%1” cannot be read" },
    { Text::CheckSummary, u"Проверено страниц: %1, индексных файлов: %2. Ошибок: %3, замечаний: %4.",
        u"Checked %1 pages and %2 index files. Errors: %3, hints: %4." },
    { Text::Written, u"записан", u"written" },
    { Text::Kept, u"оставлен как есть: уже есть (--force перезапишет)",
        u"kept: it exists (--force replaces it)" },
    { Text::NotWritten, u"не записан", u"not written" },
    { Text::Dropped, u"отброшено символов, которых нет в windows-1251: %1",
        u"%1 characters dropped that windows-1251 cannot hold" },
    { Text::IndexSummary,
        u"Индексных файлов записано: %1, оставлено: %2, не записано: %3. Отброшено символов, которых нет в "
        u"windows-1251: %4.",
        u"Index files written: %1, kept: %2, not written: %3. Characters dropped that windows-1251 cannot "
        u"hold: %4." },
    { Text::NoSources,
        u"в папке «%1» нет папки source с исходными страницами: новый справочник создаёт команда "
        u"«handbook-content new ПАПКА»",
        u"the folder “%1” has no source folder with source pages: “handbook-content new FOLDER” makes a new "
        u"handbook" },
    { Text::Packed, u"собран (частей: %1)", u"built (%1 parts)" },
    { Text::Copied, u"скопирован", u"copied" },
    { Text::PackSummary, u"Страниц собрано: %1, не собрано: %2, файлов скопировано: %3. Ошибок: %4.",
        u"Pages built: %1, not built: %2, files copied: %3. Errors: %4." },
    { Text::HoldsContent,
        u"в папке «%1» уже есть справочник (teoria, poisk, Spravka или source): --force запишет новые "
        u"исходные страницы поверх",
        u"the folder “%1” already holds a handbook (teoria, poisk, Spravka or source): --force writes the "
        u"new "
        u"source pages over it" },
    { Text::CannotMake, u"папка «%1» не создаётся", u"the folder “%1” cannot be made" },
    { Text::SourcesWritten, u"Исходных страниц и рисунков записано в source: %1.",
        u"Source pages and pictures written into source: %1." },
};

// Looks the row up by index, with no search and no bounds check, and returns an owned copy in
// which the caller fills the placeholders with arg(). Any language but English gets the Russian
// wording.
QString text(Text id, Language language)
{
    const TextRow &row = kTexts[static_cast<int>(id)];
    return (language == Language::English ? row.english : row.russian).toString();
}

// Writes UTF-8 whatever the locale is, and adds the line end itself, so callers pass lines without
// one.
void print(std::FILE *to, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
}

// State of a single run. The language and the JSON flag are set in run() before any command method
// starts, since the output helpers read them.
class Tool final
{
public:
    Tool(const QStringList &arguments, const ToolOutput &output)
        : m_arguments(arguments)
        , m_output(output)
    { }

    int run()
    {
        // Makes "-json" mean the same as "--json"; by default Qt would take it as the four short
        // options j, s, o and n. "-h" still works, since h is a registered name.
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        const QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("ru|en"));
        const QCommandLineOption json(QStringLiteral("json"));
        const QCommandLineOption force(QStringLiteral("force"));
        const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
        m_parser.addOptions({ lang, json, force, help });
        const bool parsed = m_parser.parse(m_arguments);
        // Read before the parse result is looked at, so that even a complaint about a bad option
        // comes with the usage in the language asked for.
        const QString language = m_parser.value(lang);
        if (language == u"en")
            m_language = Language::English;
        if (!parsed)
            return usageError(m_parser.errorText());
        // Without --lang the value is empty and Russian stays in force. With "--lang de" the
        // complaint itself is in Russian too, as m_language has not changed.
        if (!language.isEmpty() && language != u"ru" && language != u"en")
            return usageError(text(Text::BadLanguage, m_language).arg(language));
        // Comes before the count of positional arguments, so that --help works without a command.
        if (m_parser.isSet(help)) {
            // The usage text already ends in a line break, hence fputs() and not print(), which
            // would add another.
            std::fputs(text(Text::Usage, m_language).toUtf8().constData(), m_output.out);
            return kExitClean;
        }
        const QStringList positional = m_parser.positionalArguments();
        // At most a command and one folder; a call with neither gets the usage alone, without a
        // message.
        if (positional.isEmpty() || positional.size() > 2)
            return usageError({});
        // Must be set before the dispatch below, because say() and tell() choose their form by it.
        m_json = m_parser.isSet(json);
        if (positional.first() == u"new") {
            // Unlike the other commands, this one has no default folder: it creates files, so the
            // place has to be named.
            if (positional.size() != 2)
                return usageError({});
            return makeNew(positional.at(1), m_parser.isSet(force));
        }
        const QString folder = positional.size() == 2 ? positional.at(1) : QDir::currentPath();
        if (positional.first() == u"pack")
            return pack(folder);
        if (positional.first() == u"check")
            return check(folder, m_parser.isSet(json));
        if (positional.first() == u"index")
            return index(folder, m_parser.isSet(force));
        return usageError(text(Text::UnknownCommand, m_language).arg(positional.first()));
    }

private:
    int usageError(const QString &message)
    {
        if (!message.isEmpty())
            print(m_output.err, QStringLiteral("handbook-content: ") + message);
        std::fputs(text(Text::Usage, m_language).toUtf8().constData(), m_output.err);
        return kExitUnusable;
    }

    int unreadable(const QString &folder)
    {
        print(m_output.err,
            QStringLiteral("handbook-content: ")
                + text(Text::UnreadableFolder, m_language).arg(QDir::toNativeSeparators(folder)));
        return kExitUnusable;
    }

    // A finding in the form asked for: a line for people, or a JSON object for scripts.
    void say(const Finding &finding)
    {
        if (m_json) {
            const QByteArray line = findingJson(finding, m_language) + '\n';
            std::fwrite(line.constData(), 1, std::size_t(line.size()), m_output.out);
        } else {
            print(m_output.out, findingLine(finding, m_language));
        }
    }

    // Progress and summaries: for people only.
    void tell(const QString &line)
    {
        if (!m_json)
            print(m_output.out, line);
    }

    int check(const QString &folder, bool json)
    {
        const CheckReport report = checkContentFolder(folder);
        if (!report.folderReadable)
            return unreadable(folder);
        int errors = 0;
        // Severity decides the status: with 7 findings of which 2 are errors, the summary counts 2
        // errors and 5 hints and the status is kExitFindings. Hints alone leave it at kExitClean.
        for (const Finding &finding : report.findings) {
            errors += finding.severity() == Severity::Error;
            if (json) {
                const QByteArray line = findingJson(finding, m_language) + '\n';
                std::fwrite(line.constData(), 1, std::size_t(line.size()), m_output.out);
            } else {
                print(m_output.out, findingLine(finding, m_language));
            }
        }
        if (!json)
            print(m_output.out,
                text(Text::CheckSummary, m_language)
                    .arg(report.pages)
                    .arg(report.indexFiles)
                    .arg(errors)
                    .arg(report.findings.size() - errors));
        return errors > 0 ? kExitFindings : kExitClean;
    }

    // Writes the source pages, then builds the handbook from them through pack(). The folder and
    // its missing parents are made first, and the check for existing content comes before the
    // first source file is written, so a refusal without --force leaves present files as they
    // were.
    int makeNew(const QString &folder, bool force)
    {
        const QString root = contentRoot(folder);
        if (!QDir().mkpath(root)) {
            print(m_output.err,
                QStringLiteral("handbook-content: ")
                    + text(Text::CannotMake, m_language).arg(QDir::toNativeSeparators(folder)));
            return kExitUnusable;
        }
        if (!isReadableFolder(root))
            return unreadable(folder);
        if (!force && holdsContent(root)) {
            print(m_output.err,
                QStringLiteral("handbook-content: ")
                    + text(Text::HoldsContent, m_language).arg(QDir::toNativeSeparators(folder)));
            return kExitUnusable;
        }
        int written = 0;
        int errors = 0;
        for (const NewSourceFile &file : newHandbookSources()) {
            const FolderWrite write = writeBelowFolder(root, file.path, file.bytes);
            if (write.outcome == FolderWrite::Outcome::Written) {
                ++written;
                continue;
            }
            // One file that cannot be written does not stop the others; it is reported and
            // remembered for the exit status.
            ++errors;
            const Message message = write.outcome == FolderWrite::Outcome::NotReplaced
                ? Message::FileNotReplaced
                : write.outcome == FolderWrite::Outcome::ThroughLink ? Message::FileLinkOnTheWay
                                                                     : Message::FileNotWritten;
            say({ message, file.path, { write.detail } });
        }
        tell(text(Text::SourcesWritten, m_language).arg(written));
        const int packed = pack(root);
        // A source file that failed must show in the status even when packing went well: errors
        // with a clean pack give kExitFindings. Otherwise the status of pack() stands, so
        // kExitUnusable is not lowered.
        return errors > 0 && packed == kExitClean ? kExitFindings : packed;
    }

    // Reports each file through the callback, then the findings of the whole run, then rebuilds
    // the index files. A missing source folder ends the command before the index files are
    // touched.
    int pack(const QString &folder)
    {
        const PackReport report = packSources(folder, [this](const PackedFile &file) {
            // Away from a terminal only files with findings or a failed write get a line, which
            // keeps logs short.
            if (m_output.terminal || !file.findings.isEmpty() || !file.written) {
                QString line = file.target + QStringLiteral(": ");
                if (!file.written)
                    line += text(Text::NotWritten, m_language);
                else if (file.kind == PackedFile::Kind::Archive)
                    line += text(Text::Packed, m_language).arg(file.parts);
                else if (file.kind == PackedFile::Kind::Copy)
                    line += text(Text::Copied, m_language);
                else
                    line += text(Text::Written, m_language);
                tell(visibleText(line));
            }
            for (const Finding &finding : file.findings)
                say(finding);
        });
        if (report.folder == PackReport::Folder::Unreadable)
            return unreadable(folder);
        if (report.folder == PackReport::Folder::NoSources) {
            print(m_output.err,
                QStringLiteral("handbook-content: ")
                    + text(Text::NoSources, m_language).arg(QDir::toNativeSeparators(folder)));
            return kExitUnusable;
        }
        for (const Finding &finding : report.findings)
            say(finding);
        tell(text(Text::PackSummary, m_language)
                 .arg(report.written)
                 .arg(report.failed)
                 .arg(report.copied)
                 .arg(report.errors));
        // The index files say what the pages hold: built from the pages just written, they
        // replace the ones before.
        const int indexed = index(folder, true);
        // The higher status wins: a failed page with a clean index run gives 1, and an index run
        // that ends in 2 stays 2.
        return report.errors > 0 || report.failed > 0 ? std::max(indexed, kExitFindings) : indexed;
    }

    // Without `force`, index files that exist may be kept, which counts as neither written nor
    // failed. Also the last step of pack(), which passes true.
    int index(const QString &folder, bool force)
    {
        const IndexRunReport report = buildIndexFiles(folder, force, [this](const IndexFileResult &result) {
            using Outcome = IndexFileResult::Outcome;
            // Dropped characters are worth a line even when the file was written, because the
            // index then lacks part of the page's text.
            const bool worthSaying = result.outcome == Outcome::Failed || result.dropped > 0;
            if (m_output.terminal || worthSaying) {
                // Numbers count from 0 inside and from 1 on screen, padded to two places: file 0
                // shows as "[ 1/". The path is filled in last, so a percent sign in it cannot be
                // taken for a placeholder.
                QString line = QStringLiteral("[%1/%2] %3: ")
                                   .arg(result.number + 1, 2)
                                   .arg(kIndexFileCount)
                                   .arg(result.indexPath);
                line += text(result.outcome == Outcome::Written ? Text::Written
                        : result.outcome == Outcome::Kept       ? Text::Kept
                                                                : Text::NotWritten,
                    m_language);
                if (result.dropped > 0)
                    line += QStringLiteral("; ") + text(Text::Dropped, m_language).arg(result.dropped);
                tell(line);
            }
            for (const Finding &finding : result.findings)
                say(finding);
        });
        if (!report.folderReadable)
            return unreadable(folder);
        tell(text(Text::IndexSummary, m_language)
                 .arg(report.written)
                 .arg(report.kept)
                 .arg(report.failed)
                 .arg(report.dropped));
        // Only files that failed change the status; dropped characters and findings are reported
        // but leave it clean.
        return report.failed > 0 ? kExitFindings : kExitClean;
    }

    // References to the caller's objects, so a Tool must not outlive the call that made it.
    const QStringList &m_arguments;
    const ToolOutput &m_output;
    QCommandLineParser m_parser;
    Language m_language = Language::Russian;
    bool m_json = false;
};

} // namespace

// The temporary Tool lives until run() has returned, which keeps its references valid, and each
// call starts with a fresh parser and default settings.
int runContentTool(const QStringList &arguments, const ToolOutput &output)
{
    return Tool(arguments, output).run();
}

} // namespace handbook
