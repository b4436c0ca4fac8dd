#pragma once

// The main window as the window tests need it: shown, on a working folder of the test's choosing.
// The window is deleted and the working folder restored when the fixture closes or goes, so a
// test that fails half-way leaves neither behind for the next one.

#include "main_window/tform1.h"

#include <QDir>
#include <QString>
#include <QTest>

#include <memory>

namespace fixture {

class MainWindow final
{
public:
    MainWindow() = default;
    ~MainWindow() { close(); }
    Q_DISABLE_COPY_MOVE(MainWindow)

    // Makes `folder` the working folder, then creates and shows the window. For init(), inside
    // QVERIFY: false when the folder cannot be entered or the window is never exposed.
    [[nodiscard]] bool open(const QString &folder)
    {
        close();
        m_saved = QDir::currentPath();
        if (!QDir::setCurrent(folder))
            return false;
        m_form = std::make_unique<TForm1>();
        m_form->show();
        return QTest::qWaitForWindowExposed(m_form.get());
    }

    // Deletes the window, then restores the working folder. For cleanup().
    void close()
    {
        m_form.reset();
        if (!m_saved.isEmpty())
            QDir::setCurrent(m_saved);
        m_saved.clear();
    }

    TForm1 *form() const { return m_form.get(); }
    TForm1 *operator->() const { return m_form.get(); }

private:
    QString m_saved;
    std::unique_ptr<TForm1> m_form;
};

} // namespace fixture
