// The budget that bounds what pages can make the program do, the log lines a
// page causes, the watches on renderers that hang or grow, and the small
// rules pages meet: zoom steps, what a failure is called, which failures
// the window never hears of.
#include "neterror.h"
#include "latestrequest.h"
#include "logcapture.h"
#include "pagehangwatch.h"
#include "pagelog.h"
#include "pagezoom.h"
#include "ratebudget.h"
#include "renderermemory.h"
#include "simplehandler.h"

#include <QKeyEvent>

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Most cases feed pure functions from data tables. The log, hang and memory cases rely on real
// timers or child processes, so they wait with QTRY and qWait.
class PageLimitsTest : public QObject
{
    Q_OBJECT

private slots:
    void budgetGrantsByTime_data();
    void budgetGrantsByTime();
    void refusalsAreCountedUntilTheNextGrant();
    void longTextsAreShortenedAndSaySo();
    void pageLogBoundsLinesAndCountsTheRest();
    void pageLogKeepsToItsCategory();
    void zoomKeysStepLikeABrowser_data();
    void zoomKeysStepLikeABrowser();
    void failuresSayWhatWentWrong_data();
    void failuresSayWhatWentWrong();
    void ignoredLoadErrors_data();
    void ignoredLoadErrors();
    void silentPageIsUnresponsiveUntilItAnswers();
    void pageWaitingForItsUserIsNotUnresponsive();
    void rendererOverItsMemoryIsEnded();
    void requestsPastTheBudgetWaitAndOnlyTheLatestIsDone();
};

namespace {

// The default threshold of this category is warning, so info messages in it are off. It shows that
// PageLog honours the category it is given.
Q_LOGGING_CATEGORY(quietPages, "test.pages", QtWarningMsg)

} // namespace

// A take at a time (ms) and whether it is granted.
struct Take {
    // Time in ms passed to RateBudget::takeAt.
    qint64 at;
    // The answer that take must give.
    bool granted;
};
using Takes = QList<Take>;
// Needed so Takes can be a QTest data column.
Q_DECLARE_METATYPE(Takes)

void PageLimitsTest::budgetGrantsByTime_data()
{
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<Takes>("takes");
    // Trace: the grants at 0, 0 and 1 use the burst of 3. At 50 too little time has passed for a
    // token. At 100 one token has come back and is used. 150 is refused, 200 gets the next token,
    // and a second take at 200 finds none.
    QTest::newRow("burst, then one each interval")
        << 3 << 100 << Takes{{0, true}, {0, true}, {1, true}, {50, false}, {100, true}, {150, false}, {200, true}, {200, false}};
    // And the interval starts again from the time the bucket was full.
    QTest::newRow("idle time fills no more than the burst")
        << 2 << 100
        << Takes{{0, true}, {0, true}, {100000, true}, {100000, true}, {100000, false}, {100000, false}, {100000, false},
                 {100000, false}, {100000, false}, {100000, false}, {100000, false}, {100000, false}, {100050, false},
                 {100100, true}};
    // A page whose first dialogs come just short of an interval after it
    // loaded gets the burst, not the burst and one more.
    QTest::newRow("a bucket full since it was made holds no time")
        << 2 << 100 << Takes{{95, true}, {95, true}, {100, false}, {195, true}};
    // One token at 160, 60 ms towards the next.
    QTest::newRow("time short of a whole token counts")
        << 2 << 100 << Takes{{0, true}, {0, true}, {60, false}, {160, true}, {190, false}, {200, true}};
    // With burst 1 the bucket is full again at 100 and stays full, so the 60 ms after that are not
    // kept. The take at 160 empties it, the next token is due at 260, and 200 is refused.
    QTest::newRow("a full bucket keeps no time in hand")
        << 1 << 100 << Takes{{0, true}, {160, true}, {200, false}, {260, true}};
    // The clock going back from 5000 to 1000 is refused. 1100, 100 ms after that earlier reading,
    // is granted, so refill counts from the new clock value instead of waiting until 5100.
    QTest::newRow("clock going back does not stop the refill")
        << 1 << 100 << Takes{{5000, true}, {1000, false}, {1100, true}};
}

void PageLimitsTest::budgetGrantsByTime()
{
    QFETCH(int, burst);
    QFETCH(int, intervalMs);
    QFETCH(Takes, takes);
    RateBudget budget(burst, intervalMs);
    // Every take is checked in turn against the same budget; the message names the failing take by
    // index and time.
    for (int i = 0; i < takes.size(); ++i)
        QVERIFY2(budget.takeAt(takes.at(i).at) == takes.at(i).granted,
                 qPrintable(QStringLiteral("take %1 at %2 ms").arg(i).arg(takes.at(i).at)));
}

