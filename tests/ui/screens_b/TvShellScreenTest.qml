import QtQuick
import QtTest
import Tarnvale

// Driven by keys only, as with a remote control.
ScreenTestCase {
    id: test
    name: "TvShellScreen"

    Component {
        id: tvScreen
        TvShellScreen {}
    }

    function open(width, height) {
        const screen = createScreen(tvScreen, width || 1280, height || 720);
        tryVerify(() => focusedTile(screen) !== null, 2000, "a tile has the focus");
        return screen;
    }

    function focusedTile(screen) {
        const tile = screen.tiles.find(t => t.activeFocus);
        return tile || null;
    }
    function focusedName(screen) {
        const tile = focusedTile(screen);
        return tile ? tile.objectName : "";
    }
    function press(key) {
        keyClick(key);
    }

    function test_connectionTileFocusedOnOpening() {
        const screen = open();
        compare(focusedName(screen), "tvConnectionTile");
        compare(item(screen, "tvStatusText").text, "未连接 · 按 OK 键立即开启");
        compare(Array.from(item(screen, "tvClock").children).filter(c => c.visible && c.text !== undefined)
                     .map(c => c.text).join(""), "00:00:00");
        // OK starts the connect and answers with the controller's message.
        press(Qt.Key_Return);
        tryVerify(() => test.toasts.length === 1, 10000, "toast after the connect attempt");
        compare(lastToast, fixture.controller.lastMessage);
    }

    function test_okTogglesTunnel() {
        fixture.resetWithCore();
        const controller = fixture.controller;
        controller.setBridgeEnabled(false);
        // A line at exactly 500 ms is under maintenance and still connects.
        fixture.setLines(loopbackLines([{ id: "slow", name: "Slow-Loop", note: "慢速", pingMs: 500 }]));
        const screen = open();
        compare(focusedName(screen), "tvConnectionTile");
        const slow = item(screen, "tvLine_slow");
        compare(item(slow, "linePing").text, "--");
        compare(item(slow, "lineBadge").text, "维护中");
        compare(item(item(screen, "tvLine_relay"), "linePing").text, "20 ms");

        press(Qt.Key_Return);
        tryVerify(() => test.toasts.length === 1, 20000, "a toast once connected");
        compare(controller.state, TunnelStates.TunnelState.connected, controller.lastMessage);
        compare(lastToast, controller.lastMessage);
        compare(item(screen, "tvStatusText").text, "已连接 · 后台持续保活中（OK 断开）");
        verify(item(screen, "tvConnectionTile").selected);
        const current = item(screen, "tvLine_" + controller.activeExitLine.id);
        compare(item(current, "lineBadge").text, "当前出口");
        verify(current.selected);
        compare(focusedName(screen), "tvConnectionTile");

        // OK on the slow line: it connects to it.
        for (let guard = 0; guard < 12 && focusedName(screen) !== "tvLine_slow"; ++guard)
            press(focusedName(screen).startsWith("tvLine_") ? Qt.Key_Down : Qt.Key_Right);
        compare(focusedName(screen), "tvLine_slow");
        press(Qt.Key_Return);
        tryVerify(() => test.toasts.length === 2, 20000, "a toast once switched");
        compare(lastToast, "电视已切换至 Slow-Loop");
        compare(controller.activeExitLine.id, "slow");
        compare(item(item(screen, "tvLine_slow"), "lineBadge").text, "当前出口");

        // Back to the connection tile: OK disconnects.
        for (let guard = 0; guard < 12 && focusedName(screen) !== "tvConnectionTile"; ++guard)
            press(focusedName(screen).startsWith("tvLine_") || focusedName(screen).startsWith("tvTab") ? Qt.Key_Left
                                                                                                       : Qt.Key_Up);
        compare(focusedName(screen), "tvConnectionTile");
        press(Qt.Key_Return);
        tryVerify(() => controller.state === TunnelStates.TunnelState.disconnected, 10000, "disconnected");
        tryVerify(() => test.toasts.length === 3);
        compare(item(screen, "tvStatusText").text, "未连接 · 按 OK 键立即开启");
        verify(!item(screen, "tvConnectionTile").selected);
    }

    function test_activationKeys_data() {
        return [
            { tag: "Select", key: Qt.Key_Select },
            { tag: "Enter", key: Qt.Key_Return },
            { tag: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier }
        ];
    }
    function test_activationKeys(row) {
        const screen = open();
        press(Qt.Key_Down);
        compare(focusedName(screen), "tvModeTile");
        keyClick(row.key, row.modifiers || Qt.NoModifier);
        compare(fixture.controller.routeMode, "global");
        compare(lastToast, "已切换：全局模式");
        compare(item(screen, "tvModeTitle").text, "分流模式：全局模式");
        keyClick(row.key, row.modifiers || Qt.NoModifier);
        compare(lastToast, "已切换：规则模式");
    }

    function test_keysReachEveryTile_data() {
        return [{ tag: "1280x720", width: 1280, height: 720 }, { tag: "1920x1080", width: 1920, height: 1080 }];
    }
    function test_keysReachEveryTile(row) {
        const screen = open(row.width, row.height);
        const left = ["tvConnectionTile", "tvModeTile", "tvBridgeTile", "tvPairTile", "tvUpdateTile"];
        const seen = {};
        seen[focusedName(screen)] = true;
        for (let i = 1; i < left.length; ++i) {
            press(Qt.Key_Down);
            compare(focusedName(screen), left[i]);
            seen[focusedName(screen)] = true;
        }
        press(Qt.Key_Down);
        compare(focusedName(screen), "tvUpdateTile", "the column ends at the update tile");
        for (let i = left.length - 2; i >= 0; --i) {
            press(Qt.Key_Up);
            compare(focusedName(screen), left[i]);
        }
        // Right from the connection tile into the right column, up to the chips, then along them.
        press(Qt.Key_Right);
        const right = focusedName(screen);
        verify(right.startsWith("tvTabChip_") || right.startsWith("tvLine_"), right);
        for (let guard = 0; guard < 10 && !focusedName(screen).startsWith("tvTabChip_"); ++guard)
            press(Qt.Key_Up);
        if (focusedName(screen) === "tvTabChip_1")
            press(Qt.Key_Left);
        compare(focusedName(screen), "tvTabChip_0");
        seen.tvTabChip_0 = true;
        press(Qt.Key_Right);
        compare(focusedName(screen), "tvTabChip_1");
        seen.tvTabChip_1 = true;
        // Above the chips there is only the top bar's tile.
        press(Qt.Key_Up);
        compare(focusedName(screen), "tvExitTile");
        seen.tvExitTile = true;
        press(Qt.Key_Down);
        verify(focusedName(screen).startsWith("tvTabChip_") || focusedName(screen).startsWith("tvLine_"));
        for (let guard = 0; guard < 12 && (focusedName(screen) !== "tvTabChip_0"); ++guard)
            press(focusedName(screen).startsWith("tvLine_") ? Qt.Key_Up : Qt.Key_Left);
        press(Qt.Key_Down);
        const lines = fixture.controller.enabledLines;
        const rows = Math.ceil(lines.length / 2);
        for (let r = 0; r < rows; ++r) {
            seen[focusedName(screen)] = true;
            press(Qt.Key_Right);
            seen[focusedName(screen)] = true;
            press(Qt.Key_Left);
            if (r < rows - 1)
                press(Qt.Key_Down);
        }
        for (const line of lines)
            verify(seen["tvLine_" + line.id], "reached line " + line.id);
        for (const name of left)
            verify(seen[name], "reached " + name);
        verify(seen.tvExitTile && seen.tvTabChip_0 && seen.tvTabChip_1);
        // Left from the grid goes back to the left column.
        press(Qt.Key_Left);
        verify(left.indexOf(focusedName(screen)) >= 0, focusedName(screen));
    }

    function test_lineTiles() {
        const screen = open();
        const controller = fixture.controller;
        // The built-in backup line is slow (999 ms): maintenance.
        const slow = item(screen, "tvLine_builtin_1");
        compare(item(slow, "linePing").text, "--");
        compare(item(slow, "lineBadge").text, "维护中");
        compare(item(slow, "lineName").text, "Ostrivel-Trojan");
        // Disconnected: no line is the current exit, not even the active one.
        for (const line of controller.enabledLines) {
            const badge = item(item(screen, "tvLine_" + line.id), "lineBadge");
            verify(badge.text !== "当前出口", line.id);
        }
        const active = item(screen, "tvLine_" + controller.activeExitLine.id);
        verify(!active.selected);
        compare(item(item(screen, "tvTabChip_0"), "chipLabel").text, "专线节点 (" + controller.enabledLines.length + ")");
        compare(item(item(screen, "tvTabChip_1"), "chipLabel").text, "精细分流规则 (" + controller.groups.length + " 组)");
    }

    function test_pairCode() {
        const screen = open();
        compare(item(screen, "tvPairHint").text, "按 OK 生成 6 位码，手机打开 /pair 同步");
        press(Qt.Key_Down);
        press(Qt.Key_Down);
        press(Qt.Key_Down);
        compare(focusedName(screen), "tvPairTile");
        press(Qt.Key_Return);
        // No backend answers here, so the code is the local six-digit one, which no phone can use.
        tryCompare(test, "lastToast", "配对码未能向后台登记，手机暂时无法用它配对，请检查网络后重试", 10000);
        const code = fixture.controller.pairCode;
        compare(code.length, 6);
        compare(item(screen, "tvPairCode").text, code.slice(0, 3) + " " + code.slice(3));
        compare(item(screen, "tvPairHint").text, "手机打开 /pair 输入右侧 6 位码");
    }

    function test_ruleGroupCycle() {
        const screen = open();
        press(Qt.Key_Right);
        for (let guard = 0; guard < 12 && (!focusedName(screen).startsWith("tvTabChip_")); ++guard)
            press(Qt.Key_Up);
        for (let guard = 0; guard < 12 && (focusedName(screen) !== "tvTabChip_1"); ++guard)
            press(Qt.Key_Right);
        press(Qt.Key_Return);
        compare(screen.tabIndex, 1);
        const groups = fixture.controller.groups;
        press(Qt.Key_Down);
        compare(focusedName(screen), "tvGroup_" + groups[0].id);
        for (let guard = 0; guard < 12 && (focusedName(screen) !== "tvGroup_ad_privacy_block"); ++guard)
            press(Qt.Key_Down);
        const tile = focusedTile(screen);
        compare(item(tile, "groupAction").text, "拦截广告 · 按 OK 切换");

        const actions = [];
        for (let i = 0; i < 3; ++i) {
            press(Qt.Key_Return);
            compare(lastToast, "广告追踪与隐私遥测拦截 已切换策略");
            // The focus stays on the group while the list follows the controller.
            compare(focusedName(screen), "tvGroup_ad_privacy_block");
            actions.push(fixture.controller.groups[7].action);
        }
        compare(actions, ["proxy", "direct", "reject"]);
        compare(item(focusedTile(screen), "groupAction").text, "拦截广告 · 按 OK 切换");
    }

    function test_bridgeTile() {
        const screen = open();
        const controller = fixture.controller;
        press(Qt.Key_Down);
        press(Qt.Key_Down);
        compare(focusedName(screen), "tvBridgeTile");
        const start = controller.bridge.enabled;
        press(Qt.Key_Return);
        compare(controller.bridge.enabled, !start);
        compare(lastToast, start ? "已改为单线直连" : "已开启两步桥接加速");
        compare(item(screen, "tvBridgeTitle").text, "两步中转桥接：" + (start ? "已关闭" : "已开启"));
        verify(item(screen, "tvPath").text.startsWith(start ? "直连：" : "桥接："));
    }

    function test_backToDesktop() {
        const screen = open();
        fixture.controller.setTvMode(true);
        press(Qt.Key_Up);
        compare(focusedName(screen), "tvExitTile");
        press(Qt.Key_Return);
        verify(!fixture.controller.tvMode);
    }

    function focusPairingTile(screen) {
        press(Qt.Key_Down);
        press(Qt.Key_Down);
        press(Qt.Key_Down);
        compare(focusedName(screen), "tvPairTile");
    }

    function test_pairCodeShown_data() {
        return [
            { tag: "six characters", code: "123456", shown: "123 456" },
            { tag: "five characters", code: "12345", shown: "12345" }
        ];
    }
    function test_pairCodeShown(row) {
        fixture.resetWithBackend();
        fixture.setPairStartReply({ ok: true, code: row.code });
        const screen = open();
        focusPairingTile(screen);
        press(Qt.Key_Return);
        tryCompare(test, "lastToast", "已生成最新 6 位手机配对码", 10000);
        compare(fixture.controller.pairCode, row.code);
        const chip = item(screen, "tvPairCode");
        verify(isShown(chip));
        compare(chip.text, row.shown);
    }

    function test_pairStartRefused() {
        fixture.resetWithBackend();
        fixture.setPairStartReply({ ok: false });
        const screen = open();
        focusPairingTile(screen);
        press(Qt.Key_Return);
        tryCompare(test, "lastToast", "配对码未能向后台登记，手机暂时无法用它配对，请检查网络后重试", 10000);
    }

    function test_pairingSignsIn() {
        fixture.resetWithBackend();
        const controller = fixture.controller;
        const screen = open();
        focusPairingTile(screen);
        press(Qt.Key_Return);
        tryCompare(test, "lastToast", "已生成最新 6 位手机配对码", 10000);
        const code = controller.pairCode;
        compare(code.length, 6);
        compare(item(screen, "tvPairCode").text, code.slice(0, 3) + " " + code.slice(3));

        // The phone approves the code; the next poll signs the TV in and brings the account's lines.
        compare(fixture.approvePairing(code), 200);
        tryCompare(controller, "pairCode", "", 10000);
        tryVerify(() => controller.enabledLines.some(l => l.id === "demo_anytls"), 10000, "bootstrap applied");
        tryVerify(() => findVisible(screen, "tvLine_demo_anytls") !== null, 5000, "the grid shows the lines");
        verify(!isShown(item(screen, "tvPairCode")));
        compare(item(screen, "tvPairHint").text, "按 OK 生成 6 位码，手机打开 /pair 同步");
        // The focus stayed where the user left it.
        compare(focusedName(screen), "tvPairTile");
    }

    function test_updateTileDuringDownload() {
        fixture.setUpdate("downloading", 0.3, "正在下载更新包 30%");
        const screen = open();
        const line = item(screen, "tvUpdateLine");
        compare(line.text, "正在下载更新包 30%");
        fixture.setUpdate("downloading", 0.64, "正在下载更新包 64%");
        compare(line.text, "正在下载更新包 64%");
        for (let i = 0; i < 4; ++i)
            press(Qt.Key_Down);
        compare(focusedName(screen), "tvUpdateTile");
        // The controller refuses a second run while one is busy, and the tile still answers.
        press(Qt.Key_Return);
        tryVerify(() => test.toasts.length === 1, 10000, "a toast");
        compare(lastToast, fixture.controller.lastMessage);
        compare(fixture.controller.updateStage, TunnelStates.UpdateStage.downloading);
        fixture.setUpdate("idle", 0, "当前已是最新版本");
        compare(line.text, "后台自动检测新版 TV 安装包并一键升级");
    }

    function test_updateTileWithKnownUpdate() {
        fixture.resetWithBackend();
        const controller = fixture.controller;
        const screen = open();
        const tile = item(screen, "tvUpdateTile");
        compare(item(screen, "tvUpdateTitle").text, "版本自动更新 · v1.4.0");
        verify(!tile.selected);
        for (let i = 0; i < 4; ++i)
            press(Qt.Key_Down);
        compare(focusedName(screen), "tvUpdateTile");
        // Without a known update OK checks.
        press(Qt.Key_Return);
        tryVerify(() => test.toasts.length === 1, 15000, "a toast after the check");
        compare(lastToast, controller.lastMessage);
        verify(controller.updateInfo && controller.updateInfo.hasUpdate, controller.lastMessage);
        compare(item(screen, "tvUpdateTitle").text, "发现新版本 v" + controller.updateInfo.latestVersion);
        compare(item(screen, "tvUpdateLine").text, "SHA-256 校验包已就绪，按 OK 自动下载安装");
        verify(tile.selected);
    }

    function test_friendlyLineNames() {
        // A line named after the built-in backup line's server address reads as that line's name.
        fixture.setLines(loopbackLines([
            { id: "addr", name: "backup-d.tarnvale.net:443", note: "地址命名", pingMs: 40 },
            { id: "other", name: "backup-d.tarnvale.net:8443", note: "别的端口", pingMs: 40 }
        ]));
        fixture.controller.setBridgeEnabled(false);
        fixture.controller.selectLine("addr");
        const screen = open();
        compare(item(item(screen, "tvLine_addr"), "lineName").text, "Ostrivel-Trojan");
        compare(item(item(screen, "tvLine_other"), "lineName").text, "backup-d.tarnvale.net:8443");
        compare(item(screen, "tvPath").text, "直连：Ostrivel-Trojan");
    }
}
