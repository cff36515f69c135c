/*
 * Keeps one window per package name in a process-wide list, and opens or brings back windows for
 * launch requests. createWindow reads the request, reuses the window already registered for the
 * same package name, or else builds a CloudGame, registers it and offsets it from the window
 * registered just before it. The window's deleteSelf signal leads to removeWindow, which drops the
 * entry and deletes the window later. Entries hold a QPointer, so a window deleted some other way
 * leaves an entry whose window reads as null.
 */
#include "windowregistry.h"

#include "cloudgame.h"
#include "memoryrelease.h"
#include "requestfile.h"
#include "windowfront.h"
#include "windowgeometry.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

WindowRegistry *WindowRegistry::instance()
{
    static WindowRegistry registry;
    return &registry;
}

QWidget *WindowRegistry::find(const QString &packageName) const
{
    // An empty package name never matches anything, so every request without a package name gets a
    // new window.
    if (packageName.isEmpty())
        return nullptr;
    for (const Entry &entry : m_entries) {
        if (entry.window && entry.key == packageName)
            return entry.window;
    }
    return nullptr;
}

void WindowRegistry::append(const QString &packageName, QWidget *window)
{
    m_entries.append(Entry{packageName, window});
}

bool WindowRegistry::remove(QObject *window)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).window.data() == window) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

bool WindowRegistry::hasWindow() const
{
    for (const Entry &entry : m_entries) {
        if (entry.window)
            return true;
    }
    return false;
}

QWidget *WindowRegistry::previousWindow() const
{
    // The newest entry is normally the window that was just appended, so the entry before it is
    // the one to offset from. Its pointer may already be null.
    return m_entries.size() >= 2 ? m_entries.at(m_entries.size() - 2).window.data() : nullptr;
}

void WindowRegistry::deleteAll()
{
    // Works on a copy and clears the list first, so any call back into the registry while windows
    // are being deleted sees an empty list.
    const QList<Entry> entries = m_entries;
    m_entries.clear();
    for (const Entry &entry : entries)
        delete entry.window.data();
}

namespace {

QScreen *screenFor(const QPoint &position)
{
    // If the offset point lies on no screen, falls back to the primary screen, then to the first
    // screen there is.
    if (QScreen *screen = QGuiApplication::screenAt(position))
        return screen;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

void cascade(QWidget *window)
{
    QWidget *previous = WindowRegistry::instance()->previousWindow();
    if (!previous || (previous->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Frame positions on both sides: a window is placed by its frame, and on X11 Qt
    // may count a frame even for a frameless window.
    const QRect previousFrame(previous->pos(), previous->size());
    const QPoint position = previousFrame.topLeft() + QPoint(WindowGeometry::cascadeOffset, WindowGeometry::cascadeOffset);
    QScreen *screen = screenFor(position);
    if (!screen)
        return;
    const std::optional<QPoint> placed =
        WindowGeometry::cascadePosition(previousFrame, window->size(), screen->availableGeometry());
    if (placed)
        WindowFront::place(window, *placed);
}

} // namespace

bool createWindow(const QString &argument)
{
    qInfo("[Tradory] Tradory window create start");
    LaunchRequest request;
    // Only a refused name stops here. An unusable or oversized file still opens a window, using
    // whatever the request holds, empty fields included.
    if (RequestFile::parseLaunchRequest(argument, request) == RequestFile::Outcome::Refused)
        return false;

    WindowRegistry *registry = WindowRegistry::instance();
    QWidget *window = registry->find(request.packageName);
    if (!window) {
        auto *created = new CloudGame(request);
        window = created;
        qInfo("[Tradory] Tradory window create end");
        QObject::connect(created, &CloudGame::deleteSelf, created, [](QObject *object) { removeWindow(object); });
        // What the window's page held goes back to the system once it is gone.
        MemoryRelease::instance()->watch(created);
        registry->append(request.packageName, window);
        cascade(window);
    }
    // Qt cannot raise a hidden window: show it first.
    window->showNormal();
    WindowFront::bringToFront(window);
    qInfo("[Tradory] Tradory window showNormal");
    return true;
}

void removeWindow(QObject *object)
{
    if (auto *window = qobject_cast<CloudGame *>(object))
        WindowRegistry::instance()->remove(window);
    if (object)
        object->deleteLater();
}
