// Launch requests: which names are refused before any file access, what a
// request file gives, what is consumed, and the window registry.
#include "launcharguments.h"
#include "logcapture.h"
#include "requestfile.h"
#include "testenvironment.h"
#include "windowregistry.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Qt Test runs each private slot as a case and calls init() before every one. All cases share one
// TestEnvironment made in initTestCase and one request folder that init() empties.
class LaunchRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void namesThatAreRefused_data();
    void namesThatAreRefused();
    void refusedNamesTouchNoFile();
    void hostileNamesNeverReachOutside();
    void requestFileIsReadAndConsumed();
    void malformedFilesGiveEmptyFields_data();
    void malformedFilesGiveEmptyFields();
    void onlyRegularFilesAreRead();
    void removesOnlyTheFileThatWasRead();
    void requestFolderMayBeALink();
    void emptyArgumentGivesDefaultPage();
    void applicationSeesNoOptionOfTheCommandLine();
    void registryKeysByFullName();

private:
    QString writeRequest(const QString &name, const QByteArray &bytes);
    // Created in initTestCase and deleted in cleanupTestCase. Cases put their decoy files under
    // its root(), so those files sit outside the request folder.
    TestEnvironment *m_env = nullptr;
};

void LaunchRequestTest::initTestCase()
{
    m_env = new TestEnvironment;
    // The key 7 value here is the URL that emptyArgumentGivesDefaultPage expects for a request
    // with no name.
    m_env->writeConfig(QStringLiteral("[AppConfig]\n7=http://127.0.0.1:9/default\n41=Product\n"));
}

void LaunchRequestTest::cleanupTestCase()
{
    delete m_env;
}

void LaunchRequestTest::init()
{
    // Every case starts with an empty request folder, so files, links or FIFOs left by an earlier
    // case cannot change the outcome of the next.
    QDir(RequestFile::requestFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(RequestFile::requestFolder()));
}

// Writes bytes to a file named name directly in the request folder and returns its full path, so
// callers can later check whether the parse removed it. The folder is joined with no separator
// added, so requestFolder() must end in one.
QString LaunchRequestTest::writeRequest(const QString &name, const QByteArray &bytes)
{
    QFile file(RequestFile::requestFolder() + name);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// Each row pairs a name with whether refusalReason() reports a reason. At the edges, 255 x's pass
// and 256 are refused. 128 copies of U+00FC are only 128 characters but 256 bytes in UTF-8, so the
// limit is counted in encoded bytes. A dash is refused only in front ("-x.json"), not inside
// ("x--y.json"). A ".." pair is refused even inside a word ("a..b").
void LaunchRequestTest::namesThatAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "request-1.json" << false;
    QTest::newRow("unicode") << "Spiel-ü-游戏.json" << false;
    QTest::newRow("dots inside words") << "a.b.c" << false;
    QTest::newRow("longest name") << QString(255, QLatin1Char('x')) << false;
    QTest::newRow("parent") << ".." << true;
    QTest::newRow("parent path") << "../secret" << true;
    QTest::newRow("double dot") << "a..b" << true;
    QTest::newRow("current") << "." << true;
    QTest::newRow("option") << "-x.json" << true;
    QTest::newRow("engine switch") << "--remote-debugging-port=9333" << true;
    QTest::newRow("engine type switch") << "--type=renderer" << true;
    QTest::newRow("dash later") << "x--y.json" << false;
    QTest::newRow("absolute") << "/etc/passwd" << true;
    QTest::newRow("slash") << "sub/file.json" << true;
    QTest::newRow("backslash") << "sub\\file.json" << true;
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << true;
    QTest::newRow("newline") << "a\nb" << true;
    QTest::newRow("escape") << "a\x1b[2Jb" << true;
    QTest::newRow("delete") << "a\x7f" << true;
    QTest::newRow("bad utf-8") << QString::fromUtf8("a\xff\xfe.json") << true;
    QTest::newRow("too long") << QString(256, QLatin1Char('x')) << true;
    QTest::newRow("too long in bytes") << QString(128, QChar(0x00fc)) << true;
}

