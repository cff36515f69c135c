#pragma once

#include <QApplication>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWebEnginePage;
class QWebEngineView;
class QWidget;

// Small helpers for tests that drive real pages.
namespace EngineTest {

// Waits until predicate holds, running the event loop without pauses.
// QTest::qWaitFor sleeps between rounds, and the engine needs many rounds of
// the event loop for one page load: a load takes seconds there.
bool waitFor(const std::function<bool()> &predicate, int timeoutMs = 15000);

// Runs the event loop for ms, without the pauses of QTest::qWait.
void settle(int ms);

// Runs script in the page and waits for its result (invalid on time-out).
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);

// A real click (press and release) on the view's input widget; pages count it
// as a user gesture, unlike script.
void click(QWebEngineView *view, const QPoint &position, Qt::MouseButton button = Qt::LeftButton);
// Clicks the centre of the element matching selector.
bool clickElement(QWebEngineView *view, const QString &selector);

// The top-level widget whose title is title, if one is visible.
QWidget *topLevelWithTitle(const QString &title);
// The visible top-level widget of type T (a menu, a tooltip), if there is one.
template <class T>
T *shownTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}
// Deletes the top-level widgets of type T a test left behind (popups' views).
template <class T>
void deleteTopLevels()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<T *>(widget))
            delete widget;
    }
}

// Real input through the X server, to whatever has the input focus or lies
// under the pointer: xdotool with arguments; false when it fails.
bool xdotool(const QStringList &arguments);
// Moves the pointer to a global position, then clicks button there.
bool realClick(const QPoint &global, int button = 1);

// Saves a picture of widget under <build>/shots/<name>.png; returns the path.
QString saveShot(QWidget *widget, const QString &name);

} // namespace EngineTest

// QTRY_VERIFY and QTRY_COMPARE for pages: they poll through waitFor.
#define ENGINE_TRY_VERIFY(expr) QVERIFY2(EngineTest::waitFor([&]() { return bool(expr); }), #expr)
#define ENGINE_TRY_COMPARE(actual, expected)                                                                    \
    do {                                                                                                       \
        EngineTest::waitFor([&]() { return (actual) == (expected); });                                         \
        QCOMPARE(actual, expected);                                                                            \
    } while (false)
