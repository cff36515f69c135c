// The Debian package as a user gets it: built by CPack from the install
// rules, unpacked into a fresh folder, and the unpacked program driven end to
// end through the unpacked launcher tool. Nothing here runs from the build
// tree, so a file the install rules forget shows up as a failure.
#include "programfixture.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <unistd.h>

// Runs in QtTest order: initTestCase builds the .deb into m_work and unpacks it into m_root, and
// every later test reads that unpacked tree or the .deb in m_deb. If initTestCase fails, QtTest
// runs none of the tests.
class PackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packageHoldsTheProgramWithItsFilesAndNothingElse();
    void desktopEntryNamesTheInstalledProgram();
    void unpackedCommandsAnswerHelpAndVersionWithoutSideEffects();
    void unpackedProgramShowsTheDemoShopReportsAndQuits();
    void germanConfigurationGivesGermanTexts();
    void packageInstallsWithApt();

private:
    // Maps a path below the unpacked usr folder, so "lib/tradory/tradory" becomes
    // "<m_root>/usr/lib/tradory/tradory".
    QString unpacked(const QString &path) const { return m_root.path() + QStringLiteral("/usr/") + path; }
    QString program() const { return unpacked(QStringLiteral("lib/tradory/tradory")); }
    QString tool() const { return unpacked(QStringLiteral("bin/vellora-launcher")); }
    // Runs a command to its end and returns its stdout and stderr together. A crash or kill
    // reports -1 through exitCode.
    static QString runChecked(const QString &command, const QStringList &arguments, int *exitCode = nullptr);
    QString demo() const { return unpacked(QStringLiteral("lib/tradory/www/demo/index.html")); }
    // Opens a demo shop through the launcher tool; the launcher hears of it.
    static void opensAndReports(ProgramDriver &driver, const QString &demo, const QString &package, const QString &game);
    static QImage grab(const QRect &rect);
    // Hovers the close button and measures the tooltip that appears.
    static int closeTooltipWidth(const QString &window);

    // Receives the CPack output. Being a fresh temporary folder, it can only hold this run's
    // package.
    QTemporaryDir m_work;
    // The unpacked package contents, standing in for the root of the file system.
    QTemporaryDir m_root;
    // Full path of the single built .deb, set by initTestCase.
    QString m_deb;
};

QString PackageTest::runChecked(const QString &command, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    // Merged channels put error text into the returned string, so failure messages show it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command, arguments);
    // Three minutes at most. A hung command is killed rather than blocking the whole run.
    if (!process.waitForFinished(180000))
        process.kill();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

void PackageTest::initTestCase()
{
    QVERIFY(m_work.isValid() && m_root.isValid());
    const QString build = TestEnvironment::buildDir();
    int status = -1;
    const QString output = runChecked(QStringLiteral("cpack"),
                                      {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                       build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), m_work.path()},
                                      &status);
    QVERIFY2(status == 0, qPrintable(output));
    // Exactly one package name must match the pattern, or the test cannot tell which file to
    // check.
    const QStringList debs = QDir(m_work.path()).entryList({QStringLiteral("tradory_*.deb")});
    QCOMPARE(debs.size(), 1);
    m_deb = m_work.filePath(debs.first());
    // Extracts only the data part into m_root, so no package scripts run.
    const QString unpackOutput = runChecked(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root.path()}, &status);
    QVERIFY2(status == 0, qPrintable(unpackOutput));
}

