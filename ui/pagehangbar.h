#pragma once

#include <QFrame>
#include <QScopedPointer>

namespace Ui {
class PageHangBar;
}

// Says, over the top of a page, that the page does not answer, and offers
// what a browser offers: reload it (its renderer is ended first) or wait.
// Waiting hides the bar until the page has answered and hangs again.
class PageHangBar : public QFrame
{
    Q_OBJECT
public:
    explicit PageHangBar(QWidget *over);
    ~PageHangBar() override;

    // The page hangs or answers again.
    void pageUnresponsive(bool unresponsive);

signals:
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeOverTop();

    QScopedPointer<Ui::PageHangBar> ui;
    bool m_waited = false;
};
