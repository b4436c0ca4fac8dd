/*
 * Generates the starter sources of a handbook in memory, from the program's own tables of files
 * and contents; nothing is written to disk here. The list of program files sets the order, and the
 * role of each entry decides whether a page is composed, the help files are taken over, or nothing
 * is added. The start page's links and the generated paths come from separate tables but form
 * names alike, four characters cut and ".html" added, and must go on doing so for the links to
 * work. The test for existing content stands apart from this.
 */
#include "content_tool/new_handbook.h"

#include "content_tool/help_sources.h"
#include "content_tool/program_files.h"
#include "contents/contents_table.h"

#include <QDir>
#include <QHash>

namespace handbook {

namespace {

using Role = ProgramFile::Role;

// Shared by the links and the titles of the pages they lead to, so that both read the same.
const QString kIntroTitle = QStringLiteral("Введение");
const QString kReferenceTitle = QStringLiteral("Справочная таблица");

// "\teoria\7.mht" -> "source/teoria/7.html"
QString sourceOf(const QString &literal)
{
    // Relies on a leading backslash and a four-character suffix such as ".mht"; neither is
    // checked.
    QString path = literal.mid(1).replace(u'\\', u'/');
    path.chop(4);
    return QStringLiteral("source/") + path + QStringLiteral(".html");
}

// Escapes the title itself but puts the body in as it is, so callers escape what they build into
// the body. The bytes must stay UTF-8, as the meta tag declares.
QByteArray page(const QString &title, const QString &body)
{
    const QString escaped = title.toHtmlEscaped();
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + escaped + QStringLiteral("</title>\n</head>\n<body>\n") + body
        + QStringLiteral("</body>\n</html>\n"))
        .toUtf8();
}

QByteArray topicPage(const QString &title, bool reference)
{
    // For the body only. page() gets the raw title, since it escapes too: an "&" escaped twice
    // would show as "&amp;" in the title.
    const QString escaped = title.toHtmlEscaped();
    QString body = QStringLiteral("<p><a href=\"INDEX.HTML\">Оглавление</a>");
    if (!reference)
        body += QStringLiteral(" | <a href=\"00.html\">") + kReferenceTitle + QStringLiteral("</a>");
    body += QStringLiteral("</p>\n<h1>") + escaped + QStringLiteral("</h1>\n<p>Напишите здесь текст темы «")
        + escaped
        + QStringLiteral(
            "»: откройте этот файл в LibreOffice Writer или в редакторе HTML, замените этот абзац "
            "своим текстом и рисунками, сохраните как HTML под тем же именем и соберите "
            "справочник командой handbook-content pack.</p>\n");
    return page(title, body);
}

// The contents as nested lists: a chapter's list inside its item, each topic a link to its page.
QByteArray startPage()
{
    QHash<int, QString> pages; // tree position -> page file name
    for (const PageMapEntry &entry : pageMap()) {
        // Only the file name is kept, as the links are relative to the start page's folder:
        // "\teoria\7.mht" gives "7.html".
        QString name = entry.page.toString().section(u'\\', -1);
        name.chop(4);
        pages.insert(entry.position, name + QStringLiteral(".html"));
    }
    const std::span<const ContentsNode> nodes = contentsNodes();
    QString body = QStringLiteral("<h1>Электронный справочник</h1>\n<p>Это стартовая страница справочника: "
                                  "напишите здесь, о чём он и для кого.</p>\n<p><a href=\"0.html\">")
        + kIntroTitle + QStringLiteral("</a> | <a href=\"00.html\">") + kReferenceTitle
        + QStringLiteral("</a></p>\n");
    // The level of the innermost open list, -1 while none is open, so level + 1 lists are open at
    // a time.
    int level = -1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ContentsNode &node = nodes[i];
        // One list is opened or closed for each level of difference, which keeps the tags paired
        // even when a level is skipped. Levels 0, 1, 1, 0 open two lists, leave them, then close
        // one.
        if (node.level > level) {
            for (; level < node.level; ++level)
                body += QStringLiteral("<ul>\n");
        } else {
            for (; level > node.level; --level)
                body += QStringLiteral("</ul>\n");
        }
        const QString text = node.text.toString().trimmed().toHtmlEscaped();
        // Keys are indexes into the contents nodes. A node without a page, such as a chapter
        // heading, becomes bold text instead of a link.
        const auto target = pages.constFind(int(i));
        if (target != pages.constEnd())
            body += QStringLiteral("<li><a href=\"") + *target + QStringLiteral("\">") + text
                + QStringLiteral("</a></li>\n");
        else
            body += QStringLiteral("<li><b>") + text + QStringLiteral("</b></li>\n");
    }
    // Closes whatever the last node left open; with no nodes the level is still -1 and nothing is
    // written.
    for (; level >= 0; --level)
        body += QStringLiteral("</ul>\n");
    return page(QStringLiteral("Электронный справочник"), body);
}

} // namespace

QList<NewSourceFile> newHandbookSources()
{
    QList<NewSourceFile> files;
    bool helpDone = false;
    for (const ProgramFile &file : programFiles()) {
        switch (file.role) {
        case Role::StartPage:
            // Spelled as the link in topicPage() spells it, which matters where file names are
            // case-sensitive.
            files.append({ QStringLiteral("source/teoria/INDEX.HTML"), startPage() });
            break;
        case Role::TopicPage:
        case Role::SearchPage: {
            // The label wins; without one, index number 0 gives the introduction's title and 5
            // gives "Тема 5".
            const QString title = !file.label.isEmpty() ? file.label
                : file.indexNumber == 0                 ? kIntroTitle
                                                        : QStringLiteral("Тема %1").arg(file.indexNumber);
            files.append({ sourceOf(file.literal), topicPage(title, false) });
            break;
        }
        case Role::ReferencePage:
            files.append({ sourceOf(file.literal), topicPage(kReferenceTitle, true) });
            break;
        case Role::HelpStartPage:
        case Role::HelpPage:
            // The first help entry brings in the whole help set, so later ones must add nothing or
            // its files would be listed again.
            if (!helpDone) {
                for (const SourceFile &help : helpSourceFiles())
                    files.append(
                        { QStringLiteral("source/") + help.path.toString(), help.bytes.toByteArray() });
                helpDone = true;
            }
            break;
        // Named without a default label, so a compiler can warn when a new role is not handled.
        case Role::IndexFile:
            break;
        }
    }
    return files;
}

bool holdsContent(const QString &root)
{
    // Hidden and system entries count too. A folder that does not exist lists nothing and so holds
    // no content.
    const QStringList names
        = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        for (const QStringView content : { u"teoria", u"poisk", u"Spravka", u"source" }) {
            // Whole names are compared here rather than looked up on disk, so "SOURCE" is found on
            // a case-sensitive file system too, while "source2" is not a match. A plain file of
            // such a name counts as well.
            if (name.compare(content, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace handbook
