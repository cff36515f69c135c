#pragma once

#include "ratebudget.h"

#include <QObject>

#include <functional>

class QTimer;

// Carries out requests at most at a budget's pace. A request that comes too
// soon waits, and a newer one replaces it: a page that moves its window a
// thousand times a second gets a few moves a second, and the window still
// ends where the page last asked.
class LatestRequest : public QObject
{
    Q_OBJECT
public:
    LatestRequest(int burst, int refillMs, QObject *parent = nullptr);

    void request(std::function<void()> apply);
    bool isWaiting() const { return bool(m_waiting); }

private:
    void applyWaiting();

    RateBudget m_budget;
    const int m_refillMs;
    QTimer *m_timer;
    std::function<void()> m_waiting;
};
