pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tarnvale

// The first tab: connect and disconnect, the running clock and live rates, the path traffic takes, the
// usable lines with one-tap connect and a rail of quick settings. Everything shown comes from the
// controller; every tap goes to a controller command and ends in a toast.
Item {
    id: screen
    objectName: "connectScreen"

    required property var controller
    // Shows a short text as a toast; a blank text shows nothing.
    property var showToast: function (text) {}
    // Switches the shell to a tab: 1 Lines, 2 Rules, 3 Bridge.
    property var navigate: function (index) {}

    readonly property bool compact: width < 680
    readonly property bool connected: controller.state === TunnelStates.TunnelState.connected
    readonly property bool connecting: controller.state === TunnelStates.TunnelState.connecting
    readonly property bool bridgeOn: controller.bridge.enabled
    readonly property bool lanShare: controller.bridge.lanShare
    readonly property bool globalMode: controller.routeMode === "global"
    // Null only when the controller has no line at all.
    readonly property var exitLine: controller.lines.length > 0 ? controller.activeExitLine : null
    readonly property string exitId: exitLine ? exitLine.id : ""
    readonly property var entryLine: bridgeOn ? controller.findLineQml(controller.bridge.entryId) : null
    // Read once per change (each read makes a new script object) and shared by the table and the hero.
    readonly property var latencies: controller.lineLatency
    // A keep-alive pass brings the exit line's figure through lineLatency, without touching the lines.
    function pingText(line: var): string {
        if (!line)
            return "";
        const measured = latencies[line.id];
        return (measured && measured.ms !== undefined ? measured.ms : line.pingMs) + " ms";
    }
    readonly property string entryPing: pingText(entryLine)
    readonly property string exitPing: pingText(exitLine)
    readonly property var ovpnLine: controller.primaryOvpnLine ?? null
    readonly property var updateInfo: controller.updateInfo ?? null
    readonly property bool updateAvailable: !!updateInfo && updateInfo.hasUpdate
    readonly property bool updateBusy: controller.updateStage === TunnelStates.UpdateStage.downloading
                                       || controller.updateStage === TunnelStates.UpdateStage.verifying
                                       || controller.updateStage === TunnelStates.UpdateStage.installing

    readonly property string statusText: {
        if (connected) {
            if (controller.keepAliveEnabled)
                return bridgeOn ? qsTr("已连接 · 桥接后台持续保活中") : qsTr("已连接 · 后台持续保活中");
            return bridgeOn ? qsTr("已连接 · 双跳桥接加速中") : qsTr("已连接 · 专线保护中");
        }
        return connecting ? qsTr("正在握手探活...") : qsTr("未连接 · 点击即可接管网络");
    }
    readonly property color stateColor: connected ? TarnTokens.accent
                                      : connecting ? TarnTokens.amber : TarnTokens.textSecondary
    readonly property color dotColor: connected ? TarnTokens.accent
                                    : connecting ? TarnTokens.amber : TarnTokens.idleGrey

    readonly property LiveFigures live: LiveFigures {
        controller: screen.controller
        // Nothing is drawn while the window is hidden (in the tray).
        active: !screen.Window.window || screen.Window.window.visible
    }

    function showTarnImportDialog() {
        const dialog = importDialogComponent.createObject(screen, {
            controller: screen.controller,
            showToast: screen.showToast
        });
        dialog.open();
        return dialog;
    }

    function showDoctor(id: string, name: string) {
        const dialog = doctorDialogComponent.createObject(screen, { controller: controller, lineId: id, lineName: name });
        dialog.open();
        return dialog;
    }
    Component {
        id: doctorDialogComponent
        DoctorDialog {}
    }

    // The commands below keep the controller and the toast in locals: the screen may be rebuilt or gone
    // when an awaited command finishes.
    function toggleTunnel() {
        const ctl = controller, toast = showToast;
        ctl.toggleTunnelQml().then(() => toast(ctl.lastMessage));
    }
    function connectToLine(id: string, name: string, withLatency: bool) {
        const ctl = controller, toast = showToast;
        ctl.connectToLineQml(id).then(ok => {
            if (ok)
                toast(withLatency ? TarnTokens.fillIn(qsTr("已连接至 %1（%2ms）"), [name, ctl.connectLatencyMs])
                                 : qsTr("已连接至 %1").arg(name));
            else
                toast(ctl.lastMessage);
        });
    }
    function setRouteMode(mode: string) {
        controller.setRouteMode(mode);
        showToast(mode === "global" ? qsTr("已切换为全局模式（全流量走代理）") : qsTr("已切换为规则模式（8 组精细分流）"));
    }
    function setLanShare(on: bool) {
        controller.setLanShare(on);
        showToast(on ? qsTr("已开启局域网共享") : qsTr("已关闭局域网共享"));
    }
    function setKeepAlive(on: bool) {
        controller.setKeepAliveEnabled(on);
        showToast(on ? qsTr("已开启后台持续保活（关窗驻留 + 20 秒断线秒连）") : qsTr("已关闭后台自动巡检"));
    }
    function checkForUpdate() {
        const ctl = controller, toast = showToast;
        ctl.checkForUpdateQml(true).then(() => toast(ctl.lastMessage));
    }
    function performSelfUpdate() {
        const ctl = controller, toast = showToast;
        ctl.performSelfUpdateQml().then(installed => {
            if (!installed)
                toast(ctl.lastMessage);
        });
    }

    Component {
        id: importDialogComponent
        ImportLineDialog {}
    }

    Flickable {
        id: page
        objectName: "connectPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.height + body.y + (screen.compact ? 24 : 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            x: screen.compact ? 16 : 36
            y: screen.compact ? 14 : 28
            width: page.width - 2 * x
            spacing: 0

            // Header: the title left, the tools right; the tools drop below the title when short of room.
            Item {
                id: header
                width: body.width
                readonly property bool wraps: title.implicitWidth + 16 + tools.width > width
                height: wraps ? title.implicitHeight + 10 + tools.height
                              : Math.max(title.implicitHeight, tools.height)

                TarnText {
                    id: title
                    text: qsTr("连接")
                    font: TarnTokens.font(20, 600)
                    color: TarnTokens.text
                    y: header.wraps ? 0 : (header.height - height) / 2
                }
                Row {
                    id: tools
                    spacing: 10
                    x: header.wraps ? 0 : header.width - width
                    y: header.wraps ? title.implicitHeight + 10 : (header.height - height) / 2

                    TarnSegmentedMode {
                        objectName: "modeSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        value: screen.controller.routeMode
                        onChanged: function (mode) { screen.setRouteMode(mode); }
                    }
                    TarnButton {
                        objectName: "importButton"
                        anchors.verticalCenter: parent.verticalCenter
                        label: screen.compact ? qsTr("导入") : qsTr("导入线路 / 证书")
                        icon: "add"
                        variant: "secondary"
                        height: screen.compact ? 36 : 38
                        insets: 14
                        onTap: function () { screen.showTarnImportDialog(); }
                    }
                }
            }

            Item {
                width: 1
                height: banner.visible ? 18 : 0
            }
            ConnectUpdateBanner {
                id: banner
                objectName: "updateBanner"
                visible: screen.updateAvailable || screen.updateBusy
                width: body.width
                busy: screen.updateBusy
                message: screen.controller.updateMessage
                latestVersion: screen.updateInfo ? screen.updateInfo.latestVersion : ""
                sizeLabel: screen.updateInfo ? screen.updateInfo.sizeLabel : ""
                notes: screen.updateInfo ? screen.updateInfo.notes : ""
                progress: screen.controller.updateProgress
                onUpgradeRequested: screen.performSelfUpdate()
            }
            Item {
                width: 1
                height: banner.visible ? 16 : 18
            }

            // Hero card.
            Rectangle {
                id: heroCard
                objectName: "heroCard"
                width: body.width
                height: hero.height + 2 * inset
                readonly property real inset: screen.compact ? 16 : 22
                color: TarnTokens.track
                radius: 14
                border.width: 1
                border.color: screen.connected ? "#330F766E" : TarnTokens.faintBorder

                ConnectHero {
                    id: hero
                    x: heroCard.inset
                    y: heroCard.inset
                    width: heroCard.width - 2 * heroCard.inset
                    compact: screen.compact
                    connected: screen.connected
                    connecting: screen.connecting
                    statusText: screen.statusText
                    stateColor: screen.stateColor
                    dotColor: screen.dotColor
                    live: screen.live
                    bridgeOn: screen.bridgeOn
                    lanShare: screen.lanShare
                    globalMode: screen.globalMode
                    groupCount: screen.controller.groups.length
                    entryLine: screen.entryLine
                    exitLine: screen.exitLine
                    entryPing: screen.entryPing
                    exitPing: screen.exitPing
                    onMainTapped: screen.toggleTunnel()
                    onNavigate: index => screen.navigate(index)
                }
            }

            // After a failed connect: the doctor for the line that failed.
            PlainLink {
                objectName: "connectDiagnose"
                visible: screen.controller.lastConnectFailed && !screen.connecting
                padH: 6
                padV: 8
                text: qsTr("诊断")
                onTapped: screen.showDoctor(screen.controller.activeExitLine.id, screen.controller.activeExitLine.name)
            }

            Item { width: 1; height: 26 }

            // Lines and rail: stacked when compact, side by side on the desktop.
            Item {
                id: lower
                width: body.width
                readonly property real railWidth: 264
                height: screen.compact ? table.height + 22 + rail.height
                                       : Math.max(table.height, rail.height + 0)

                ConnectLineTable {
                    id: table
                    objectName: "lineTable"
                    width: screen.compact ? lower.width : lower.width - 28 - lower.railWidth
                    lines: TarnListModel {
                        controller: screen.controller
                        source: "enabledLines"
                    }
                    latencies: screen.latencies
                    connected: screen.connected
                    compact: screen.compact
                    exitId: screen.exitId
                    entryId: screen.bridgeOn && screen.entryLine ? screen.entryLine.id : ""
                    onConnectRequested: (id, name) => screen.connectToLine(id, name, true)
                    onShowAllRequested: screen.navigate(1)
                }

                Rectangle {
                    visible: !screen.compact
                    x: table.width + 28
                    width: 1
                    height: lower.height
                    color: TarnTokens.divider
                }

                ConnectQuickRail {
                    id: rail
                    objectName: "quickRail"
                    x: screen.compact ? 0 : table.width + 28 + 24
                    y: screen.compact ? table.height + 22 : 0
                    width: screen.compact ? lower.width : lower.railWidth - 24
                    connected: screen.connected
                    ovpnLine: screen.ovpnLine
                    exitId: screen.exitId
                    lanShare: screen.lanShare
                    localPort: screen.controller.localPort
                    keepAliveEnabled: screen.controller.keepAliveEnabled
                    keepAliveCount: screen.controller.keepAliveCount
                    healCount: screen.controller.healCount
                    version: screen.controller.version
                    updateAvailable: screen.updateAvailable
                    latestVersion: screen.updateInfo ? screen.updateInfo.latestVersion : ""
                    checking: screen.controller.updateStage === TunnelStates.UpdateStage.checking
                    onImportRequested: screen.showTarnImportDialog()
                    onOvpnConnectRequested: screen.connectToLine(screen.ovpnLine.id, screen.ovpnLine.name, false)
                    onLanShareToggled: on => screen.setLanShare(on)
                    onKeepAliveToggled: on => screen.setKeepAlive(on)
                    onMinimizeRequested: screen.controller.minimizeWindowQml()
                    onHideRequested: screen.controller.hideToStatusBarQml()
                    onUpdateCheckRequested: screen.checkForUpdate()
                }
            }
        }
    }
}
