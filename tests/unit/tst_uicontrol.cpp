// The UI control library (image buttons, tooltip bubbles, toasts) and the
// title-bar button built on it. The whole program runs at two device pixels
// per logical pixel, so that blurry images cannot pass for sharp ones.
#include "imagebutton.h"
#include "testfiles.h"
#include "toast.h"
#include "tooltiphelper.h"
#include "velpushbutton.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// Distinct colours for the style sheet's hover and pressed backgrounds, so the painted corner
// tells which state was drawn.
const QColor hoverColour(10, 200, 30);
const QColor pressedColour(200, 10, 30);

using TestFiles::write;

// A 40x40 root with a 40-unit view box, so at an image size of 40x40 one unit is one logical
// pixel.
QByteArray svg(const QString &body)
{
    return ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">" + body
            + "</svg>")
        .toUtf8();
}

// A 20x20 square with a transparent 10-unit border; at two device pixels per unit it covers device
// pixels 20 to 59.
QByteArray centreSquare(const QString &fill)
{
    return svg(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"%1\"/>").arg(fill));
}

// The widget's own painting on a transparent canvas at its device pixel
// ratio, without the window background a grab would put under it.
QImage paintedImage(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    // Sized in device pixels: 80x80 for a 40x40 widget at ratio 2.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Unpremultiplied, so pixels compare directly with qRgba values.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A push button takes its hover state from mouse moves inside its bevel.
void hoverOver(QWidget *widget)
{
    // Moving the real cursor and setting WA_UnderMouse lets the style sheet's :hover match; the
    // move event then reaches the button.
    const QPoint centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// An enter event at the widget's centre without moving the cursor; the tooltip tests start
// hovering with it.
void sendEnter(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, centre, widget->mapToGlobal(centre.toPoint()));
    QCoreApplication::sendEvent(widget, &enter);
}

// Whether the window, at that size, came on screen.
bool shown(QWidget &window, const QSize &size)
{
    // False if the window is not exposed within QTest's wait.
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A shown window with one title-bar button, tooltip set.
struct ButtonWindow
{
    // Declared before the button so it already exists when the button's initializer makes it the
    // parent; the window deletes the button with itself.
    QWidget window;
    VelPushButton *button = new VelPushButton(&window);
    explicit ButtonWindow(const QString &tip)
    {
        window.resize(300, 200);
        button->setGeometry(100, 20, 40, 40);
        button->setToolTip(tip);
        // Shown but not waited for; each test waits for exposure itself.
        window.show();
    }
};

} // namespace

class UiControlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Stripes half a view-box unit wide: at two device pixels per unit
        // each is one device pixel, and any rendering at a lower resolution
        // smears them into an even half-transparent red.
        QString stripes;
        // Rects start at every whole unit and are half a unit wide, so at ratio 2 even device
        // columns are red and odd ones clear.
        for (int i = 0; i < 40; ++i)
            stripes += QStringLiteral("<rect x=\"%1\" width=\"0.5\" height=\"40\" fill=\"#ff0000\"/>").arg(i);
        QVERIFY(write(path("stripes.svg"), svg(stripes)));
        // The same pattern as a bitmap already at device size: every even column opaque red.
        QImage png(80, 80, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        for (int x = 0; x < 80; x += 2)
            for (int y = 0; y < 80; ++y)
                png.setPixel(x, y, qRgba(255, 0, 0, 255));
        QVERIFY(png.save(path("stripes.png")));
        QVERIFY(write(path("square.svg"), svg("<rect width=\"40\" height=\"40\" fill=\"#ff0000\"/>")));
        QVERIFY(write(path("white.svg"), centreSquare("#ffffff")));
        QVERIFY(write(path("blue.svg"), centreSquare("#0000ff")));
        // Confirms the scale factor set in main took hold; every pixel check below assumes ratio
        // 2.
        QCOMPARE(QWidget().devicePixelRatioF(), 2.0);
    }

    void imageIsRenderedAtDeviceResolution_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("buttonSize");
        QTest::newRow("svg filling the button") << QStringLiteral("stripes.svg") << QSize(40, 40);
        QTest::newRow("svg centred in a wider button") << QStringLiteral("stripes.svg") << QSize(60, 40);
        QTest::newRow("bitmap of device size") << QStringLiteral("stripes.png") << QSize(40, 40);
    }

    void imageIsRenderedAtDeviceResolution()
    {
        QFETCH(QString, file);
        QFETCH(QSize, buttonSize);
        ImageButton button;
        button.setFixedSize(buttonSize);
        button.setImageSize(QSize(40, 40));
        button.setImageEx(path(file));
        QCOMPARE(button.imagePixmap(2.0).size(), QSize(80, 80));
        const QRect image = button.imageRect();
        // A 60-wide button centres the 40-wide image at (60-40)/2 = 10 from the left, on the top
        // edge.
        QCOMPARE(image, QRect(QPoint((buttonSize.width() - 40) / 2, 0), QSize(40, 40)));

        const QImage shot = paintedImage(&button);
        // Walks each device column of the image rect along the middle row, 20 to 99 for the
        // 60-wide button: even offsets must be opaque red, odd ones fully transparent.
        for (int x = image.left() * 2; x <= image.right() * 2 + 1; ++x) {
            const bool stripe = (x - image.left() * 2) % 2 == 0;
            const QRgb pixel = shot.pixel(x, shot.height() / 2);
            QVERIFY2(pixel == (stripe ? qRgba(255, 0, 0, 255) : 0u),
                     qPrintable(QStringLiteral("device x %1: %2").arg(x).arg(pixel, 8, 16)));
        }
    }

    void imagePixmapFollowsTheRatio_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("deviceSize");
        QTest::newRow("40 at 1") << QSize(40, 40) << 1.0 << QSize(40, 40);
        QTest::newRow("40 at 1.5") << QSize(40, 40) << 1.5 << QSize(60, 60);
        // A square picture in the 48x32 pixmap fills 32x32, starting (48-32)/2 = 8 device pixels
        // in.
        QTest::newRow("24x16 at 2, kept square") << QSize(24, 16) << 2.0 << QSize(48, 32);
        // An empty size takes the file's own 40x40, hence 80x80 at ratio 2.
        QTest::newRow("the file's own size at 2") << QSize() << 2.0 << QSize(80, 80);
    }

    void imagePixmapFollowsTheRatio()
    {
        QFETCH(QSize, imageSize);
        QFETCH(qreal, ratio);
        QFETCH(QSize, deviceSize);
        ImageButton button;
        button.setImageSize(imageSize);
        button.setImageEx(path("square.svg"));
        const QPixmap pixmap = button.imagePixmap(ratio);
        QCOMPARE(pixmap.size(), deviceSize);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        // A square picture in a wider box is centred, not stretched.
        const QImage image = pixmap.toImage();
        const int left = (deviceSize.width() - deviceSize.height()) / 2;
        // Only a wider box has a clear column left of the picture.
        if (left > 0)
            QCOMPARE(qAlpha(image.pixel(left - 1, deviceSize.height() / 2)), 0);
        QCOMPARE(qAlpha(image.pixel(left, deviceSize.height() / 2)), 255);
    }

    void buttonFace_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("shownImage");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("imageAlpha");
        const QColor none(Qt::transparent);
        const QString white = QStringLiteral("white.svg");
        const QString blue = QStringLiteral("blue.svg");
        // Full alpha scaled by disabledOpacity and rounded; only the base image is expected
        // dimmed, so a disabled button showing another image keeps full alpha.
        const int dimmed = qRound(255 * ImageButton::disabledOpacity);
        QTest::newRow("idle") << false << false << true << white << none << 255;
        QTest::newRow("hovered") << true << false << true << white << hoverColour << 255;
        QTest::newRow("pressed") << true << true << true << white << pressedColour << 255;
        QTest::newRow("disabled, base image dimmed") << false << false << false << white << none << dimmed;
        QTest::newRow("disabled, own image as it is") << false << false << false << blue << none << 255;
    }

    void buttonFace()
    {
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(QString, shownImage);
        QFETCH(QColor, background);
        QFETCH(int, imageAlpha);
        QWidget window;
        ImageButton button(&window);
        button.setFixedSize(40, 40);
        button.setImageSize(QSize(40, 40));
        button.setImageEx(path("white.svg"));
        button.setStyleSheet(QStringLiteral("QPushButton:hover{ background-color: %1; }\n"
                                            "QPushButton:pressed{ background-color: %2; }")
                                 .arg(hoverColour.name(), pressedColour.name()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (hovered)
            hoverOver(&button);
        button.setDown(pressed);
        button.setEnabled(enabled);
        // The shown image is set last, after hover, press and enabled state.
        button.setImage(path(shownImage));

        const QImage shot = paintedImage(&button);
        // Device pixel 2,2 lies outside the centre square, so it shows only the background,
        // transparent when no style rule applies.
        QCOMPARE(shot.pixelColor(2, 2), background);
        // Device pixel 40,40 lies inside the square; two steps of alpha are allowed for rounding.
        const int alpha = qAlpha(shot.pixel(40, 40));
        QVERIFY2(qAbs(alpha - imageAlpha) <= 2, qPrintable(QString::number(alpha)));
    }

    void setImageSwapsButSetImageExRestyles()
    {
        const QString file = path("changing.svg");
        QVERIFY(write(file, centreSquare("#ff0000")));
        ImageButton button;
        button.setImageSize(QSize(40, 40));
        button.setImageEx(file);
        // Device pixel 40,40 of the 80x80 rendering, inside the centre square.
        auto centre = [&button]() { return button.imagePixmap(2.0).toImage().pixelColor(40, 40); };
        QCOMPARE(centre(), QColor(Qt::red));

        // A state image replaces what is shown, not the base image.
        button.setImage(path("blue.svg"));
        QCOMPARE(button.currentImage(), path("blue.svg"));
        QCOMPARE(button.baseImage(), file);
        QCOMPARE(centre(), QColor(Qt::blue));

        // Swapping back reuses the rendering made before, even if the file changed.
        QVERIFY(write(file, centreSquare("#00ff00")));
        button.setImage(file);
        QCOMPARE(centre(), QColor(Qt::red));

        // Restyling reads the file again and makes it the base image.
        button.setImageEx(file);
        QCOMPARE(centre(), QColor(Qt::green));
        button.setImageEx(path("blue.svg"));
        QCOMPARE(button.baseImage(), path("blue.svg"));
        QCOMPARE(centre(), QColor(Qt::blue));

        button.setImage(path("missing.svg"));
        // A file that cannot be read leaves no picture.
        QVERIFY(button.imagePixmap(2.0).isNull());
    }

    void tooltipShowsAfterHoverAndFollowsItsText()
    {
        ButtonWindow ui(QStringLiteral("Maximize"));
        QVERIFY(QTest::qWaitForWindowExposed(&ui.window));
        // The title-bar button makes its own helper as its child, of Default type.
        ToolTipHelper *helper = ui.button->tooltipHelper;
        QCOMPARE(helper->parent(), ui.button);
        QCOMPARE(helper->type(), ToolTipHelper::Default);

        sendEnter(ui.button);
        // Nothing shows at the moment of entering; QTRY waits past the wake-up delay.
        QVERIFY(!helper->isTipVisible());
        QTRY_VERIFY(helper->isTipVisible());
        QCOMPARE(helper->tipText(), QStringLiteral("Maximize"));

        // Centred below the button, white text on its own dark background.
        const QRect bubble = helper->tipLabel()->geometry();
        const QRect buttonRect(ui.button->mapToGlobal(QPoint(0, 0)), ui.button->size());
        QCOMPARE(bubble.top(), buttonRect.bottom() + 1 + ToolTipHelper::spacing);
        QVERIFY(qAbs(bubble.center().x() - buttonRect.center().x()) <= 1);
        // bubble.height() as a device y in the ratio-2 image is half-way down, and x 3 lies near
        // the left edge, on the bubble's own dark background.
        const QColor edge = paintedImage(helper->tipLabel()).pixelColor(3, bubble.height());
        QVERIFY2(edge.alpha() > 200 && edge.lightness() < 40, qPrintable(edge.name(QColor::HexArgb)));
        QCOMPARE(helper->tipLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));

        // Qt's own tooltip never joins it.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), ui.button->mapToGlobal(QPoint(5, 5)));
        // true means the button took its tooltip event, so QToolTip never opens.
        QVERIFY(QCoreApplication::sendEvent(ui.button, &help));
        QVERIFY(!QToolTip::isVisible());

        const int width = bubble.width();
        ui.button->setToolTip(QStringLiteral("Restore the window to its size"));
        QCOMPARE(helper->tipText(), QStringLiteral("Restore the window to its size"));
        QVERIFY(helper->tipLabel()->width() > width);

        // With no text there is nothing to show.
        ui.button->setToolTip(QString());
        QVERIFY(!helper->isTipVisible());
        sendEnter(ui.button);
        // The wait runs past the delay with 200 ms to spare.
        QTest::qWait(helper->wakeUpDelay() + 200);
        QVERIFY(!helper->isTipVisible());
    }

    void tooltipHides_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<bool>("beforeShowing");
        QTest::newRow("leave") << int(QEvent::Leave) << false;
        QTest::newRow("press") << int(QEvent::MouseButtonPress) << false;
        QTest::newRow("hide") << int(QEvent::Hide) << false;
        // beforeShowing: the event comes during the delay, before the bubble appears; hiding is
        // tried only after showing.
        QTest::newRow("leave before the delay") << int(QEvent::Leave) << true;
        QTest::newRow("press before the delay") << int(QEvent::MouseButtonPress) << true;
    }

    void tooltipHides()
    {
        QFETCH(int, eventType);
        QFETCH(bool, beforeShowing);
        ButtonWindow ui(QStringLiteral("Reload"));
        QVERIFY(QTest::qWaitForWindowExposed(&ui.window));
        ToolTipHelper *helper = ui.button->tooltipHelper;
        sendEnter(ui.button);
        if (!beforeShowing)
            QTRY_VERIFY(helper->isTipVisible());
        if (eventType == QEvent::Leave) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(ui.button, &leave);
        } else if (eventType == QEvent::MouseButtonPress) {
            QTest::mouseClick(ui.button, Qt::LeftButton);
        } else {
            ui.button->hide();
        }
        // Gone at once, and the wait below shows a pending show was cancelled too.
        QVERIFY(!helper->isTipVisible());
        // And it does not come back by itself.
        QTest::qWait(helper->wakeUpDelay() + 200);
        QVERIFY(!helper->isTipVisible());
    }

    void tooltipHelperGoesWithItsWidget_data()
    {
        QTest::addColumn<bool>("childOfTheWidget");
        QTest::newRow("title-bar button") << true;
        QTest::newRow("helper owned elsewhere") << false;
    }

    void tooltipHelperGoesWithItsWidget()
    {
        QFETCH(bool, childOfTheWidget);
        QObject owner;
        ButtonWindow ui(QStringLiteral("Close"));
        QVERIFY(QTest::qWaitForWindowExposed(&ui.window));
        // QPointer lets the test see the helper being destroyed.
        QPointer<ToolTipHelper> helper = ui.button->tooltipHelper;
        if (!childOfTheWidget) {
            // The built-in helper is removed so only the one owned by owner reacts to the button.
            delete helper;
            helper = new ToolTipHelper(&owner, ToolTipHelper::FollowCursor);
            helper->registerActiveWidget(ui.button);
        }
        sendEnter(ui.button);
        QTRY_VERIFY(helper->isTipVisible());
        QPointer<QLabel> bubble = helper->tipLabel();

        // Deleting the button takes its bubble at once; a helper that is its child goes at once
        // too, while one owned elsewhere may go only once events are processed, and must leave
        // owner with no children.
        delete ui.button;
        QVERIFY(bubble.isNull());
        if (childOfTheWidget)
            QVERIFY(helper.isNull());
        QTRY_VERIFY(helper.isNull());
        QVERIFY(owner.children().isEmpty());
    }

    void toastReplacesThePreviousOne()
    {
        QWidget window;
        QVERIFY(shown(window, QSize(600, 400)));
        QPointer<Toast> first = Toast::showTip(QStringLiteral("first"), &window, false, 5000, Toast::TopCenter);
        QPointer<Toast> second = Toast::showTip(QStringLiteral("second"), &window, false, 5000, Toast::TopCenter);
        // The second toast on one parent hides the first at once; the first is destroyed later,
        // leaving only the second as a Toast child.
        QVERIFY(first && second);
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());
        QTRY_VERIFY(first.isNull());
        QCOMPARE(window.findChildren<Toast *>(), QList<Toast *>{second.data()});
        QCOMPARE(second->text(), QStringLiteral("second"));

        // Without a parent no toast is made.
        QCOMPARE(Toast::showTip(QStringLiteral("nowhere"), nullptr, false, 2000, Toast::TopCenter), nullptr);
    }

    void toastDisappearsAfterItsDuration()
    {
        QWidget window;
        QVERIFY(shown(window, QSize(600, 400)));
        QPointer<Toast> toast = Toast::showTip(QStringLiteral("Press ESC to exit fullscreen."), &window, false, 300,
                                               Toast::TopCenter);
        QCOMPARE(toast->duration(), 300);
        QVERIFY(toast->isVisible());
        // The toast covers the whole parent and draws its bubble inside.
        QCOMPARE(toast->geometry(), window.rect());
        // It fades in to full opacity, then removes itself after its 300 ms.
        QTRY_COMPARE(toast->opacity(), 1.0);
        QTRY_VERIFY(toast.isNull());
        QVERIFY(window.findChildren<Toast *>().isEmpty());

        // A duration of 0 means the default one.
        toast = Toast::showTip(QStringLiteral("again"), &window, false, 0, Toast::TopCenter);
        QCOMPARE(toast->duration(), Toast::defaultDurationMs);
    }

    void toastSurvivesItsParent_data()
    {
        QTest::addColumn<bool>("whileFading");
        QTest::newRow("while showing") << false;
        QTest::newRow("while fading out") << true;
    }

    void toastSurvivesItsParent()
    {
        QFETCH(bool, whileFading);
        auto *window = new QWidget;
        QVERIFY(shown(*window, QSize(400, 300)));
        QPointer<Toast> toast = Toast::showTip(QStringLiteral("bye"), window, false, 400, Toast::Center);
        if (whileFading) {
            // For the fading row, wait for full opacity and then for it to fall, so the parent
            // dies mid-fade.
            QTRY_COMPARE(toast->opacity(), 1.0);
            QTRY_VERIFY(toast && toast->opacity() < 1.0);
        }
        delete window;
        QVERIFY(toast.isNull());
        // Every timer and animation went with it: nothing fires into freed memory.
        QTest::qWait(400 + Toast::fadeOutMs + 100);
    }

    void toastAnchors_data()
    {
        QTest::addColumn<int>("anchor");
        // top: 0 or more is the exact top edge, -1 means centred vertically, -2 checks the bottom
        // edge instead.
        QTest::addColumn<int>("top");
        // The window is 800 x 500; -1: centred vertically.
        QTest::newRow("1 is top centre") << 1 << Toast::anchorMargin;
        QTest::newRow("centre") << int(Toast::Center) << -1;
        QTest::newRow("bottom centre") << int(Toast::BottomCenter) << -2;
    }

    void toastAnchors()
    {
        QFETCH(int, anchor);
        QFETCH(int, top);
        QWidget window;
        QVERIFY(shown(window, QSize(800, 500)));
        Toast *toast = Toast::showTip(QStringLiteral("Press ESC to exit fullscreen."), &window, false, 5000,
                                      Toast::AnchorPoint(anchor));
        const QRect bubble = toast->bubbleRect();
        QVERIFY(window.rect().contains(bubble));
        QVERIFY(qAbs(bubble.center().x() - 400) <= 1);
        if (top >= 0)
            QCOMPARE(bubble.top(), top);
        else if (top == -1)
            QVERIFY(qAbs(bubble.center().y() - 250) <= 1);
        else
            QCOMPARE(bubble.bottom(), 500 - 1 - Toast::anchorMargin);

        // It stays in place over a parent that changes size.
        window.resize(1000, 700);
        // The toast follows the parent's new size, and the bubble is re-centred at 500.
        QCOMPARE(toast->geometry(), window.rect());
        QVERIFY(qAbs(toast->bubbleRect().center().x() - 500) <= 1);
    }

    void toastModality_data()
    {
        QTest::addColumn<bool>("modal");
        // How many clicked signals the button under the toast should give.
        QTest::addColumn<int>("clicks");
        QTest::newRow("clicks pass through") << false << 1;
        QTest::newRow("modal shield") << true << 0;
    }

    void toastModality()
    {
        QFETCH(bool, modal);
        QFETCH(int, clicks);
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("under"), &window);
        // Lies under the toast, which covers the whole window.
        button->setGeometry(250, 30, 100, 60);
        QVERIFY(shown(window, QSize(600, 400)));
        QCOMPARE(Toast::showTip(QStringLiteral("notice"), &window, modal, 5000, Toast::TopCenter)->isModal(), modal);
        QSignalSpy clicked(button, &QPushButton::clicked);
        // Through the window, so that the click goes to whatever lies on top.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, button->geometry().center());
        QCOMPARE(clicked.count(), clicks);
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // One temporary folder for the whole run, made with the test object and removed with it.
    QTemporaryDir m_dir;
};

int main(int argc, char *argv[])
{
    // Must be set before QApplication is made to take effect, hence a main of its own instead of a
    // QtTest main macro.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    UiControlTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uicontrol.moc"
