pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The bridge tab: a pending choice of entry and exit lines that takes effect on save, and the LAN sharing
// switches and port, which act at once.
Item {
    id: screen
    objectName: "bridgeScreen"

    required property var controller
    required property var showToast

    readonly property bool compact: width < 680

    // The pending choice, taken from the controller once when the screen opens.
    property string entryId: ""
    property string exitId: ""
    property string bridgeError: ""

    // The enabled lines as plain entries. Replaced only when something shown changes, so an open
    // drop-down survives the controller's frequent notifications (clock, traffic).
    property var lineEntries: []

    function refreshLines() {
        const next = [];
        for (const line of controller.enabledLines)
            next.push({ id: line.id, name: line.name, note: line.note, pingMs: line.pingMs });
        if (JSON.stringify(next) !== JSON.stringify(lineEntries))
            lineEntries = next;
        reconcile();
    }

    // A pending line that is no longer enabled falls back to the first (entry) or last (exit) enabled line.
    function reconcile() {
        if (lineEntries.length === 0)
            return;
        if (!lineEntries.some(l => l.id === entryId))
            entryId = lineEntries[0].id;
        if (!lineEntries.some(l => l.id === exitId))
            exitId = lineEntries[lineEntries.length - 1].id;
    }

    function saveBridge() {
        controller.applyBridgeQml(entryId, exitId).then(error => {
            if (!error) {
                screen.bridgeError = "";
                screen.showToast(screen.controller.lastMessage);
            } else {
                screen.bridgeError = error;
            }
        });
    }

    function applyPort() {
        const text = portField.text.trim();
        const port = /^[+-]?[0-9]+$/.test(text) ? parseInt(text, 10) : 0;
        if (port < 1024 || port > 65535) {
            showToast(qsTr("端口号需在 1024–65535 之间"));
            return;
        }
        controller.setLanPort(port);
        showToast(qsTr("代理端口已更新为 %1").arg(port));
    }

    Component.onCompleted: {
        entryId = controller.findLineQml(controller.bridge.entryId).id;
        exitId = controller.activeExitLine.id;
        portField.text = String(controller.bridge.lanPort);
        refreshLines();
    }
    Connections {
        target: screen.controller
        function onChanged() { screen.refreshLines(); }
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + column.y + (screen.compact ? 24 : 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: screen.compact ? 16 : 36
            y: screen.compact ? 14 : 28
            width: page.width - (screen.compact ? 32 : 72)
            spacing: 0

            TarnText {
                Layout.fillWidth: true
                text: qsTr("桥接与局域网共享")
                font: TarnTokens.font(20, 600)
                color: TarnTokens.text
                wrapMode: Text.Wrap
            }
            TarnText {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: qsTr("用一条高速专线中转另一条纯净出口，或把加密网络共享给同一 Wi-Fi 设备")
                font: TarnTokens.font(12.5, 400)
                color: TarnTokens.textSecondary
                wrapMode: Text.Wrap
            }

            GridLayout {
                id: cards
                objectName: "bridgeCards"
                Layout.fillWidth: true
                Layout.topMargin: 18
                columns: screen.compact ? 1 : 2
                columnSpacing: 16
                rowSpacing: 16

                // Bridge card.
                Rectangle {
                    id: bridgeCard
                    objectName: "bridgeCard"
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: screen.compact
                    Layout.preferredWidth: screen.compact ? -1 : (cards.width - cards.columnSpacing) * 11 / 21
                    implicitHeight: bridgeContent.implicitHeight + 36
                    radius: 12
                    color: TarnTokens.track

                    ColumnLayout {
                        id: bridgeContent
                        x: 18
                        y: 18
                        width: parent.width - 36
                        spacing: 0

                        PanelSwitchRow {
                            objectName: "bridgeEnabled"
                            Layout.fillWidth: true
                            title: qsTr("线路桥接（中转 → 出口）")
                            subtitle: qsTr("把美国住宅专线或企业 OpenVPN 证书挂在低延迟高速中转后方，兼顾速度与纯净出口。")
                            checked: screen.controller.bridge.enabled
                            onToggled: value => {
                                screen.controller.setBridgeEnabled(value);
                                screen.showToast(value ? qsTr("已开启线路桥接") : qsTr("已切换为单线直连模式"));
                            }
                        }

                        TarnText {
                            Layout.fillWidth: true
                            Layout.topMargin: 16
                            Layout.bottomMargin: 6
                            text: qsTr("第一步：选择中转加速节点")
                            font: TarnTokens.font(12.5, 500)
                            color: TarnTokens.textSecondary
                            wrapMode: Text.Wrap
                        }
                        PanelChoiceBox {
                            objectName: "entryChoice"
                            Layout.fillWidth: true
                            model: screen.lineEntries.map(l => ({
                                text: TarnTokens.fillIn(qsTr("%1（%2 · %3 ms）"), [l.name, l.note, l.pingMs]), value: l.id }))
                            // Read from the model itself: a new model (another language, a renamed line)
                            // resets the box, and the choice is then found again.
                            currentIndex: model.findIndex(entry => entry.value === screen.entryId)
                            onPicked: value => screen.entryId = value
                        }

                        Row {
                            Layout.topMargin: 10
                            Layout.bottomMargin: 10
                            Layout.leftMargin: 6
                            spacing: 6
                            TarnIcon {
                                name: "arrow_downward"
                                size: 16
                                color: TarnTokens.accent
                            }
                            TarnText {
                                text: qsTr("加密隧道二次桥接至")
                                font: TarnTokens.font(12.5, 500)
                                color: TarnTokens.accent
                            }
                        }

                        TarnText {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 6
                            text: qsTr("第二步：选择最终出口（住宅 IP 或 OpenVPN 内网）")
                            font: TarnTokens.font(12.5, 500)
                            color: TarnTokens.textSecondary
                            wrapMode: Text.Wrap
                        }
                        PanelChoiceBox {
                            objectName: "exitChoice"
                            Layout.fillWidth: true
                            model: screen.lineEntries.map(l => ({ text: TarnTokens.fillIn(qsTr("%1（%2）"), [l.name, l.note]), value: l.id }))
                            currentIndex: model.findIndex(entry => entry.value === screen.exitId)
                            onPicked: value => screen.exitId = value
                        }

                        TarnText {
                            objectName: "bridgeError"
                            visible: screen.bridgeError.length > 0
                            Layout.fillWidth: true
                            Layout.topMargin: 10
                            text: screen.bridgeError
                            font: TarnTokens.font(12.5, 400)
                            color: TarnTokens.error
                            wrapMode: Text.Wrap
                        }

                        TarnButton {
                            objectName: "saveBridge"
                            Layout.fillWidth: true
                            Layout.topMargin: 14
                            label: qsTr("保存并立即验证桥接")
                            variant: "primary"
                            implicitHeight: 40
                            icon: "check"
                            onTap: () => screen.saveBridge()
                        }
                    }
                }

                // LAN sharing card.
                Rectangle {
                    objectName: "sharingCard"
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    implicitHeight: shareContent.implicitHeight + 36
                    radius: 12
                    color: TarnTokens.white
                    border.width: 1
                    border.color: TarnTokens.divider

                    ColumnLayout {
                        id: shareContent
                        x: 18
                        y: 18
                        width: parent.width - 36
                        spacing: 0

                        TarnText {
                            Layout.fillWidth: true
                            text: qsTr("共享给同局域网其他设备")
                            font: TarnTokens.font(13.5, 500)
                            color: TarnTokens.text
                            wrapMode: Text.Wrap
                        }
                        TarnText {
                            Layout.fillWidth: true
                            Layout.topMargin: 3
                            text: qsTr("让同一 Wi-Fi 下的客厅电视、手机或游戏机直接复用当前加密链路。")
                            font: TarnTokens.font(12, 400)
                            color: TarnTokens.textSecondary
                            wrapMode: Text.Wrap
                        }

                        PanelSwitchRow {
                            objectName: "lanShare"
                            Layout.fillWidth: true
                            Layout.topMargin: 16
                            title: qsTr("允许局域网设备接入")
                            checked: screen.controller.bridge.lanShare
                            onToggled: value => {
                                screen.controller.setLanShare(value);
                                screen.showToast(value ? qsTr("已开启局域网共享") : qsTr("已关闭局域网共享"));
                            }
                            Row {
                                TarnText {
                                    text: qsTr("监听地址 ")
                                    font: TarnTokens.font(12, 400)
                                    color: TarnTokens.textSecondary
                                }
                                TarnText {
                                    objectName: "listenAddress"
                                    text: "0.0.0.0:" + screen.controller.localPort
                                    font: TarnTokens.mono(12, 400)
                                    color: TarnTokens.textSecondary
                                }
                            }
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.topMargin: 14
                            Layout.bottomMargin: 14
                            implicitHeight: 1
                            color: TarnTokens.faintBorder
                        }

                        PanelSwitchRow {
                            objectName: "lanGateway"
                            Layout.fillWidth: true
                            title: qsTr("免安装客户端（旁路网关）")
                            subtitle: qsTr("电视或主机把 HTTP/SOCKS 代理指向本机 IP 即可使用")
                            checked: screen.controller.bridge.lanGateway
                            onToggled: value => {
                                screen.controller.setLanGateway(value);
                                screen.showToast(value ? qsTr("已开启网关共享标记") : qsTr("已关闭网关共享标记"));
                            }
                        }

                        PanelSwitchRow {
                            objectName: "tunMode"
                            Layout.fillWidth: true
                            Layout.topMargin: 10
                            title: qsTr("TUN 模式（整机流量经由隧道）")
                            subtitle: qsTr("不读取系统代理的程序也走隧道；需要 CAP_NET_ADMIN 权限，连接中切换会重新连接")
                            checked: screen.controller.tunMode
                            onToggled: value => {
                                screen.controller.tunMode = value;
                                screen.showToast(value ? qsTr("已开启 TUN 模式") : qsTr("已关闭 TUN 模式"));
                            }
                        }

                        TarnText {
                            Layout.fillWidth: true
                            Layout.topMargin: 16
                            Layout.bottomMargin: 6
                            text: qsTr("本地与局域网代理端口")
                            font: TarnTokens.font(12.5, 500)
                            color: TarnTokens.textSecondary
                        }
                        RowLayout {
                            spacing: 10
                            TarnTextField {
                                id: portField
                                objectName: "portField"
                                Layout.preferredWidth: 110
                                Layout.preferredHeight: 38
                                topPadding: 0
                                bottomPadding: 0
                                monospace: true
                                inputMethodHints: Qt.ImhDigitsOnly
                                onAccepted: screen.applyPort()
                            }
                            TarnButton {
                                objectName: "applyPort"
                                label: qsTr("应用端口")
                                variant: "secondary"
                                implicitHeight: 38
                                onTap: () => screen.applyPort()
                            }
                        }
                    }
                }
            }
        }
    }
}
