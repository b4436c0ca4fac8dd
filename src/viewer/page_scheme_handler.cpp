#include "viewer/page_scheme_handler.h"

#include "archive/archive_loader.h"
#include "archive/archive_store.h"
#include "archive/scheme_names.h"
#include "archive/served_archive.h"
#include "core/content_file.h"
#include "viewer/page_request_guard.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QtConcurrent>

namespace handbook {

namespace {

using ArchivePtr = std::shared_ptr<const ServedArchive>;

const QString kNotInHandbook = QStringLiteral("Такой страницы нет в папках справочника.");

void reply(QWebEngineUrlRequestJob *job, const ServedPart &part)
{
    auto *buffer = new QBuffer(job);
    buffer->setData(part.body);
    job->reply(part.contentType, buffer);
}

} // namespace

PageSchemeHandler::PageSchemeHandler(ArchiveStore &store, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_store(store)
{
    // Two archives unpack at once at most: the pages open one at a time, and a huge archive
    // must not hold up the next small one.
    m_pool.setMaxThreadCount(2);
}

PageSchemeHandler::~PageSchemeHandler()
{
    m_stop.request_stop();
    // The engine may outlive this handler for a moment; no request waits on an answer that
    // can no longer come.
    for (const auto &jobs : std::as_const(m_waiting)) {
        for (const QPointer<QWebEngineUrlRequestJob> &job : jobs) {
            if (job)
                job->fail(QWebEngineUrlRequestJob::RequestAborted);
        }
    }
    m_waiting.clear();
    // The tasks hold nothing of this handler: the watchers, children of it, go with it, and
    // the tasks end at their next check of the stop.
    m_pool.waitForDone();
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestUrl().host() == filesHost())
        answerFile(job);
    else
        answer(job);
}

void PageSchemeHandler::answerFile(QWebEngineUrlRequestJob *job)
{
    // Read from the descriptor this handler opened, checked there: regular, bounded, and within
    // the folder the request guard named for the request (the page's own folder, or the working
    // folder for a page opened in the main frame); a name swapped meanwhile for a link that
    // leads elsewhere or for a FIFO gives the viewer's own page saying why (no picture, for a
    // picture). A request the guard did not see names no folder and gets nothing. The plain
    // pages of a handbook are small: read at once.
    const QString path = job->requestUrl().path(QUrl::FullyDecoded);
    const QString name = QFileInfo(path).fileName();
    const QString folder = PageRequestGuard::readWithin(job->requestHeaders());
    if (folder.isEmpty()) {
        reply(job, *ServedArchive::failure(name, kNotInHandbook)->part(QStringLiteral("/")));
        return;
    }
    const ContentFileBytes file = readContentFileWithin(path, folder, kMaxPlainFile);
    if (!file.ok()) {
        reply(job, *ServedArchive::failure(name, file.error())->part(QStringLiteral("/")));
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(file.bytes);
    job->reply(
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1(), buffer);
}

void PageSchemeHandler::answer(QWebEngineUrlRequestJob *job)
{
    ArchiveStore &store = m_store;
    const PageTarget target = store.resolve(job->requestUrl());
    using Kind = PageTarget::Kind;
    switch (target.kind) {
    case Kind::None:
        // Only a navigation of a page's own gets here: the profile's request guard refuses
        // every other request that names no part of the page's archive.
        reply(job,
            *ServedArchive::failure(target.path.section(u'/', -1), kNotInHandbook)
                 ->part(QStringLiteral("/")));
        return;
    case Kind::LocalFile:
        // A file that is no archive opens only as a navigation, through the page, never as
        // bytes handed to a page's request.
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    case Kind::Archive:
        job->redirect(store.urlFor(target.localPath));
        return;
    case Kind::Web:
        // The web is never shown in a viewer: the page opens a clicked link to it in the
        // desktop's browser; a frame or a script gets nothing.
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    case Kind::Unknown:
    case Kind::Root:
    case Kind::Part:
        break;
    }

    const ArchivePtr archive = store.cached(target.key);
    if (!archive) {
        const bool first = !m_waiting.contains(target.key);
        m_waiting[target.key].append(job);
        if (first)
            unpack(target.key);
        return;
    }
    if (target.kind == Kind::Unknown) {
        // Unpacked meanwhile: now the path can be told apart.
        const Kind now = store.resolve(job->requestUrl()).kind;
        if (now != Kind::Unknown && now != Kind::None)
            answer(job);
        else
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString &mainPath = archive->layout()->mainPath;
    if (target.kind == Kind::Root && mainPath != u"/") {
        job->redirect(QUrl(urlBelow(ArchiveStore::prefix(target.key), mainPath)));
        return;
    }
    if (const ServedPart *part = archive->part(target.path))
        reply(job, *part);
    else
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

void PageSchemeHandler::unpack(const QString &key)
{
    ArchiveStore &store = m_store;
    const QString path = store.pathOf(key);
    const QString prefix = ArchiveStore::prefix(key);
    // Taken before reading: a file that changes while it is read is read again next time.
    const FileStamp stamp = FileStamp::of(path);

    auto *watcher = new QFutureWatcher<ArchivePtr>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, stamp] {
        watcher->deleteLater();
        m_store.insert(key, watcher->result(), stamp);
        unpacked(key);
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, &loadServedArchive, path, prefix, m_stop.get_token()));
}

void PageSchemeHandler::unpacked(const QString &key)
{
    const QList<QPointer<QWebEngineUrlRequestJob>> jobs = m_waiting.take(key);
    const bool ready = m_store.cached(key) != nullptr;
    for (const QPointer<QWebEngineUrlRequestJob> &job : jobs) {
        if (!job)
            continue; // the page gave up on it
        if (ready)
            answer(job);
        else
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
}

} // namespace handbook
