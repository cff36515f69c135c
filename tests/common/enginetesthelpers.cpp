/*
 * Test helpers that keep the event loop running while they wait, so pages, timers and windows go
 * on working. They poll for conditions, pause, evaluate JavaScript synchronously, click with
 * synthetic or real input, find a window by its title and save screenshots.
 */
#include "enginetesthelpers.h"

#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace EngineTest {

// A predicate already true costs no loop. Otherwise it is polled every 5 ms until it holds or
// timeoutMs passes, and a last check decides, so a condition met right at the deadline still
// counts.
bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (predicate())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return predicate();
}

void settle(int ms)
{
    // Unlike a sleep, events are handled throughout the pause.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    QVariant result;
    bool done = false;
    // The callback comes later through the event loop; with no answer within timeoutMs, result
    // stays an invalid QVariant.
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    waitFor([&]() { return done; }, timeoutMs);
    return result;
}

void click(QWebEngineView *view, const QPoint &position, Qt::MouseButton button)
{
    // The focus proxy gets the events when the view has one, else the view; position is in the
    // target's coordinates.
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint global = target->mapToGlobal(position);
    // The press holds button down; the release reports no button held.
    QMouseEvent press(QEvent::MouseButtonPress, position, global, button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, position, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

bool clickElement(QWebEngineView *view, const QString &selector)
{
    // The script answers the centre of the first element matching selector, in viewport
    // coordinates: a box at left 10, width 100, top 20, height 40 gives [60, 40].
    const QVariantList box = evaluate(view->page(), QStringLiteral("(function () {"
                                                                   "  var r = document.querySelector(%1).getBoundingClientRect();"
                                                                   "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                                                   "})()")
                                                        .arg(QStringLiteral("'%1'").arg(selector)))
                                 .toList();
    // Anything but a pair of numbers, such as no answer in time, means no click.
    if (box.size() != 2)
        return false;
    click(view, QPoint(int(box.at(0).toDouble()), int(box.at(1).toDouble())));
    return true;
}

// Only visible windows count; of several with the same title, the first that topLevelWidgets lists
// wins.
QWidget *topLevelWithTitle(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

bool xdotool(const QStringList &arguments)
{
    // Blocks without handling events; only exit code 0 counts, and a program that fails to start
    // gives a nonzero result.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool realClick(const QPoint &global, int button)
{
    // Moves the real pointer to the global point and clicks there with X button number button (1
    // is the left one).
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QString::number(button)});
}

QString saveShot(QWidget *widget, const QString &name)
{
    // Shots go into the shots folder of the build directory, made if absent, as name.png; the path
    // is returned even if the save failed.
    const QString folder = TestEnvironment::buildDir() + QStringLiteral("/shots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace EngineTest
