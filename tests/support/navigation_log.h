#pragma once

// The paths a viewer was told to open, in order, recorded as each Navigate call reaches the
// engine (not when loading ends), so a test can tell that a click opened nothing.

#include "viewer/page_viewer.h"

#include <QStringList>

class NavigationLog
{
public:
    explicit NavigationLog(handbook::PageViewer &viewer)
        : m_connection(QObject::connect(
            &viewer, &handbook::PageViewer::opening, [this](const QString &path) { m_paths << path; }))
    { }
    ~NavigationLog() { QObject::disconnect(m_connection); }
    Q_DISABLE_COPY_MOVE(NavigationLog)

    qsizetype size() const { return m_paths.size(); }
    const QString &at(qsizetype i) const { return m_paths.at(i); }
    const QString &last() const { return m_paths.last(); }
    void clear() { m_paths.clear(); }

private:
    QMetaObject::Connection m_connection;
    QStringList m_paths;
};