void PackageTest::packageHoldsTheProgramWithItsFilesAndNothingElse()
{
    int status = -1;
    const QString listing = runChecked(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}, &status);
    QCOMPARE(status, 0);
    // Each expected path must end its own line of the listing. With the newline appended,
    // "./usr/lib/tradory/tradory" is not satisfied by a longer name such as
    // "./usr/lib/tradory/tradory_x".
    for (const char *expected : {"./usr/lib/tradory/tradory", "./usr/lib/tradory/lib/libtradorywindows.so",
                                 "./usr/lib/tradory/app.ico",
                                 "./usr/lib/tradory/www/demo/index.html", "./usr/lib/tradory/www/offline_cef.html",
                                 "./usr/lib/tradory/image/cef_browser_loading.gif",
                                 "./usr/lib/tradory/image/CloudGame/TitlebarClose.svg",
                                 "./usr/lib/tradory/translations/tradory_de.qm", "./usr/lib/tradory/translations/tradory_fr.qm",
                                 "./usr/bin/vellora-launcher", "./usr/share/applications/tradory.desktop",
                                 "./usr/share/icons/hicolor/48x48/apps/tradory.png",
                                 "./usr/share/icons/hicolor/scalable/apps/tradory.svg",
                                 "./usr/share/man/man1/tradory.1.gz", "./usr/share/man/man1/vellora-launcher.1.gz",
                                 "./usr/share/doc/tradory/copyright", "./usr/share/doc/tradory/changelog.gz"}) {
        QVERIFY2(listing.contains(QLatin1String(expected) + QLatin1Char('\n')), expected);
    }
    // These are plain substrings searched across the whole listing. Any build or test leftover in
    // any path fails the test.
    for (const char *foreign : {"tst_", "bench", "baseline", "CMakeFiles", "/work/", ".ts\n"})
        QVERIFY2(!listing.contains(QLatin1String(foreign)), foreign);

    // Dependencies come from the binaries, plus what is loaded but not linked.
    const QString depends = runChecked(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
    QVERIFY2(depends.contains(QLatin1String("libqt5webenginewidgets5")), qPrintable(depends));
    QVERIFY2(depends.contains(QLatin1String("fonts-dejavu-core")), qPrintable(depends));
    // The Version field must equal the version compiled into this test, after trimming the
    // trailing newline.
    QCOMPARE(runChecked(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Version")}).trimmed(),
             QStringLiteral(TRADORY_VERSION));
    // No maintainer scripts: the control part holds the control file and sums.
    QTemporaryDir control;
    // Extracts the control part into its own temporary folder.
    runChecked(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_deb, control.path()}, &status);
    QCOMPARE(status, 0);
    // Exact, name-sorted file list. Any extra control file, such as a maintainer script, makes the
    // comparison fail.
    QCOMPARE(QDir(control.path()).entryList(QDir::Files, QDir::Name), (QStringList{"control", "md5sums"}));
}

void PackageTest::desktopEntryNamesTheInstalledProgram()
{
    // The desktop entry is read as an INI file, and its keys live in the "Desktop Entry" group.
    QSettings entry(unpacked(QStringLiteral("share/applications/tradory.desktop")), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("/usr/lib/tradory/tradory"));
    QCOMPARE(entry.value(QStringLiteral("NoDisplay")).toString(), QStringLiteral("true"));
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")).toString(), QStringLiteral("tradory"));
    QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("tradory"));
    // A missing or unreadable icon gives a null image of size 0x0, which fails the size check.
    const QImage icon(unpacked(QStringLiteral("share/icons/hicolor/256x256/apps/tradory.png")));
    QCOMPARE(icon.size(), QSize(256, 256));
    int status = -1;
    const QString validation = runChecked(QStringLiteral("desktop-file-validate"),
                                          {unpacked(QStringLiteral("share/applications/tradory.desktop"))}, &status);
    // Requires a zero status and no printed text at all, so any message from the validator fails
    // the test.
    QVERIFY2(status == 0 && validation.isEmpty(), qPrintable(validation));
}

void PackageTest::unpackedCommandsAnswerHelpAndVersionWithoutSideEffects()
{
    TestEnvironment environment;
    int status = -1;
    // Adjacent literals join into "tradory <version>", and the trailing newline is trimmed away
    // before comparing.
    QCOMPARE(runChecked(program(), {QStringLiteral("--version")}, &status).trimmed(),
             QStringLiteral("tradory " TRADORY_VERSION));
    QCOMPARE(status, 0);
    QCOMPARE(runChecked(tool(), {QStringLiteral("--version")}, &status).trimmed(),
             QStringLiteral("vellora-launcher " TRADORY_VERSION));
    QCOMPARE(status, 0);
    const QString help = runChecked(program(), {QStringLiteral("--help")}, &status);
    QCOMPARE(status, 0);
    QVERIFY(help.startsWith(QLatin1String("Usage: tradory")));
    // The environment's folders stay empty: no request folder or log under
    // the data root, no lock or socket in the runtime folder.
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    QCOMPARE(entries(environment.dataRoot()), QStringList());
    QCOMPARE(entries(environment.runtimeDir()), QStringList());
}

QImage PackageTest::grab(const QRect &rect)
{
    // Window id 0 grabs the given rectangle of the whole screen, including whatever is drawn over
    // the program's window.
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// First moves the pointer 60 pixels left of the close button, then onto it, so the button sees a
// fresh hover. It then polls for up to five seconds for another program window between 1 and 59
// pixels high and takes that window as the tooltip. If several match, the last one listed wins.
// The result is 0 when none appears.
int PackageTest::closeTooltipWidth(const QString &window)
{
    const QPoint close = ProgramDriver::closeButton(window);
    ProgramDriver::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(close.x() - 60),
                                                   QString::number(close.y())});
    QTest::qWait(300);
    ProgramDriver::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(close.x()),
                                                   QString::number(close.y())});
    int width = 0;
    // The wait's own result is ignored, because a width of 0 already tells the caller the tooltip
    // never appeared.
    static_cast<void>(QTest::qWaitFor([&]() {
        for (const QString &id : ProgramDriver::programWindows()) {
            const QRect rect = ProgramDriver::geometry(id);
            if (id != window && rect.height() > 0 && rect.height() < 60)
                width = rect.width();
        }
        return width > 0;
    }, 5000));
    return width;
}

