#pragma once

#include "viewer/printed_topic.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QString>

class QTimer;
class QWebEngineView;

namespace handbook {

class PageServer;

// Turns pages into PDF documents, one after another, each in a load of its own in a view that is
// never on screen: every page is shown exactly as the viewer shows it, with its own pictures and
// styles and nothing of another page's, and only one is in memory at a time. Page backgrounds are
// left off, as on every print of the viewer. A page whose file is missing or that does not read
// as an archive is left out and named in `leftOut`.
class PagesToPdf final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagesToPdf)
public:
    explicit PagesToPdf(PageServer &server, QObject *parent = nullptr);
    ~PagesToPdf() override;

    // Starts on the first topic; `finished` follows once the last is done. Each page's PDF is
    // written into `folder` as it is made, so that only one is ever in memory. Precondition: not
    // running.
    void start(const QList<PrintedTopic> &topics, const QPageLayout &layout, const QString &folder);
    bool running() const { return m_next >= 0; }

Q_SIGNALS:
    // The PDF file of each page that printed, in order.
    void finished(const QStringList &documents, const QStringList &leftOut);

private:
    void loadNext();
    void loaded(bool ok);
    void printed(const QByteArray &pdf);
    void leaveOut();
    void makeView();
    void dropView();

    PageServer &m_server;
    QWebEngineView *m_view = nullptr; // for one page, gone afterwards
    QList<PrintedTopic> m_topics;
    QPageLayout m_layout;
    qsizetype m_next = -1; // the topic being made; -1 when idle
    QString m_folder;
    QStringList m_documents;
    QStringList m_leftOut;
    int m_generation = 0; // counts the loads, so that an answer is matched to its topic
    QTimer *m_timeout = nullptr;
};

} // namespace handbook