void LaunchRequestTest::namesThatAreRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // An empty reason means the name is accepted; any non-empty reason, whatever its text, means
    // refused.
    QCOMPARE(!RequestFile::refusalReason(name).isEmpty(), refused);
}

void LaunchRequestTest::refusedNamesTouchNoFile()
{
    // A file beside the request folder, reachable by "../".
    const QString outside = RequestFile::requestFolder() + QStringLiteral("../secret.json");
    QFile file(outside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"package_name":"stolen"})");
    file.close();

    // These are three spellings of the same outside file: relative, absolute, and relative behind
    // "./". Each must be refused by name and leave the request fields empty.
    for (const QString &name : {QStringLiteral("../secret.json"), outside, QStringLiteral("./../secret.json")}) {
        // Set again on every pass because an expected message is consumed when it is matched. The
        // parser must log a refusal warning for each refused name.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("request name refused")));
        LaunchRequest request;
        QCOMPARE(RequestFile::parseLaunchRequest(name, request), RequestFile::Outcome::Refused);
        QCOMPARE(request.packageName, QString());
    }
    // The outside file must still exist: a refused name is neither read nor removed.
    QVERIFY(QFile::exists(outside));
}

void LaunchRequestTest::hostileNamesNeverReachOutside()
{
    // Decoys beside and above the request folder, with what they hold.
    const QString folder = RequestFile::requestFolder();
    // This folder sits under the environment root, beside the request folder rather than inside
    // it.
    const QString outside = m_env->root() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    // Maps each decoy path to its exact bytes. The path is appended to the content so every decoy
    // differs and the final check can tell them apart.
    QMap<QString, QByteArray> decoys;
    for (const QString &path : {outside + QStringLiteral("/secret.json"), folder + QStringLiteral("../secret.json"),
                                m_env->root() + QStringLiteral("/secret.json")}) {
        const QByteArray content = R"({"package_name":"stolen"})" + path.toUtf8();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        decoys.insert(path, content);
    }
    // Plain names inside the folder that are no regular files.
    QVERIFY(QFile::link(outside + QStringLiteral("/secret.json"), folder + QStringLiteral("link.json")));
    QVERIFY(QFile::link(outside, folder + QStringLiteral("linkdir")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("dir.json")));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("fifo.json")).constData(), 0600), 0);

    // Built from every target with each prefix once and doubled (for example "../secret.json" and
    // "../../secret.json"). Added to these are absolute paths into the root and the folder,
    // control characters at the start, at the end and before a "/../" step, and byte sequences run
    // through QString::fromUtf8 before and after each target.
    QStringList hostile;
    const QStringList targets = {QStringLiteral("secret.json"), QStringLiteral("outside/secret.json"),
                                 QStringLiteral("x"), QStringLiteral("LocalGames/../secret.json"),
                                 QStringLiteral("secret.json/..")};
    const QStringList prefixes = {QStringLiteral("../"), QStringLiteral("../../"), QStringLiteral("./../"),
                                  QStringLiteral(".../"), QStringLiteral("..\\"), QStringLiteral("sub/../../"),
                                  QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("linkdir/"),
                                  QStringLiteral("./"), QStringLiteral("~/"), QStringLiteral("%2e%2e/")};
    for (const QString &target : targets) {
        for (const QString &prefix : prefixes)
            hostile << prefix + target << prefix + prefix + target;
        hostile << m_env->root() + QLatin1Char('/') + target << folder + target;
        for (const char control : {'\0', '\n', '\r', '\t', '\x01', '\x1b', '\x7f'}) {
            hostile << target + QLatin1Char(control) << QLatin1Char(control) + target
                    << target.left(2) + QLatin1Char(control) + QStringLiteral("/../") + target;
        }
        for (const QByteArray &bytes : {QByteArray("\xff"), QByteArray("\xc3"), QByteArray("\xed\xa0\x80"),
                                        QByteArray("\xf8\x88\x80\x80\x80")})
            hostile << QString::fromUtf8(bytes + target.toUtf8()) << QString::fromUtf8(target.toUtf8() + bytes);
    }
    // For each length there is an ASCII run over 255 by count, and a run of U+00E9 that is over it
    // in UTF-8 bytes. For 256 that run is 129 characters and 258 bytes.
    for (int length : {256, 300, 1000, 4096, 70000})
        hostile << QString(length, QLatin1Char('a')) << QString(length / 2 + 1, QChar(0x00e9));
    hostile << QStringLiteral("..") << QStringLiteral(".") << QStringLiteral("...") << QStringLiteral("../")
            << QStringLiteral("..\\..") << QStringLiteral("a..b") << QStringLiteral("..json");
    // Checks that the list really reached its intended size; the message shows the actual count.
    QVERIFY2(hostile.size() >= 200, qPrintable(QString::number(hostile.size())));

    // Warnings are collected instead of passed on, so the refusal warnings can be counted below.
    auto log = std::make_unique<LogCapture>(LogCapture::Passing::Off);
    int refused = 0;
    for (const QString &name : qAsConst(hostile)) {
        LaunchRequest request;
        const RequestFile::Outcome outcome = RequestFile::parseLaunchRequest(name, request);
        // Counted so the total can be compared with the list size and with the logged warnings at
        // the end.
        refused += outcome == RequestFile::Outcome::Refused ? 1 : 0;
        // "stolen" can only come from a decoy, so any name that reaches one fails at once, and the
        // message names that name.
        if (request.packageName == QLatin1String("stolen"))
            QFAIL(qPrintable(QStringLiteral("read through %1").arg(name)));
    }
    // These plain names of the special entries must give Unusable, not Refused. The final warning
    // count equals refused, which shows they also log no refusal warning.
    for (const QString &name : {QStringLiteral("link.json"), QStringLiteral("linkdir"), QStringLiteral("dir.json"),
                                QStringLiteral("fifo.json")}) {
        LaunchRequest request;
        QCOMPARE(RequestFile::parseLaunchRequest(name, request), RequestFile::Outcome::Unusable);
        QCOMPARE(request.packageName, QString());
    }
    const QStringList warnings = log->lines(QtWarningMsg);
    // The capture ends here, once its warnings are copied out, before the checks on disk.
    log.reset();

    // Each decoy must still open and hold its original bytes, so none was removed or rewritten.
    for (auto it = decoys.constBegin(); it != decoys.constEnd(); ++it) {
        QFile file(it.key());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(it.key()));
        QCOMPARE(file.readAll(), it.value());
    }
    // The special entries stay in place: the parser does not remove what it would not read.
    QVERIFY(QFileInfo(folder + QStringLiteral("link.json")).isSymLink());
    QVERIFY(QFileInfo(folder + QStringLiteral("dir.json")).isDir());
    // Every one refused, each logged once.
    QCOMPARE(refused, hostile.size());
    QCOMPARE(warnings.filter(QStringLiteral("request name refused")).size(), refused);
    qInfo("%d hostile names: %d refused, 0 files outside read or deleted", int(hostile.size()), refused);
}

