#pragma once

#include <QtGlobal>

// What the program asks of its own child processes (the engine's
// renderers), and what it reads of them, from /proc and the kernel.
namespace ProcessControl {

// Ends the process at once; false when it is not there to end.
bool end(qint64 pid);

// Lets the process map at most bytes more data for writing than it has
// now; what goes past that is refused to it. False when it cannot be set.
bool limitDataGrowth(qint64 pid, qint64 bytes);

// The memory the process wrote to and keeps (private, or shared with its
// GPU buffers), in bytes; -1 when the process is gone.
qint64 writtenBytes(qint64 pid);

// The memory the process wrote to and keeps for itself alone, in bytes; -1
// when the process is gone.
qint64 anonymousBytes(qint64 pid);

// The machine's memory, in bytes; 0 when it cannot be told.
qint64 physicalMemoryBytes();

} // namespace ProcessControl
