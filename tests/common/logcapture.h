#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Keeps every message the process logs while it lives, so that a test can
// tell what reached the log. Messages still go on to the handler before it,
// unless the test floods the log on purpose and asks for them to stop here.
class LogCapture
{
public:
    struct Entry
    {
        QtMsgType type;
        QString category;
        QString message;
    };
    enum class Passing { On, Off };

    explicit LogCapture(Passing passing = Passing::On);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Entry> entries() const;
    // The messages, or those of one type.
    QStringList lines() const;
    QStringList lines(QtMsgType type) const;
    int count(const QString &text) const;
};
