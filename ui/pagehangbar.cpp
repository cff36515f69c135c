/*
 * Lays the bar across the top of its parent page while the page hangs. Choosing wait sets
 * m_waited, which silences further hang reports until the page is reported answering again; the
 * filter on the parent refits the bar's width on each parent resize while it is shown.
 */
#include "pagehangbar.h"

#include "ui_pagehangbar.h"

#include <QEvent>

PageHangBar::PageHangBar(QWidget *over)
    : QFrame(over)
    , ui(new Ui::PageHangBar)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    connect(ui->reloadButton, &QPushButton::clicked, this, [this]() {
        hide();
        emit reloadRequested();
    });
    connect(ui->waitButton, &QPushButton::clicked, this, [this]() {
        m_waited = true;
        hide();
    });
    over->installEventFilter(this);
    hide();
}

PageHangBar::~PageHangBar() = default;

void PageHangBar::pageUnresponsive(bool unresponsive)
{
    if (!unresponsive) {
        m_waited = false;
        hide();
        return;
    }
    // After a wait, only a report that the page answers clears m_waited, so repeated hang reports
    // stay hidden.
    if (m_waited)
        return;
    placeOverTop();
    show();
    raise();
}

bool PageHangBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeOverTop();
    return QFrame::eventFilter(watched, event);
}

void PageHangBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QFrame::changeEvent(event);
}

void PageHangBar::placeOverTop()
{
    const QWidget *over = parentWidget();
    setGeometry(0, 0, over->width(), sizeHint().height());
}