void PageLimitsTest::refusalsAreCountedUntilTheNextGrant()
{
    RateBudget budget(1, 100);
    QVERIFY(budget.takeAt(0));
    QCOMPARE(budget.refusedSinceGranted(), 0);
    // Seven refusals at 10 ms, before the 100 ms interval has given a token back.
    for (int i = 0; i < 7; ++i)
        QVERIFY(!budget.takeAt(10));
    QCOMPARE(budget.refusedSinceGranted(), 7);
    // The grant at 100 brings the refusal count back to zero.
    QVERIFY(budget.takeAt(100));
    QCOMPARE(budget.refusedSinceGranted(), 0);
}

void PageLimitsTest::longTextsAreShortenedAndSaySo()
{
    // A text within the limit comes back unchanged.
    QCOMPARE(PageLog::shortened(QStringLiteral("short"), 10), QStringLiteral("short"));
    const QString cut = PageLog::shortened(QString(100000, QLatin1Char('x')), 500);
    // The cut keeps exactly the first 500 characters, marks the cut with "...", and ends with the
    // original length.
    QVERIFY(cut.startsWith(QString(500, QLatin1Char('x')) + QStringLiteral("...")));
    QVERIFY(cut.endsWith(QStringLiteral("(100000 characters)")));
    QVERIFY(cut.size() < 600);
}

void PageLimitsTest::pageLogBoundsLinesAndCountsTheRest()
{
    const LogCapture captured(LogCapture::Passing::Off);
    QObject page;
    // Built with 2 and 100: of six writes, two lines appear at once and one summary line follows
    // later.
    PageLog log(&page, 2, 100);
    for (int i = 0; i < 6; ++i)
        log.write(QtWarningMsg, "page console", QStringLiteral("line %1\nforged line").arg(i) + QString(5000, QLatin1Char('x')));
    QCOMPARE(captured.lines().size(), 2);
    for (const QString &line : captured.lines()) {
        QVERIFY(line.contains(QLatin1String("[Tradory] page console: \"line ")));
        // The newline does not survive, so one page message is one log line.
        QVERIFY2(!line.contains(QLatin1Char('\n')), qPrintable(line.left(100)));
        QVERIFY(line.size() < 700);
    }
    // The summary comes later from the event loop, so the case waits up to 2 s. It counts the four
    // writes past the two shown.
    QTRY_COMPARE_WITH_TIMEOUT(captured.lines().size(), 3, 2000);
    QVERIFY2(captured.lines().last().endsWith(QLatin1String("[Tradory] page console: 4 more lines of this page left out")),
             qPrintable(captured.lines().last()));
    // Nothing more to tell: no further line.
    QTest::qWait(300);
    QCOMPARE(captured.lines().size(), 3);
}

void PageLimitsTest::pageLogKeepsToItsCategory()
{
    QList<LogCapture::Entry> logged;
    {
        const LogCapture capture(LogCapture::Passing::Off);
        PageLog log(nullptr, 5, 100);
        // Info is below the warning threshold of quietPages, so only the warning reaches the
        // capture.
        log.write(QtInfoMsg, "page console", QStringLiteral("chatter"), quietPages());
        log.write(QtWarningMsg, "page console", QStringLiteral("warning"), quietPages());
        logged = capture.entries();
    }
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().type, QtWarningMsg);
    // The entry carries the category passed to write(), not a fixed one.
    QCOMPARE(logged.first().category, QStringLiteral("test.pages"));
    QVERIFY(logged.first().message.startsWith(QStringLiteral("[Tradory] page console")));
}

void PageLimitsTest::zoomKeysStepLikeABrowser_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl+plus") << int(Qt::Key_Plus) << ctrl << 1.0 << 1.1;
    QTest::newRow("ctrl+shift+equal") << int(Qt::Key_Equal) << int(ctrl | Qt::ShiftModifier) << 1.1 << 1.25;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(ctrl | Qt::KeypadModifier) << 1.0 << 1.1;
    QTest::newRow("ctrl+minus") << int(Qt::Key_Minus) << ctrl << 1.0 << 0.9;
    // 1.2 is not one of the key steps. Zooming in goes to the next step above it (1.25) and
    // zooming out to the next below (1.1), next to the steps 0.9, 1.0, 1.1 and 1.25 seen above.
    QTest::newRow("from a wheel step, in") << int(Qt::Key_Plus) << ctrl << 1.2 << 1.25;
    QTest::newRow("from a wheel step, out") << int(Qt::Key_Minus) << ctrl << 1.2 << 1.1;
    // 5.0 and 0.25 are the ends; a step past them keeps the level.
    QTest::newRow("at the top") << int(Qt::Key_Plus) << ctrl << 5.0 << 5.0;
    QTest::newRow("at the bottom") << int(Qt::Key_Minus) << ctrl << 0.25 << 0.25;
    QTest::newRow("ctrl+0") << int(Qt::Key_0) << ctrl << 2.5 << 1.0;
    // Without Ctrl the key types, and with Alt added it is not zoom; both leave the level
    // unchanged.
    QTest::newRow("plus alone types") << int(Qt::Key_Plus) << 0 << 1.0 << 1.0;
    QTest::newRow("alt+ctrl+plus is not zoom") << int(Qt::Key_Plus) << int(ctrl | Qt::AltModifier) << 1.0 << 1.0;
}

