#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace handbook {

// Marks the word a page was found by: once that page has loaded, every occurrence of the word in
// its visible text, ignoring case, is marked, and the first is scrolled into view. The marks are
// <mark data-handbook-found> elements, made from a script world of the program's own, so the
// page's scripts neither see nor change the marking code.
class FoundWordMarker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoundWordMarker)
public:
    explicit FoundWordMarker(QWebEngineView *view);
    ~FoundWordMarker() override;

    // The load of `url` that starts next gets `word` marked; an empty word marks nothing. Any
    // other load started first cancels it.
    void markAfterLoad(const QUrl &url, const QString &word);
    // Cancels a pending marking and takes the marks away from the shown page.
    void clear();

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);

    QWebEngineView *m_view = nullptr;
    QUrl m_url; // where the load to mark is to start; empty when none is awaited
    QString m_word;
    bool m_loading = false; // the load under way is the one to mark
    bool m_marked = false; // the shown page may hold marks
};

} // namespace handbook
