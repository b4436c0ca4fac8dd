/*
 * Turns a finding, which is a message code with its details, into a kind, a severity and Russian
 * or English text. A constant table indexed by the code holds the kind and the texts, and a
 * compile-time check ties its order to the enumeration. A request for text picks the row, then the
 * language, then fills the numbered placeholders, with the system's reason as the last detail when
 * there is an error number. findingLine() and findingJson() build on these steps, one for a
 * terminal and one for scripts. Nothing here keeps state between calls, so their order is free.
 */
#include "content_tool/findings.h"

#include "core/system_reason.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace handbook {

namespace {

// What one language says about one message. The views point at string literals, which live as long
// as the program; a view of a temporary QString would dangle here.
struct Texts
{
    // May hold placeholders %1 to %9, filled from Finding::args by number and not by position:
    // TooManyReferences names %2 before %1. Both languages share one list of arguments, so a
    // number has to mean the same detail in each.
    QStringView problem;
    // Handed out by fixText() as it stands, so a placeholder written here would reach the reader
    // as a literal "%1".
    QStringView fix;
};

// Ties a message to its kind and its texts. The table is filled by position, so the order of these
// members matters: swapping the two Texts would still compile and would show each reader the other
// language.
struct MessageRow
{
    Message message;
    FindingKind kind;
    Texts russian;
    Texts english;
};

// Shared by the rows for missing pages other than teoria/INDEX.HTML. "Under this name" refers to
// the path that findingLine() prints before the text, so the fix needs no argument of its own.
constexpr QStringView kSaveTopicRu = u"сохраните тему как HTML (в LibreOffice Writer: «Сохранить как», тип "
                                     u"«Документ HTML») в папку source под "
                                     u"этим именем с расширением .html и выполните «handbook-content pack»";
constexpr QStringView kSaveTopicEn = u"save the topic as HTML (in LibreOffice Writer: Save As, type HTML "
                                     u"Document) into the source folder under "
                                     u"this name with the extension .html and run “handbook-content pack”";
constexpr QStringView kSaveAgainRu
    = u"соберите страницу заново из её HTML в папке source командой «handbook-content pack» или сохраните "
      u"исходный документ заново как «веб-страницу в одном файле» (.mht)";
constexpr QStringView kSaveAgainEn
    = u"build the page again from its HTML in the source folder with “handbook-content pack”, or save the "
      u"source document again as a single-file web page (.mht)";
constexpr QStringView kPutInSourceRu
    = u"положите файл в папку source (рядом со страницей или ниже) и сошлитесь на него оттуда";
constexpr QStringView kPutInSourceEn
    = u"put the file into the source folder (beside the page or below it) and refer to it there";

// One row per message, in the order of the enumeration.
constexpr MessageRow kMessages[] = {
    { Message::MissingStartPage, FindingKind::MissingFile,
        { u"нет стартовой страницы: главное окно открывает её при запуске",
            u"сохраните начальную страницу справочника как teoria/INDEX.HTML" },
        { u"the start page is missing: the main window opens it at start-up",
            u"save the handbook's start page as teoria/INDEX.HTML" } },
    { Message::MissingTopicPage, FindingKind::MissingFile,
        { u"нет страницы темы «%1»: её открывает оглавление", kSaveTopicRu },
        { u"the page of the topic “%1” is missing: the contents open it", kSaveTopicEn } },
    { Message::MissingSearchPage, FindingKind::MissingFile,
        { u"нет страницы, которую открывает результат поиска по файлу poisk/%1.txt", kSaveTopicRu },
        { u"the page that a search hit in poisk/%1.txt opens is missing", kSaveTopicEn } },
    { Message::MissingReferencePage, FindingKind::MissingFile,
        { u"нет справочной страницы: её открывает кнопка «Справка» панели инструментов", kSaveTopicRu },
        { u"the reference page is missing: the toolbar's reference button opens it", kSaveTopicEn } },
    { Message::MissingIndexFile, FindingKind::MissingFile,
        { u"нет индексного файла: поиск остановится на нём с ошибкой",
            u"создайте индексные файлы командой «handbook-content index»" },
        { u"the search index file is missing: every search stops at it with an error",
            u"build the index files with “handbook-content index”" } },
    { Message::MissingHelpStartPage, FindingKind::MissingFile,
        { u"нет начальной страницы справки: окно справки открывает её при запуске", kSaveTopicRu },
        { u"the help start page is missing: the help window opens it at start-up", kSaveTopicEn } },
    { Message::MissingHelpPage, FindingKind::MissingFile,
        { u"нет страницы справки «%1»: её открывает оглавление справки", kSaveTopicRu },
        { u"the help page “%1” is missing: the help contents open it", kSaveTopicEn } },
    { Message::IsFolder, FindingKind::Unreadable,
        { u"это папка, а не файл", u"уберите папку и положите на её место файл" },
        { u"this is a folder, not a file", u"put the file in the folder's place" } },
    { Message::NotRegularFile, FindingKind::Unreadable,
        { u"это не обычный файл (канал, устройство или сокет)", u"замените его обычным файлом" },
        { u"this is not a regular file (a pipe, a device or a socket)", u"replace it with a regular file" } },
    { Message::TooLarge, FindingKind::Unreadable,
        { u"файл слишком велик (%1 МБ): просмотр его не откроет",
            u"разделите тему на несколько страниц или уменьшите рисунки" },
        { u"the file is too large (%1 MB): the viewer does not open it",
            u"split the topic into several pages or make its pictures smaller" } },
    { Message::CannotRead, FindingKind::Unreadable,
        { u"файл не читается: %1", u"проверьте права доступа к файлу" },
        { u"the file cannot be read: %1", u"check the file's permissions" } },
    { Message::LeadsOut, FindingKind::LeadsOut,
        { u"ведёт по ссылке за пределы папки справочника (в %1): программа и эта команда не читают "
          u"файлы вне её",
            u"положите на место ссылки сами файлы: копия справочника унесёт ссылку без них" },
        { u"leads out of the content folder through a link (to %1): neither the program nor this command "
          u"reads files outside it",
            u"put the files themselves in the link's place: a copy of the handbook would carry the link "
            u"without them" } },
    { Message::IndexTooLarge, FindingKind::Unreadable,
        { u"индексный файл слишком велик (%1 МБ): поиск читает файлы не больше %2 МБ и остановится на нём с "
          u"ошибкой",
            u"создайте индексные файлы заново командой «handbook-content index --force»" },
        { u"the index file is too large (%1 MB): the search reads files of at most %2 MB and stops at this "
          u"one with an error",
            u"build the index files again with “handbook-content index --force”" } },
    { Message::EmptyPage, FindingKind::NotAnArchive, { u"файл пуст", kSaveAgainRu },
        { u"the file is empty", kSaveAgainEn } },
    { Message::NotAnArchive, FindingKind::NotAnArchive,
        { u"файл не читается как веб-архив (MHTML)", kSaveAgainRu },
        { u"the file does not parse as a web archive (MHTML)", kSaveAgainEn } },
    { Message::ManyParts, FindingKind::Unreadable,
        { u"в веб-архиве слишком много частей: просмотр его не откроет",
            u"разделите тему на несколько страниц" },
        { u"the web archive has too many parts: the viewer does not open it",
            u"split the topic into several pages" } },
    { Message::LongHeaders, FindingKind::Unreadable,
        { u"заголовки частей веб-архива слишком длинные: просмотр его не откроет", kSaveAgainRu },
        { u"the headers of the web archive's parts are too long: the viewer does not open it",
            kSaveAgainEn } },
    { Message::DeepNesting, FindingKind::Unreadable,
        { u"в веб-архиве слишком много вложенных частей: просмотр его не откроет", kSaveAgainRu },
        { u"the web archive nests too many parts: the viewer does not open it", kSaveAgainEn } },
    { Message::PageShownAsError, FindingKind::Unreadable,
        { u"просмотр покажет вместо страницы сообщение об ошибке («%1»)",
            u"разделите страницу на несколько или уменьшите в ней число рисунков и ссылок на них" },
        { u"the viewer shows an error message in place of the page (“%1”)",
            u"split the page into several or show fewer pictures in it" } },
    { Message::PartNotInArchive, FindingKind::MissingPart,
        { u"рисунок или стиль «%1» не входит в веб-архив: страница покажется без него",
            u"положите рисунок в папку source рядом с исходной страницей и соберите её заново командой "
            u"«handbook-content pack» (или сохраните страницу ещё раз как веб-страницу в одном файле)" },
        { u"the picture or style “%1” is not in the web archive: the page shows without it",
            u"put the picture into the source folder beside the source page and build it again with "
            u"“handbook-content pack” (or save the page again as a single-file web page)" } },
    { Message::PictureMissing, FindingKind::MissingPart,
        { u"рисунок или стиль «%1» не найден рядом со страницей",
            u"положите файл рядом со страницей под этим именем (регистр букв важен) или исправьте ссылку" },
        { u"the picture or style “%1” is not found beside the page",
            u"put the file beside the page under this name (letter case counts) or correct the "
            u"reference" } },
    { Message::BrokenLink, FindingKind::BrokenLink,
        { u"ссылка «%1» ведёт на файл, которого нет",
            u"исправьте ссылку в исходном документе или добавьте недостающий файл" },
        { u"the link “%1” leads to a file that does not exist",
            u"correct the link in the source document or add the missing file" } },
    { Message::EmptyTitle, FindingKind::EmptyTitle,
        { u"первая строка пуста, а это название страницы в списке результатов поиска",
            u"впишите в первую строку название темы" },
        { u"the first line is empty, yet it is the page's title in the search results",
            u"write the topic's title on the first line" } },
    { Message::Utf8Text, FindingKind::NotWindows1251,
        { u"текст в кодировке UTF-8, а не windows-1251: название покажется искажённым, и поиск ничего "
          u"в нём не найдёт",
            u"сохраните файл в кодировке windows-1251 («Кириллица (Windows)»)" },
        { u"the text is UTF-8, not windows-1251: its title shows garbled and no search finds anything "
          u"in it",
            u"save the file in the windows-1251 (Cyrillic Windows) encoding" } },
    { Message::ByteOrderMark, FindingKind::NotWindows1251,
        { u"файл начинается с метки порядка байтов (BOM): она станет частью названия",
            u"сохраните файл в кодировке windows-1251 без метки BOM" },
        { u"the file starts with a byte order mark: it would become part of the title",
            u"save the file in windows-1251 without a byte order mark" } },
    { Message::Utf16Text, FindingKind::NotWindows1251,
        { u"текст в кодировке UTF-16, а не windows-1251: поиск ничего в нём не найдёт",
            u"сохраните файл в кодировке windows-1251 («Кириллица (Windows)»)" },
        { u"the text is UTF-16, not windows-1251: no search finds anything in it",
            u"save the file in the windows-1251 (Cyrillic Windows) encoding" } },
    { Message::ControlBytes, FindingKind::NotWindows1251,
        { u"в файле есть байт 0x%1 (смещение %2), какого не бывает в тексте windows-1251: это не "
          u"текст или текст в другой кодировке (например, UTF-16)",
            u"сохраните файл как обычный текст в кодировке windows-1251" },
        { u"the file holds the byte 0x%1 (at offset %2), which windows-1251 text never has: it is no "
          u"text, or text in another encoding (UTF-16, say)",
            u"save the file as plain text in windows-1251" } },
    { Message::NoLowerCaseWord, FindingKind::NoLowerCaseWord,
        { u"после названия нет ни одного слова строчными русскими буквами, а в поле поиска набираются "
          u"только строчные: поиск этот файл не найдёт",
            u"запишите слова строчными буквами (поиск различает регистр) или пересоздайте файл "
            u"командой «handbook-content index --force»" },
        { u"after the title there is no word in lower-case Cyrillic letters, and the search field "
          u"takes only those: no search finds this file",
            u"write the words in lower case (the search is case-sensitive) or rebuild the file with "
            u"“handbook-content index --force”" } },
    { Message::TitleDiffers, FindingKind::TitleDiffers,
        { u"название «%1» отличается от заголовка страницы «%2»",
            u"если это не нарочно, впишите в первую строку заголовок страницы" },
        { u"the title “%1” differs from the page's title “%2”",
            u"unless that is meant, write the page's title on the first line" } },
    { Message::UntitledPage, FindingKind::UntitledPage,
        { u"у страницы нет ни заголовка <title>, ни заголовка раздела: первая строка индексного файла "
          u"останется пустой",
            u"дайте странице заголовок в исходном документе и сохраните её заново" },
        { u"the page has neither a <title> nor a heading: the index file's first line stays empty",
            u"give the page a title in the source document and save it again" } },
    { Message::NotReplaced, FindingKind::CannotWrite,
        { u"индексный файл не заменён: это ссылка или не обычный файл",
            u"удалите его и запустите команду снова" },
        { u"the index file was not replaced: it is a link or no regular file",
            u"remove it and run the command again" } },
    { Message::CannotWrite, FindingKind::CannotWrite,
        { u"индексный файл не записан: %1", u"проверьте права на запись в папку poisk и место на диске" },
        { u"the index file was not written: %1",
            u"check the write permissions of the poisk folder and the free "
            u"space" } },
    { Message::LinkOnTheWay, FindingKind::CannotWrite,
        { u"индексный файл не записан: папка «%1» — ссылка, а команда не пишет через ссылки, чтобы не "
          u"записать файл вне папки справочника",
            u"положите на место ссылки саму папку" },
        { u"the index file was not written: the folder “%1” is a link, and the command writes through no "
          u"link, lest it write outside the content folder",
            u"put the folder itself in the link's place" } },
    { Message::SourceLeadsOut, FindingKind::LeadsOut,
        { u"ссылка «%1» ведёт за пределы папки source: этот файл не читается и в справочник не попадёт",
            kPutInSourceRu },
        { u"the reference “%1” leads out of the source folder: the file is not read and does not reach the "
          u"handbook",
            kPutInSourceEn } },
    { Message::SourceThroughLink, FindingKind::LeadsOut,
        { u"ссылка «%1» ведёт через символическую ссылку: такие файлы не читаются, копия папки унесёт ссылку "
          u"без них",
            u"положите на место ссылки сам файл или папку" },
        { u"the reference “%1” goes through a symbolic link: such files are not read, and a copy of the "
          u"folder would carry the link without them",
            u"put the file or folder itself in the link's place" } },
    { Message::SourceMissing, FindingKind::MissingPart,
        { u"рисунок, стиль или рамка «%1» не найдены в папке source: страница покажется без них",
            u"положите файл под этим именем рядом со страницей или исправьте ссылку" },
        { u"the picture, style or frame “%1” is not in the source folder: the page shows without it",
            u"put the file beside the page under this name or correct the reference" } },
    { Message::SourceIsLink, FindingKind::LeadsOut,
        { u"это символическая ссылка: команда не читает через ссылки",
            u"положите на место ссылки сам файл или папку" },
        { u"this is a symbolic link: the command reads through no link",
            u"put the file or folder itself in the link's place" } },
    { Message::SourceTooLarge, FindingKind::Unreadable,
        { u"файл больше %1 МБ: в веб-архив он не берётся",
            u"уменьшите рисунок (или разделите страницу) и соберите справочник снова" },
        { u"the file is larger than %1 MB: it is not taken into a web archive",
            u"make the picture smaller (or split the page) and build again" } },
    { Message::ArchiveTooLarge, FindingKind::Unreadable,
        { u"веб-архив вышел бы больше %1 МБ: рисунки сверх этого в него не вошли",
            u"уменьшите рисунки или разделите тему на несколько страниц" },
        { u"the web archive would be larger than %1 MB: the pictures past that are left out",
            u"make the pictures smaller or split the topic into several pages" } },
    { Message::TooManyParts, FindingKind::MissingPart,
        { u"страница показывает больше %1 файлов (рисунков, стилей, рамок): остальные в веб-архив не вошли",
            u"разделите тему на несколько страниц" },
        { u"the page shows more than %1 files (pictures, styles, frames): the rest are left out",
            u"split the topic into several pages" } },
    { Message::SourceClash, FindingKind::CannotWrite,
        { u"из этой страницы и из «%1» получился бы один и тот же файл «%2»: собрана только первая",
            u"переименуйте одну из страниц" },
        { u"this page and “%1” would both become “%2”: only the first one is built",
            u"rename one of the pages" } },
    { Message::FileNotReplaced, FindingKind::CannotWrite,
        { u"файл не заменён: на его месте ссылка или не обычный файл",
            u"удалите его и запустите команду снова" },
        { u"the file was not replaced: a link or no regular file stands in its place",
            u"remove it and run the command again" } },
    { Message::FileLinkOnTheWay, FindingKind::CannotWrite,
        { u"файл не записан: папка «%1» — ссылка, а команда не пишет через ссылки, чтобы не записать файл "
          u"вне "
          u"папки справочника",
            u"положите на место ссылки саму папку" },
        { u"the file was not written: the folder “%1” is a link, and the command writes through no link, "
          u"lest "
          u"it write outside the content folder",
            u"put the folder itself in the link's place" } },
    { Message::FileNotWritten, FindingKind::CannotWrite,
        { u"файл не записан: %1", u"проверьте права на запись в папку справочника и место на диске" },
        { u"the file was not written: %1",
            u"check the write permissions of the content folder and the free space" } },
    { Message::FileTaken, FindingKind::CannotWrite,
        { u"файл не записан: это место исходных файлов (папка source) или страницы, которую собирает команда",
            u"переименуйте в папке source файл или папку, из которых он получился, или исправьте ссылку на "
            u"него" },
        { u"the file was not written: its place belongs to the sources (the source folder) or to a page the "
          u"command builds",
            u"rename, in the source folder, the file or folder it comes from, or correct the reference to "
            u"it" } },
    { Message::ArchiveNotShown, FindingKind::CannotWrite,
        { u"страница не собрана: программа показала бы вместо неё сообщение об ошибке («%1»)",
            u"разделите страницу на несколько или уменьшите в ней число рисунков и ссылок на них" },
        { u"the page was not built: the program would show an error message in its place (“%1”)",
            u"split the page into several or show fewer pictures in it" } },
    { Message::TooManyReferences, FindingKind::CannotWrite,
        { u"страница не собрана: в «%2» больше %1 ссылок", u"разделите страницу на несколько" },
        { u"the page was not built: “%2” holds more than %1 references", u"split the page into several" } },
    { Message::MoreFindings, FindingKind::MoreFindings,
        { u"и ещё %1 ошибок в ссылках этой страницы: они не перечислены",
            u"исправьте перечисленные и соберите снова" },
        { u"and %1 more errors in this page's references, not listed",
            u"fix those listed and build again" } },
};

// Proves at compile time that rowOf() may index the table by an enumerator's value. The
// enumerators have no explicit values and so count from 0, as the rows do.
constexpr bool rowsInOrder()
{
    for (std::size_t i = 0; i < std::size(kMessages); ++i) {
        // With the first two rows swapped, row 0 would hold MissingTopicPage, value 1, and the
        // check would fail at once. A row left out in the middle shows the same way, at the row
        // that moved into its place.
        if (static_cast<std::size_t>(kMessages[i].message) != i)
            return false;
    }
    // The loop alone would pass a table that stops early, since the rows present would still
    // match. This count takes MoreFindings for the last enumerator, so it has to stay last: a new
    // message goes before it, with its row at the same place.
    return std::size(kMessages) == static_cast<std::size_t>(Message::MoreFindings) + 1;
}
// A message added before MoreFindings without its row stops the build here, rather than shifting
// the texts of the messages after it at run time.
static_assert(rowsInOrder(), "one row per message, in the order of the enumeration");

// Looks the row up by position, with no search and no range check. The assertion above covers the
// enumerators; a number cast to Message must be checked before it gets here.
const MessageRow &rowOf(Message message)
{
    return kMessages[static_cast<int>(message)];
}

const Texts &textsOf(Message message, Language language)
{
    const MessageRow &row = rowOf(message);
    // Anything but English falls to Russian, so a third language needs its own branch here and its
    // own member in MessageRow; problemText() and findingLine() make the same two-way choice.
    return language == Language::English ? row.english : row.russian;
}

// Fills the placeholders from `args`, counting from 1. With the args "12" and "8", the
// IndexTooLarge text "(%1 MB): the search reads files of at most %2 MB" becomes "(12 MB): the
// search reads files of at most 8 MB". Chained QString::arg() calls would read inserted text
// again: a title "100%2" in TitleDiffers would have its "%2" replaced by the page's title.
QString withArgs(QStringView text, const QStringList &args)
{
    // One pass, so that a "%1" inside a detail (a title may hold anything) stays as it is.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The digit after the current character, or -1 at the end of the text, where there is no
        // next character to read. digitValue() also gives -1 for a non-digit, so both cases fail
        // the test below.
        const qsizetype arg = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
        // "%0" and a number past the list fail the range test, and the sign is copied like any
        // other character: with one argument, "%2" stays visible as "%2". Only one digit counts,
        // so "%12" is argument 1 followed by a "2".
        if (text.at(i) == u'%' && arg >= 1 && arg <= args.size()) {
            out += args.at(arg - 1);
            // Together with the loop's increment this moves past both the percent sign and its
            // digit. Without it, "%1" filled with "7" would come out as "71".
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

FindingKind Finding::kind() const
{
    return rowOf(message).kind;
}

Severity Finding::severity() const
{
    const FindingKind k = kind();
    // Two kinds are hints and the rest are errors, MoreFindings among them. A new kind counts as
    // an error until it is named here.
    return k == FindingKind::TitleDiffers || k == FindingKind::UntitledPage ? Severity::Hint
                                                                            : Severity::Error;
}

// Lets findings be kept in a QSet or as QHash keys, in step with the defaulted operator==.
// systemError is left out: findings that differ only in it get the same hash, and operator== still
// tells them apart.
size_t qHash(const Finding &finding, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(finding.message), finding.path,
        qHashRange(finding.args.cbegin(), finding.args.cend()));
}

// Gives the fixed identifiers that findingJson() writes as "kind". They do not depend on the
// language, and renaming one breaks scripts that match on it.
QString kindName(FindingKind kind)
{
    // There is no default label, so a compiler that checks switches over enumerations can warn
    // when a new kind has no name.
    switch (kind) {
    case FindingKind::MissingFile:
        return QStringLiteral("missing-file");
    case FindingKind::Unreadable:
        return QStringLiteral("unreadable");
    case FindingKind::LeadsOut:
        return QStringLiteral("leads-out");
    case FindingKind::NotAnArchive:
        return QStringLiteral("not-an-archive");
    case FindingKind::MissingPart:
        return QStringLiteral("missing-part");
    case FindingKind::BrokenLink:
        return QStringLiteral("broken-link");
    case FindingKind::EmptyTitle:
        return QStringLiteral("empty-title");
    case FindingKind::NotWindows1251:
        return QStringLiteral("not-windows-1251");
    case FindingKind::NoLowerCaseWord:
        return QStringLiteral("no-lower-case-word");
    case FindingKind::TitleDiffers:
        return QStringLiteral("title-differs");
    case FindingKind::UntitledPage:
        return QStringLiteral("untitled-page");
    case FindingKind::CannotWrite:
        return QStringLiteral("cannot-write");
    case FindingKind::MoreFindings:
        return QStringLiteral("more-findings");
    }
    // Reached only by a value that is no enumerator; the result is then a null string.
    return {};
}

// The reason for a system error is worded here, when the finding is read, and not when it is made,
// so one finding can be shown in either language.
QString problemText(const Finding &finding, Language language)
{
    // 0 means no system error, and asking for its reason would add a detail that the text does not
    // name. CannotRead comes this way when its reason is a ready text in `args`.
    if (finding.systemError == 0)
        return withArgs(textsOf(finding.message, language).problem, finding.args);
    // This choice has to agree with the one in textsOf(), or a sentence in one language would end
    // in the other.
    const QString reason = systemReason(finding.systemError,
        language == Language::English ? ReasonLanguage::English : ReasonLanguage::Russian);
    // The reason becomes the argument after the last one, in a copy of the list, since the finding
    // is const. CannotRead with empty `args` finds it at %1; with one detail already there it
    // would be %2. A message whose text expects the reason at %1 must therefore come with empty
    // `args`.
    return withArgs(textsOf(finding.message, language).problem, QStringList(finding.args) << reason);
}

QString fixText(const Finding &finding, Language language)
{
    return textsOf(finding.message, language).fix.toString();
}

// Checks each UTF-16 unit by itself. Surrogates lie at 0xD800 and above, outside both control
// ranges, so a character written as a pair passes through whole. A second pass changes nothing,
// because a backslash is not escaped.
QString visibleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // The first range is C0; the second takes DEL, 0x7F, with C1, 0x80 to 0x9F. C1 matters
        // because 0x9B alone can open a control sequence on a terminal, with no ESC before it. The
        // no-break space, 0xA0, is the first code past the range and is kept.
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        // Two hex digits, padded with a zero, are enough, as the largest code escaped is 0x9F. A
        // line feed, 10, becomes "\x0a" and ESC, 27, becomes "\x1b".
        if (control && code != u'\t')
            out += QStringLiteral("\\x%1").arg(int(code), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QString findingLine(const Finding &finding, Language language)
{
    QString line = finding.path + QStringLiteral(": ");
    // Only hints are marked; a line with no mark is an error. The mark follows the language of the
    // texts, whereas findingJson() writes fixed words.
    if (finding.severity() == Severity::Hint)
        line += language == Language::English ? QStringLiteral("hint: ") : QStringLiteral("замечание: ");
    // Escaping comes last, over the whole line, so it covers the path and the details as well as
    // the table's texts. A file name that holds a line feed thus cannot split the finding in two.
    return visibleText(
        line + problemText(finding, language) + QStringLiteral(" — ") + fixText(finding, language));
}

// The path, kind and severity are the same in either language, while the message and fix follow
// `language`, so a script should match on the first three.
QByteArray findingJson(const Finding &finding, Language language)
{
    // The values go in without visibleText(): JSON has its own escapes for characters below 0x20,
    // so a script reads names back unchanged, and a line end inside a path still does not break
    // the line.
    const QJsonObject object {
        { QStringLiteral("path"), finding.path },
        { QStringLiteral("kind"), kindName(finding.kind()) },
        { QStringLiteral("severity"),
            finding.severity() == Severity::Hint ? QStringLiteral("hint") : QStringLiteral("error") },
        { QStringLiteral("message"), problemText(finding, language) },
        { QStringLiteral("fix"), fixText(finding, language) },
    };
    // Compact output has no line end after the object, so whoever prints several has to put one
    // between them. The bytes are UTF-8.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace handbook
