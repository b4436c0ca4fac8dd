#pragma once

#include <QWebEnginePage>

class QWebEngineView;

namespace handbook {

class PageServer;
class ReaderClicks;

// The page of a viewer. Turns links to local files into navigations the viewer can show: an
// archive opens through the page scheme, any other file as a file URL, with the file name's
// case resolved as the handbook's folders need. Each such link is one history entry.
//
// The web is never shown inside the viewer: a link to a web address that the reader clicks opens
// in the desktop's browser (QDesktopServices::openUrl); a page's own way there (script, form,
// refresh, redirect) opens nothing (see ReaderClicks). A document a page's script makes (blob:,
// data:, filesystem:) is never shown as the page. Nothing a page asks for beyond showing itself is
// granted, and none of it with a dialog: file choosers, downloads, notifications, the clipboard,
// camera, microphone, screen, position.
class HandbookPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandbookPage)
public:
    // `view` is the view that shows this page; it is the parent.
    HandbookPage(PageServer &server, QWebEngineProfile *profile, QWebEngineView *view);
    ~HandbookPage() override;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(
        FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;

private:
    // Opens the web address `web` in the desktop's browser when the reader has just clicked a
    // link to `asked`, the address the navigation asked for (a web address of the page scheme's
    // stands for `web`).
    void openWebLink(const QUrl &asked, const QUrl &web, NavigationType type, bool isMainFrame);

    PageServer &m_server;
    ReaderClicks *m_clicks = nullptr;
};

} // namespace handbook
