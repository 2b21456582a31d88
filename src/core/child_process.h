#pragma once
// The programs the client starts (the core, its checks, OpenVPN): how they are tied to the client, and the
// files they read.

class QByteArray;
class QProcess;
class QString;

namespace tarnvale {

// Ends `process` with the client: the kernel kills it when the client dies, so a crash leaves no tunnel
// process running on its own. It also gets a process group of its own, which keeps a terminal's Ctrl-C
// away from it: the client takes the tunnel down itself instead of watching its child die first and
// counting that as a crash. Call before the process starts; a no-op where the system has neither.
void endWithParent(QProcess* process);

// Writes `content` to `path` readable and writable by this user alone (a core's configuration, an OpenVPN
// profile or its password); throws std::runtime_error naming the path when it cannot.
void writePrivateFile(const QString& path, const QByteArray& content);

} // namespace tarnvale
