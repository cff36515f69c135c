/*
 * Runs a request at once when nothing waits and the budget allows; otherwise only the newest
 * request waits, and a single-shot timer retries it each refill period.
 */
#include "latestrequest.h"

#include <QTimer>

LatestRequest::LatestRequest(int burst, int refillMs, QObject *parent)
    : QObject(parent)
    , m_budget(burst, refillMs)
    , m_refillMs(refillMs)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LatestRequest::applyWaiting);
}

void LatestRequest::request(std::function<void()> apply)
{
    if (!m_waiting && m_budget.take()) {
        apply();
        return;
    }
    m_waiting = std::move(apply);
    if (!m_timer->isActive())
        m_timer->start(m_refillMs);
}

void LatestRequest::applyWaiting()
{
    if (!m_waiting)
        return;
    if (!m_budget.take()) {
        m_timer->start(m_refillMs);
        return;
    }
    const std::function<void()> apply = std::move(m_waiting);
    // A moved-from std::function need not be empty; without this line, isWaiting could stay true
    // after the apply.
    m_waiting = nullptr;
    apply();
}
