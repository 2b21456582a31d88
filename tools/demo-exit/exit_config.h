#pragma once
// Server side of the demo lines: one loopback inbound per line, all sharing one self-signed certificate,
// with a DNS table so that probe names resolve only on the server (the client's private-address rule
// would otherwise send them around the tunnel).

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace tarnvale::demo {

using ordered_json = nlohmann::ordered_json;

struct ExitInbound
{
    QString scheme; // anytls, hysteria2, tuic, vless, trojan
    int port = 0;
    bool udp = false;
};

struct ExitConfig
{
    ordered_json document;
    QList<ExitInbound> inbounds;
    QString error; // empty when the document was built
};

// Reads the lines of a backend data file: a top-level "lines" array and the "lines" of every entry of
// "accounts". Lines on other hosts than 127.0.0.1 and schemes the server cannot serve are skipped.
ordered_json collectLines(const ordered_json& data);

// Builds the server document. Lines sharing a port keep the first one.
ExitConfig buildExitConfig(const ordered_json& lines, const QString& certificatePath, const QString& keyPath,
                           const QStringList& probeNames);

} // namespace tarnvale::demo
