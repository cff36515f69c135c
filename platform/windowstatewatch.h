#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Follows what the windowing system reports of a top-level widget's state.
// Where the compositor decides states (Wayland), a request changes the
// widget's state at once whether or not the compositor follows it; the
// watch keeps the state the compositor last reported, and that is the state
// the window is shown in. Elsewhere the widget's own state is.
class WindowStateWatch : public QObject
{
    Q_OBJECT
public:
    // The watch of window, made at the first call as a child of window: it
    // knows of the reports that come after that call.
    static WindowStateWatch *of(QWidget *window);
    // The watch of window if one was made, else nullptr.
    static WindowStateWatch *find(const QWidget *window);

    Qt::WindowStates shownState() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The windowing system reported a state (also one that only confirms the
    // request).
    void shownStateChanged();

private:
    explicit WindowStateWatch(QWidget *window);
    void watchWindowHandle();

    QWidget *m_widget;
    // The native window whose reports are watched, and its last report.
    QPointer<QWindow> m_window;
    Qt::WindowStates m_reportedState;
};
