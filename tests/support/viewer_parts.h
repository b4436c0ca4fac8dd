#pragma once

// The parts of a PageViewer a test or benchmark looks at, found as the child widgets they are;
// the viewer itself offers tests nothing of its own.

#include "viewer/failure_page.h"
#include "viewer/find_bar.h"
#include "viewer/page_server.h"
#include "viewer/page_viewer.h"

#include <QWebEnginePage>
#include <QWebEngineView>

struct ViewerParts
{
    static QWebEngineView *view(const handbook::PageViewer &viewer)
    {
        return viewer.findChild<QWebEngineView *>();
    }
    static handbook::FindBar *findBar(const handbook::PageViewer &viewer)
    {
        return viewer.findChild<handbook::FindBar *>();
    }
    // The viewer's own page for a page it could not show; visible while it is shown.
    static QWidget *failurePage(const handbook::PageViewer &viewer)
    {
        return viewer.findChild<handbook::FailurePage *>();
    }
    // The local file of the page the viewer was last asked to show (the pending one while it
    // loads); empty when none.
    static QString requestedPath(const handbook::PageViewer &viewer)
    {
        QWebEnginePage *page = view(viewer)->page();
        return handbook::PageServer::of(page->profile()).localPathOf(page->requestedUrl());
    }
};
