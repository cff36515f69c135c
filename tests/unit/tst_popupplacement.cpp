// Where popups open: over their opener, wholly inside the screen's available
// area (frame included), whatever the page asks for.
#include "popupplacement.h"
#include "popuptitle.h"

#include <QtTest>

// Lets QMargins serve as a column type in the test data.
Q_DECLARE_METATYPE(QMargins)

class PopupPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void titleSaysWhereThePopupComesFrom_data();
    void titleSaysWhereThePopupComesFrom();
};

// From the opener 240,190 800x640, centred at 640,510: a 420x300 popup starts at 640-210 = 430 and
// 510-150 = 360; with the title bar the frame is 422x331, so x is 640-211 = 429 and y is 344, the
// half pixel dropped.
void PopupPlacementTest::placement_data()
{
    QTest::addColumn<QRect>("requested");  // client area the page asks for
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<QRect>("expected");  // frame rectangle
    const QRect opener(240, 190, 800, 640);
    const QMargins titleBar(1, 30, 1, 1);
    QTest::newRow("no position: centred over the opener")
        << QRect(0, 0, 420, 300) << QMargins() << opener << QRect(430, 360, 420, 300);
    QTest::newRow("no position, framed: the frame is centred")
        << QRect(0, 0, 420, 300) << titleBar << opener << QRect(429, 344, 422, 331);
    // Centred over this opener it would overhang, so it is pushed back to 1280-422 = 858 and
    // 1024-331 = 693.
    QTest::newRow("opener near the bottom right: kept on screen")
        << QRect(0, 0, 420, 300) << titleBar << QRect(1000, 800, 800, 640) << QRect(858, 693, 422, 331);
    // The asked client origin 100,130 less the frame's left 1 and top 30 puts the frame at 99,100.
    QTest::newRow("asked position honoured, frame around it")
        << QRect(100, 130, 420, 300) << titleBar << opener << QRect(99, 100, 422, 331);
    QTest::newRow("asked position above the screen: title bar brought down")
        << QRect(100, 10, 420, 300) << titleBar << opener << QRect(99, 0, 422, 331);
    // Kept inside at 1280-420 = 860.
    QTest::newRow("asked position off the right edge")
        << QRect(2000, 200, 420, 300) << QMargins() << opener << QRect(860, 200, 420, 300);
    QTest::newRow("larger than the screen: shrunk to it")
        << QRect(0, 0, 3000, 2000) << QMargins() << opener << QRect(0, 0, 1280, 1024);
    // An empty rectangle gets 800x600, centred over the opener at 640-400 = 240 and 510-300 = 210.
    QTest::newRow("no size: the default size")
        << QRect() << QMargins() << opener << QRect(240, 210, 800, 600);
}

void PopupPlacementTest::placement()
{
    QFETCH(QRect, requested);
    QFETCH(QMargins, frame);
    QFETCH(QRect, opener);
    QFETCH(QRect, expected);
    // Every row shares one 1280x1024 available area, and every result must lie inside it.
    const QRect available(0, 0, 1280, 1024);
    const QRect placed = PopupPlacement::forRequest(requested, frame, opener, available);
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed));
}

void PopupPlacementTest::titleSaysWhereThePopupComesFrom_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // Shown as host, en dash, title; a host with a non-Latin letter appears in its xn-- ASCII
    // form, bidi, C1 and zero-width characters are dropped, a hostless address loses its query,
    // and a long address is cut to 59 characters plus an ellipsis.
    QTest::newRow("host and title") << "https://pay.example.com/card?x=1" << "Gift card" << "pay.example.com \u2013 Gift card";
    QTest::newRow("no title") << "https://pay.example.com/" << "" << "pay.example.com";
    QTest::newRow("look-alike letters") << QString::fromUtf8("https://p\u0430ypal.com/") << "Sign in"
                                         << "xn--pypal-4ve.com \u2013 Sign in";
    QTest::newRow("right-to-left override") << "https://x.test/" << QString::fromUtf8("Pay \u202Egnp.exe now")
                                            << "x.test \u2013 Pay gnp.exe now";
    QTest::newRow("C1 control") << "https://x.test/" << QString::fromUtf8("a\u009Bb\u200Bc") << "x.test \u2013 abc";
    QTest::newRow("no host, credentials left out") << "file:///srv/page.html?t=1" << "Local" << "file:///srv/page.html \u2013 Local";
    QTest::newRow("long address") << "data:text/html," + QString(100, QLatin1Char('a')) << ""
                                  << "data:text/html," + QString(44, QLatin1Char('a')) + QString::fromUtf8("\u2026");
}

void PopupPlacementTest::titleSaysWhereThePopupComesFrom()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QCOMPARE(PopupTitle::compose(QUrl(url), title), shown);
}

// No application object, since only geometry and strings are computed.
QTEST_APPLESS_MAIN(PopupPlacementTest)
#include "tst_popupplacement.moc"
