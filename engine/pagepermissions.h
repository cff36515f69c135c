#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QAuthenticator;

// Answers at once every request a page makes of its user, as the engine the
// store was made for does: notifications, location, camera, microphone,
// screen capture, storage quota, protocol handlers and sign-in prompts of
// HTTP authentication are refused, so the page falls back instead of
// waiting for an answer nobody gives. The one grant is the mouse pointer,
// which a cloud game locks after its user clicked into it, as browsers
// allow; it is released by Escape or by the window losing the focus.
class PagePermissions : public QObject
{
    Q_OBJECT
public:
    // A click or key this recent lets the page lock the pointer.
    static constexpr int pointerLockGestureMs = 5000;

    // hadUserGesture: whether the page's user clicked or typed into it
    // within the given milliseconds.
    using GestureTest = std::function<bool(int ms)>;
    PagePermissions(QWebEnginePage *page, GestureTest hadUserGesture);

    static bool isGrantedWithGesture(QWebEnginePage::Feature feature);

signals:
    void pointerLocked();

private:
    void answerFeature(const QUrl &origin, QWebEnginePage::Feature feature);
    void refuseAuthentication(const QUrl &url, QAuthenticator *authenticator);

    QWebEnginePage *m_page;
    GestureTest m_hadUserGesture;
};
