#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>

class QWebEnginePage;

// What a page's main-frame load came to. Qt says only loadFinished(false)
// for a network error, an HTTP error page, a stop, a download and a
// navigation the page refused, and only the first two are failures: this
// tells them apart (a committed document is asked what it is) and reports
// each load once, as ended, failed or aborted. It also remembers the
// history entries whose load failed, which navigation skips.
class LoadOutcome : public QObject
{
    Q_OBJECT
public:
    // Reported for committed HTTP error documents that came with a body: the
    // engine does not tell their status code.
    static constexpr int unknownHttpErrorStatus = 0;
    // How long an uncommitted failure waits for the download it may have been.
    static constexpr int downloadGraceMs = 300;

    LoadOutcome(QWebEnginePage *page, std::function<bool()> rendererAlive);

    // Counts the page's loads: what is learnt about one is dropped once the
    // next has begun.
    quint64 generation() const { return m_generation; }

    // What the page decided about a main-frame navigation, and what ended
    // one on the program's side.
    void navigationAccepted(const QUrl &url) { m_navigationTarget = url; }
    void navigationRefused(const QUrl &url);
    void stoppedByUs();
    void downloadStarted() { m_downloadStarted = true; }
    bool isLoading() const { return m_loading; }

    // History entries whose load failed; -1 when there is no entry to go to.
    bool isFailedEntry(int index) const;
    int previousGoodEntry() const;
    int nextGoodEntry() const;

signals:
    void loadEnded(int httpStatusCode);
    void loadFailed(int errorCode, const QString &errorText, const QUrl &failedUrl);
    void loadAborted();

private:
    void started();
    void finished(bool ok);
    void classifyCommittedFailure(quint64 generation, const QUrl &target);
    void classifyUncommittedFailure(quint64 generation, const QUrl &target);
    void reportCommittedFailure(int errorCode, const QString &errorText, const QUrl &target);

    QWebEnginePage *const m_page;
    const std::function<bool()> m_rendererAlive;
    quint64 m_generation = 0;
    QUrl m_refusedUrl;
    // Where the main frame's latest accepted navigation goes.
    QUrl m_navigationTarget;
    bool m_loading = false;
    bool m_committed = false;
    bool m_abortedByUs = false;
    bool m_downloadStarted = false;
    // History index -> the address that failed there.
    QHash<int, QUrl> m_failedEntries;
};
