#pragma once

#include <QString>

namespace handbook {

// A page of a printed set: its file and the name the reader knows it by.
struct PrintedTopic
{
    QString path;
    QString title;
};

} // namespace handbook
