#include "desktop.h"

#include "mutterwaylanddesktop.h"
#include "swaydesktop.h"
#include "westondesktop.h"
#include "x11desktop.h"

#include <QFileInfo>

Desktop::Desktop(const QString &name, Capabilities capabilities, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_capabilities(capabilities)
{
}

QStringList Desktop::names()
{
    return {QStringLiteral("openbox"), QStringLiteral("mutter-x11"), QStringLiteral("xfwm4"),
            QStringLiteral("sway"),    QStringLiteral("mutter-wayland"), QStringLiteral("weston")};
}

Desktop *Desktop::create(const QString &name, QObject *parent)
{
    if (name == QLatin1String("openbox") || name == QLatin1String("xfwm4"))
        return new X11Desktop(name, name, parent);
    if (name == QLatin1String("mutter-x11"))
        return new X11Desktop(name, QStringLiteral("mutter"), parent);
    if (name == QLatin1String("sway"))
        return new SwayDesktop(parent);
    if (name == QLatin1String("mutter-wayland"))
        return new MutterWaylandDesktop(parent);
    if (name == QLatin1String("weston"))
        return new WestonDesktop(parent);
    return nullptr;
}

void Desktop::enter() const
{
    const QList<QPair<QByteArray, QByteArray>> variables = environment();
    for (const auto &variable : variables) {
        if (variable.second.isEmpty())
            qunsetenv(variable.first.constData());
        else
            qputenv(variable.first.constData(), variable.second);
    }
}

QString Desktop::missingWaylandPlatform()
{
    return QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so"))
        ? QString()
        : QStringLiteral("qtwayland5");
}
