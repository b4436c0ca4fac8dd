#pragma once

#include <QByteArray>
#include <QMap>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace handbook {

class ArchiveStore;

// Keeps each handbook page to what it is. All archives share one origin, so the engine alone
// would let a page's script read any archive the store can name; every request of the viewers'
// profile passes here first, and a page's own requests (pictures, styles, scripts, frames,
// XMLHttpRequest, fetch, beacons) get through only to the parts of its own archive, or, for a
// local HTML page, to the pictures, styles and frames of its own folder and below, never to a
// script's read. Other archives and other local files stay out of a page's reach (the network is
// out of the engine's reach altogether: keepEngineOffline). Navigations of the main frame pass:
// the page and the scheme decide where those lead, and no viewer ever shows a web page.
//
// A name checked here may be swapped for a link before the scheme opens it, so the guard also
// tells the scheme where it may read: every request of the files host it lets through carries
// the folder the file must lie in (readWithinHeader), written over anything the page sent; the
// scheme checks the file it opened against that folder, and refuses a request without one.
class PageRequestGuard final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRequestGuard)
public:
    PageRequestGuard(const ArchiveStore &store, QObject *parent);
    ~PageRequestGuard() override;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether a request for `url` of this kind, made by the page at `firstParty`, may go
    // through. Public for tests.
    bool allows(const QUrl &url, const QUrl &firstParty, QWebEngineUrlRequestInfo::ResourceType type) const;

    // The header of a files-host request that names the folder its file must lie in.
    static QByteArray readWithinHeader();
    // Its value for a request the guard lets through: the folder of the page at `firstParty`,
    // or, for a navigation of the main frame (which may open any file of the handbook's
    // folders), the working folder.
    static QByteArray readWithinFor(const QUrl &firstParty, QWebEngineUrlRequestInfo::ResourceType type);
    // The folder a files-host request with these headers may read in, canonical; empty when the
    // header is missing or given twice, or names no folder within the working folder.
    static QString readWithin(const QMap<QByteArray, QByteArray> &headers);

private:
    const ArchiveStore &m_store;
};

} // namespace handbook
