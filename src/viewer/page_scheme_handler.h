#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QThreadPool>
#include <QWebEngineUrlSchemeHandler>

#include <memory>
#include <stop_token>

class QWebEngineUrlRequestJob;

namespace handbook {

class ArchiveStore;
class ServedArchive;

// Answers the page scheme: the parts of the archives in its profile's store, unpacked off the GUI
// thread; links to other archives as redirects; and, under its files host, the plain local files
// of the working folder, read from a descriptor of its own within the folder the profile's
// request guard named for the request. Destroying it stops the unpacking under way and fails the
// requests still waiting; it returns once the pool's threads have noticed the stop.
class PageSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageSchemeHandler)
public:
    PageSchemeHandler(ArchiveStore &store, QObject *parent);
    ~PageSchemeHandler() override;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // Larger plain local files are not served.
    static constexpr qint64 kMaxPlainFile = 64LL * 1024 * 1024;

private:
    void answer(QWebEngineUrlRequestJob *job);
    void answerFile(QWebEngineUrlRequestJob *job);
    void unpack(const QString &key);
    void unpacked(const QString &key);

    ArchiveStore &m_store;
    std::stop_source m_stop;
    QThreadPool m_pool;
    // Requests waiting for their archive to be unpacked, by key.
    QHash<QString, QList<QPointer<QWebEngineUrlRequestJob>>> m_waiting;
};

} // namespace handbook
