#include "pagepermissions.h"

#include <QAuthenticator>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

PagePermissions::PagePermissions(QWebEnginePage *page, GestureTest hadUserGesture)
    : QObject(page)
    , m_page(page)
    , m_hadUserGesture(std::move(hadUserGesture))
{
    connect(page, &QWebEnginePage::featurePermissionRequested, this, &PagePermissions::answerFeature);
    connect(page, &QWebEnginePage::authenticationRequired, this, &PagePermissions::refuseAuthentication);
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &) {
                refuseAuthentication(url, authenticator);
            });
    connect(page, &QWebEnginePage::quotaRequested, this, [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(page, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

bool PagePermissions::isGrantedWithGesture(QWebEnginePage::Feature feature)
{
    return feature == QWebEnginePage::MouseLock;
}

void PagePermissions::answerFeature(const QUrl &origin, QWebEnginePage::Feature feature)
{
    // The engine asks for a pointer lock only while the page has the focus.
    const bool granted = isGrantedWithGesture(feature) && m_hadUserGesture(pointerLockGestureMs);
    m_page->setFeaturePermission(origin, feature,
                                 granted ? QWebEnginePage::PermissionGrantedByUser
                                         : QWebEnginePage::PermissionDeniedByUser);
    if (granted)
        emit pointerLocked();
}

void PagePermissions::refuseAuthentication(const QUrl &url, QAuthenticator *authenticator)
{
    // Unanswered, the engine sends the request again with no credentials
    // over and over; refused, the server's own page for the refusal shows.
    Q_UNUSED(url)
    *authenticator = QAuthenticator();
}
