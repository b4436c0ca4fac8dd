#pragma once

#include "content_tool/findings.h"

#include <QList>
#include <QString>

namespace handbook {

// A content file the program asks for, and what asks for it.
struct ProgramFile
{
    enum class Role { StartPage, TopicPage, SearchPage, ReferencePage, IndexFile, HelpStartPage, HelpPage };
    Role role;
    QString literal; // relative to the working directory, as the program forms it ("\teoria\1.mht")
    QString label; // the topic's text in its contents; empty for files no contents name
    int indexNumber = -1; // n for index file n and for the page it describes

    bool isPage() const { return role != Role::IndexFile; }
    // What the check says when the file is not there.
    Finding missing(const QString &displayPath) const;
};

// Every file the program asks for, from the program's own tables: the start page, the topic
// pages of the contents and of the search, the reference page, the index files, the help pages.
// Pages come before index files; each file once.
QList<ProgramFile> programFiles();

} // namespace handbook