void PageLimitsTest::zoomKeysStepLikeABrowser()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, from);
    QFETCH(double, to);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // commandFor() turns the key event into a command, and stepped() applies it to the current
    // level.
    QCOMPARE(PageZoom::stepped(from, PageZoom::commandFor(event)), to);
}

void PageLimitsTest::failuresSayWhatWentWrong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    const int network = int(NetError::Kind::Network);
    const int certificate = int(NetError::Kind::Certificate);
    const int page = int(NetError::Kind::Page);
    QTest::newRow("refused") << "ERR_CONNECTION_REFUSED" << network;
    QTest::newRow("no name") << "ERR_NAME_NOT_RESOLVED" << network;
    QTest::newRow("timed out") << "ERR_TIMED_OUT" << network;
    QTest::newRow("offline") << "ERR_INTERNET_DISCONNECTED" << network;
    QTest::newRow("untrusted") << "ERR_CERT_AUTHORITY_INVALID" << certificate;
    QTest::newRow("expired") << "ERR_CERT_DATE_INVALID" << certificate;
    // An ERR_CERT_ name still counts as a certificate failure even when no listed code matches it;
    // other unknown names fall to Page.
    QTest::newRow("a certificate error of a later engine") << "ERR_CERT_SOMETHING_NEW" << certificate;
    QTest::newRow("broken response") << "ERR_INVALID_RESPONSE" << page;
    QTest::newRow("unknown") << "ERR_SOMETHING" << page;
}

void PageLimitsTest::failuresSayWhatWentWrong()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(NetError::kindOf(NetError::codeForName(name))), kind);
}

void PageLimitsTest::ignoredLoadErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("frameUrl");
    QTest::addColumn<bool>("forwarded");
    // Aborted loads are never forwarded.
    QTest::newRow("aborted") << NetError::Aborted << "http://x/" << false;
    // An unknown scheme is ignored only when the frame URL starts with "vellora:" in lower case.
    // The word later in the URL, or in another case, does not count.
    QTest::newRow("unknown scheme, vellora frame") << NetError::UnknownUrlScheme << "vellora://a" << false;
    QTest::newRow("unknown scheme, vellora later") << NetError::UnknownUrlScheme << "http://x/?vellora" << true;
    QTest::newRow("unknown scheme, Vellora") << NetError::UnknownUrlScheme << "Vellora://a" << true;
    // Any other code is forwarded, even for a vellora frame.
    QTest::newRow("refused") << -102 << "vellora://a" << true;
}

void PageLimitsTest::ignoredLoadErrors()
{
    QFETCH(int, code);
    QFETCH(QString, frameUrl);
    QFETCH(bool, forwarded);
    // isIgnoredLoadError() is true for errors the window must not hear of, so forwarded is its
    // negation.
    QCOMPARE(!SimpleHandler::isIgnoredLoadError(code, frameUrl), forwarded);
}

void PageLimitsTest::silentPageIsUnresponsiveUntilItAnswers()
{
    // Probes every 20 ms; 100 ms without an answer is a hang.
    QList<std::function<void()>> waiting;
    bool answering = true;
    // The probe receives a callback to call when the page answers. While answering is true it is
    // called at once; otherwise it is kept for the case to call later.
    PageHangWatch watch([&](std::function<void()> answered) {
        if (answering)
            answered();
        else
            waiting << answered;
    }, nullptr, 20, 100);
    QSignalSpy changed(&watch, &PageHangWatch::unresponsiveChanged);
    // 200 ms of prompt answers cause no change.
    QTest::qWait(200);
    QCOMPARE(changed.count(), 0);

    answering = false;
    // After about 100 ms with no answer comes exactly one change, to true.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    // One probe at a time, however long the page keeps silent.
    QTest::qWait(200);
    QCOMPARE(waiting.size(), 1);

    // Answering the outstanding probe ends the hang and signals false at once, without waiting for
    // the next probe.
    waiting.takeFirst()();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(watch.isUnresponsive(), false);
}

