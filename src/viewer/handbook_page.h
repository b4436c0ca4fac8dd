#pragma once

#include <QWebEnginePage>

namespace handbook {

class PageServer;

// The page of a viewer. Turns links to local files into navigations the viewer can show: an
// archive opens through the page scheme, any other file as a file URL, with the file name's
// case resolved as the handbook's folders need. Each such link is one history entry.
class HandbookPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandbookPage)
public:
    HandbookPage(PageServer &server, QWebEngineProfile *profile, QObject *parent = nullptr);
    ~HandbookPage() override;

    // See PageServer::readerAddressOf.
    QString readerAddressOf(const QUrl &url) const;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    PageServer &m_server;
};

} // namespace handbook
