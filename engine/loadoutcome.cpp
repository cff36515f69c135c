#include "loadoutcome.h"

#include "neterror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace {

// What a committed document says about itself after a failed load.
const char failureProbe[] = R"((function () {
  var code = '';
  try { code = String(loadTimeData.data_.errorCode || ''); } catch (e) {}
  var element = document.querySelector('.error-code');
  return JSON.stringify({
    href: String(location.href),
    code: code,
    text: element ? element.textContent : '',
    body: document.body ? document.body.innerText.slice(0, 200) : ''
  });
})())";

} // namespace

LoadOutcome::LoadOutcome(QWebEnginePage *page, std::function<bool()> rendererAlive)
    : QObject(page)
    , m_page(page)
    , m_rendererAlive(std::move(rendererAlive))
{
    connect(page, &QWebEnginePage::loadStarted, this, &LoadOutcome::started);
    connect(page, &QWebEnginePage::urlChanged, this, [this]() {
        if (m_loading)
            m_committed = true;
    });
    connect(page, &QWebEnginePage::loadFinished, this, &LoadOutcome::finished);
}

void LoadOutcome::navigationRefused(const QUrl &url)
{
    // The refused navigation may be reported as a load of its own, started
    // after this answer: remember what was refused, not just that it was.
    m_refusedUrl = url;
    if (m_loading)
        m_abortedByUs = true;
}

void LoadOutcome::stoppedByUs()
{
    if (m_loading)
        m_abortedByUs = true;
}

void LoadOutcome::started()
{
    ++m_generation;
    m_loading = true;
    m_committed = false;
    m_abortedByUs = false;
    m_downloadStarted = false;
}

void LoadOutcome::finished(bool ok)
{
    m_loading = false;
    if (ok) {
        m_failedEntries.remove(m_page->history()->currentItemIndex());
        emit loadEnded(200);
        return;
    }
    // A navigation that replaced a running one may not have had a
    // loadStarted of its own: ask the page what it was loading now.
    // A reload (or any load of the address shown) commits without a
    // urlChanged: the document itself tells what came.
    const bool sameAddress = m_navigationTarget == m_page->url();
    if (m_committed || (sameAddress && !m_abortedByUs))
        classifyCommittedFailure(m_generation, m_page->url());
    else if (m_abortedByUs || (!m_refusedUrl.isEmpty() && m_page->requestedUrl() == m_refusedUrl))
        emit loadAborted();
    else
        classifyUncommittedFailure(m_generation, m_page->requestedUrl());
}

void LoadOutcome::classifyUncommittedFailure(quint64 generation, const QUrl &target)
{
    // A download ends the navigation before the profile reports it.
    QTimer::singleShot(downloadGraceMs, this, [this, generation, target]() {
        if (generation != m_generation)
            return;
        if (m_downloadStarted || m_abortedByUs)
            emit loadAborted();
        else
            emit loadFailed(NetError::Failed, QStringLiteral("net::ERR_FAILED"), target);
    });
}

void LoadOutcome::classifyCommittedFailure(quint64 generation, const QUrl &target)
{
    if (!m_rendererAlive()) {
        reportCommittedFailure(NetError::RendererGone, QStringLiteral("renderer process gone"), target);
        return;
    }
    m_page->runJavaScript(QString::fromLatin1(failureProbe), [this, generation, target](const QVariant &result) {
        if (generation != m_generation)
            return;  // superseded by a newer navigation
        const QJsonObject facts = QJsonDocument::fromJson(result.toString().toUtf8()).object();
        const QString href = facts.value(QStringLiteral("href")).toString();
        if (!href.startsWith(QLatin1String("chrome-error:"))) {
            emit loadEnded(unknownHttpErrorStatus);
            return;
        }
        static const QRegularExpression httpError(QStringLiteral("HTTP ERROR (\\d{3})"));
        const QRegularExpressionMatch match =
            httpError.match(facts.value(QStringLiteral("text")).toString() + QLatin1Char(' ')
                            + facts.value(QStringLiteral("body")).toString());
        const QString code = facts.value(QStringLiteral("code")).toString();
        if (match.hasMatch() && !code.startsWith(QLatin1String("ERR_"))) {
            emit loadEnded(match.captured(1).toInt());
            return;
        }
        QString name = code.startsWith(QLatin1String("ERR_")) ? code : facts.value(QStringLiteral("text")).toString();
        if (!name.startsWith(QLatin1String("ERR_")))
            name = QStringLiteral("ERR_FAILED");
        reportCommittedFailure(NetError::codeForName(name), QStringLiteral("net::") + name, target);
    });
}

void LoadOutcome::reportCommittedFailure(int errorCode, const QString &errorText, const QUrl &target)
{
    m_failedEntries.insert(m_page->history()->currentItemIndex(), m_page->history()->currentItem().url());
    emit loadFailed(errorCode, errorText, target);
}

bool LoadOutcome::isFailedEntry(int index) const
{
    // Entries after a new navigation are replaced: an index only still
    // means the failed entry while it holds the same address.
    const auto found = m_failedEntries.constFind(index);
    return found != m_failedEntries.constEnd() && m_page->history()->itemAt(index).url() == found.value();
}

int LoadOutcome::previousGoodEntry() const
{
    for (int index = m_page->history()->currentItemIndex() - 1; index >= 0; --index) {
        if (!isFailedEntry(index))
            return index;
    }
    return -1;
}

int LoadOutcome::nextGoodEntry() const
{
    const int count = m_page->history()->count();
    for (int index = m_page->history()->currentItemIndex() + 1; index < count; ++index) {
        if (!isFailedEntry(index))
            return index;
    }
    return -1;
}
