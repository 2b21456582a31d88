import QtQuick
import QtTest
import Tarnvale

// The Connect screen bound to a real controller: layouts, hero texts and button states per tunnel
// state, path cards, the line table, the quick rail and the update banner, and the taps with their toasts.
TestCase {
    id: tc
    name: "ConnectScreen"
    when: windowShown

    property var toasts: []
    property var navigations: []
    readonly property ScreenTestLines testLines: ScreenTestLines {}

    Component {
        id: screenComponent
        ConnectScreen {}
    }

    // A script error or a failed binding anywhere in the screen fails the case.
    function init() {
        failOnWarning(/TypeError|ReferenceError|Unable to assign|Cannot read|is not a function/);
    }

    // A screen of the given width over a fresh controller with the test lines, bridge off, exit t_any.
    function makeScreen(width: int, setup): var {
        const ctl = fixture.newController();
        fixture.setLines(ctl, testLines.standard());
        fixture.setBridge(ctl, false, "", "t_any", false);
        if (setup)
            setup(ctl);
        tc.toasts = [];
        tc.navigations = [];
        const screen = createTemporaryObject(screenComponent, tc.parent, {
            controller: ctl,
            width: width,
            height: 1500,
            showToast: text => tc.toasts.push(text),
            navigate: index => tc.navigations.push(index)
        });
        verify(screen, "the screen loads");
        return screen;
    }
    function child(parent, name: string): var {
        const item = findChild(parent, name);
        verify(item, "found " + name);
        return item;
    }
    function hero(screen): var {
        return child(screen, screen.compact ? "compactHero" : "desktopHero");
    }
    function row(screen, id: string): var {
        return child(child(screen, "lineTable"), "lineRow_" + id);
    }

    function test_layoutSwitchesAt680_data() {
        return [
            { tag: "679 is compact", width: 679, compact: true, importLabel: "导入" },
            { tag: "680 is desktop", width: 680, compact: false, importLabel: "导入线路 / 证书" }
        ];
    }
    function test_layoutSwitchesAt680(data) {
        const screen = makeScreen(data.width);
        compare(screen.compact, data.compact);
        // Only the current layout's hero is made.
        compare(findChild(screen, "compactHero") !== null, data.compact);
        compare(findChild(screen, "desktopHero") !== null, !data.compact);
        compare(child(child(screen, "importButton"), "buttonLabel").text, data.importLabel);
        compare(child(screen, "importButton").height, data.compact ? 36 : 38);
        // The desktop table has the status column; the compact one folds protocol into the detail line.
        compare(child(row(screen, "t_any"), "rowStatus").visible, !data.compact);
        compare(child(row(screen, "t_any"), "rowDetail").text, data.compact ? "日常办公 · AnyTLS" : "日常办公");
        // Side by side on the desktop, stacked when compact.
        const table = child(screen, "lineTable"), rail = child(screen, "quickRail");
        if (data.compact)
            verify(rail.y >= table.y + table.height);
        else
            verify(rail.x >= table.x + table.width + 28);
    }

    function test_statusAndMainButton_data() {
        return [
            { tag: "connected, keep-alive, bridge", state: "connected", keep: true, bridge: true,
              text: "已连接 · 桥接后台持续保活中", colour: "#0F766E", dot: "#0F766E" },
            { tag: "connected, keep-alive", state: "connected", keep: true, bridge: false,
              text: "已连接 · 后台持续保活中", colour: "#0F766E", dot: "#0F766E" },
            { tag: "connected, bridge", state: "connected", keep: false, bridge: true,
              text: "已连接 · 双跳桥接加速中", colour: "#0F766E", dot: "#0F766E" },
            { tag: "connected", state: "connected", keep: false, bridge: false,
              text: "已连接 · 专线保护中", colour: "#0F766E", dot: "#0F766E" },
            { tag: "connecting", state: "connecting", keep: true, bridge: true,
              text: "正在握手探活...", colour: "#B45309", dot: "#B45309" },
            { tag: "disconnected", state: "disconnected", keep: true, bridge: true,
              text: "未连接 · 点击即可接管网络", colour: "#4B5563", dot: "#D6DCDA" }
        ];
    }
    function test_statusAndMainButton(data) {
        for (const width of [1000, 400]) {
            const screen = makeScreen(width, ctl => {
                fixture.setBridge(ctl, data.bridge, "t_hy2", "t_any", false);
                fixture.setKeepAlive(ctl, data.keep, 0, 0);
                fixture.setState(ctl, data.state);
            });
            const h = hero(screen);
            compare(child(h, "statusText").text, data.text);
            verify(Qt.colorEqual(child(h, "statusText").color, data.colour), "status colour at " + width);
            verify(Qt.colorEqual(child(h, "statusDot").color, data.dot), "dot colour at " + width);

            const button = child(h, "mainButton");
            const label = data.state === "connected" ? "断开连接"
                        : data.state === "connecting" ? (width < 680 ? "握手探活..." : "正在握手...")
                        : "一键连接";
            compare(child(button, "buttonLabel").text, label);
            compare(child(button, "buttonIcon").name, data.state === "connected" ? "power_settings_new" : "bolt");
            // Disabled only while connecting.
            compare(typeof button.onTap === "function", data.state !== "connecting", "enabled at " + width);
            compare(button.height, width < 680 ? 42 : 44);
        }
    }

    function test_heroCardBorderFollowsConnection() {
        const screen = makeScreen(1000);
        verify(Qt.colorEqual(child(screen, "heroCard").border.color, "#0D111827"));
        fixture.setState(screen.controller, "connected");
        verify(Qt.colorEqual(child(screen, "heroCard").border.color, "#330F766E"));
    }

    function test_clock_data() {
        return [
            { tag: "before the first connection", seconds: 0, text: "00:00:00" },
            { tag: "an hour and a bit", seconds: 3725, text: "01:02:05" },
            { tag: "a day is not cut", seconds: 90061, text: "25:01:01" },
            { tag: "a hundred hours", seconds: 360000, text: "100:00:00" }
        ];
    }
    // The clock's shown texts, read left to right.
    function shownTexts(clock) {
        return Array.from(clock.children).filter(c => c.text !== undefined && c.visible);
    }
    function drawnClock(clock) {
        return shownTexts(clock).sort((a, b) => a.x - b.x).map(c => c.text).join("");
    }
    function test_clock(data) {
        for (const width of [1000, 400]) {
            const screen = makeScreen(width, ctl => fixture.setClock(ctl, data.seconds));
            const clock = child(hero(screen), "clockText");
            // What is drawn, read left to right, in one line (once the row has placed its texts).
            tryVerify(() => !isPolishScheduled(clock));
            compare(drawnClock(clock), data.text);
            const drawn = shownTexts(clock);
            verify(drawn.every(c => c.y === drawn[0].y && c.width > 0));
        }
    }

    function test_rateFigureAndUnit_data() {
        return [
            { tag: "zero", rate: 0, figure: "0.0", unit: " KB/s" },
            { tag: "one and a half KB", rate: 1536, figure: "1.5", unit: " KB/s" },
            { tag: "one MB", rate: 1048576, figure: "1.00", unit: " MB/s" }
        ];
    }
    function test_rateFigureAndUnit(data) {
        for (const width of [1000, 400]) {
            const screen = makeScreen(width, ctl => fixture.setRates(ctl, data.rate, 2048));
            const down = child(hero(screen), "downFigure"), up = child(hero(screen), "upFigure");
            compare(child(down, "rateFigure").text, data.figure);
            compare(child(down, "rateUnit").text, data.unit);
            compare(child(up, "rateFigure").text, "2.0");
            compare(child(down, "rateLabel").text, width < 680 ? "下行" : "实时下行");
            compare(child(up, "rateLabel").text, width < 680 ? "上行" : "实时上行");
        }
    }

    function test_pathCardsFollowTheBridge_data() {
        return [
            { tag: "bridge off", bridge: false, exitLabel: "直连出口节点" },
            { tag: "bridge on", bridge: true, exitLabel: "第二步 · 最终出口" }
        ];
    }
    function test_pathCardsFollowTheBridge(data) {
        const setup = ctl => fixture.setBridge(ctl, data.bridge, "t_hy2", "t_any", false);
        const desktop = makeScreen(1000, setup);
        compare(child(desktop, "originCard").visible, true);
        compare(child(desktop, "relayCard").visible, data.bridge);
        compare(child(desktop, "exitCard").stepLabel, data.exitLabel);
        compare(child(desktop, "exitCard").title, "东京 AnyTLS");
        compare(child(desktop, "exitCard").subtitle, "日常办公 · AnyTLS");
        compare(child(desktop, "exitCard").metric, "499 ms");
        compare(child(desktop, "originCard").subtitle, "规则模式 · " + desktop.controller.groups.length + " 组精细分流");
        if (data.bridge) {
            compare(child(desktop, "relayCard").title, "香港 Hysteria2");
            compare(child(desktop, "relayCard").subtitle, "流媒体 · Hysteria2");
            compare(child(desktop, "relayCard").metric, "500 ms");
        }

        const compact = makeScreen(400, setup);
        compare(child(compact, "relayStep").visible, data.bridge);
        compare(child(compact, "exitStep").name, "东京 AnyTLS");
        compare(child(compact, "exitStep").detail, "日常办公 · 499 ms");
        compare(child(compact, "originStep").detail, "规则模式 (" + compact.controller.groups.length + " 组)");
        if (data.bridge)
            compare(child(compact, "relayStep").detail, "Hysteria2 · 500 ms");
    }

    function test_pathFiguresFollowAnsweredProbes() {
        const setup = ctl => fixture.setBridge(ctl, true, "t_hy2", "t_any", false);
        const desktop = makeScreen(1000, setup);
        const compact = makeScreen(400, setup);
        for (const screen of [desktop, compact]) {
            fixture.lineAnswered(screen.controller, "t_any", 37);
            fixture.lineAnswered(screen.controller, "t_hy2", 41);
        }
        compare(child(desktop, "exitCard").metric, "37 ms");
        compare(child(desktop, "relayCard").metric, "41 ms");
        compare(child(compact, "exitStep").detail, "日常办公 · 37 ms");
        compare(child(compact, "relayStep").detail, "Hysteria2 · 41 ms");
    }

    function test_emptyNotesShowTheProtocol() {
        // Exit with an empty note: its protocol stands in for the note.
        const plain = makeScreen(1000, ctl => fixture.setBridge(ctl, false, "", "t_tuic", false));
        compare(child(plain, "exitCard").subtitle, "TUICv5 · TUICv5");
        const plainCompact = makeScreen(400, ctl => fixture.setBridge(ctl, false, "", "t_tuic", false));
        compare(child(plainCompact, "exitStep").detail, "TUICv5 · 80 ms");
        // Entry with an empty note: the relay card keeps the separator.
        const bridged = makeScreen(1000, ctl => fixture.setBridge(ctl, true, "t_tuic", "t_any", false));
        compare(child(bridged, "relayCard").subtitle, " · TUICv5");
    }

    function test_originFollowsModeAndSharing() {
        const screen = makeScreen(1000, ctl => fixture.setBridge(ctl, false, "", "t_any", true));
        compare(child(screen, "originCard").title, "本机 + 局域网共享");
        screen.controller.setRouteMode("global");
        compare(child(screen, "originCard").subtitle, "全局模式 · 全流量代理");
        compare(child(screen, "modeExplanation").text, "全局模式：所有国内外网页与应用流量均经加密出口转发（局域网除外）");
        screen.controller.setRouteMode("rule");
        compare(child(screen, "modeExplanation").text, "规则模式：国内网站与局域网直连满速，海外、流媒体与 AI 自动走加密出口");

        const compact = makeScreen(400);
        compare(child(compact, "originStep").name, "本机系统隧道");
        compact.controller.setRouteMode("global");
        compare(child(compact, "originStep").detail, "全局模式");
    }

    function test_tableHighlightOnlyWhileConnected() {
        const screen = makeScreen(1000, ctl => fixture.setBridge(ctl, true, "t_hy2", "t_any", false));
        compare(child(screen, "lineTableTitle").text, "可用专线 (5)");
        // The disabled line is not offered here.
        compare(findChild(child(screen, "lineTable"), "lineRow_t_trojan"), null);
        for (const id of ["t_any", "t_hy2", "t_tuic", "t_vless", "t_hylow"]) {
            verify(Qt.colorEqual(child(row(screen, id), "rowBackground").color, "transparent"), id);
            compare(child(row(screen, id), "rowConnect").visible, true, id);
            compare(child(row(screen, id), "rowInUse").visible, false, id);
        }
        compare(child(row(screen, "t_any"), "rowStatus").text, "就绪");
        compare(child(row(screen, "t_vless"), "rowStatus").text, "高峰拥堵");

        fixture.setState(screen.controller, "connected");
        const exitRow = row(screen, "t_any"), entryRow = row(screen, "t_hy2");
        verify(Qt.colorEqual(child(exitRow, "rowBackground").color, "#160F766E"));
        compare(child(exitRow, "rowInUse").visible, true);
        compare(child(exitRow, "rowConnect").visible, false);
        compare(child(exitRow, "rowStatus").text, "当前出口");
        verify(Qt.colorEqual(child(entryRow, "rowBackground").color, "#160F766E"));
        compare(child(entryRow, "rowConnect").visible, true);
        compare(child(entryRow, "rowStatus").text, "中转加速");
        verify(Qt.colorEqual(child(row(screen, "t_tuic"), "rowBackground").color, "transparent"));
        compare(child(row(screen, "t_vless"), "rowStatus").text, "高峰拥堵");
    }

    function test_warningInCompactDetail() {
        const screen = makeScreen(400);
        const detail = child(row(screen, "t_vless"), "rowDetail");
        compare(detail.text, "ai 专用 · VLESS · 高峰拥堵");
        verify(Qt.colorEqual(detail.color, TarnTokens.amber));
        verify(Qt.colorEqual(child(row(screen, "t_any"), "rowDetail").color, TarnTokens.textSecondary));
    }

    function test_pingColourThreshold() {
        const screen = makeScreen(1000);
        verify(Qt.colorEqual(child(row(screen, "t_any"), "rowPing").color, TarnTokens.text), "499 is normal");
        verify(Qt.colorEqual(child(row(screen, "t_hy2"), "rowPing").color, TarnTokens.amber), "500 is amber");
        fixture.setPing(screen.controller, "t_any", 500);
        verify(Qt.colorEqual(child(row(screen, "t_any"), "rowPing").color, TarnTokens.amber));
    }

    function test_keepAliveLine_data() {
        return [
            { tag: "off", enabled: false, state: "connected", count: 4, heals: 2, text: "已暂停后台自动重连巡检" },
            { tag: "on, connected, no heals", enabled: true, state: "connected", count: 3, heals: 0,
              text: "关窗驻留后台 · 已巡检 3 次" },
            { tag: "on, connected, one heal", enabled: true, state: "connected", count: 3, heals: 1,
              text: "关窗驻留后台 · 已巡检 3 次 · 自愈 1 次" },
            { tag: "on, not connected", enabled: true, state: "disconnected", count: 3, heals: 1,
              text: "关闭窗口不退出，每 20 秒巡检断线自动重连" }
        ];
    }
    function test_keepAliveLine(data) {
        const screen = makeScreen(1000, ctl => {
            fixture.setKeepAlive(ctl, data.enabled, data.count, data.heals);
            fixture.setState(ctl, data.state);
        });
        compare(child(screen, "keepAliveText").text, data.text);
        compare(child(screen, "keepAliveSwitch").checked, data.enabled);
    }

    function test_lanAddressAndSwitchTrack() {
        const screen = makeScreen(1000, ctl => {
            fixture.setBridge(ctl, false, "", "t_any", true);
            fixture.setLocalPort(ctl, 7891);
        });
        compare(child(screen, "lanAddressLabel").text, "同 Wi-Fi 设备代理 ");
        compare(child(screen, "lanAddressValue").text, "0.0.0.0:7891");
        verify(Qt.colorEqual(child(screen, "lanShareSwitch").activeTrack, TarnTokens.textSecondary));
        fixture.setState(screen.controller, "connected");
        verify(Qt.colorEqual(child(screen, "lanShareSwitch").activeTrack, TarnTokens.accent));
        verify(Qt.colorEqual(child(screen, "keepAliveSwitch").activeTrack, TarnTokens.accent));

        mouseClick(child(screen, "lanShareSwitch"));
        compare(screen.controller.bridge.lanShare, false);
        compare(tc.toasts, ["已关闭局域网共享"]);
        compare(child(screen, "lanAddressLabel").text, "本机系统代理 ");
        compare(child(screen, "lanAddressValue").text, "127.0.0.1:7891");
        compare(child(screen, "lanShareSwitch").checked, false);
        mouseClick(child(screen, "lanShareSwitch"));
        compare(screen.controller.bridge.lanShare, true);
        compare(tc.toasts, ["已关闭局域网共享", "已开启局域网共享"]);
    }

    function test_keepAliveSwitchToasts() {
        const screen = makeScreen(1000, ctl => fixture.setKeepAlive(ctl, true, 0, 0));
        mouseClick(child(screen, "keepAliveSwitch"));
        compare(screen.controller.keepAliveEnabled, false);
        compare(tc.toasts, ["已关闭后台自动巡检"]);
        compare(child(screen, "keepAliveText").text, "已暂停后台自动重连巡检");
        mouseClick(child(screen, "keepAliveSwitch"));
        compare(screen.controller.keepAliveEnabled, true);
        compare(tc.toasts[1], "已开启后台持续保活（关窗驻留 + 20 秒断线秒连）");
    }

    function test_modeSwitchToastsEveryTap() {
        const screen = makeScreen(1000);
        const mode = child(screen, "modeSwitch");
        mouseClick(child(mode, "segment_global"));
        compare(screen.controller.routeMode, "global");
        mouseClick(child(mode, "segment_global"));
        mouseClick(child(mode, "segment_rule"));
        compare(screen.controller.routeMode, "rule");
        compare(tc.toasts, ["已切换为全局模式（全流量走代理）", "已切换为全局模式（全流量走代理）",
                            "已切换为规则模式（8 组精细分流）"]);
    }

    function test_linksNavigate() {
        const screen = makeScreen(1000);
        mouseClick(child(screen, "rulesLink"));
        mouseClick(child(screen, "bridgeLink"));
        mouseClick(child(screen, "showAllLink"));
        compare(tc.navigations, [2, 3, 1]);
        compare(tc.toasts, []);
    }

    function test_ovpnCard() {
        const without = makeScreen(1000);
        compare(child(without, "ovpnName").text, "暂未导入企业 .ovpn 证书");
        compare(child(without, "ovpnConnectLink").visible, false);

        const withLine = makeScreen(1000, ctl => {
            const lines = testLines.standard();
            lines.push(testLines.ovpn());
            fixture.setLines(ctl, lines);
        });
        compare(child(withLine, "ovpnName").text, "东京公司内网");
        compare(child(withLine, "ovpnConnectLink").visible, true);
        compare(child(withLine, "ovpnConnectLink").text, "连接");
        fixture.setState(withLine.controller, "connected");
        compare(child(withLine, "ovpnConnectLink").text, "连接", "connected through another line");
        fixture.setBridge(withLine.controller, false, "", "t_ovpn", false);
        compare(child(withLine, "ovpnConnectLink").text, "已连接");

        // The link connects that profile; this one has no profile text, so the toast is the refusal.
        fixture.setState(withLine.controller, "disconnected");
        fixture.setBridge(withLine.controller, false, "", "t_any", false);
        mouseClick(child(withLine, "ovpnConnectLink"));
        tryVerify(() => tc.toasts.length === 1, 10000, "a toast once the connect finished");
        compare(withLine.controller.activeLineId, "t_ovpn");
        compare(tc.toasts[0], withLine.controller.lastMessage);
    }

    function test_updateBanner() {
        const screen = makeScreen(1000);
        const banner = child(screen, "updateBanner");
        compare(banner.visible, false, "nothing found, nothing busy");
        compare(child(screen, "updateLink").text, "检查自动更新");
        fixture.setUpdate(screen.controller, "checking", 0, "");
        compare(child(screen, "updateLink").text, "检测中...");
        compare(banner.visible, false);

        for (const stage of ["downloading", "verifying", "installing"]) {
            fixture.setUpdate(screen.controller, stage, 0.4, "正在下载更新包 40%");
            compare(banner.visible, true, stage);
            compare(child(banner, "bannerTitle").text, "正在下载更新包 40%");
            compare(child(banner, "bannerNotes").visible, false);
            const button = child(banner, "upgradeButton");
            compare(child(button, "buttonLabel").text, "升级中...");
            compare(typeof button.onTap === "function", false, "disabled while busy");
            compare(child(banner, "bannerProgress").visible, true);
            fuzzyCompare(child(banner, "bannerProgressFill").width, child(banner, "bannerProgress").width * 0.4, 0.5);
        }
        fixture.setUpdate(screen.controller, "error", 0, "更新失败");
        compare(banner.visible, false, "hidden again once nothing is busy");
    }

    function test_versionRow() {
        const screen = makeScreen(1000);
        compare(child(screen, "versionText").text, "v1.4.0");
    }

    // Without a tunnel core every connect fails; the toast is then the controller's own message.
    function test_failedCommandsToastTheControllerMessage_data() {
        return [
            { tag: "main button", tap: screen => child(hero(screen), "mainButton") },
            { tag: "row link", tap: screen => child(row(screen, "t_hy2"), "rowConnect") }
        ];
    }
    function test_failedCommandsToastTheControllerMessage(data) {
        const screen = makeScreen(1000);
        compare(child(screen, "connectDiagnose").visible, false, "no doctor before anything failed");
        mouseClick(data.tap(screen));
        tryVerify(() => tc.toasts.length === 1, 10000, "one toast after the command finished");
        verify(tc.toasts[0] !== "");
        compare(tc.toasts[0], screen.controller.lastMessage);
        compare(screen.controller.state, TunnelStates.TunnelState.disconnected);
        compare(child(child(hero(screen), "mainButton"), "buttonLabel").text, "一键连接");
        // The failed connect offers the doctor for the line that failed.
        const diagnose = child(screen, "connectDiagnose");
        compare(diagnose.visible, true);
        compare(diagnose.text, "诊断");
        mouseClick(diagnose);
        const exitId = screen.controller.activeExitLine.id;
        tryVerify(() => screen.controller.doctorLineId === exitId && !screen.controller.doctorRunning, 20000);
        verify(screen.controller.doctorSteps.length >= 1);
        compare(screen.controller.doctorSteps[screen.controller.doctorSteps.length - 1].status, "fail",
                "no core here, so some step must fail");
    }

    // The clock notifies every second while connected; rows must stay the same objects under the
    // pointer, not be built again.
    function test_rowsSurviveClockTicks() {
        const screen = makeScreen(1000, ctl => fixture.setState(ctl, "connected"));
        const before = row(screen, "t_hy2");
        fixture.setClock(screen.controller, 1);
        fixture.setClock(screen.controller, 2);
        verify(row(screen, "t_hy2") === before);
        const clock = child(screen, "clockText");
        tryVerify(() => !isPolishScheduled(clock));
        compare(drawnClock(clock), "00:00:02");
    }

    function test_importOpensTheDialog_data() {
        return [{ tag: "header button", control: "importButton" }, { tag: "OpenVPN card", control: "ovpnImportLink" }];
    }
    function test_importOpensTheDialog(data) {
        const screen = makeScreen(1000);
        mouseClick(child(screen, data.control));
        const dialog = child(screen, "importDialog");
        tryCompare(dialog, "opened", true);
        mouseClick(child(dialog, "sampleLink"));
        mouseClick(child(dialog, "importNowButton"));
        compare(tc.toasts, ["线路已导入"]);
        verify(screen.controller.lines[0].isOvpn);
        // The new profile shows up in the OpenVPN card (it is enabled), ready to connect.
        compare(child(screen, "ovpnName").text, screen.controller.lines[0].name);
        compare(child(screen, "ovpnConnectLink").visible, true);
    }

    function test_windowButtons() {
        const screen = makeScreen(1000);
        mouseClick(child(screen, "minimizeButton"));
        mouseClick(child(screen, "hideButton"));
        tryCompare(screen.controller, "lastMessage", "已收起到系统状态栏，隧道后台持续运行");
        compare(tc.toasts, [], "the window buttons show no toast");
    }

    function test_updateOffered_data() {
        return [
            { tag: "with size and notes", size: 13107200, notes: "修复若干问题\n第二行",
              title: "发现新版本 v1.5.0 · 12.5 MB", notesLine: "修复若干问题" },
            { tag: "without size or notes", size: 0, notes: "", title: "发现新版本 v1.5.0 ", notesLine: "" }
        ];
    }
    function test_updateOffered(data) {
        const screen = makeScreen(1000, ctl => fixture.setUpdateInfo(ctl, "1.5.0", true, data.notes, data.size));
        const banner = child(screen, "updateBanner");
        compare(banner.visible, true);
        compare(child(banner, "bannerTitle").text, data.title);
        compare(child(banner, "bannerNotes").visible, data.notesLine !== "");
        compare(child(banner, "bannerNotes").text, data.notesLine);
        compare(child(banner, "bannerProgress").visible, false);
        const button = child(banner, "upgradeButton");
        compare(child(button, "buttonLabel").text, "立即升级并重启");
        compare(typeof button.onTap === "function", true);
        compare(child(screen, "updateLink").text, "升级 v1.5.0 →");
        verify(Qt.colorEqual(child(screen, "updateLink").color, TarnTokens.accent));

        // No newer release: no banner, the plain link.
        fixture.setUpdateInfo(screen.controller, "1.4.0", false, "", 0);
        compare(banner.visible, false);
        compare(child(screen, "updateLink").text, "检查自动更新");
        verify(Qt.colorEqual(child(screen, "updateLink").color, TarnTokens.textSecondary));
    }

    // The release below has no package address, so the upgrade fails before anything is fetched; the
    // toast is the controller's reason.
    function test_upgradeFailureToastsTheReason() {
        const screen = makeScreen(1000, ctl => fixture.setUpdateInfo(ctl, "1.5.0", true, "", 0));
        mouseClick(child(child(screen, "updateBanner"), "upgradeButton"));
        tryVerify(() => tc.toasts.length === 1, 10000, "a toast once the upgrade gave up");
        verify(tc.toasts[0] !== "");
        compare(tc.toasts[0], screen.controller.lastMessage);
        compare(screen.controller.updateStage, TunnelStates.UpdateStage.error);
    }

    // The backend does not answer and the feed has no release: the check still ends, with its message.
    function test_updateLinkChecksAndToasts() {
        const screen = makeScreen(1000);
        mouseClick(child(screen, "updateLink"));
        tryVerify(() => tc.toasts.length === 1, 15000, "a toast once the check finished");
        compare(tc.toasts[0], screen.controller.lastMessage);
        verify(tc.toasts[0] !== "");
        compare(child(screen, "updateLink").text, "检查自动更新", "no longer checking, nothing found");
    }

    // Nothing to connect to yet: the screen still builds, says so in the exit step, and logs no error.
    function test_withoutAnyLine() {
        failOnWarning(/.*/);
        for (const width of [1000, 400]) {
            const screen = makeScreen(width, ctl => fixture.setLines(ctl, []));
            compare(child(screen, "lineTableTitle").text, "可用专线 (0)");
            compare(child(screen, "ovpnName").text, "暂未导入企业 .ovpn 证书");
            if (width < 680) {
                compare(child(screen, "exitStep").name, "暂无可用线路");
                compare(child(screen, "exitStep").detail, "");
            } else {
                compare(child(screen, "exitCard").title, "暂无可用线路");
                compare(child(screen, "exitCard").metric, "");
            }
            fixture.setState(screen.controller, "connected");
            compare(child(hero(screen), "statusText").text, "已连接 · 后台持续保活中");
        }
    }
}