void LaunchRequestTest::requestFileIsReadAndConsumed()
{
    // The JSON holds an unknown "extra" key, which is ignored, and no icon entry, which leaves
    // iconPath empty. A "type" value starting with a dash is kept as given, unlike a request name
    // starting with a dash, which is refused.
    const QString path = writeRequest(
        QStringLiteral("r1.json"),
        R"({"oem":"acme","package_name":"pkg.ü","type":"-tradory=","cloud_app_url":"http://x/y","game_name":"Spiel","extra":1})");
    LaunchRequest request;
    QCOMPARE(RequestFile::parseLaunchRequest(QStringLiteral("r1.json"), request), RequestFile::Outcome::Read);
    QCOMPARE(request.oem, QStringLiteral("acme"));
    QCOMPARE(request.packageName, QStringLiteral("pkg.ü"));
    QCOMPARE(request.type, QStringLiteral("-tradory="));
    QCOMPARE(request.url, QStringLiteral("http://x/y"));
    QCOMPARE(request.gameName, QStringLiteral("Spiel"));
    QCOMPARE(request.iconPath, QString());
    // Reading consumes the request: after a Read outcome the file is gone.
    QVERIFY(!QFile::exists(path));

    // A byte order mark in front is no reason to lose the request.
    writeRequest(QStringLiteral("bom.json"), "\xEF\xBB\xBF{\"package_name\":\"withBom\"}");
    LaunchRequest withBom;
    // The outcome is not checked here, only that the byte order mark did not lose the package
    // name.
    RequestFile::parseLaunchRequest(QStringLiteral("bom.json"), withBom);
    QCOMPARE(withBom.packageName, QStringLiteral("withBom"));
}

// Each row is written as bad.json. "too large" is maxFileBytes of padding plus the JSON around it,
// so it is over the limit by the length of that wrapper.
void LaunchRequestTest::malformedFilesGiveEmptyFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not json") << QByteArray("package_name=x");
    QTest::newRow("array") << QByteArray(R"(["package_name","x"])");
    QTest::newRow("truncated") << QByteArray(R"({"package_name":"x")");
    QTest::newRow("wrong types") << QByteArray(R"({"package_name":42,"oem":{"a":1},"type":null,"game_name":[1]})");
    // 10000 opening brackets with no closing ones.
    QTest::newRow("deep nesting") << QByteArray(10000, '[') ;
    QTest::newRow("invalid utf-8") << QByteArray("{\"package_name\":\"\xff\xfe\"}");
    QTest::newRow("too large") << QByteArray("{\"package_name\":\"x\",\"pad\":\"") + QByteArray(RequestFile::maxFileBytes, 'p')
            + QByteArray("\"}");
}

