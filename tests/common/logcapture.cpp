/*
 * Installs a process-wide Qt message handler for the lifetime of a LogCapture, recording each
 * message's type, category and text in a file-level list that the accessors read back. The
 * constructor empties that list and keeps the handler it replaced, which gets every message unless
 * passing is off; the destructor puts that handler back.
 */
#include "logcapture.h"

namespace {

// A message handler is a plain function: the capture's state is the
// process's, and one capture lives at a time.
QList<LogCapture::Entry> captured;
QtMessageHandler previous = nullptr;
bool passingOn = true;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    captured.append({type, QLatin1String(context.category), message});
    if (passingOn && previous)
        previous(type, context, message);
}

} // namespace

LogCapture::LogCapture(Passing passing)
{
    captured.clear();
    passingOn = passing == Passing::On;
    previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    previous = nullptr;
}

QList<LogCapture::Entry> LogCapture::entries() const
{
    return captured;
}

QStringList LogCapture::lines() const
{
    QStringList messages;
    for (const Entry &entry : qAsConst(captured))
        messages << entry.message;
    return messages;
}

QStringList LogCapture::lines(QtMsgType type) const
{
    QStringList messages;
    for (const Entry &entry : qAsConst(captured)) {
        if (entry.type == type)
            messages << entry.message;
    }
    return messages;
}

int LogCapture::count(const QString &text) const
{
    // Counts messages that contain text anywhere, not exact matches: "load" also counts a message
    // "load end".
    return lines().filter(text).size();
}
