/*
 * Turns a skin's name and folder into drawn windows, for the one manager that is the default. A
 * name goes through load(), which finds and reads the skin, to applyToApplication(), which
 * installs a SkinStyle over the current style, and on to skinWindow() for the registered windows.
 * The default manager and the list of providers are shared through function-local statics. Window
 * and skin may come in either order: a provider tries to skin its window on creation, and the list
 * covers windows made before the skin.
 */
#include "skin/skin_manager.h"

#include "core/errors.h"
#include "skin/skin_style.h"
#include "skin/window_frame.h"
#include "skin_format/skin_error.h"
#include "skin_format/skin_loader.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace handbook {

namespace {

SkinManager *&theDefault()
{
    static SkinManager *manager = nullptr;
    return manager;
}

QList<SkinProvider *> &providers()
{
    static QList<SkinProvider *> list;
    return list;
}

const QString kFrameSection = QStringLiteral("FRAME");

// Fonts are the controls' own: each keeps its face and size. Colours are the skin's: the window
// definition's style sheets go.
void dropStyleSheets(QWidget *window)
{
    // Polishing settles the fonts the style sheets ask for, so the fonts read below are the ones
    // the window shows.
    window->ensurePolished();
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    if (std::none_of(
            widgets.cbegin(), widgets.cend(), [](const QWidget *w) { return !w->styleSheet().isEmpty(); }))
        return;
    // Clearing one sheet can change the fonts of the widgets below it, so all fonts are read
    // before the first sheet goes and set again after the last.
    QList<QFont> fonts;
    fonts.reserve(widgets.size());
    for (const QWidget *w : std::as_const(widgets))
        fonts.append(w->font());
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->styleSheet().isEmpty())
            w->setStyleSheet(QString());
    }
    for (qsizetype i = 0; i < widgets.size(); ++i)
        widgets.at(i)->setFont(fonts.at(i));
}

} // namespace

SkinManager::SkinManager(const SkinManagerDefinition &definition, QObject *parent)
    : QObject(parent)
{
    // The default slot is taken before the name is set, since load() applies a skin only if
    // isDefault() already holds.
    if (definition.isDefault && !theDefault())
        theDefault() = this;
    // As the definition is read: the folder first, then the name, which loads at once.
    setSkinDirectory(definition.skinDirectory);
    setSkinName(definition.skinName);
}

SkinManager::~SkinManager()
{
    if (theDefault() == this)
        theDefault() = nullptr;
    // The QPointer is null once the style is gone, and a style installed over this one is left in
    // place.
    if (m_style && QApplication::style() == m_style.data()) {
        if (QStyle *previous = QStyleFactory::create(m_previousStyle))
            QApplication::setStyle(previous);
    }
}

SkinManager *SkinManager::defaultManager()
{
    return theDefault();
}

void SkinManager::setSkinDirectory(const QString &folder)
{
    m_skinDirectory = folder;
}

void SkinManager::setSkinName(const QString &name)
{
    if (!m_active) {
        m_skinName = name;
        return;
    }
    load(name);
}

void SkinManager::setActive(bool active)
{
    if (active == m_active)
        return;
    if (!active) {
        m_active = false;
        return;
    }
    // Set before load(), which only ever clears the flag, when the skin is missing or unreadable.
    m_active = true;
    load(m_skinName);
}

void SkinManager::load(const QString &name)
{
    const std::optional<SkinLocation> location = findSkin(m_skinDirectory, name);
    if (!location) {
        // The name is kept although no skin was found, so a later setActive(true) looks for it
        // again.
        m_skinName = name;
        m_active = false;
        return;
    }
    try {
        m_skin = std::make_shared<const Skin>(loadSkin(*location, name));
    } catch (const SkinError &error) {
        m_active = false;
        reportError(error.message());
        return;
    }
    m_skinName = name;
    if (isDefault())
        applyToApplication();
}

void SkinManager::applyToApplication()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_style) {
        // The style sheets go before the style changes, so that the change repolishes plain widgets.
        for (SkinProvider *provider : SkinProvider::all()) {
            if (!WindowFrame::of(provider->window()))
                dropStyleSheets(provider->window());
        }
        QStyle *current = QApplication::style();
        // Only the name is kept, because setStyle() may delete the style it replaces; the proxy's
        // base and the style put back at the end are both created afresh from it.
        m_previousStyle = current->name();
        m_style = new SkinStyle(m_skin, QStyleFactory::create(m_previousStyle));
        QApplication::setStyle(m_style);
    }
    for (SkinProvider *provider : SkinProvider::all())
        skinWindow(provider->window());
}

void SkinManager::skinWindow(QWidget *window)
{
    if (!isDefault() || !m_active || !m_style || WindowFrame::of(window))
        return;
    const SkinStyle &style = *m_style;

    dropStyleSheets(window);
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();

    window->setProperty(SkinStyle::kSectionProperty, kFrameSection);
    window->setPalette(style.paletteFor(m_skin->section(kFrameSection)));
    for (QWidget *w : widgets) {
        const QString name = w->property(SkinStyle::kSectionProperty).toString();
        const auto it = m_skin->sections.constFind(name);
        if (it == m_skin->sections.constEnd()) {
            // No control keeps colours of its own while the skin is active.
            if (w->testAttribute(Qt::WA_SetPalette))
                w->setPalette(QPalette());
            continue;
        }
        w->setPalette(style.paletteFor(it.value()));
        // SkinStyle paints the faces of buttons and edits itself; other sections show their colour
        // or texture only if Qt fills the background.
        if (name != u"BUTTON" && name != u"EDIT")
            w->setAutoFillBackground(true);
    }
    new WindowFrame(window, m_skin->section(kFrameSection));
}

SkinProvider::SkinProvider(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Registered first: without a skin skinWindow() returns at once, and applyToApplication()
    // finds the window through this list later.
    providers().append(this);
    if (SkinManager *manager = SkinManager::defaultManager())
        manager->skinWindow(window);
}

SkinProvider::~SkinProvider()
{
    providers().removeOne(this);
}

const QList<SkinProvider *> &SkinProvider::all()
{
    return providers();
}

} // namespace handbook