void LaunchRequestTest::malformedFilesGiveEmptyFields()
{
    QFETCH(QByteArray, content);
    const QString path = writeRequest(QStringLiteral("bad.json"), content);
    LaunchRequest request;
    // Only the oversized row must log a warning containing "larger than"; no other row needs one.
    if (content.size() > RequestFile::maxFileBytes)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than")));
    RequestFile::parseLaunchRequest(QStringLiteral("bad.json"), request);
    // The one value that must never appear is "x", which the not-JSON, array, truncated and
    // too-large rows all hold. Other text, such as whatever the invalid-UTF-8 row decodes to, is
    // allowed.
    QVERIFY2(request.packageName.isEmpty() || request.packageName != QLatin1String("x"), qPrintable(request.packageName));
    QCOMPARE(request.oem, QString());
    QCOMPARE(request.url, QString());
    // Even a file that gives nothing usable is consumed.
    QVERIFY(!QFile::exists(path));
}

void LaunchRequestTest::onlyRegularFilesAreRead()
{
    const QString outside = m_env->root() + QStringLiteral("/outside.json");
    QFile target(outside);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write(R"({"package_name":"outside"})");
    target.close();
    const QString folder = RequestFile::requestFolder();
    QVERIFY(QFile::link(outside, folder + QStringLiteral("link.json")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("folder.json")));
    // Opening a FIFO for reading blocks until a writer appears, so this entry must be stopped by a
    // type check before any read, or the case hangs.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("fifo.json")).constData(), 0600), 0);

    // A missing file gives the same Unusable outcome as an entry that exists but is not a regular
    // file.
    for (const QString &name : {QStringLiteral("link.json"), QStringLiteral("folder.json"), QStringLiteral("fifo.json"),
                                QStringLiteral("missing.json")}) {
        LaunchRequest request;
        QCOMPARE(RequestFile::parseLaunchRequest(name, request), RequestFile::Outcome::Unusable);
        QCOMPARE(request.packageName, QString());
    }
    QVERIFY(QFile::exists(outside));
    // The link is left in place, still pointing at its target.
    QCOMPARE(QFile::symLinkTarget(folder + QStringLiteral("link.json")), outside);
}

