#include "viewer/found_word_marker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace handbook {

namespace {

// Wraps each occurrence of the word in the text nodes a reader can see: text inside scripts,
// styles and elements that take no room on the page (display: none, closed details, hidden
// ancestors) stays untouched.
constexpr auto kMarkScript = uR"js((function (word) {
  const escaped = word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const pattern = new RegExp(escaped, 'giu');
  const skipped = 'script, style, noscript, template, textarea, select, mark[data-handbook-found]';
  const visible = (element) => element.getClientRects().length > 0
      && getComputedStyle(element).visibility !== 'hidden';
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
    acceptNode(node) {
      const parent = node.parentElement;
      if (!parent || parent.closest(skipped) || !visible(parent))
        return NodeFilter.FILTER_REJECT;
      pattern.lastIndex = 0;
      return pattern.test(node.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT;
    }
  });
  const nodes = [];
  while (walker.nextNode())
    nodes.push(walker.currentNode);
  const marks = [];
  for (const node of nodes) {
    const text = node.data;
    const parts = document.createDocumentFragment();
    let from = 0;
    pattern.lastIndex = 0;
    for (let found; (found = pattern.exec(text)) !== null; from = pattern.lastIndex) {
      parts.append(text.slice(from, found.index));
      const mark = document.createElement('mark');
      mark.dataset.handbookFound = '';
      mark.style.backgroundColor = '#ffe94d';
      mark.style.color = '#000000';
      mark.textContent = found[0];
      parts.append(mark);
      marks.push(mark);
    }
    parts.append(text.slice(from));
    node.replaceWith(parts);
  }
  if (marks.length > 0)
    marks[0].scrollIntoView({ block: 'center' });
  return marks.length;
}))js";

constexpr auto kUnmarkScript = uR"js((function () {
  const parents = new Set();
  for (const mark of document.querySelectorAll('mark[data-handbook-found]')) {
    parents.add(mark.parentNode);
    mark.replaceWith(...mark.childNodes);
  }
  for (const parent of parents)
    parent.normalize();
})())js";

QString markScript(const QString &word)
{
    // JSON quotes the word as a script string, whatever characters it holds.
    const QByteArray quoted = QJsonDocument(QJsonArray { word }).toJson(QJsonDocument::Compact);
    return QString::fromUtf16(kMarkScript) + u'(' + QString::fromUtf8(quoted) + QStringLiteral("[0])");
}

} // namespace

FoundWordMarker::FoundWordMarker(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, &FoundWordMarker::loadingChanged);
}

FoundWordMarker::~FoundWordMarker() = default;

void FoundWordMarker::markAfterLoad(const QUrl &url, const QString &word)
{
    m_url = word.isEmpty() ? QUrl() : url;
    m_word = word;
    m_loading = false;
}

void FoundWordMarker::clear()
{
    m_url.clear();
    m_word.clear();
    m_loading = false;
    if (!m_marked)
        return;
    m_marked = false;
    m_view->page()->runJavaScript(QString::fromUtf16(kUnmarkScript), QWebEngineScript::ApplicationWorld);
}

void FoundWordMarker::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // A new document holds no marks. The engine ends one load before it starts the next,
        // so the load that starts at the URL asked for is the one to mark.
        m_marked = false;
        m_loading = !m_url.isEmpty() && info.url() == m_url;
        m_url.clear();
        return;
    }
    // The load may end at another URL than it started: the scheme redirects an archive's
    // root to its main part.
    if (!m_loading)
        return;
    m_loading = false;
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus)
        return;
    m_marked = true;
    m_view->page()->runJavaScript(markScript(m_word), QWebEngineScript::ApplicationWorld);
}

} // namespace handbook
