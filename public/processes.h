#pragma once

#include <QString>

// Finding and stopping another program of this installation. A process is recognised by the
// full path of its executable (read from /proc), never by a bare name, so a program of the same
// name elsewhere on the machine is never touched. The calling process itself is never matched.

// The executable of a process: its full path, or only the file name; empty when the process
// does not exist or may not be inspected.
QString GetProcessFileName(qint64 processId, bool fullPath);

// The first process (lowest id) whose executable is `name` in `folder` (the program folder
// when empty); 0 when none runs. `name` may also be an absolute path.
qint64 FindProcessByName(const QString &name, const QString &folder = {});

// Asks the process to end (SIGTERM), waits up to timeoutMs for it, and kills it (SIGKILL) when
// it is still there. Nothing happens when it does not exist or may not be signalled. When
// expectedPath is given, the process is only touched while its executable is that file.
void StopProcess(qint64 processId, int timeoutMs = 5000, const QString &expectedPath = {});

// FindProcessByName, then StopProcess on the process found.
void KillProcessByName(const QString &name, const QString &folder = {}, int timeoutMs = 5000);
