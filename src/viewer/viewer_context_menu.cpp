#include "viewer/viewer_context_menu.h"

#include "viewer/handbook_page.h"
#include "viewer/page_server.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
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
    // Each command shows the key that does the same in the page, as menus show theirs. The key
    // is only shown: in the page the viewer's own key handling carries it out.
    const auto showKey = [](QAction *action, const QKeySequence &key) {
        if (key.isEmpty())
            return;
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    };
    const auto command = [this, menu, showKey](
                             const QString &text, ViewerCommand command, const QKeySequence &key = {}) {
        QAction *action = menu->addAction(text, this, [this, command] { Q_EMIT commandRequested(command); });
        showKey(action, key);
        return action;
    };
    // The engine's own actions, which keep their enabled state themselves, with our texts and
    // without the engine's icons.
    const auto engine = [page, menu, showKey](const QString &text, QWebEnginePage::WebAction action,
                            const QKeySequence &key = {}) {
        QAction *own = page->action(action);
        own->setText(text);
        own->setIcon(QIcon());
        showKey(own, key);
        menu->addAction(own);
    };

    if (request && request->linkUrl().isValid()) {
        engine(QStringLiteral("Открыть"), QWebEnginePage::OpenLinkInThisWindow);
        // The engine would copy the page scheme's address, which means nothing outside the viewer.
        const QString address = qobject_cast<const HandbookPage *>(page)
            ? PageServer::of(page->profile()).readerAddressOf(request->linkUrl())
            : request->linkUrl().toString(QUrl::FullyDecoded);
        menu->addAction(QStringLiteral("Копировать адрес ссылки"), menu,
                [address] { QGuiApplication::clipboard()->setText(address); })
            ->setEnabled(!address.isEmpty());
        menu->addSeparator();
    }
    // The same words as the toolbar's hints.
    engine(QStringLiteral("Назад"), QWebEnginePage::Back, QKeySequence(Qt::ALT | Qt::Key_Left));
    engine(QStringLiteral("Вперед"), QWebEnginePage::Forward, QKeySequence(Qt::ALT | Qt::Key_Right));
    menu->addSeparator();
    engine(QStringLiteral("Копировать"), QWebEnginePage::Copy);
    engine(QStringLiteral("Выделить всё"), QWebEnginePage::SelectAll);
    menu->addSeparator();
    command(QStringLiteral("Найти на странице"), ViewerCommand::Find, QKeySequence(Qt::CTRL | Qt::Key_F));
    command(QStringLiteral("Печать"), ViewerCommand::Print, QKeySequence(Qt::CTRL | Qt::Key_P));
    command(QStringLiteral("Предварительный просмотр"), ViewerCommand::PrintPreview);
    menu->addSeparator();
    command(QStringLiteral("Увеличить"), ViewerCommand::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    command(QStringLiteral("Уменьшить"), ViewerCommand::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    command(QStringLiteral("Масштаб 100 %"), ViewerCommand::ZoomReset, QKeySequence(Qt::CTRL | Qt::Key_0));
    return menu;
}

} // namespace handbook
