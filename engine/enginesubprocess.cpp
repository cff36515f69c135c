#include "enginesubprocess.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool engineParentNamed()
{
    const char *parent = std::getenv(engineParentVariable);
    return parent && *parent;
}

// The sandboxed zygote starts as the first process of a pid namespace of its
// own, where getppid() is 0. /proc still belongs to the browser's namespace
// then (the zygote leaves it only later), and its stat names the parent as
// the browser sees it. The command name may hold any byte, ')' included, so
// the fields are counted from the last ')'.
long long parentSeenByProc()
{
    FILE *stat = std::fopen("/proc/self/stat", "re");
    if (!stat)
        return -1;
    char text[1024];
    const size_t size = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[size] = '\0';
    const char *close = std::strrchr(text, ')');
    char state = 0;
    long long parent = -1;
    if (!close || std::sscanf(close + 1, " %c %lld", &state, &parent) != 2)
        return -1;
    return parent;
}

long long parentProcess()
{
    const pid_t parent = ::getppid();
    return parent == 0 ? parentSeenByProc() : parent;
}

} // namespace

bool startedByEngineParent()
{
    if (!engineParentNamed())
        return false;
    const char *parent = std::getenv(engineParentVariable);
    char *end = nullptr;
    errno = 0;
    const long long pid = std::strtoll(parent, &end, 10);
    return errno == 0 && *end == '\0' && pid > 1 && pid == parentProcess();
}

bool isEngineSubProcess(int argc, char **argv)
{
    bool typeSwitch = false;
    for (int i = 1; i < argc && !typeSwitch; ++i)
        typeSwitch = std::strncmp(argv[i], "--type=", 7) == 0;
    // Not the parent's pid: a helper whose browser was killed before it got
    // here has been handed to init, and must not go on as a program of its
    // own (it would take the free instance lock and keep it).
    return typeSwitch && engineParentNamed();
}

void markEngineParent()
{
    qputenv(engineParentVariable, QByteArray::number(qint64(::getpid())));
}
