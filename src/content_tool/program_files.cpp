/*
 * Builds the list of content files from the contents tables and the search's index numbering, and
 * turns an entry whose file is absent into a finding. programFiles() gives each entry a role;
 * ProgramFile::missing() picks the message from that role and adds the topic label or the index
 * number where the message takes one. The order of filling matters, because the pass over the
 * contents looks up entries that the search pass has already added.
 */
#include "content_tool/program_files.h"

#include "contents/contents_table.h"
#include "core/content_files.h"
#include "search/word_search.h"

namespace handbook {

namespace {

using Role = ProgramFile::Role;

// The text of the node at a position of a contents tree, as the reader sees it.
QString nodeText(std::span<const ContentsNode> nodes, int position)
{
    // A negative position is ruled out before the cast, which would turn it into a huge index. A
    // position outside the tree gives an empty label, and trimmed() drops the trailing spaces some
    // node texts carry.
    return position >= 0 && std::size_t(position) < nodes.size() ? nodes[position].text.toString().trimmed()
                                                                 : QString();
}

} // namespace

Finding ProgramFile::missing(const QString &displayPath) const
{
    switch (role) {
    case Role::StartPage:
        return { Message::MissingStartPage, displayPath, {} };
    case Role::TopicPage:
        return { Message::MissingTopicPage, displayPath, { label } };
    case Role::SearchPage:
        return { Message::MissingSearchPage, displayPath, { QString::number(indexNumber) } };
    case Role::ReferencePage:
        return { Message::MissingReferencePage, displayPath, {} };
    case Role::IndexFile:
        return { Message::MissingIndexFile, displayPath, {} };
    case Role::HelpStartPage:
        return { Message::MissingHelpStartPage, displayPath, {} };
    case Role::HelpPage:
        return { Message::MissingHelpPage, displayPath, { label } };
    }
    // Reached only when role holds a value outside the enumeration, since each enumerator returns
    // above.
    return {};
}

QList<ProgramFile> programFiles()
{
    QList<ProgramFile> files { { Role::StartPage, kStartPage.toString(), {} } };

    // The pages search hits open, then those the contents open, each page once: a page both
    // open is named by its topic.
    for (int n = 0; n < kIndexFileCount; ++n)
        files.append({ Role::SearchPage, indexedPageLiteral(n), {}, n });
    for (const PageMapEntry &entry : pageMap()) {
        const QString label = nodeText(contentsNodes(), entry.position);
        auto known = std::find_if(files.begin(), files.end(),
            [&entry](const ProgramFile &file) { return file.literal == entry.page; });
        if (known != files.end()) {
            // Only role and label change: the entry keeps its place in the list and its
            // indexNumber.
            known->role = Role::TopicPage;
            known->label = label;
        } else {
            files.append({ Role::TopicPage, entry.page.toString(), label });
        }
    }
    files.append({ Role::ReferencePage, kReferencePage.toString(), {} });
    files.append({ Role::HelpStartPage, kHelpStartPage.toString(), {} });
    for (const PageMapEntry &entry : helpPageMap())
        files.append(
            { Role::HelpPage, entry.page.toString(), nodeText(helpContentsNodes(), entry.position) });
    for (int n = 0; n < kIndexFileCount; ++n)
        files.append({ Role::IndexFile, indexFileLiteral(n), {}, n });
    return files;
}

} // namespace handbook
