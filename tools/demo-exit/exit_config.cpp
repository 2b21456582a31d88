#include "exit_config.h"

#include <QSet>

namespace tarnvale::demo {

namespace {

std::string str(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ordered_json tlsBlock(const ordered_json& params, const QString& certificatePath, const QString& keyPath,
                      bool withAlpn)
{
    ordered_json tls = {{"enabled", true}};
    std::string sni = str(params, "sni");
    tls["server_name"] = sni.empty() ? "demo.tarnvale.test" : sni;
    if (withAlpn) {
        const auto alpn = params.find("alpn");
        if (alpn != params.end() && alpn->is_array() && !alpn->empty())
            tls["alpn"] = *alpn;
    }
    tls["certificate_path"] = certificatePath.toStdString();
    tls["key_path"] = keyPath.toStdString();
    return tls;
}

} // namespace

ordered_json collectLines(const ordered_json& data)
{
    ordered_json lines = ordered_json::array();
    auto take = [&](const ordered_json& list) {
        if (!list.is_array())
            return;
        for (const auto& line : list)
            if (line.is_object())
                lines.push_back(line);
    };
    if (!data.is_object())
        return lines;
    if (data.contains("lines"))
        take(data["lines"]);
    if (data.contains("accounts") && data["accounts"].is_array())
        for (const auto& account : data["accounts"])
            if (account.is_object() && account.contains("lines"))
                take(account["lines"]);
    return lines;
}

ExitConfig buildExitConfig(const ordered_json& lines, const QString& certificatePath, const QString& keyPath,
                           const QStringList& probeNames)
{
    ExitConfig result;
    ordered_json inbounds = ordered_json::array();
    QSet<int> ports;
    for (const auto& line : lines) {
        const QString scheme = QString::fromStdString(str(line, "scheme")).toLower();
        const auto portIt = line.find("port");
        if (str(line, "host") != "127.0.0.1" || portIt == line.end() || !portIt->is_number_integer())
            continue;
        const int port = portIt->get<int>();
        if (port <= 0 || port > 65535 || ports.contains(port))
            continue;
        const std::string secret = str(line, "secret");
        const ordered_json params =
            line.contains("params") && line["params"].is_object() ? line["params"] : ordered_json::object();
        ordered_json inbound = {{"type", scheme.toStdString()},
                                {"tag", scheme.toStdString() + "-" + std::to_string(port)},
                                {"listen", "127.0.0.1"},
                                {"listen_port", port}};
        bool udp = false;
        if (scheme == "anytls" || scheme == "trojan") {
            inbound["users"] = ordered_json::array({{{"name", "demo"}, {"password", secret}}});
            inbound["tls"] = tlsBlock(params, certificatePath, keyPath, false);
        } else if (scheme == "hysteria2") {
            inbound["users"] = ordered_json::array({{{"name", "demo"}, {"password", secret}}});
            inbound["tls"] = tlsBlock(params, certificatePath, keyPath, true);
            udp = true;
        } else if (scheme == "tuic") {
            const auto colon = secret.find(':');
            if (colon == std::string::npos)
                continue;
            inbound["users"] = ordered_json::array({{{"name", "demo"},
                                                     {"uuid", secret.substr(0, colon)},
                                                     {"password", secret.substr(colon + 1)}}});
            const std::string congestion = str(params, "congestionControl");
            inbound["congestion_control"] = congestion.empty() ? "bbr" : congestion;
            inbound["tls"] = tlsBlock(params, certificatePath, keyPath, true);
            udp = true;
        } else if (scheme == "vless") {
            ordered_json user = {{"name", "demo"}, {"uuid", secret}};
            const std::string flow = str(params, "flow");
            if (!flow.empty())
                user["flow"] = flow;
            inbound["users"] = ordered_json::array({user});
            inbound["tls"] = tlsBlock(params, certificatePath, keyPath, false);
        } else {
            continue;
        }
        ports.insert(port);
        inbounds.push_back(inbound);
        result.inbounds.append({scheme, port, udp});
    }
    if (inbounds.empty()) {
        result.error = QStringLiteral("no loopback line the demo exit can serve");
        return result;
    }
    ordered_json predefined = ordered_json::object();
    for (const QString& name : probeNames)
        predefined[name.toStdString()] = "127.0.0.1";
    // Probe names resolve through the table; everything else through the system, so the demo exit also
    // reaches the outside world when the machine does.
    ordered_json names = ordered_json::array();
    for (const QString& name : probeNames)
        names.push_back(name.toStdString());
    ordered_json rules = ordered_json::array();
    if (!names.empty())
        rules.push_back({{"domain", names}, {"action", "resolve"}, {"server", "hosts"}});
    result.document = {
        {"log", {{"level", "warn"}}},
        {"dns",
         {{"servers",
           ordered_json::array({{{"type", "local"}, {"tag", "local"}},
                                {{"type", "hosts"}, {"tag", "hosts"}, {"predefined", predefined}}})}}},
        {"inbounds", inbounds},
        {"outbounds", ordered_json::array({{{"type", "direct"}, {"tag", "direct"}}})},
        {"route", {{"rules", rules}, {"default_domain_resolver", "local"}, {"final", "direct"}}},
    };
    return result;
}

} // namespace tarnvale::demo
