#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class QUrl;
class QWebEnginePage;

namespace handbook {

// Tells a link the reader followed from a navigation a page's script made: the engine reports
// both as a clicked link. A script of the viewer's own, in a world of its own that the page's
// scripts cannot reach, notes each click of the reader's on the page: the engine's own click
// events, from the mouse or from Enter on a focused link, which no script can make. For a click on
// a link it notes the address the link held at that moment; a click that a control inside the
// link takes (a button, a field), or that a label passes on to what it labels, is none on the
// link. A navigation
// counts as the reader's only when it goes to exactly the address of a link the reader clicked shortly
// before; each click counts for one navigation at most. A click on no link counts for nothing.
class ReaderClicks final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderClicks)
public:
    // Notes the clicks on every page `page` shows from now on; a child of `page`.
    explicit ReaderClicks(QWebEnginePage *page);
    ~ReaderClicks() override;

    // Asks the page for the reader's last clicks on links and calls `followed` if one of them
    // allows a navigation to `address` (see allows) and has allowed none before; it is then used
    // up. The answer comes later; when the page goes first, nothing is called.
    void whenClicked(const QUrl &address, std::function<void()> followed);

    // Whether a click on a link, as the page's note script answers it (the link's address, the
    // click's age in milliseconds and its id), allows a navigation to `address`: the same
    // address, within kClickMs of the click.
    static bool allows(const QVariant &click, const QUrl &address);

    // How long after the reader's click a navigation still counts as the reader's: the engine
    // starts it at once; a page's script that waits longer gets nothing.
    static constexpr qint64 kClickMs = 1000;

private:
    // Uses up the newest of `clicks` that allows a navigation to `address` and is not yet used.
    bool use(const QVariantList &clicks, const QUrl &address);

    QWebEnginePage *m_page = nullptr;
    QList<double> m_usedClicks; // the ids of the last clicks that allowed a navigation
};

} // namespace handbook
