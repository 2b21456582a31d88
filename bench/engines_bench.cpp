// Import and configuration-build throughput, each against a baseline measured in the same run.
// import: ProtocolEngine::parseInput against a plain tolerant QUrl parse (host, port, query) of the same
// links. config: buildSingBoxConfigJson against nlohmann dump(2) of an already built document of the same
// size. route: compileSingBoxRoute of a few thousand custom rules against dump(2) of the compiled route. A
// ratio of 3.0 means three times the baseline's time. Best of several rounds, to keep noise out. Build it
// with the release preset (cmake --build --preset release --target engines_bench): debug builds of
// nlohmann-json distort the ratios.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <functional>

#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

constexpr int kRounds = 5;

// Best wall time of the rounds, in seconds.
double best(const std::function<void()>& body)
{
    double bestSeconds = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        body();
        bestSeconds = std::min(bestSeconds, double(timer.nsecsElapsed()) / 1e9);
    }
    return bestSeconds;
}

QStringList makeLinks(int count)
{
    const QStringList templates{
        "anytls://pass%1@a%1.example.net:8443?sni=s%1.example.net&fp=chrome&alpn=h2,http/1.1#AnyTLS-%1",
        "hy2://pass%1@h%1.example.net:28443?insecure=1&alpn=h3#Hy2-%1",
        "tuic://"
        "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d:pw%1@t%1.example.net:29443?congestion_control=bbr#TUIC-%1",
        "vless://"
        "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@v%1.example.net:2053?security=tls&flow=xtls-rprx-vision&fp="
        "firefox#V-%1",
        "trojan://pw%1@r%1.example.net?peer=p%1.example.net&allowInsecure=1#%E7%BE%8E%E5%9B%BD-%1",
    };
    QStringList links;
    for (int i = 0; i < count; ++i)
        links << templates.at(i % templates.size()).arg(i);
    return links;
}

volatile std::size_t g_sink = 0;

void report(const char* what, int items, const char* unit, double seconds, double baselineSeconds,
            const char* baseline)
{
    std::printf("%-7s %8d %-7s %10.0f %s/s   baseline (%s) %10.0f %s/s   ratio %.2f\n", what, items, unit,
                items / seconds, unit, baseline, items / baselineSeconds, unit, seconds / baselineSeconds);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    DeploymentSettings::initialise(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());

    // ----- import -----
    const int linkCount = 5000;
    const QStringList links = makeLinks(linkCount);
    const double parseSeconds = best([&] {
        for (const QString& link : links)
            g_sink = g_sink + std::size_t(ProtocolEngine::parseInput(link, {}).port);
    });
    const double urlSeconds = best([&] {
        for (const QString& link : links) {
            const QUrl url(link, QUrl::TolerantMode);
            const QUrlQuery query(url);
            g_sink = g_sink + std::size_t(url.port(443) + url.host().size() + query.queryItems().size());
        }
    });
    report("import", linkCount, "lines", parseSeconds, urlSeconds, "QUrl parse");

    // ----- configuration build (the client's default state) -----
    const TarnController controller;
    SingBoxConfigInputs in;
    in.bridge = controller.bridge();
    in.customRules = controller.customRules();
    in.groups = controller.groups();
    in.lines.clear();
    for (const QString& link : links.mid(0, 50))
        in.lines << ProtocolEngine::parseInput(link, {});
    in.bridge.entryId = in.lines.at(1).id;
    in.bridge.exitId = in.lines.at(0).id;
    in.mixedPort = 7890;
    in.controllerPort = 9090;
    in.controllerSecret = ProtocolEngine::newControllerSecret();
    const int buildCount = 2000;
    const double buildSeconds = best([&] {
        for (int i = 0; i < buildCount; ++i)
            g_sink = g_sink + std::size_t(ProtocolEngine::buildSingBoxConfigJson(in).size());
    });
    const ordered_json document = ProtocolEngine::buildSingBoxConfig(in);
    const double dumpSeconds = best([&] {
        for (int i = 0; i < buildCount; ++i)
            g_sink = g_sink + document.dump(2).size();
    });
    report("config", buildCount, "configs", buildSeconds, dumpSeconds, "dump(2)");

    // ----- route compile of many custom rules -----
    const QStringList types{"DOMAIN-SUFFIX", "DOMAIN-KEYWORD", "DOMAIN", "IP-CIDR", "PORT"};
    const QStringList actions{"proxy", "direct", "reject"};
    QList<CustomRuleItem> rules;
    const int ruleCount = 3000;
    for (int i = 0; i < ruleCount; ++i) {
        CustomRuleItem r;
        r.type = types.at(i % types.size());
        r.action = actions.at(i % actions.size());
        r.pattern = r.type == u"IP-CIDR" ? QStringLiteral("10.%1.%2.0/24").arg(i / 256 % 256).arg(i % 256)
                    : r.type == u"PORT"  ? QString::number(1 + i % 65535)
                                         : QStringLiteral(".host%1.example.com").arg(i);
        rules << r;
    }
    const int compileRounds = 20;
    const double compileSeconds = best([&] {
        for (int i = 0; i < compileRounds; ++i) {
            const ordered_json route = RoutingRulesEngine::compileSingBoxRoute(
                true, rules, QStringLiteral("proxy"), QStringLiteral("proxy-x"), in.groups,
                QStringLiteral("rule"));
            g_sink = g_sink + route.at("rules").size();
        }
    });
    const ordered_json route = RoutingRulesEngine::compileSingBoxRoute(
        true, rules, QStringLiteral("proxy"), QStringLiteral("proxy-x"), in.groups, QStringLiteral("rule"));
    const double routeDumpSeconds = best([&] {
        for (int i = 0; i < compileRounds; ++i)
            g_sink = g_sink + route.dump(2).size();
    });
    report("route", ruleCount * compileRounds, "rules", compileSeconds, routeDumpSeconds, "dump(2)");
    return 0;
}
