import QtQuick
import QtTest
import Tarnvale

// The Lines screen bound to a real controller: tabs and search, the rows' highlight and links, the
// latency pass, and both dialogs with their validation and error texts.
TestCase {
    id: tc
    name: "LinesScreen"
    when: windowShown

    property var toasts: []
    readonly property ScreenTestLines testLines: ScreenTestLines {}

    Component {
        id: screenComponent
        LinesScreen {}
    }

    // A script error or a failed binding anywhere in the screen fails the case.
    function init() {
        failOnWarning(/TypeError|ReferenceError|Unable to assign|Cannot read|is not a function/);
    }

    function makeScreen(width: int, setup, controller): var {
        const ctl = controller ?? fixture.newController();
        fixture.setLines(ctl, testLines.standard());
        fixture.setBridge(ctl, false, "", "t_any", false);
        if (setup)
            setup(ctl);
        tc.toasts = [];
        const screen = createTemporaryObject(screenComponent, tc.parent, {
            controller: ctl,
            width: width,
            height: 1500,
            showToast: text => tc.toasts.push(text)
        });
        verify(screen, "the screen loads");
        return screen;
    }
    function child(parent, name: string): var {
        const item = findChild(parent, name);
        verify(item, "found " + name);
        return item;
    }
    function shownIds(screen): var {
        return screen.filteredLines.ids();
    }
    // Rows that left the list go away with the next turn of the event loop.
    function compareRowsShown(screen, ids) {
        tryVerify(() => JSON.stringify(rowsShown(screen)) === JSON.stringify(ids), 5000);
        compare(rowsShown(screen), ids);
    }
    function rowsShown(screen): var {
        const all = ["t_any", "t_hy2", "t_tuic", "t_vless", "t_trojan", "t_hylow", "t_ovpn", "t_new"];
        return all.filter(id => {
            const row = findChild(screen, "lineRow_" + id);
            return row !== null && row.visible;
        });
    }
    // Types ASCII text key by key; other text is put into the field as an input method would.
    function search(screen, text: string) {
        const field = child(screen, "searchField");
        mouseClick(field);
        field.selectAll();
        keyClick(Qt.Key_Delete);
        if (/^[\x20-\x7e]*$/.test(text)) {
            for (const ch of text)
                keyClick(ch);
        } else {
            field.insert(0, text);
        }
        compare(screen.searchText, text, "typed into the search box");
    }
    function openImportDialog(screen): var {
        mouseClick(child(screen, "importButton"));
        const dialog = child(screen, "importDialog");
        tryCompare(dialog, "opened", true);
        return dialog;
    }
    function setPaste(dialog, text: string) {
        child(dialog, "pasteBox").text = text;
    }

    function test_tabs_data() {
        return [
            { tag: "all", tab: "tab_all", ids: ["t_any", "t_hy2", "t_tuic", "t_vless", "t_trojan", "t_hylow"] },
            { tag: "AnyTLS", tab: "tab_AnyTLS", ids: ["t_any"] },
            // "TUICv5" merely contains TUIC; "hysteria2" in small letters is not Hysteria2.
            { tag: "Hysteria2 / TUIC", tab: "tab_QUIC", ids: ["t_hy2", "t_tuic"] },
            // The disabled Trojan line is listed like the others.
            { tag: "VLESS / Trojan", tab: "tab_CLASSIC", ids: ["t_vless", "t_trojan"] },
            { tag: "OpenVPN", tab: "tab_OpenVPN", ids: [] }
        ];
    }
    function test_tabs(data) {
        const screen = makeScreen(1000);
        mouseClick(child(screen, data.tab));
        compare(shownIds(screen), data.ids);
        compareRowsShown(screen, data.ids);
        compare(child(child(screen, data.tab), "tabLabel").font.weight, Font.DemiBold);
        if (data.tab !== "tab_all")
            compare(child(child(screen, "tab_all"), "tabLabel").font.weight, Font.Normal);
    }

    function test_tabLabels() {
        const screen = makeScreen(1000);
        compare(["tab_all", "tab_AnyTLS", "tab_QUIC", "tab_CLASSIC", "tab_OpenVPN"]
                    .map(name => child(child(screen, name), "tabLabel").text),
                ["全部", "AnyTLS", "Hysteria2 / TUIC", "VLESS / Trojan", "OpenVPN 证书"]);
    }

    function test_openVpnTabFindsAnyCase() {
        const screen = makeScreen(1000, ctl => {
            const lines = testLines.standard();
            lines.push(testLines.ovpn());
            lines.push({ id: "t_ovpn2", name: "备用证书", note: "", protocol: "openVPN", scheme: "ovpn-file",
                         host: "vpn2.lines.test", port: 1194, enabled: false });
            fixture.setLines(ctl, lines);
        });
        mouseClick(child(screen, "tab_OpenVPN"));
        compare(shownIds(screen), ["t_ovpn", "t_ovpn2"]);
    }

    function test_search_data() {
        return [
            { tag: "capitals find a small-letter note", text: "AI", ids: ["t_vless"] },
            { tag: "only spaces show every line", text: "   ", ids: ["t_any", "t_hy2", "t_tuic", "t_vless", "t_trojan", "t_hylow"] },
            { tag: "part of a host", text: "fra.lines", ids: ["t_trojan"] },
            { tag: "protocol in any case", text: "HYSTERIA2", ids: ["t_hy2", "t_hylow"] },
            { tag: "name with surrounding blanks", text: "  东京 ", ids: ["t_any"] }
        ];
    }
    function test_search(data) {
        const screen = makeScreen(1000);
        search(screen, data.text);
        compare(shownIds(screen), data.ids);
        compareRowsShown(screen, data.ids);
    }

    function test_searchWithinTab() {
        const screen = makeScreen(1000);
        mouseClick(child(screen, "tab_QUIC"));
        search(screen, "hk.");
        compare(shownIds(screen), ["t_hy2"]);
        search(screen, "la.lines");
        compare(shownIds(screen), []);
        compare(child(screen, "emptyText").visible, true);
        compare(child(screen, "emptyText").text, "未找到匹配的线路");
    }

    function test_emptyTexts() {
        const screen = makeScreen(1000);
        compare(child(screen, "emptyText").visible, false);
        mouseClick(child(screen, "tab_OpenVPN"));
        compare(child(screen, "emptyText").visible, true);
        compare(child(screen, "emptyText").text, "暂未导入企业 OpenVPN (.ovpn) 证书，点击右上角即可导入");
        mouseClick(child(screen, "tab_AnyTLS"));
        search(screen, "nowhere");
        compare(child(screen, "emptyText").text, "未找到匹配的线路");
    }

    function test_layouts_data() {
        return [
            { tag: "679", width: 679, compact: true, importLabel: "导入", searchWidth: 156 },
            { tag: "680", width: 680, compact: false, importLabel: "导入线路 / 证书", searchWidth: 204 }
        ];
    }
    function test_layouts(data) {
        const screen = makeScreen(data.width);
        compare(screen.compact, data.compact);
        compare(child(child(screen, "importButton"), "buttonLabel").text, data.importLabel);
        compare(child(screen, "searchField").width, data.searchWidth);
        const row = child(screen, "lineRow_t_hy2");
        compare(child(row, "rowAddress").visible, !data.compact);
        compare(child(row, "rowAddress").text, "hk.lines.test:8443");
        compare(child(row, "rowDetail").text, "流媒体 · Hysteria2");
        compare(child(child(screen, "lineRow_t_vless"), "rowDetail").text, "ai 专用 · VLESS · 高峰拥堵");
        verify(Qt.colorEqual(child(child(screen, "lineRow_t_vless"), "rowDetail").color, TarnTokens.amber));
        verify(Qt.colorEqual(child(child(screen, "lineRow_t_any"), "rowPing").color, TarnTokens.text));
        verify(Qt.colorEqual(child(row, "rowPing").color, TarnTokens.amber));
    }

    function test_rowsWhileBridged() {
        const screen = makeScreen(1000, ctl => fixture.setBridge(ctl, true, "t_hy2", "t_any", false));
        for (const id of ["t_any", "t_hy2", "t_tuic"]) {
            const row = child(screen, "lineRow_" + id);
            verify(Qt.colorEqual(child(row, "rowBackground").color, "transparent"), id);
            compare(child(row, "rowConnect").visible, true, id);
            compare(child(row, "rowEdit").visible, true, id);
        }
        fixture.setState(screen.controller, "connected");
        const exitRow = child(screen, "lineRow_t_any"), entryRow = child(screen, "lineRow_t_hy2");
        verify(Qt.colorEqual(child(exitRow, "rowBackground").color, "#160F766E"));
        compare(child(exitRow, "rowInUse").visible, true);
        compare(child(exitRow, "rowInUse").text, "当前使用");
        compare(child(exitRow, "rowConnect").visible, false);
        compare(child(exitRow, "rowEdit").visible, true);
        verify(Qt.colorEqual(child(entryRow, "rowBackground").color, "#160F766E"));
        compare(child(entryRow, "rowConnect").visible, true);
        verify(Qt.colorEqual(child(child(screen, "lineRow_t_tuic"), "rowBackground").color, "transparent"));
        // The entry is not tinted once the bridge is off.
        fixture.setBridge(screen.controller, false, "t_hy2", "t_any", false);
        verify(Qt.colorEqual(child(child(screen, "lineRow_t_hy2"), "rowBackground").color, "transparent"));
    }

    function test_pingAllShowsFailuresInsteadOfFigures() {
        const closed = fixture.closedPort();
        verify(closed > 0);
        // This controller finds no tunnel core: the line with a credential fails for that, the one without
        // fails before any core is needed; the disabled line is measured too.
        const screen = makeScreen(1000, ctl => fixture.setLines(ctl, [
            { id: "t_up", name: "本地不可达", note: "", protocol: "Trojan", scheme: "trojan", host: "127.0.0.1",
              port: closed, secret: "pw", pingMs: 45, enabled: true },
            { id: "t_down", name: "缺凭据", note: "", protocol: "Trojan", scheme: "trojan", host: "127.0.0.1",
              port: closed, pingMs: 45, enabled: false }
        ]));
        mouseClick(child(screen, "pingButton"));
        tryCompare(tc, "toasts", ["全部节点 TCP 测速已更新"], 10000);
        const lines = screen.controller.lines;
        compare(lines[0].pingMs, 999, "a failed line keeps no usable figure");
        compare(lines[1].pingMs, 999);
        const upPing = child(child(screen, "lineRow_t_up"), "rowPing");
        compare(upPing.text, "未找到内置 sing-box 隧道核心，请重新安装完整客户端安装包");
        compare(child(child(screen, "lineRow_t_down"), "rowPing").text, "缺少节点凭据");
        verify(upPing.width <= 68, "the failure text stays in the ping column");
    }

    function test_diagnoseRunsTheDoctorForTheRow() {
        const screen = makeScreen(1000, ctl => fixture.setLines(ctl, [
            { id: "t_nosecret", name: "缺凭据", note: "", protocol: "Trojan", scheme: "trojan",
              host: "127.0.0.1", port: 443, pingMs: 45, enabled: true }
        ]));
        const link = child(child(screen, "lineRow_t_nosecret"), "rowDiagnose");
        compare(link.text, "诊断");
        mouseClick(link);
        tryVerify(() => screen.controller.doctorLineId === "t_nosecret" && !screen.controller.doctorRunning, 10000);
        const steps = screen.controller.doctorSteps;
        compare(steps.length, 1, "the doctor stops at the first failing step");
        compare(steps[0].status, "fail");
        verify(steps[0].evidence.indexOf("缺少节点凭据") >= 0, steps[0].evidence);
    }

    // --- import dialog ---

    function test_importRejectedKeepsFieldsAndShowsTheMessage_data() {
        return [
            { tag: "unknown scheme", text: "ftp://files.lines.test/a", message: "暂不支持协议: ftp" },
            { tag: "blank", text: "  \n ", message: "请输入线路链接或选择 .ovpn 证书文件" },
            { tag: "profile without remote", text: "client\ndev tun\nproto udp\n",
              message: ".ovpn 证书缺少 remote <服务器> <端口> 配置" },
            { tag: "no host", text: "just some words", message: "无法识别链接格式，请检查协议头与服务器地址" }
        ];
    }
    function test_importRejectedKeepsFieldsAndShowsTheMessage(data) {
        const screen = makeScreen(1000);
        const before = screen.controller.lines.length;
        const dialog = openImportDialog(screen);
        compare(child(dialog, "pasteBox").text, "");
        compare(child(dialog, "errorText").visible, false);

        setPaste(dialog, data.text);
        child(dialog, "noteField").text = "  我的线路  ";
        mouseClick(child(dialog, "importNowButton"));

        const error = child(dialog, "errorText");
        compare(error.visible, true);
        compare(error.text, data.message);
        verify(Qt.colorEqual(error.color, "#B91C1C"));
        compare(dialog.opened, true);
        compare(child(dialog, "pasteBox").text, data.text);
        compare(child(dialog, "noteField").text, "  我的线路  ");
        compare(screen.controller.lines.length, before);
        compare(tc.toasts, []);

        // The sample clears the error and fills both fields.
        mouseClick(child(dialog, "sampleLink"));
        compare(child(dialog, "errorText").visible, false);
        compare(child(dialog, "noteField").text, "东京公司内网.ovpn");
        const sample = child(dialog, "pasteBox").text.split("\n");
        compare(sample.length, 9);
        compare(sample.slice(0, 3), ["client", "dev tun", "proto udp"]);
        compare(sample[3], "remote " + TarnSettings.importExampleHost + " 1194");
        verify(TarnSettings.importExampleHost !== "");
        compare([sample[4], sample[5], sample[7], sample[8]],
                ["<ca>", "-----BEGIN CERTIFICATE-----", "-----END CERTIFICATE-----", "</ca>"]);
        verify(sample[6].endsWith("..."));
    }

    function test_importAcceptedPutsTheLineFirst() {
        const screen = makeScreen(1000);
        const activeBefore = screen.controller.activeExitLine.id;
        const dialog = openImportDialog(screen);
        setPaste(dialog, "trojan://secret@trojan.lines.test:443?sni=trojan.lines.test#Imported");
        child(dialog, "noteField").text = "  导入的线路 ";
        mouseClick(child(dialog, "importNowButton"));
        compare(tc.toasts, ["线路已导入"]);
        tryCompare(dialog, "visible", false);
        const first = screen.controller.lines[0];
        compare(first.host, "trojan.lines.test");
        compare(first.name, "导入的线路");
        compare(screen.controller.activeExitLine.id, activeBefore, "importing does not switch lines");
        compare(child(screen, "lineRows").count, 7);
    }

    function test_importSampleProfile() {
        const screen = makeScreen(1000);
        const dialog = openImportDialog(screen);
        mouseClick(child(dialog, "sampleLink"));
        mouseClick(child(dialog, "importNowButton"));
        compare(tc.toasts, ["线路已导入"]);
        const first = screen.controller.lines[0];
        verify(first.isOvpn);
        compare(first.host, TarnSettings.importExampleHost);
        mouseClick(child(screen, "tab_OpenVPN"));
        compare(shownIds(screen), [first.id]);
    }

    function test_importFromAFile() {
        const screen = makeScreen(1000);
        const dialog = openImportDialog(screen);
        setPaste(dialog, "garbage");
        mouseClick(child(dialog, "importNowButton"));
        compare(child(dialog, "errorText").visible, true);

        // "选择文件" opens the toolkit's file dialog; what it hands back is taken as below.
        mouseClick(child(dialog, "pickFileButton"));
        const files = child(dialog, "fileDialog");
        tryCompare(files, "visible", true);
        files.reject();
        tryCompare(files, "visible", false);
        compare(child(dialog, "pasteBox").text, "garbage", "a cancelled pick changes nothing");
        compare(child(dialog, "errorText").visible, true);

        dialog.takeFile(fixture.dataFile("osaka-office.conf"));
        compare(child(dialog, "noteField").text, "osaka-office.conf");
        compare(child(dialog, "pasteBox").text, fixture.readDataFile("osaka-office.conf"));
        compare(child(dialog, "errorText").visible, false);

        // A file that cannot be read changes nothing.
        child(dialog, "noteField").text = "kept";
        dialog.takeFile(fixture.dataFile("missing.ovpn"));
        compare(child(dialog, "noteField").text, "kept");
        compare(child(dialog, "pasteBox").text, fixture.readDataFile("osaka-office.conf"));
    }

    function test_importDialogCloses_data() {
        return [{ tag: "关闭", button: "closeButton" }, { tag: "取消", button: "cancelButton" }];
    }
    function test_importDialogCloses(data) {
        const screen = makeScreen(400);
        let dialog = openImportDialog(screen);
        setPaste(dialog, "vless://x");
        mouseClick(child(dialog, data.button));
        tryVerify(() => findChild(screen, "importDialog") === null);
        compare(tc.toasts, []);
        // The next opening starts with empty fields.
        dialog = openImportDialog(screen);
        compare(child(dialog, "pasteBox").text, "");
        compare(child(dialog, "noteField").text, "");
    }

    // --- edit dialog ---

    function openEditDialog(screen, id: string): var {
        mouseClick(child(child(screen, "lineRow_" + id), "rowEdit"));
        const dialog = child(screen, "editDialog");
        tryCompare(dialog, "opened", true);
        return dialog;
    }

    function test_editDialogShowsTheLine() {
        const screen = makeScreen(1000);
        const dialog = openEditDialog(screen, "t_any");
        compare(child(dialog, "nameField").text, "东京 AnyTLS");
        compare(child(dialog, "noteField").text, "日常办公");
        const info = child(dialog, "infoText");
        verify(info.text.includes("AnyTLS") && info.text.includes("tokyo.lines.test:443")
               && info.text.includes("pw••••"), info.text);
        compare(info.text, "协议：AnyTLS · 地址：tokyo.lines.test:443 · 摘要：pw••••");
    }

    function test_editDialogIgnoresABlankName() {
        const screen = makeScreen(1000);
        const dialog = openEditDialog(screen, "t_hy2");
        child(dialog, "nameField").text = "   ";
        mouseClick(child(dialog, "saveButton"));
        compare(dialog.opened, true);
        compare(tc.toasts, []);
        compare(screen.controller.lines[1].name, "香港 Hysteria2");
    }

    function test_editDialogSavesTrimmedTexts() {
        const screen = makeScreen(1000);
        const dialog = openEditDialog(screen, "t_hy2");
        child(dialog, "nameField").text = "  香港 二号 ";
        child(dialog, "noteField").text = "   ";
        mouseClick(child(dialog, "saveButton"));
        compare(tc.toasts, ["线路信息已保存"]);
        tryVerify(() => findChild(screen, "editDialog") === null);
        const line = screen.controller.lines[1];
        compare(line.name, "香港 二号");
        compare(line.note, "", "an empty note is allowed");
        compare(child(child(screen, "lineRow_t_hy2"), "rowName").text, "香港 二号");
    }

    // A profile with auth-user-pass: the dialog asks for OpenVPN's user and password and keeps them with
    // the line; other lines show no such fields.
    function test_editDialogTakesOpenVpnCredentials() {
        const profile = "client\nremote vpn.lines.test 1194 udp\nauth-user-pass\n<ca>\nx\n</ca>\n";
        const screen = makeScreen(1000, ctl => fixture.setLines(ctl, [
            { id: "t_ovpn", name: "办公室 VPN", note: "", protocol: "OpenVPN", scheme: "openvpn",
              host: "vpn.lines.test", port: 1194, ovpnContent: profile, pingMs: 45, enabled: true },
            { id: "t_plain", name: "东京", note: "", protocol: "Trojan", scheme: "trojan",
              host: "tokyo.lines.test", port: 443, secret: "pw", pingMs: 45, enabled: true }
        ]));
        let dialog = openEditDialog(screen, "t_plain");
        verify(!child(dialog, "ovpnUserField").visible);
        mouseClick(child(dialog, "cancelButton"));
        tryVerify(() => findChild(screen, "editDialog") === null);

        dialog = openEditDialog(screen, "t_ovpn");
        verify(child(dialog, "ovpnUserField").visible && child(dialog, "ovpnPasswordField").visible);
        compare(child(dialog, "ovpnPasswordField").echoMode, TextInput.Password);
        child(dialog, "ovpnUserField").text = " alice ";
        child(dialog, "ovpnPasswordField").text = "vpn-pass";
        mouseClick(child(dialog, "saveButton"));
        tryVerify(() => findChild(screen, "editDialog") === null);
        const line = screen.controller.findLineQml("t_ovpn");
        compare(line.params.authUser, "alice");
        // The password is the line's secret: shown only as its mask.
        verify(!JSON.stringify(line).includes("vpn-pass"));
    }

    function test_editDialogCancelKeepsTheLine() {
        const screen = makeScreen(1000);
        const dialog = openEditDialog(screen, "t_tuic");
        child(dialog, "nameField").text = "别的名字";
        mouseClick(child(dialog, "cancelButton"));
        tryVerify(() => findChild(screen, "editDialog") === null);
        compare(screen.controller.lines[2].name, "新加坡 TUIC");
        compare(tc.toasts, []);
    }

    function test_failedConnectToastsTheControllerMessage() {
        const screen = makeScreen(1000);
        mouseClick(child(child(screen, "lineRow_t_tuic"), "rowConnect"));
        tryVerify(() => tc.toasts.length === 1, 10000, "one toast after the connect finished");
        verify(tc.toasts[0] !== "");
        compare(tc.toasts[0], screen.controller.lastMessage);
    }

    // The whole path: a share link imported through the dialog, then connected from its row through the
    // stand-in core.
    function test_importedLineConnectsThroughTheCore() {
        const screen = makeScreen(1000, null, fixture.newControllerWithCore());
        const ctl = screen.controller;
        fixture.setBridge(ctl, false, "", "t_any", false);
        const dialog = openImportDialog(screen);
        setPaste(dialog, "trojan://loopback-secret@127.0.0.1:443?sni=test.local&allowInsecure=1#Loopback");
        child(dialog, "noteField").text = " 本地回环 ";
        mouseClick(child(dialog, "importNowButton"));
        compare(tc.toasts, ["线路已导入"]);
        const line = ctl.lines[0];
        compare(line.name, "本地回环");
        // The list grew: let the rows take their places before tapping one.
        waitForItemPolished(child(screen, "linesBody"));

        mouseClick(child(child(screen, "lineRow_" + line.id), "rowConnect"));
        tryVerify(() => tc.toasts.length === 2, 20000, "a toast once the connect finished");
        compare(ctl.state, TunnelStates.TunnelState.connected, ctl.lastMessage);
        verify(ctl.connectLatencyMs > 0);
        compare(tc.toasts[1], "已连接至 本地回环（" + ctl.connectLatencyMs + "ms）");
        const row = child(screen, "lineRow_" + line.id);
        compare(child(row, "rowInUse").visible, true);
        verify(Qt.colorEqual(child(row, "rowBackground").color, "#160F766E"));

        let done = false;
        ctl.disconnectQml().then(() => { done = true; });
        tryVerify(() => done, 10000, "disconnected");
        compare(ctl.state, TunnelStates.TunnelState.disconnected);
        compare(child(child(screen, "lineRow_" + line.id), "rowConnect").visible, true);
    }

    function test_rowsSurviveClockTicks() {
        const screen = makeScreen(1000, ctl => fixture.setState(ctl, "connected"));
        const before = child(screen, "lineRow_t_hy2");
        fixture.setClock(screen.controller, 1);
        verify(child(screen, "lineRow_t_hy2") === before);
        // A ping measured meanwhile still reaches the row.
        fixture.setPing(screen.controller, "t_hy2", 77);
        verify(child(screen, "lineRow_t_hy2") === before);
        compare(child(before, "rowPing").text, "77");
    }

    // Samples arrive every second while connected and a line may be imported or measured at any time: a
    // press and its release that straddle a burst of samples, ping changes and a new line in front still
    // land on the same line, and that row was updated in place rather than built again.
    Timer {
        id: burst
        property var controller: null
        property int samples: 0
        interval: 1
        repeat: true
        onTriggered: {
            fixture.trafficSample(controller, 1000 + samples, 10);
            if (samples % 10 === 0)
                fixture.setPing(controller, "t_hy2", 100 + samples);
            ++samples;
        }
    }
    function test_clickDuringRateBurstIsNotLost() {
        const screen = makeScreen(1000, ctl => fixture.setState(ctl, "connected"));
        const row = child(screen, "lineRow_t_hy2");
        const link = child(row, "rowEdit");
        mousePress(link);
        burst.controller = screen.controller;
        burst.samples = 0;
        burst.start();
        tryVerify(() => burst.samples >= 40, 10000, "samples arrived");
        fixture.setLines(screen.controller, [testLines.ovpn()].concat(testLines.standard()));
        tryVerify(() => burst.samples >= 80, 10000, "samples arrived after the import");
        burst.stop();
        const ping = String(100 + 10 * Math.floor((burst.samples - 1) / 10));
        mouseRelease(link);
        verify(child(screen, "lineRow_t_hy2") === row, "the row was kept");
        compare(child(row, "rowPing").text, ping);
        const dialog = child(screen, "editDialog");
        tryCompare(dialog, "opened", true);
        compare(child(dialog, "nameField").text, "香港 Hysteria2");
        compare(screen.filteredLines.ids()[0], "t_ovpn");
    }

    // Line texts come from share links and the backend: markup in them is shown as typed, never
    // rendered (rich text would even fetch images named in it).
    TextMetrics {
        id: literal
    }
    function test_markupInLineTextsIsShownAsTyped() {
        const name = "<b>粗</b><img src=\"http://127.0.0.1:9/x.png\">";
        const screen = makeScreen(1000, ctl => fixture.setLines(ctl, [
            { id: "t_markup", name: name, note: "<i>备注</i>", protocol: "Trojan", scheme: "trojan",
              host: "markup.lines.test", port: 443, pingMs: 50, enabled: true }
        ]));
        const row = child(screen, "lineRow_t_markup");
        for (const [label, text] of [["rowName", name], ["rowDetail", "<i>备注</i> · Trojan"]]) {
            const item = child(row, label);
            literal.font = item.font;
            literal.text = text;
            compare(item.text, text);
            fuzzyCompare(item.implicitWidth, literal.advanceWidth, 2, label + " is laid out as plain text");
        }
    }
}
