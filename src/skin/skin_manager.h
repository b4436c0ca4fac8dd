#pragma once

#include "skin_format/skin.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace handbook {

class SkinStyle;

// The settings of a skin manager as a window definition stores them.
struct SkinManagerDefinition
{
    QString skinDirectory; // where skins are looked for first
    QString skinName; // "" names no skin
    bool isDefault = false;
};

// A skin manager: a skin name, the folder it is looked for in, and on or off. A manager is on
// from its creation; giving it a name while it is on loads that skin at once (the packed
// "<name>.asz" first, else the folder "<name>" with its "Options.dat"). A skin found in neither
// form switches the manager off without a message; a skin that is found but cannot be read is
// reported in the error box, switches the manager off and leaves its name as it was. Switching an
// off manager on loads its named skin from its folder the same way; switching on a manager that
// is on changes nothing.
//
// Only the default manager (the first manager defined as the default while none is) draws
// anything: once it has a skin, the application is drawn with it, and every window that has a
// SkinProvider gets the skin's whole-window frame and its controls their sections' colours. The
// skin then stays for the rest of the run; the manager's end gives the application its style back.
class SkinManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkinManager)
public:
    explicit SkinManager(const SkinManagerDefinition &definition, QObject *parent = nullptr);
    ~SkinManager() override;

    static SkinManager *defaultManager();

    bool isDefault() const { return defaultManager() == this; }
    bool isActive() const { return m_active; }
    QString skinName() const { return m_skinName; }
    QString skinDirectory() const { return m_skinDirectory; }
    // The skin in use, or nullptr while off.
    const Skin *skin() const { return m_skin.get(); }

    // Only records the folder; the skin in use stays.
    void setSkinDirectory(const QString &folder);
    void setSkinName(const QString &name);
    void setActive(bool active);

    // Draws `window` with the skin, if this manager is the default one and has a skin. Called by
    // the window's SkinProvider; each window is skinned once.
    void skinWindow(QWidget *window);

private:
    void load(const QString &name);
    void applyToApplication();

    QString m_skinDirectory;
    QString m_skinName;
    bool m_active = true;
    std::shared_ptr<const Skin> m_skin;
    QPointer<SkinStyle> m_style;
    QString m_previousStyle;
};

// Marks a window as one the skin draws as a whole window. Created as a child of the window, after
// its controls, before the window is first shown: it skins the window at once if the default
// manager has a skin, and otherwise when it gets one.
class SkinProvider final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkinProvider)
public:
    explicit SkinProvider(QWidget *window);
    ~SkinProvider() override;

    QWidget *window() const { return m_window; }
    static const QList<SkinProvider *> &all();

private:
    QWidget *m_window;
};

// The folder the main window's definition stores for its skins: "c:\Skins" on Windows, the
// build's HANDBOOK_STORED_SKIN_FOLDER elsewhere.
QString storedSkinFolder();

} // namespace handbook
