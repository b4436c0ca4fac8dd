#include "viewer/pages_to_pdf.h"

#include "core/paths.h"
#include "viewer/handbook_page.h"
#include "viewer/page_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace handbook {

namespace {
// A page that neither loads nor prints in this time (a script that never lets go) is left out.
constexpr int kTopicTimeoutMs = 30000;
} // namespace

PagesToPdf::PagesToPdf(PageServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(kTopicTimeoutMs);
    connect(m_timeout, &QTimer::timeout, this, [this] { leaveOut(); });
}

PagesToPdf::~PagesToPdf()
{
    delete m_view;
}

void PagesToPdf::start(const QList<PrintedTopic> &topics, const QPageLayout &layout, const QString &folder)
{
    m_folder = folder;
    Q_ASSERT(!running());
    m_topics = topics;
    m_layout = layout;
    m_documents.clear();
    m_leftOut.clear();
    m_next = 0;
    loadNext();
}

void PagesToPdf::dropView()
{
    if (!m_view)
        return;
    m_view->page()->disconnect(this);
    m_view->stop();
    m_view->deleteLater();
    m_view = nullptr;
}

void PagesToPdf::loadNext()
{
    while (m_next < m_topics.size()) {
        const PrintedTopic &topic = m_topics.at(m_next);
        // A missing file would show the engine's own error page: it is left out at once.
        if (QFileInfo(resolveIgnoringCase(QFileInfo(topic.path).absoluteFilePath())).isFile()) {
            ++m_generation;
            m_timeout->start();
            makeView();
            m_view->load(m_server.urlFor(topic.path));
            return;
        }
        m_leftOut << topic.title;
        ++m_next;
    }
    m_next = -1;
    m_timeout->stop();
    const QStringList documents = std::exchange(m_documents, {});
    const QStringList leftOut = std::exchange(m_leftOut, {});
    Q_EMIT finished(documents, leftOut);
}

void PagesToPdf::loaded(bool ok)
{
    if (m_next < 0 || !m_view)
        return;
    if (!ok || m_server.showsErrorPage(m_view->url())) {
        leaveOut();
        return;
    }
    QPointer<PagesToPdf> self(this);
    const int generation = m_generation;
    m_view->page()->printToPdf(
        [self, generation](const QByteArray &pdf) {
            if (self && self->m_generation == generation)
                self->printed(pdf);
        },
        m_layout);
}

void PagesToPdf::printed(const QByteArray &pdf)
{
    if (m_next < 0)
        return;
    if (pdf.isEmpty()) {
        leaveOut();
        return;
    }
    QFile file(QDir(m_folder).filePath(QStringLiteral("page-%1.pdf").arg(m_next)));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush()) {
        leaveOut();
        return;
    }
    m_documents << file.fileName();
    dropView();
    ++m_next;
    loadNext();
}

void PagesToPdf::leaveOut()
{
    if (m_next < 0)
        return;
    ++m_generation; // a late answer for this topic is not taken for the next
    dropView();
    m_leftOut << m_topics.at(m_next).title;
    ++m_next;
    loadNext();
}

void PagesToPdf::makeView()
{
    // A view of its own for each page, in the viewer's profile, so the page is served and guarded
    // as the viewer's are and nothing of the page before is left in it. It is laid out but never
    // shown on screen.
    m_view = new QWebEngineView;
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    auto *page = new HandbookPage(m_server, QWebEngineProfile::defaultProfile(), m_view);
    page->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
    m_view->setPage(page);
    m_view->resize(800, 600);
    m_view->show();
    connect(page, &QWebEnginePage::loadFinished, this, &PagesToPdf::loaded);
}

} // namespace handbook
