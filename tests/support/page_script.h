#pragma once

// Running a script in a view's page and waiting for its answer.

#include "support/timeout.h"

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace fixture {

// The script's value, or "<script did not answer>" after `timeout` ms.
inline QVariant runScript(QWebEngineView *view, const QString &script, int timeout = kTimeout,
    quint32 world = QWebEngineScript::MainWorld)
{
    // Shared with the callback, which the page still calls when it goes before the answer came.
    const auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, world, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeout))
        return QStringLiteral("<script did not answer>");
    return **answer;
}

} // namespace fixture
