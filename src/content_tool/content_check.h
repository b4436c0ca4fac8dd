#pragma once

#include "content_tool/findings.h"

#include <QList>
#include <QString>

#include <functional>

namespace handbook {

struct CheckReport
{
    bool folderReadable = false; // false: nothing was checked
    int pages = 0; // pages read, linked ones included
    int indexFiles = 0;
    QList<Finding> findings; // in the order of the files, each file's in the order found

    bool hasErrors() const;
};

// The working-directory root a folder stands for: absolute, without a trailing separator.
QString contentRoot(const QString &folder);
// Whether a folder can be read as a content folder at all.
bool isReadableFolder(const QString &root);

// Reads a content folder the way the program does and reports what would go wrong: every file
// the program asks for (programFiles()), then every page inside the folder that their links
// open. A folder that cannot be read gives folderReadable == false.
CheckReport checkContentFolder(const QString &folder);

} // namespace handbook