// A QVERIFY failure here leaves only this helper, so callers must check QTest::currentTestFailed
// afterwards.
void PackageTest::opensAndReports(ProgramDriver &driver, const QString &demo, const QString &package,
                                  const QString &game)
{
    // Listening starts before the open, so the first message cannot be missed.
    QVERIFY(driver.startListening());
    QVERIFY(!driver.open(QStringLiteral("-tradory="), package, QUrl::fromLocalFile(demo).toString(), game).isEmpty());
    QVERIFY2(driver.waitForLog(QStringLiteral("load end")), qPrintable(driver.logText()));
    QVERIFY(driver.waitForMessages(1));
    // The first message must be exactly this text, with the package name filled in.
    QCOMPARE(driver.messages().first(),
             QStringLiteral(R"(-tradory={"event":"open","oem":"acme","package_name":"%1"})").arg(package));
}

void PackageTest::unpackedProgramShowsTheDemoShopReportsAndQuits()
{
    ProgramFixture run(QStringLiteral("pkg"), QStringLiteral("en"));
    ProgramDriver &driver = run.driver;
    // Points the driver at the unpacked launcher and program instead of the build tree.
    driver.useInstalledTree(tool(), program());
    opensAndReports(driver, demo(), QStringLiteral("shop.demo"), QStringLiteral("Vellora Store"));
    // Stops here if the helper failed, because its QVERIFY returned only from the helper.
    if (QTest::currentTestFailed())
        return;
    QString window;
    // The window id is assigned inside the condition. value(0) gives an empty string until a
    // matching window exists.
    QTRY_VERIFY_WITH_TIMEOUT(!(window = ProgramDriver::windows(QStringLiteral("Vellora Store")).value(0)).isEmpty(), 10000);
    // The first frames after the load end are the page's own.
    QTest::qWait(1500);

    const QRect frame = ProgramDriver::geometry(window);
    const QImage shot = grab(frame);
    // The shot is saved into the build folder, and the failure messages below name its path.
    const QString shotPath = TestEnvironment::buildDir() + QStringLiteral("/shots/unpacked-package.png");
    QDir().mkpath(QFileInfo(shotPath).path());
    shot.save(shotPath);
    // The body shows the demo shop's dark page, not the white loading overlay.
    int dark = 0, white = 0, body = 0;
    // Samples every third pixel, skipping the top 60 rows and a 4-pixel margin. For an 800x600
    // frame that is 179 rows by 264 columns, so body is 47256. The test then needs more than 23628
    // dark pixels and fewer than 945 white ones.
    for (int y = 60; y < shot.height() - 4; y += 3) {
        for (int x = 4; x < shot.width() - 4; x += 3) {
            // Alpha is masked off so that a white pixel compares equal to 0xFFFFFF.
            const QRgb pixel = shot.pixel(x, y) & 0xFFFFFF;
            ++body;
            dark += qGray(pixel) < 70;
            white += pixel == 0xFFFFFF;
        }
    }
    QVERIFY2(dark > body / 2, qPrintable(QStringLiteral("%1 of %2 dark, see %3").arg(dark).arg(body).arg(shotPath)));
    QVERIFY2(white < body / 50, qPrintable(QStringLiteral("%1 of %2 white, see %3").arg(white).arg(body).arg(shotPath)));
    // The title bar's buttons are drawn from the shipped images: light strokes
    // on the dark strip where the close button is.
    int light = 0;
    // Checks a 40-by-30 patch near the top right corner, and needs more than 10 pixels with gray
    // above 160.
    for (int y = 10; y < 40; ++y) {
        for (int x = shot.width() - 51; x < shot.width() - 11; ++x)
            light += qGray(shot.pixel(x, y)) > 160;
    }
    QVERIFY2(light > 10, qPrintable(QStringLiteral("close button has %1 light pixels, see %2").arg(light).arg(shotPath)));

    driver.fireEvent(0);
    // Every program process must end within 15 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(driver.programProcesses(), 0, 15000);
    QVERIFY(!driver.primaryRuns());
}

