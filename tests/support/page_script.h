#pragma once

// Running a script in a view's page and waiting for its answer.

#include "support/timeout.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace fixture {

// The script's value, or "<script did not answer>" after `timeout` ms. The wait runs an event
// loop that the answer ends (see event_wait.h for why not QTest::qWaitFor).
inline QVariant runScript(QWebEngineView *view, const QString &script, int timeout = kTimeout,
    quint32 world = QWebEngineScript::MainWorld)
{
    // Shared with the callback, which the page still calls when it goes before the answer came.
    const auto answer = std::make_shared<std::optional<QVariant>>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    view->page()->runJavaScript(script, world, [answer, waiting](const QVariant &value) {
        *answer = value;
        if (waiting)
            waiting->quit();
    });
    if (!answer->has_value()) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!answer->has_value())
        return QStringLiteral("<script did not answer>");
    return **answer;
}

} // namespace fixture