namespace {

// Reads a whole file for comparison. A file that cannot be opened gives the marker "<missing>",
// which never equals JSON content, so a removed file shows up as a mismatch rather than an error.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

void LaunchRequestTest::removesOnlyTheFileThatWasRead()
{
    // cleanPath drops the trailing separator so the folder path itself can be renamed and replaced
    // by a link. Names are then joined with an explicit "/".
    const QString folder = QDir::cleanPath(RequestFile::requestFolder());
    const QString moved = folder + QStringLiteral(".moved");
    const QString elsewhere = m_env->root() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QByteArray other = R"({"package_name":"elsewhere"})";
    QFile otherFile(elsewhere + QStringLiteral("/swap.json"));
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write(other);
    otherFile.close();
    writeRequest(QStringLiteral("swap.json"), R"({"package_name":"real"})");

    // The folder becomes a link to another one after the read.
    RequestFile::setBeforeRemoveHook([&](const QString &) {
        QDir().rename(folder, moved);
        QFile::link(elsewhere, folder);
    });
    LaunchRequest request;
    const RequestFile::Outcome outcome = RequestFile::parseLaunchRequest(QStringLiteral("swap.json"), request);
    // Cleared at once so the hook cannot fire during later parses.
    RequestFile::setBeforeRemoveHook({});
    // Results are gathered and the folder restored before any QCOMPARE. A failing compare returns
    // from the function and would leave the folder as a link for later cases.
    const QByteArray leftElsewhere = contentOf(elsewhere + QStringLiteral("/swap.json"));
    // The file actually read now lies in the moved folder and must have been removed despite the
    // swap.
    const bool readOneLeft = QFile::exists(moved + QStringLiteral("/swap.json"));
    QFile::remove(folder);
    QDir().rename(moved, folder);
    QCOMPARE(outcome, RequestFile::Outcome::Read);
    QCOMPARE(request.packageName, QStringLiteral("real"));
    QCOMPARE(leftElsewhere, other);
    QVERIFY2(!readOneLeft, "the request that was read is still there");

    // Another file put in its place after the read is not the one read.
    writeRequest(QStringLiteral("replaced.json"), R"({"package_name":"first"})");
    const QByteArray replacement = R"({"package_name":"second"})";
    // This hook writes a second file beside the request and renames it over the request's name, so
    // the path now names a different file from the one read.
    RequestFile::setBeforeRemoveHook([&](const QString &name) {
        const QString path = writeRequest(name + QStringLiteral(".new"), replacement);
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(folder + QLatin1Char('/') + name).constData());
    });
    // The parser must warn with a message containing "replaced".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("replaced")));
    LaunchRequest first;
    RequestFile::parseLaunchRequest(QStringLiteral("replaced.json"), first);
    RequestFile::setBeforeRemoveHook({});
    QCOMPARE(first.packageName, QStringLiteral("first"));
    // The replacement survives with its bytes: the parse removes no file other than the one it
    // read.
    QCOMPARE(contentOf(folder + QStringLiteral("/replaced.json")), replacement);
}

void LaunchRequestTest::requestFolderMayBeALink()
{
    // Data kept on another disk: the request folder is a link to it.
    const QString folder = QDir::cleanPath(RequestFile::requestFolder());
    const QString target = m_env->root() + QStringLiteral("/otherdisk");
    QVERIFY(QDir().mkpath(target));
    // The real folder is deleted and a link with the same path is put in its place, pointing at
    // target.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(target, folder));
    writeRequest(QStringLiteral("linked.json"), R"({"package_name":"linked"})");
    // This resolves to secret.json under the environment root, beside the link's target.
    // "../secret.json" taken through the linked folder would reach it.
    const QString secret = target + QStringLiteral("/../secret.json");
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"package_name":"stolen"})");
    file.close();

    LaunchRequest request;
    const RequestFile::Outcome outcome = RequestFile::parseLaunchRequest(QStringLiteral("linked.json"), request);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("request name refused")));
    LaunchRequest outside;
    const RequestFile::Outcome refused = RequestFile::parseLaunchRequest(QStringLiteral("../secret.json"), outside);
    // Consumption is checked at the link target, where the file really lives.
    const bool consumed = !QFile::exists(target + QStringLiteral("/linked.json"));
    // The link is removed before the compares, so a failure does not leave it behind for the next
    // case.
    QFile::remove(folder);
    QCOMPARE(outcome, RequestFile::Outcome::Read);
    QCOMPARE(request.packageName, QStringLiteral("linked"));
    QVERIFY(consumed);
    QCOMPARE(refused, RequestFile::Outcome::Refused);
    QVERIFY(QFile::exists(secret));
}

