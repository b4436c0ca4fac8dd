#pragma once

#include "archive/archive_store.h"

#include <QObject>

class QWebEngineProfile;

namespace handbook {

class PageSchemeHandler;

// Serves the handbook's pages to the views of one web profile: the store of the archives the
// views were asked to show and the scheme handler that answers from it. There is one per
// profile, owned by the profile, so its cache lives exactly as long as the pages it serves.
class PageServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageServer)
public:
    // The profile's server, made (and the scheme installed) the first time it is asked for.
    static PageServer &of(QWebEngineProfile *profile);
    ~PageServer() override;

    ArchiveStore &store() { return m_store; }

    // The URL at which a view shows the file at a local path: an archive through the page
    // scheme, any other file of the handbook's folders under the scheme's files host, a folder
    // or a missing file as a file URL. A path that leads out of the working folder (leadsOut)
    // gets the viewer's page saying it is not in the handbook's folders.
    QUrl urlFor(const QString &localPath);
    // Whether the file at an absolute path lies, with every link on the way resolved, outside
    // the working folder (liesWithin); a path where nothing is, not even the folder that would
    // hold it, is a missing file and leads nowhere.
    static bool leadsOut(const QString &path);
    // The URL of a file that is no archive: plainFileUrl for an absolute, resolved path;
    // isPlainFileUrl for a URL of the files host.
    static QUrl plainFileUrl(const QString &path);
    static bool isPlainFileUrl(const QUrl &url);
    // The local file a URL of a view stands for, the reverse of urlFor; empty if none.
    QString localPathOf(const QUrl &url) const;
    // The address a reader can use elsewhere for a link of a view: the file's own path for a
    // link to a local file or a page of the handbook, the web address for a link to the web.
    QString readerAddressOf(const QUrl &url) const;
    // Whether a view at `url` shows the viewer's error page for its archive (a file that cannot
    // be read or is no archive) rather than the archive's own page.
    bool showsErrorPage(const QUrl &url);

    // While held, the profile's views ask the engine for no page: each keeps the last page it
    // was asked for and loads it once the hold ends.
    void holdLoading(bool held);
    bool loadingHeld() const { return m_held; }

Q_SIGNALS:
    void loadingResumed();

private:
    explicit PageServer(QWebEngineProfile *profile);

    ArchiveStore m_store;
    PageSchemeHandler *m_handler = nullptr;
    bool m_held = false;
};

} // namespace handbook