void PageLimitsTest::pageWaitingForItsUserIsNotUnresponsive()
{
    int probes = 0;
    // A probe that is never answered.
    PageHangWatch watch([&](std::function<void()>) { ++probes; }, nullptr, 20, 100);
    QSignalSpy changed(&watch, &PageHangWatch::unresponsiveChanged);
    QTRY_VERIFY(probes == 1);
    // A dialog opens: the probe sent before it counts for nothing.
    watch.pause();
    // A 300 ms pause is well past the 100 ms limit, yet no hang is signalled.
    QTest::qWait(300);
    QCOMPARE(changed.count(), 0);
    // After resume a fresh probe goes out within 60 ms, and the hang limit counts from that probe,
    // not from the one sent before the pause.
    watch.resume();
    QTest::qWait(60);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(probes, 2);
    QTRY_COMPARE(changed.count(), 1);
}

void PageLimitsTest::rendererOverItsMemoryIsEnded()
{
    // 64 << 20 is 64 MiB, 67108864 bytes.
    RendererMemory memory(64 << 20);
    QSignalSpy ended(&memory, &RendererMemory::rendererEnded);
    // Each process waits until it is watched (its data limit is set from
    // outside), writes to that many megabytes, and exits 3 when they are
    // refused it.
    const QString grow = QStringLiteral(
        "import signal, sys\n"
        "sys.stdin.read(1)\n"
        "try:\n    kept = b'x' * (%1 << 20)\nexcept MemoryError:\n    sys.exit(3)\n"
        "print('written', flush=True)\n"
        "signal.pause()\n");
    // Under the bound: kept; over it: ended; far over it at once: refused
    // by the kernel.
    const QList<int> cases = {16, 96, 512};
    QList<QSharedPointer<QProcess>> processes;
    QList<qint64> pids;
    for (const int megabytes : cases) {
        QSharedPointer<QProcess> process(new QProcess);
        // %1 takes the megabyte count, so each process allocates a different size.
        process->start(QStringLiteral("python3"), {QStringLiteral("-c"), grow.arg(megabytes)});
        QVERIFY(process->waitForStarted());
        pids << process->processId();
        // watch() is called before the process is told to go, so its limit is in place before it
        // allocates.
        memory.watch(pids.last());
        // This one byte releases the script's read of stdin.
        process->write("g");
        processes << process;
    }
    // The 16 MB process prints once its memory is written and keeps running.
    QVERIFY(processes.at(0)->waitForReadyRead(5000));
    // The 512 MB allocation is refused outright, so the script exits 3 on MemoryError.
    QVERIFY(processes.at(2)->waitForFinished(5000));
    QCOMPARE(processes.at(2)->exitCode(), 3);

    // Only the 96 MB process is ended by the watch. The signal gives its pid and a size over the
    // 64 MiB bound.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    QCOMPARE(ended.at(0).at(0).toLongLong(), pids.at(1));
    QVERIFY(ended.at(0).at(1).toLongLong() > (64 << 20));
    QTRY_COMPARE(processes.at(1)->state(), QProcess::NotRunning);
    // It was ended by a signal, which QProcess reports as a crash exit.
    QCOMPARE(processes.at(1)->exitStatus(), QProcess::CrashExit);
    // endedForMemory() tells, per pid, an end for memory apart from other exits.
    QVERIFY(memory.endedForMemory(pids.at(1)));
    QVERIFY(!memory.endedForMemory(pids.at(0)));
    QCOMPARE(processes.at(0)->state(), QProcess::Running);
    // The process still running is killed so no child outlives the case.
    processes.at(0)->kill();
    QVERIFY(processes.at(0)->waitForFinished(5000));
}

void PageLimitsTest::requestsPastTheBudgetWaitAndOnlyTheLatestIsDone()
{
    // Built with 3 and 50: three requests run at once and later ones wait.
    LatestRequest moves(3, 50);
    QList<int> done;
    for (int i = 1; i <= 100; ++i)
        moves.request([&done, i]() { done << i; });
    // The first three of a hundred run synchronously inside request().
    QCOMPARE(done, (QList<int>{1, 2, 3}));
    QVERIFY(moves.isWaiting());
    // After the wait only the last request, 100, runs; the 96 in between are dropped.
    QTRY_COMPARE(done, (QList<int>{1, 2, 3, 100}));
    QVERIFY(!moves.isWaiting());
}

QTEST_GUILESS_MAIN(PageLimitsTest)
#include "tst_pagelimits.moc"
