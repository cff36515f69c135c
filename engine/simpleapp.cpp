#include "simpleapp.h"

#include "browserpage.h"
#include "devtoolsswitch.h"
#include "localpaths.h"
#include "pagedefaults.h"
#include "renderermemory.h"
#include "scriptbridge.h"

#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

SimpleApp *currentApp = nullptr;

// The engine opens a debugging port, through which any local process reads
// the pages' cookies and runs script in them, for a variable of its own or
// a switch in its flags variable. Only the developer tools switch may open
// it: read before the engine starts, which it does with the first profile.
void refuseRemoteDebugging()
{
    bool refused = !qEnvironmentVariableIsEmpty("QTWEBENGINE_REMOTE_DEBUGGING");
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    QStringList kept;
    const QString flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    for (const QString &flag : flags.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (flag.startsWith(QLatin1String("--remote-debugging")))
            refused = true;
        else
            kept << flag;
    }
    if (!refused)
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", kept.join(QLatin1Char(' ')).toLocal8Bit());
    qWarning("[Tradory] remote debugging asked for by the environment, refused: the developer tools are off");
}

} // namespace

SimpleApp::SimpleApp(const EngineSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    currentApp = this;
    new RendererMemory(settings.rendererMemoryBytes, this);
}

SimpleApp::~SimpleApp()
{
    if (currentApp == this)
        currentApp = nullptr;
}

SimpleApp *SimpleApp::instance()
{
    return currentApp;
}

void SimpleApp::OnBeforeCommandLineProcessing(QStringList &commandLine) const
{
    // Merge into an existing feature list: Chromium keeps only the last
    // --enable-features it sees, so a second switch would drop the first.
    const QString prefix = QStringLiteral("--enable-features=");
    const QString feature = QString::fromLatin1(featureSwitch).mid(prefix.size());
    for (QString &item : commandLine) {
        if (item.startsWith(prefix)) {
            if (!item.mid(prefix.size()).split(QLatin1Char(',')).contains(feature))
                item += QLatin1Char(',') + feature;
            return;
        }
    }
    commandLine << QString::fromLatin1(featureSwitch);
}

QWebEngineProfile *SimpleApp::profile()
{
    if (m_profile)
        return m_profile;
    if (!DevToolsSwitch::isOn())
        refuseRemoteDebugging();
    // The profile holds the user's cookies and sign-ins: a folder of theirs alone.
    if (m_settings.cachePath.isEmpty() || !LocalPaths::makePrivateDir(m_settings.cachePath)) {
        // No place on disk: an off-the-record profile keeps everything in memory.
        m_profile = new QWebEngineProfile(this);
    } else {
        m_profile = new QWebEngineProfile(QStringLiteral("Tradory"), this);
        m_profile->setPersistentStoragePath(m_settings.cachePath);
        m_profile->setCachePath(m_settings.cachePath);
    }
    configureProfile(m_profile);
    return m_profile;
}

void SimpleApp::configureProfile(QWebEngineProfile *profile)
{
    // Downloads are not taken (nothing accepts them, so the engine cancels
    // them) but for a PDF its user asked to save; the page only learns that
    // its load ended in one.
    connect(profile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadItem *download) {
        auto *page = qobject_cast<BrowserPage *>(download->page());
        if (page && !page->takeSaveDownload(download))
            page->noteDownloadStarted();
    });
    profile->setHttpUserAgent(m_settings.userAgent);
    if (!m_settings.acceptLanguage.isEmpty())
        profile->setHttpAcceptLanguage(m_settings.acceptLanguage);
    profile->scripts()->insert(ScriptBridge::scripts());
    profile->scripts()->insert(PageDefaults::script());
    QWebEngineSettings *web = profile->settings();
    web->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Network errors only commit (and so can be told from aborts) with it on.
    web->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    web->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    // The engine's own PDF viewer is a plugin: without plugins a PDF is a
    // download, which the program does not take.
    web->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    web->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // Writes, as a "copy code" button makes; reads stay refused (they also
    // need JavascriptCanPaste).
    web->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}