void PackageTest::germanConfigurationGivesGermanTexts()
{
    // The shipped catalogue has the German text; then the unpacked program,
    // set to German, shows a tooltip of that text's size, not the English one's.
    QTranslator shipped;
    // Loads tradory_de.qm from the unpacked translations folder.
    QVERIFY(shipped.load(QStringLiteral("tradory_de"), unpacked(QStringLiteral("lib/tradory/translations"))));
    // translate returns an empty string when the catalogue has no entry, so a non-empty result
    // that differs from "Close" proves the entry exists.
    const QString german = shipped.translate("CloudGame", "Close");
    QVERIFY(!german.isEmpty() && german != QLatin1String("Close"));

    QMap<QString, int> widths;
    // Each language gets its own fixture, named pkg-en and pkg-de, and its own window title, so
    // the two runs stay apart.
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
        ProgramFixture run(QStringLiteral("pkg-") + language, language);
        run.driver.useInstalledTree(tool(), program());
        const QString window = run.driver.openAndFind(QStringLiteral("-tradory="), QStringLiteral("shop.demo"),
                                                      QUrl::fromLocalFile(demo()).toString(), QStringLiteral("Store ") + language);
        QVERIFY2(!window.isEmpty(), qPrintable(run.driver.logText()));
        QTest::qWait(1500);  // the first frames after the load end are the page's own
        widths[language] = closeTooltipWidth(window);
        QVERIFY2(widths[language] > 0, qPrintable(language));
        // Ends the program before the fixture is destroyed and the next language starts.
        QVERIFY(run.driver.endProgram());
    }
    const QFontMetrics metrics(QGuiApplication::font());
    // Computes the extra width the German text needs in this process's font. The German tooltip
    // must grow by at least half of that. For example, with 20 pixels more text, the German
    // tooltip must be wider than the English one plus 10.
    const int growth = metrics.horizontalAdvance(german) - metrics.horizontalAdvance(QStringLiteral("Close"));
    QVERIFY2(widths.value(QStringLiteral("de")) > widths.value(QStringLiteral("en")) + growth / 2,
             qPrintable(QStringLiteral("tooltip widths: en %1, de %2 (\"%3\")")
                            .arg(widths.value(QStringLiteral("en"))).arg(widths.value(QStringLiteral("de"))).arg(german)));
}

void PackageTest::packageInstallsWithApt()
{
    // Installing changes the machine: only where that is allowed (CI sets
    // this), never on a developer's machine by accident.
    if (qEnvironmentVariable("TRADORY_TEST_SYSTEM_INSTALL") != QLatin1String("1"))
        QSKIP("installs system-wide only with TRADORY_TEST_SYSTEM_INSTALL=1");
    // Skips unless running as root, since apt-get needs root to install.
    if (::geteuid() != 0)
        QSKIP("installing needs root");
    int status = -1;
    // If dpkg already knows a tradory package, the test skips, so the purge below cannot remove a
    // package this test did not install.
    const QString installed = runChecked(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("tradory")}, &status);
    if (status == 0)
        QSKIP(qPrintable(QStringLiteral("a tradory package is installed already (%1): left alone").arg(installed.trimmed())));

    QProcess apt;
    QProcessEnvironment aptEnvironment = QProcessEnvironment::systemEnvironment();
    // The noninteractive frontend keeps package configuration from stopping to ask questions.
    aptEnvironment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    apt.setProcessEnvironment(aptEnvironment);
    apt.setProcessChannelMode(QProcess::MergedChannels);
    // Given a path to a .deb, apt-get installs that file and fetches its dependencies, leaving out
    // recommended packages.
    apt.start(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--no-install-recommends"), m_deb});
    // Five minutes for the install, dependency downloads included.
    QVERIFY(apt.waitForFinished(300000));
    QVERIFY2(apt.exitCode() == 0, apt.readAll().constData());
    // Set up only after a successful install. The purge then runs on every way out of the test,
    // failed checks included.
    auto removePackage = qScopeGuard([]() {
        runChecked(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("tradory")});
    });

    QCOMPARE(runChecked(QStringLiteral("/usr/bin/vellora-launcher"), {QStringLiteral("--version")}, &status).trimmed(),
             QStringLiteral("vellora-launcher " TRADORY_VERSION));
    QCOMPARE(status, 0);
    // man -w prints where the page would be read from, so this confirms the installed manual page
    // is found.
    QCOMPARE(runChecked(QStringLiteral("man"), {QStringLiteral("-w"), QStringLiteral("tradory")}).trimmed(),
             QStringLiteral("/usr/share/man/man1/tradory.1.gz"));

    ProgramFixture run(QStringLiteral("apt"), QStringLiteral("en"));
    // Uses the system-wide paths that the install created, not the unpacked tree.
    run.driver.useInstalledTree(QStringLiteral("/usr/bin/vellora-launcher"), QStringLiteral("/usr/lib/tradory/tradory"));
    opensAndReports(run.driver, QStringLiteral("/usr/lib/tradory/www/demo/index.html"), QStringLiteral("apt.demo"),
                    QStringLiteral("Installed"));
    run.driver.fireEvent(0);
    QTRY_COMPARE_WITH_TIMEOUT(run.driver.programProcesses(), 0, 15000);
}

// Creates the application object that the screen grab and font metrics need, then runs the test
// slots.
QTEST_MAIN(PackageTest)
#include "tst_package.moc"
