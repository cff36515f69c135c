#include "popupgate.h"

PopupGate::PopupGate()
    : m_gestureless(new RateBudget(gesturelessPopups, gesturelessPopupRefillMs))
{
}

void PopupGate::noteUserGesture()
{
    m_userGesture.start();
    m_userGestureUsed = false;
}

bool PopupGate::hadUserGestureWithin(int ms) const
{
    return m_userGesture.isValid() && m_userGesture.elapsed() <= ms;
}

bool PopupGate::admit()
{
    // One popup per gesture: a click handler that opens many gets one.
    if (!m_userGestureUsed && hadUserGestureWithin(userGestureMs)) {
        m_userGestureUsed = true;
        return true;
    }
    return m_gestureless->take();
}
