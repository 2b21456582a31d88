pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The TV shell: a dark two-column layout of remote-control tiles. The arrow keys move the focus to the
// nearest tile in that direction, OK activates it, and every action ends with a toast.
FocusScope {
    id: screen
    objectName: "tvShellScreen"

    required property var controller
    required property var showToast

    // 0: lines, 1: rule groups.
    property int tabIndex: 0

    readonly property color accent: "#FF2DD4BF"
    readonly property color amber: "#FFF59E0B"
    readonly property color grey: "#FF94A3B8"
    readonly property color ink: "#FFF1F5F9"

    readonly property bool connected: controller.state === TunnelStates.TunnelState.connected
    readonly property bool connecting: controller.state === TunnelStates.TunnelState.connecting
    readonly property bool ruleMode: controller.routeMode === "rule"
    readonly property var exitLine: controller.activeExitLine
    // Read once per change (each read makes a new script object) and shared by every line tile.
    readonly property var latencies: controller.lineLatency
    readonly property var entryLine: {
        controller.lines;
        return controller.findLineQml(controller.bridge.entryId);
    }
    readonly property var info: controller.updateInfo
    readonly property bool updateKnown: !!info && info.hasUpdate === true
    readonly property bool updateBusy: controller.updateStage === TunnelStates.UpdateStage.downloading
                                       || controller.updateStage === TunnelStates.UpdateStage.verifying
                                       || controller.updateStage === TunnelStates.UpdateStage.installing

    // Lists shown in tiles. Their rows keep their identity across changes of the controller, so a tile
    // keeps its focus and hover while its line is measured or another line comes or goes.
    readonly property TarnListModel lineEntries: TarnListModel {
        controller: screen.controller
        source: "enabledLines"
    }
    readonly property TarnListModel groupEntries: TarnListModel {
        controller: screen.controller
        source: "groups"
    }

    function friendlyLineName(name) {
        const backupHost = TarnSettings.lineHosts ? (TarnSettings.lineHosts.D ?? "") : "";
        return backupHost.length > 0 && name === backupHost + ":443" ? "Ostrivel-Trojan" : name;
    }
    function formatPairCode(code) {
        return code.length === 6 ? code.slice(0, 3) + " " + code.slice(3) : code;
    }
    readonly property LiveFigures live: LiveFigures {
        controller: screen.controller
        // Nothing is drawn while the window is hidden (in the tray).
        active: !screen.Window.window || screen.Window.window.visible
    }

    // ----- directional focus traversal -----
    property var tiles: []
    // The focusKey of the tile that had the focus last; a tile made again with that key takes it back.
    property string lastFocusKey: ""

    function registerTvTile(tile) {
        tiles.push(tile);
    }
    function unregisterTvTile(tile) {
        const i = tiles.indexOf(tile);
        if (i >= 0)
            tiles.splice(i, 1);
    }
    function shouldRestoreFocus(tile) {
        if (tile.focusKey.length === 0 || tile.focusKey !== lastFocusKey)
            return false;
        const current = Window.activeFocusItem;
        return !current || !tiles.some(t => t !== tile && t.activeFocus);
    }
    function tileFocused(tile) {
        if (tile.focusKey.length > 0)
            lastFocusKey = tile.focusKey;
        ensureVisible(tile);
    }
    function ensureVisible(tile) {
        for (let p = tile.parent; p; p = p.parent) {
            if (p instanceof Flickable) {
                const top = tile.mapToItem(p.contentItem, 0, 0).y;
                const bottom = top + tile.height;
                if (top < p.contentY)
                    p.contentY = Math.max(0, top - 8);
                else if (bottom > p.contentY + p.height)
                    p.contentY = Math.min(p.contentHeight - p.height, bottom - p.height + 8);
                return;
            }
        }
    }
    function rectOf(item) {
        const pos = item.mapToItem(screen, 0, 0);
        return { x: pos.x, y: pos.y, w: item.width, h: item.height };
    }
    // Picks the tile nearest in the direction: tiles lying beyond the current one in that direction, those
    // overlapping its band (its rows for left/right, its columns for up/down) first, then the closest.
    function moveFocus(key) {
        const from = tiles.find(t => t.activeFocus);
        if (!from)
            return false;
        const a = rectOf(from);
        const horizontal = key === Qt.Key_Left || key === Qt.Key_Right;
        const sign = key === Qt.Key_Right || key === Qt.Key_Down ? 1 : -1;
        let best = null;
        let bestScore = 0;
        for (const t of tiles) {
            if (t === from || !t.visible || !t.enabled)
                continue;
            const b = rectOf(t);
            let gap, overlap, offset;
            if (horizontal) {
                gap = sign > 0 ? b.x - (a.x + a.w) : a.x - (b.x + b.w);
                overlap = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
                offset = Math.abs((b.y + b.h / 2) - (a.y + a.h / 2));
            } else {
                gap = sign > 0 ? b.y - (a.y + a.h) : a.y - (b.y + b.h);
                overlap = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
                offset = Math.abs((b.x + b.w / 2) - (a.x + a.w / 2));
            }
            if (gap < -1)
                continue;
            const inBand = overlap > 0;
            const score = (inBand ? 0 : 1e6) + Math.max(0, gap) * 1000 + offset;
            if (!best || score < bestScore) {
                best = t;
                bestScore = score;
            }
        }
        if (!best)
            return false;
        best.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                || event.key === Qt.Key_Down)
            event.accepted = moveFocus(event.key);
    }

    // ----- actions -----
    function toggleTunnel() {
        controller.toggleTunnelQml().then(() => screen.showToast(screen.controller.lastMessage));
    }
    function switchMode() {
        const next = ruleMode ? "global" : "rule";
        controller.setRouteMode(next);
        showToast(next === "rule" ? qsTr("已切换：规则模式") : qsTr("已切换：全局模式"));
    }
    function toggleBridge() {
        const next = !controller.bridge.enabled;
        controller.setBridgeEnabled(next);
        showToast(next ? qsTr("已开启两步桥接加速") : qsTr("已改为单线直连"));
    }
    function startPairing() {
        controller.startTvPairingQml().then(failure => screen.showToast(failure ? failure : qsTr("已生成最新 6 位手机配对码")));
    }
    function runUpdate() {
        const task = updateKnown ? controller.performSelfUpdateQml() : controller.checkForUpdateQml(true);
        task.then(() => screen.showToast(screen.controller.lastMessage));
    }
    function connectLine(entry) {
        const name = friendlyLineName(entry.name);
        controller.connectToLineQml(entry.id).then(ok => {
            screen.showToast(ok ? qsTr("电视已切换至 %1").arg(name) : screen.controller.lastMessage);
        });
    }
    function cycleGroup(entry) {
        const next = entry.action === "proxy" ? "direct" : entry.action === "direct" ? "reject" : "proxy";
        controller.setRuleGroupAction(entry.id, next);
        showToast(qsTr("%1 已切换策略").arg(entry.name));
    }

    // ----- look ----- (inline components cannot see this file's ids: colours are written out)
    component TvLabel: TarnText {
        color: "#FFF1F5F9"
        font: TarnTokens.font(15, 500)
        elide: Text.ElideRight
    }
    component Hint: TarnText {
        color: "#FF94A3B8"
        font: TarnTokens.font(13, 400)
        elide: Text.ElideRight
    }

    Rectangle {
        anchors.fill: parent
        color: "#FF0B1120"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        // Top bar.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 38
                implicitHeight: 38
                radius: 10
                color: "#332DD4BF"
                TarnIcon {
                    anchors.centerIn: parent
                    name: "tv"
                    size: 22
                    color: screen.accent
                }
            }
            TarnText {
                text: "Tarnvale TV"
                font: TarnTokens.font(22, 600)
                color: screen.ink
            }
            Hint {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("方向键移焦 · OK 确认")
                font: TarnTokens.font(14, 400)
            }
            Row {
                Hint {
                    text: screen.controller.user.email + " · " + qsTr("剩余 ")
                    font: TarnTokens.font(14, 400)
                }
                Hint {
                    objectName: "tvRemain"
                    text: screen.controller.user.remainGb.toFixed(1) + " GB"
                    font: TarnTokens.mono(14, 500)
                    color: screen.ink
                }
            }
            TvFocusTile {
                objectName: "tvExitTile"
                focusKey: "exit"
                insets: 10
                implicitWidth: exitLabel.implicitWidth + 28
                implicitHeight: exitLabel.implicitHeight + 20
                onActivated: screen.controller.setTvMode(false)
                TvLabel {
                    id: exitLabel
                    x: 4
                    text: qsTr("返回桌面/触屏版")
                    font: TarnTokens.font(14, 500)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 24

            // Left column: the five main actions.
            Flickable {
                id: leftColumn
                Layout.preferredWidth: 316
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: leftTiles.implicitHeight + 16
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: leftTiles
                    x: 8
                    y: 8
                    width: leftColumn.width - 16
                    spacing: 10

                    TvFocusTile {
                        id: connectionTile
                        objectName: "tvConnectionTile"
                        focusKey: "connection"
                        autofocus: true
                        selected: screen.connected
                        width: parent.width
                        implicitHeight: connectionBody.implicitHeight + 32
                        onActivated: screen.toggleTunnel()
                        Column {
                            id: connectionBody
                            width: parent.width
                            spacing: 8
                            Row {
                                width: parent.width
                                spacing: 8
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 9
                                    height: 9
                                    radius: 4.5
                                    color: screen.connecting && !screen.connected ? screen.amber : screen.accent
                                }
                                TvLabel {
                                    objectName: "tvStatusText"
                                    width: parent.width - 17
                                    text: screen.connected ? qsTr("已连接 · 后台持续保活中（OK 断开）")
                                        : screen.connecting ? qsTr("正在握手探活...") : qsTr("未连接 · 按 OK 键立即开启")
                                    color: screen.connected || connectionTile.focused ? screen.accent : screen.grey
                                    font: TarnTokens.font(14, 500)
                                }
                            }
                            ConnectClockText {
                                objectName: "tvClock"
                                live: screen.live
                                font: TarnTokens.mono(34, 500)
                                color: screen.ink
                            }
                            Hint {
                                objectName: "tvPath"
                                width: parent.width
                                text: screen.controller.bridge.enabled
                                      ? TarnTokens.fillIn(qsTr("桥接：%1 → %2"),
                                                          [screen.entryLine.name, screen.friendlyLineName(screen.exitLine.name)])
                                      : qsTr("直连：%1").arg(screen.friendlyLineName(screen.exitLine.name))
                            }
                            Row {
                                spacing: 16
                                Hint {
                                    text: qsTr("下行 %1").arg(screen.live.downText)
                                    font: TarnTokens.mono(13, 400)
                                }
                                Hint {
                                    text: qsTr("上行 %1").arg(screen.live.upText)
                                    font: TarnTokens.mono(13, 400)
                                }
                            }
                        }
                    }

                    TvFocusTile {
                        id: modeTile
                        objectName: "tvModeTile"
                        focusKey: "mode"
                        width: parent.width
                        implicitHeight: modeBody.implicitHeight + 32
                        onActivated: screen.switchMode()
                        Column {
                            id: modeBody
                            width: parent.width
                            spacing: 6
                            RowLayout {
                                width: parent.width
                                TvLabel {
                                    objectName: "tvModeTitle"
                                    Layout.fillWidth: true
                                    text: screen.ruleMode ? qsTr("分流模式：规则模式") : qsTr("分流模式：全局模式")
                                }
                                Hint {
                                    visible: modeTile.focused
                                    text: qsTr("按 OK 切换")
                                    color: screen.accent
                                }
                            }
                            Hint {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: screen.ruleMode ? qsTr("海外 4K 与 AI 走专线，国内影视直连并拦截广告")
                                                      : qsTr("全机流量走海外出口，保留家庭局域网投屏互通")
                            }
                        }
                    }

                    TvFocusTile {
                        id: bridgeTile
                        objectName: "tvBridgeTile"
                        focusKey: "bridge"
                        width: parent.width
                        implicitHeight: bridgeBody.implicitHeight + 32
                        onActivated: screen.toggleBridge()
                        Column {
                            id: bridgeBody
                            width: parent.width
                            spacing: 6
                            RowLayout {
                                width: parent.width
                                TvLabel {
                                    objectName: "tvBridgeTitle"
                                    Layout.fillWidth: true
                                    text: screen.controller.bridge.enabled ? qsTr("两步中转桥接：已开启") : qsTr("两步中转桥接：已关闭")
                                }
                                Hint {
                                    visible: bridgeTile.focused
                                    text: qsTr("OK 开关")
                                    color: screen.accent
                                }
                            }
                            Hint {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: TarnTokens.fillIn(qsTr("经 %1 加速至 %2"),
                                                        [screen.entryLine.name, screen.friendlyLineName(screen.exitLine.name)])
                            }
                        }
                    }

                    TvFocusTile {
                        id: pairTile
                        objectName: "tvPairTile"
                        focusKey: "pair"
                        width: parent.width
                        implicitHeight: Math.max(pairBody.implicitHeight, pairChip.height) + 32
                        onActivated: screen.startPairing()
                        Column {
                            id: pairBody
                            width: parent.width - (pairChip.visible ? pairChip.width + 10 : 0)
                            spacing: 6
                            TvLabel {
                                width: parent.width
                                text: qsTr("手机免打字配对同步")
                            }
                            Hint {
                                objectName: "tvPairHint"
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: screen.controller.pairCode.length > 0 ? qsTr("手机打开 /pair 输入右侧 6 位码")
                                                                            : qsTr("按 OK 生成 6 位码，手机打开 /pair 同步")
                            }
                        }
                        Rectangle {
                            id: pairChip
                            visible: screen.controller.pairCode.length > 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: pairCodeText.implicitWidth + 20
                            height: pairCodeText.implicitHeight + 12
                            radius: 8
                            color: "#222DD4BF"
                            TarnText {
                                id: pairCodeText
                                objectName: "tvPairCode"
                                anchors.centerIn: parent
                                text: screen.formatPairCode(screen.controller.pairCode)
                                font: TarnTokens.mono(24, 600)
                                color: screen.accent
                            }
                        }
                    }

                    TvFocusTile {
                        id: updateTile
                        objectName: "tvUpdateTile"
                        focusKey: "update"
                        selected: screen.updateKnown
                        width: parent.width
                        implicitHeight: updateBody.implicitHeight + 32
                        onActivated: screen.runUpdate()
                        Column {
                            id: updateBody
                            width: parent.width
                            spacing: 6
                            RowLayout {
                                width: parent.width
                                TvLabel {
                                    objectName: "tvUpdateTitle"
                                    Layout.fillWidth: true
                                    text: screen.updateKnown ? qsTr("发现新版本 v%1").arg(screen.info.latestVersion)
                                                             : qsTr("版本自动更新 · v1.4.0")
                                }
                                Hint {
                                    visible: updateTile.focused || screen.updateKnown
                                    text: screen.updateKnown ? qsTr("按 OK 升级") : qsTr("按 OK 检测")
                                    color: screen.accent
                                }
                            }
                            Hint {
                                objectName: "tvUpdateLine"
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: screen.updateBusy ? screen.controller.updateMessage
                                    : screen.updateKnown ? qsTr("SHA-256 校验包已就绪，按 OK 自动下载安装")
                                                         : qsTr("后台自动检测新版 TV 安装包并一键升级")
                            }
                        }
                    }
                }
            }

            // Right column: the two tab chips and the chosen list.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 14

                Row {
                    Layout.leftMargin: 8
                    Layout.topMargin: 8
                    spacing: 12
                    Repeater {
                        model: [
                            qsTr("专线节点 (%1)").arg(screen.lineEntries.count),
                            qsTr("精细分流规则 (%1 组)").arg(screen.groupEntries.count)
                        ]
                        delegate: TvFocusTile {
                            id: chip
                            required property string modelData
                            required property int index
                            objectName: "tvTabChip_" + index
                            focusKey: "tab" + index
                            insets: 12
                            implicitWidth: chipLabel.implicitWidth + 36
                            implicitHeight: chipLabel.implicitHeight + 32
                            onActivated: screen.tabIndex = chip.index
                            TvLabel {
                                id: chipLabel
                                objectName: "chipLabel"
                                x: 6
                                text: chip.modelData
                                color: screen.tabIndex === chip.index ? "#FFFFFFFF" : screen.grey
                                font: TarnTokens.font(15, screen.tabIndex === chip.index ? 700 : 400)
                            }
                            Rectangle {
                                visible: screen.tabIndex === chip.index
                                x: 6
                                y: chipLabel.height + 4
                                width: 28
                                height: 2
                                radius: 1
                                color: screen.accent
                            }
                        }
                    }
                }

                Flickable {
                    id: rightList
                    objectName: "tvRightList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: width
                    contentHeight: (screen.tabIndex === 0 ? linesGrid.implicitHeight : groupList.implicitHeight) + 16
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    Grid {
                        id: linesGrid
                        visible: screen.tabIndex === 0
                        x: 8
                        y: 8
                        width: rightList.width - 16
                        columns: 2
                        spacing: 12
                        Repeater {
                            model: screen.tabIndex === 0 ? screen.lineEntries : null
                            delegate: TvFocusTile {
                                id: lineTile
                                required property var row
                                required property int index
                                readonly property bool current: screen.connected && row.id === screen.exitLine.id
                                // The latest figure: a keep-alive pass updates lineLatency only.
                                readonly property var measured: screen.latencies[row.id]
                                readonly property int pingMs: measured && measured.ms !== undefined ? measured.ms
                                                                                                     : row.pingMs
                                readonly property bool maintenance: pingMs > 499
                                readonly property string badge: current ? qsTr("当前出口")
                                    : maintenance ? qsTr("维护中")
                                    : row.warning.length > 0 ? qsTr("建议桥接")
                                    : lineTile.focused ? qsTr("按 OK 连接") : ""
                                readonly property color badgeColor: current ? screen.accent
                                    : maintenance ? screen.amber
                                    : row.warning.length > 0 ? screen.grey : screen.accent
                                objectName: "tvLine_" + row.id
                                focusKey: "line:" + row.id
                                selected: current
                                insets: 14
                                width: (linesGrid.width - linesGrid.spacing) / 2
                                height: 84
                                onActivated: screen.connectLine(row)
                                Column {
                                    width: parent.width
                                    spacing: 8
                                    RowLayout {
                                        width: parent.width
                                        TvLabel {
                                            objectName: "lineName"
                                            Layout.fillWidth: true
                                            text: screen.friendlyLineName(lineTile.row.name)
                                            font: TarnTokens.font(16, 600)
                                        }
                                        TarnText {
                                            objectName: "linePing"
                                            text: lineTile.maintenance ? "--" : lineTile.pingMs + " ms"
                                            font: TarnTokens.mono(14, 500)
                                            color: lineTile.maintenance ? screen.amber : screen.ink
                                        }
                                    }
                                    RowLayout {
                                        width: parent.width
                                        spacing: 8
                                        Hint {
                                            Layout.fillWidth: true
                                            text: lineTile.row.note + " · " + lineTile.row.protocol
                                        }
                                        TarnText {
                                            objectName: "lineBadge"
                                            visible: lineTile.badge.length > 0
                                            text: lineTile.badge
                                            font: TarnTokens.font(12.5, lineTile.current || lineTile.focused ? 700 : 400)
                                            color: lineTile.badgeColor
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Column {
                        id: groupList
                        visible: screen.tabIndex === 1
                        x: 8
                        y: 8
                        width: rightList.width - 16
                        spacing: 10
                        Repeater {
                            model: screen.tabIndex === 1 ? screen.groupEntries : null
                            delegate: TvFocusTile {
                                id: groupTile
                                required property var row
                                readonly property string actionLabel: row.action === "direct" ? qsTr("本地直连")
                                    : row.action === "reject" ? qsTr("拦截广告") : qsTr("走代理专线")
                                readonly property color actionColor: row.action === "direct" ? "#FFCBD5E1"
                                    : row.action === "reject" ? screen.amber : screen.accent
                                objectName: "tvGroup_" + row.id
                                focusKey: "group:" + row.id
                                insets: 14
                                width: groupList.width
                                implicitHeight: groupBody.implicitHeight + 28
                                onActivated: screen.cycleGroup(row)
                                RowLayout {
                                    id: groupBody
                                    width: parent.width
                                    spacing: 12
                                    Column {
                                        Layout.fillWidth: true
                                        spacing: 4
                                        TvLabel {
                                            width: parent.width
                                            text: qsTr("%1（%n 条规则）", "", groupTile.row.totalRuleCount).arg(groupTile.row.name)
                                        }
                                        Hint {
                                            width: parent.width
                                            text: groupTile.row.description
                                        }
                                    }
                                    TarnText {
                                        objectName: "groupAction"
                                        text: groupTile.focused ? qsTr("%1 · 按 OK 切换").arg(groupTile.actionLabel) : groupTile.actionLabel
                                        font: TarnTokens.font(14, 600)
                                        color: groupTile.actionColor
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
