import QtQuick
import QtTest
import Tarnvale

ScreenTestCase {
    id: test
    name: "BridgeScreen"

    Component {
        id: bridgeScreen
        BridgeScreen {}
    }

    function open(width) {
        return createScreen(bridgeScreen, width || 1000, 1000);
    }

    function choose(choice, steps) {
        choice.forceActiveFocus();
        for (let i = 0; i < Math.abs(steps); ++i)
            keyClick(steps > 0 ? Qt.Key_Down : Qt.Key_Up);
    }

    function test_pendingChoiceStartsFromController() {
        const screen = open();
        const entry = item(screen, "entryChoice");
        const exit = item(screen, "exitChoice");
        const controller = fixture.controller;
        compare(screen.entryId, controller.bridge.entryId);
        compare(screen.exitId, controller.activeExitLine.id);
        const entryLine = controller.findLineQml(controller.bridge.entryId);
        compare(entry.displayText, entryLine.name + "（" + entryLine.note + " · " + entryLine.pingMs + " ms）");
        const exitLine = controller.activeExitLine;
        compare(exit.displayText, exitLine.name + "（" + exitLine.note + "）");
        compare(entry.count, controller.enabledLines.length);

        // Choosing alone changes nothing in the controller.
        const bridgeBefore = JSON.stringify([controller.bridge.entryId, controller.bridge.exitId]);
        choose(entry, 1);
        choose(exit, -1);
        verify(screen.entryId !== controller.bridge.entryId);
        compare(JSON.stringify([controller.bridge.entryId, controller.bridge.exitId]), bridgeBefore);
    }

    function test_sameLineRefused() {
        const screen = open();
        const controller = fixture.controller;
        const before = [controller.bridge.enabled, controller.bridge.entryId, controller.bridge.exitId];
        const entry = item(screen, "entryChoice");
        const exit = item(screen, "exitChoice");
        // Move the exit onto the entry's line.
        choose(exit, entry.currentIndex - exit.currentIndex);
        compare(screen.exitId, screen.entryId);
        tap(item(screen, "saveBridge"));
        const error = item(screen, "bridgeError");
        tryVerify(() => error.visible);
        compare(error.text, "中转线路和出口线路不能选同一条");
        sameColor(error.color, "#FFB91C1C", "error colour");
        compare(toasts, []);
        compare([controller.bridge.enabled, controller.bridge.entryId, controller.bridge.exitId], before);
    }

    function test_port_data() {
        return [
            { tag: "8080 with blanks", text: "  8080 ", accepted: true, port: 8080 },
            { tag: "lowest", text: "1024", accepted: true, port: 1024 },
            { tag: "highest", text: "65535", accepted: true, port: 65535 },
            { tag: "80", text: "80", accepted: false },
            { tag: "1023", text: "1023", accepted: false },
            { tag: "70000", text: "70000", accepted: false },
            { tag: "letters", text: "abc", accepted: false },
            { tag: "digits and letters", text: "80a80", accepted: false },
            { tag: "empty", text: "", accepted: false }
        ];
    }
    function test_port(row) {
        const screen = open();
        const controller = fixture.controller;
        const before = controller.localPort;
        const field = item(screen, "portField");
        compare(field.text, String(controller.bridge.lanPort));
        typeInto(field, row.text);
        tap(item(screen, "applyPort"));
        if (row.accepted) {
            compare(lastToast, "代理端口已更新为 " + row.port);
            compare(controller.bridge.lanPort, row.port);
            compare(controller.localPort, row.port);
            compare(item(screen, "listenAddress").text, "0.0.0.0:" + row.port);
        } else {
            compare(lastToast, "端口号需在 1024–65535 之间");
            compare(controller.localPort, before);
            compare(field.text, row.text);
        }
    }

    function test_switches() {
        const screen = open();
        const controller = fixture.controller;
        const address = item(screen, "listenAddress");
        compare(address.text, "0.0.0.0:" + controller.localPort);

        const cases = [
            { name: "bridgeEnabledSwitch", flag: () => controller.bridge.enabled,
              on: "已开启线路桥接", off: "已切换为单线直连模式" },
            { name: "lanShareSwitch", flag: () => controller.bridge.lanShare,
              on: "已开启局域网共享", off: "已关闭局域网共享" },
            { name: "lanGatewaySwitch", flag: () => controller.bridge.lanGateway,
              on: "已开启网关共享标记", off: "已关闭网关共享标记" }
        ];
        for (const c of cases) {
            const sw = item(screen, c.name);
            const start = c.flag();
            compare(sw.checked, start, c.name);
            tap(sw);
            compare(c.flag(), !start, c.name);
            compare(sw.checked, !start, c.name + " follows the controller");
            compare(lastToast, start ? c.off : c.on);
            tap(sw);
            compare(sw.checked, start, c.name);
            compare(lastToast, start ? c.on : c.off);
        }
        // The listen address shows the port whether or not sharing is on.
        controller.setLanShare(false);
        compare(address.text, "0.0.0.0:" + controller.localPort);
    }

    function test_layout_data() {
        return [{ tag: "679 stacks", width: 679, stacked: true }, { tag: "680 side by side", width: 680, stacked: false }];
    }
    function test_layout(row) {
        const screen = open(row.width);
        const bridge = item(screen, "bridgeCard");
        const sharing = item(screen, "sharingCard");
        if (row.stacked) {
            verify(sharing.y >= bridge.y + bridge.height, "sharing card below the bridge card");
            compare(sharing.width, bridge.width);
        } else {
            compare(sharing.y, bridge.y);
            verify(sharing.x >= bridge.x + bridge.width);
            fuzzyCompare(bridge.width / sharing.width, 11 / 10, 0.02);
        }
    }

    function test_saveConnectsThroughBridge() {
        fixture.resetWithCore();
        const controller = fixture.controller;
        const screen = open();
        // The lines are replaced while the screen is open: entry and exit fall back to the first and the
        // last enabled line.
        fixture.setLines(loopbackLines());
        compare(screen.entryId, "relay");
        compare(screen.exitId, "exit");
        compare(item(screen, "entryChoice").displayText, "Relay-Loop（本地中转 · 20 ms）");
        compare(item(screen, "exitChoice").displayText, "Exit-Loop（本地出口）");

        tap(item(screen, "saveBridge"));
        tryVerify(() => test.toasts.length === 1, 20000, "a toast once the bridge connected");
        compare(controller.state, TunnelStates.TunnelState.connected, controller.lastMessage);
        verify(controller.bridge.enabled);
        compare(controller.bridge.entryId, "relay");
        compare(controller.bridge.exitId, "exit");
        compare(lastToast, controller.lastMessage);
        verify(lastToast.startsWith("已连通 · 真实延迟 "), lastToast);
        verify(!item(screen, "bridgeError").visible);

        let done = false;
        controller.disconnectQml().then(() => { done = true; });
        tryVerify(() => done, 10000, "disconnected");
    }

    function test_failedConnectShowsReason() {
        // No core: the bridge is saved, the connect fails and its reason is shown in red.
        const controller = fixture.controller;
        const screen = open();
        fixture.setLines(loopbackLines());
        tap(item(screen, "saveBridge"));
        const error = item(screen, "bridgeError");
        tryVerify(() => error.visible, 20000, "the reason of the failed connect");
        compare(error.text, controller.lastMessage);
        verify(error.text.length > 0);
        compare(controller.bridge.entryId, "relay");
        compare(controller.bridge.exitId, "exit");
        compare(toasts, []);
    }
}
