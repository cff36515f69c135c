/*
 * Picks the window-system backend once per process from Qt's platform name, unless a test has
 * installed one, and gives every backend the same default interactive move and resize through the
 * widget's native window.
 */
#include "windowsystembackend.h"

#include "waylandwindowsystem.h"
#include "x11windowsystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// Set by install and not owned here; while it is non-null, current() answers it instead of the
// platform's backend.
WindowSystemBackend *installed = nullptr;

std::unique_ptr<WindowSystemBackend> backendForPlatform()
{
    // Every platform that is not Wayland (xcb, and the offscreen one of the
    // tests) lets the program place and activate its windows.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandWindowSystem>();
    return std::make_unique<X11WindowSystem>();
}

} // namespace

WindowSystemBackend::~WindowSystemBackend() = default;

WindowSystemBackend &WindowSystemBackend::current()
{
    if (installed)
        return *installed;
    // Made by the first call that finds nothing installed, and kept until the process exits; a
    // later install only shadows it.
    static const std::unique_ptr<WindowSystemBackend> own = backendForPlatform();
    return *own;
}

void WindowSystemBackend::install(WindowSystemBackend *backend)
{
    installed = backend;
}

bool WindowSystemBackend::startMove(QWidget *window)
{
    // A widget that has no native window yet cannot be moved, so the answer is false, as it is on
    // a platform without the feature.
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

bool WindowSystemBackend::startResize(QWidget *window, Qt::Edges edges)
{
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemResize(edges);
}
