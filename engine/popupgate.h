#pragma once

#include "ratebudget.h"

#include <QElapsedTimer>
#include <QSharedPointer>

// Which popups a page may open, as in browsers: one for each click or key
// its user gives it, shortly after; without one, a few, and then one a
// minute for a window and every popup it opened together.
class PopupGate
{
public:
    // A click or key press lets the page open one popup this long afterwards.
    static constexpr int userGestureMs = 5000;
    static constexpr int gesturelessPopups = 3;
    static constexpr int gesturelessPopupRefillMs = 60000;

    PopupGate();

    void noteUserGesture();
    bool hadUserGestureWithin(int ms) const;
    // Takes the gesture's popup, or one of the budget's.
    bool admit();
    // A popup shares its opener's budget: otherwise each popup could open
    // a few more of its own without a gesture.
    void shareBudgetOf(const PopupGate &opener) { m_gestureless = opener.m_gestureless; }

private:
    QElapsedTimer m_userGesture;
    bool m_userGestureUsed = false;
    QSharedPointer<RateBudget> m_gestureless;
};
