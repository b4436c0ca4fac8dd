#include "viewer/reader_clicks.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace handbook {

namespace {

// Runs in the program's own world before any script of the page. It sees the page's elements but
// none of the page's scripts, nor they it: they cannot replace what it calls, read what it keeps,
// or remove its listener. Only the engine's own events are trusted; a script's click() or
// dispatchEvent() is not. The listener on the window, in the capture phase, is the first to see a
// click, before anything of the page can change the link. It keeps the reader's last few clicks
// on links: a navigation is asked about once the page has handled its click, and the reader may
// have clicked again meanwhile.
constexpr auto kNoteScript = uR"js((() => {
  const clicks = [];
  // A control takes a click itself: a link around it is not what the reader clicked, nor does
  // the engine follow it.
  const takesClick = (node) => node instanceof HTMLButtonElement || node instanceof HTMLInputElement
    || node instanceof HTMLSelectElement || node instanceof HTMLTextAreaElement
    || (node instanceof HTMLLabelElement && node.control !== null)
    || (node instanceof HTMLElement && node.localName === 'summary');
  const linkOf = (event) => {
    for (const node of event.composedPath()) {
      if ((node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) && node.hasAttribute('href'))
        return node;
      if (takesClick(node))
        return null;
    }
    return null;
  };
  const focused = () => {
    let node = document.activeElement;
    while (node && node.shadowRoot && node.shadowRoot.activeElement)
      node = node.shadowRoot.activeElement;
    return node;
  };
  window.addEventListener('click', (event) => {
    const link = event.isTrusted ? linkOf(event) : null;
    if (link === null)
      return;
    // A click of the mouse counts its clicks (detail 1 or more); one the engine makes itself has
    // none: for Enter on the focused link, and for a label's click sent on to its labelled
    // element, which may lie inside a link anywhere. Only the first is on the reader's link.
    if (event.detail === 0 && link !== focused())
      return;
    clicks.push({ address: link.href, at: performance.now() });
    if (clicks.length > %1)
      clicks.shift();
  }, true);
  // The click's time since the epoch tells it from every other click, in this document and any.
  Object.defineProperty(window, 'handbookLinkClicks', { value: () => clicks.map((click) => ({
    address: click.address, age: performance.now() - click.at, id: performance.timeOrigin + click.at })) });
})())js";

constexpr auto kClicksScript = uR"js(typeof handbookLinkClicks === 'function' ? handbookLinkClicks() : [])js";

// How many of the reader's clicks on links a page keeps; more than a reader makes in kClickMs.
constexpr qsizetype kKeptClicks = 8;

} // namespace

ReaderClicks::ReaderClicks(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{
    QWebEngineScript note;
    note.setName(QStringLiteral("handbook-reader-clicks"));
    note.setWorldId(QWebEngineScript::ApplicationWorld);
    note.setInjectionPoint(QWebEngineScript::DocumentCreation);
    note.setRunsOnSubFrames(false);
    note.setSourceCode(QString::fromUtf16(kNoteScript).arg(kKeptClicks));
    page->scripts().insert(note);
}

ReaderClicks::~ReaderClicks() = default;

void ReaderClicks::whenClicked(const QUrl &address, std::function<void()> followed)
{
    // The page answers after it has handled the click: the engine hands on a navigation that a
    // click started only once the page's handlers of that click have run. The answers come in
    // the order of the questions, so of two navigations after one click only the first counts.
    m_page->runJavaScript(QString::fromUtf16(kClicksScript), QWebEngineScript::ApplicationWorld,
        [self = QPointer<ReaderClicks>(this), address, followed = std::move(followed)](
            const QVariant &clicks) {
            if (self && self->use(clicks.toList(), address))
                followed();
        });
}

bool ReaderClicks::use(const QVariantList &clicks, const QUrl &address)
{
    // The newest first.
    for (qsizetype i = clicks.size() - 1; i >= 0; --i) {
        const double id = clicks.at(i).toMap().value(QStringLiteral("id")).toDouble();
        if (!allows(clicks.at(i), address) || m_usedClicks.contains(id))
            continue;
        // A page keeps no more clicks than these: an id pushed out here is gone from the page.
        m_usedClicks.append(id);
        if (m_usedClicks.size() > kKeptClicks)
            m_usedClicks.removeFirst();
        return true;
    }
    return false;
}

bool ReaderClicks::allows(const QVariant &click, const QUrl &address)
{
    const QVariantMap note = click.toMap();
    const QVariant age = note.value(QStringLiteral("age"));
    if (!age.isValid())
        return false;
    const double ms = age.toDouble();
    return ms >= 0 && ms <= kClickMs && QUrl(note.value(QStringLiteral("address")).toString()) == address;
}

} // namespace handbook