void LaunchRequestTest::emptyArgumentGivesDefaultPage()
{
    LaunchRequest request;
    // An empty name is not refused. It gives Defaults with the configured default URL and no
    // package.
    QCOMPARE(RequestFile::parseLaunchRequest(QString(), request), RequestFile::Outcome::Defaults);
    QCOMPARE(request.url, QStringLiteral("http://127.0.0.1:9/default"));
    QCOMPARE(request.packageName, QString());
}

void LaunchRequestTest::applicationSeesNoOptionOfTheCommandLine()
{
    // Qt would load the style sheet or the plugin; Chromium would listen.
    QByteArrayList given = {"tradory", "--url=http://first/", "--url=http://second/", "-stylesheet=/tmp/x.qss",
                            "-plugin", "evil", "--remote-debugging-port=9333", "--enable-chrome-runtime",
                            "--type=renderer", "-platform", "offscreen"};
    // The pointers point into the byte arrays of given, so given must outlive arguments.
    std::vector<char *> argv;
    for (QByteArray &argument : given)
        argv.push_back(argument.data());
    LaunchArguments arguments(int(argv.size()), argv.data());
    // all() keeps every argument, including both --url options and the Qt and Chromium switches.
    QCOMPARE(arguments.all().size(), given.size());
    QCOMPARE(arguments.all().at(1), QStringLiteral("--url=http://first/"));
    // The application keeps the program name, only the last of the repeated --url options, and
    // --enable-chrome-runtime. -stylesheet, -plugin and -platform are dropped together with their
    // values, and so are --remote-debugging-port and --type.
    const QStringList expected = {QStringLiteral("tradory"), QStringLiteral("--url=http://second/"),
                                  QStringLiteral("--enable-chrome-runtime")};
    QCOMPARE(arguments.applicationArguments(), expected);
    QCOMPARE(arguments.applicationArgc(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(QString::fromUtf8(arguments.applicationArgv()[i]), expected.at(i));
    // The argv handed to the application ends with a null pointer after its last entry, as a C
    // argv does.
    QCOMPARE(arguments.applicationArgv()[expected.size()], nullptr);
}

void LaunchRequestTest::registryKeysByFullName()
{
    // The registry is a single shared instance, so this case removes every window it adds before
    // it ends.
    WindowRegistry *registry = WindowRegistry::instance();
    QWidget first;
    QWidget second;
    QWidget third;
    QWidget nameless;
    // Both would be "??" in Latin-1.
    registry->append(QStringLiteral("游戏"), &first);
    registry->append(QStringLiteral("游玩"), &second);
    registry->append(QStringLiteral("Game"), &third);
    registry->append(QString(), &nameless);
    // Lookup compares full names exactly: the two Chinese names stay distinct, "game" does not
    // find "Game", and an empty name finds nothing even though a nameless window was added.
    QCOMPARE(registry->find(QStringLiteral("游戏")), &first);
    QCOMPARE(registry->find(QStringLiteral("游玩")), &second);
    QCOMPARE(registry->find(QStringLiteral("game")), nullptr);
    QCOMPARE(registry->find(QString()), nullptr);
    // With entries appended in the order first, second, third, nameless, previousWindow() gives
    // third; once third is removed it gives second.
    QCOMPARE(registry->previousWindow(), &third);

    QVERIFY(registry->remove(&third));
    // remove() reports whether the widget was present, so a second removal returns false.
    QVERIFY(!registry->remove(&third));
    QCOMPARE(registry->previousWindow(), &second);
    // The nameless window still counts among the entries.
    QCOMPARE(registry->entries().size(), 3);
    registry->remove(&first);
    registry->remove(&second);
    registry->remove(&nameless);
    QVERIFY(registry->entries().isEmpty());
}

QTEST_MAIN(LaunchRequestTest)
#include "tst_launchrequests.moc"
