/*
 * Builds a fresh menu for each request of the view and shows it at the pointer. Its entries take
 * two ways: the page's own actions act on the page directly, while the others go out as
 * commandRequested() and are carried out by whoever is connected.
 */
#include "viewer/viewer_context_menu.h"

#include "viewer/handbook_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

namespace handbook {

ViewerContextMenu::ViewerContextMenu(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    // The view then asks for a menu instead of showing the engine's own.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ViewerContextMenu::popUp);
}

ViewerContextMenu::~ViewerContextMenu() = default;

void ViewerContextMenu::popUp(const QPoint &position)
{
    // popup() returns at once, so the menu has to outlive this call; it deletes itself on closing,
    // or goes with the view, its parent.
    QMenu *menu = build();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(position));
}

QMenu *ViewerContextMenu::build()
{
    auto *menu = new QMenu(m_view);
    QWebEnginePage *page = m_view->page();
    const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    const auto command = [this, menu](const QString &text, ViewerCommand command) {
        return menu->addAction(text, this, [this, command] { Q_EMIT commandRequested(command); });
    };
    // The engine's own actions, which keep their enabled state themselves, with our texts and
    // without the engine's icons.
    const auto engine = [page, menu](const QString &text, QWebEnginePage::WebAction action) {
        // The action belongs to the page and is the same object each time: deleting the menu
        // leaves it alive, and the text and icon set here stay on it.
        QAction *own = page->action(action);
        own->setText(text);
        own->setIcon(QIcon());
        menu->addAction(own);
    };

    // The request is null when the engine has none, and its link is an empty, invalid URL away
    // from links; the menu then starts with the history.
    if (request && request->linkUrl().isValid()) {
        engine(QStringLiteral("Открыть"), QWebEnginePage::OpenLinkInThisWindow);
        // The engine would copy the page scheme's address, which means nothing outside the viewer.
        const auto *handbookPage = qobject_cast<const HandbookPage *>(page);
        const QString address = handbookPage ? handbookPage->readerAddressOf(request->linkUrl())
                                             : request->linkUrl().toString(QUrl::FullyDecoded);
        // The address is captured by value, so the entry does not need the request once the menu
        // is open. An empty address leaves the entry visible but disabled.
        menu->addAction(QStringLiteral("Копировать адрес ссылки"), menu,
                [address] { QGuiApplication::clipboard()->setText(address); })
            ->setEnabled(!address.isEmpty());
        menu->addSeparator();
    }
    engine(QStringLiteral("Назад"), QWebEnginePage::Back);
    engine(QStringLiteral("Вперёд"), QWebEnginePage::Forward);
    menu->addSeparator();
    engine(QStringLiteral("Копировать"), QWebEnginePage::Copy);
    engine(QStringLiteral("Выделить всё"), QWebEnginePage::SelectAll);
    menu->addSeparator();
    command(QStringLiteral("Найти на странице"), ViewerCommand::Find);
    command(QStringLiteral("Печать"), ViewerCommand::Print);
    command(QStringLiteral("Предварительный просмотр"), ViewerCommand::PrintPreview);
    command(QStringLiteral("Масштаб 100 %"), ViewerCommand::ZoomReset);
    return menu;
}

} // namespace handbook
