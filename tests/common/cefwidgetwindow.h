#pragma once

#include "cefwidget.h"

#include <QLatin1String>
#include <QVBoxLayout>

// The host widget filling a plain 800x600 window of its own, as a store
// window holds it: the window is shown and deletes itself when closed (the
// launcher's scheme closes it), the browser not yet started.
inline CefWidget *showCefWidgetInWindow(const QString &startUrl)
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->resize(800, 600);
    auto *widget = new CefWidget(window);
    layout->addWidget(widget);
    widget->setStartUrl(startUrl);
    window->show();
    return widget;
}

inline bool showsOfflinePage(const CefWidget *widget)
{
    return widget->browser.GetMainFrame().GetURL().contains(QLatin1String("/www/offline_cef.html?"));
}
