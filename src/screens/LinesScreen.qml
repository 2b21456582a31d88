pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tarnvale

// The second tab: every line the client knows, narrowed by protocol family and a search text, with the
// latency measurement, one-tap connect, the edit dialog and the import dialog.
Item {
    id: screen
    objectName: "linesScreen"

    required property var controller
    // Shows a short text as a toast; a blank text shows nothing.
    property var showToast: function (text) {}

    // Local screen state; it lives as long as the tab is shown.
    property string filterTab: "all"
    property string searchText: ""

    readonly property bool compact: width < 680
    readonly property bool connected: controller.state === TunnelStates.TunnelState.connected
    readonly property var filteredLines: filterLines(controller.lines, filterTab, searchText)
    readonly property string exitId: controller.activeExitLine.id
    readonly property string entryId: controller.bridge.enabled
                                      ? controller.findLineQml(controller.bridge.entryId).id : ""

    // Stands in for a row whose line has just gone, until the rows are rebuilt.
    readonly property var noLine: ({ id: "", name: "", note: "", protocol: "", host: "", port: 0, pingMs: 0,
                                     warning: "", credentialMask: "", isOvpn: false })

    readonly property var tabs: [
        { key: "all", label: "全部" },
        { key: "AnyTLS", label: "AnyTLS" },
        { key: "QUIC", label: "Hysteria2 / TUIC" },
        { key: "CLASSIC", label: "VLESS / Trojan" },
        { key: "OpenVPN", label: "OpenVPN 证书" }
    ]

    // Protocol comparisons are exact and case-sensitive; only the OpenVPN tab ignores case (isOvpn).
    function passesTab(line, tab: string): bool {
        switch (tab) {
        case "all": return true;
        case "AnyTLS": return line.protocol === "AnyTLS";
        case "QUIC": return line.protocol === "Hysteria2" || line.protocol.includes("TUIC");
        case "CLASSIC": return line.protocol === "VLESS" || line.protocol === "Trojan";
        case "OpenVPN": return line.isOvpn;
        }
        return false;
    }
    function filterLines(lines, tab: string, search: string): var {
        const query = search.trim().toLowerCase();
        return lines.filter(line => passesTab(line, tab)
                            && (query === ""
                                || (line.name + " " + line.host + " " + line.protocol + " " + line.note)
                                       .toLowerCase().includes(query)));
    }

    function showTarnImportDialog() {
        const dialog = importDialogComponent.createObject(screen, {
            controller: screen.controller,
            showToast: screen.showToast
        });
        dialog.open();
        return dialog;
    }
    function showTarnEditLineDialog(line) {
        const dialog = editDialogComponent.createObject(screen, {
            controller: screen.controller,
            line: line,
            showToast: screen.showToast
        });
        dialog.open();
        return dialog;
    }

    // Awaited commands keep the controller and the toast in locals: the screen may be gone by then.
    function pingAll() {
        const ctl = controller, toast = showToast;
        ctl.pingAllLinesQml().then(() => toast("全部节点 TCP 测速已更新"));
    }
    function connectToLine(id: string, name: string) {
        const ctl = controller, toast = showToast;
        ctl.connectToLineQml(id).then(ok => toast(ok ? "已连接至 " + name + "（" + ctl.connectLatencyMs + "ms）"
                                                     : ctl.lastMessage));
    }

    Component {
        id: importDialogComponent
        ImportLineDialog {}
    }
    Component {
        id: editDialogComponent
        EditLineDialog {}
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

    Flickable {
        id: page
        objectName: "linesPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.y + body.height + (screen.compact ? 24 : 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            objectName: "linesBody"
            x: screen.compact ? 16 : 36
            y: screen.compact ? 14 : 28
            width: page.width - 2 * x

            // Header: the title, then the tools; the tools move to a second row when short of room.
            Item {
                id: header
                width: body.width
                readonly property bool wraps: title.implicitWidth + 16 + tools.width > width
                height: wraps ? title.implicitHeight + 10 + tools.height
                              : Math.max(title.implicitHeight, tools.height)

                Text {
                    textFormat: Text.PlainText
                    id: title
                    text: "全部线路"
                    font: TarnTokens.font(20, 600)
                    color: TarnTokens.text
                    y: header.wraps ? 0 : (header.height - height) / 2
                }
                Row {
                    id: tools
                    spacing: 10
                    x: header.wraps ? 0 : header.width - width
                    y: header.wraps ? title.implicitHeight + 10 : (header.height - height) / 2

                    TarnTextField {
                        id: search
                        objectName: "searchField"
                        width: screen.compact ? 156 : 204
                        height: 36
                        topPadding: 0
                        bottomPadding: 0
                        leftPadding: 34
                        verticalAlignment: TextInput.AlignVCenter
                        font: TarnTokens.font(13, 400)
                        placeholderText: "搜索名称或地区..."
                        onTextChanged: screen.searchText = text

                        TarnIcon {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 17
                            color: TarnTokens.textMuted
                        }
                    }
                    TarnButton {
                        objectName: "pingButton"
                        label: "测速"
                        variant: "secondary"
                        height: 36
                        insets: 14
                        onTap: function () { screen.pingAll(); }
                    }
                    TarnButton {
                        objectName: "importButton"
                        label: screen.compact ? "导入" : "导入线路 / 证书"
                        icon: "add"
                        variant: "primary"
                        height: 36
                        insets: 14
                        onTap: function () { screen.showTarnImportDialog(); }
                    }
                }
            }

            Item { width: 1; height: 18 }

            // Protocol tabs, scrolling sideways when they do not fit.
            Flickable {
                id: tabStrip
                objectName: "tabStrip"
                width: body.width
                height: tabRow.height
                contentWidth: tabRow.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: tabRow
                    spacing: 22
                    Repeater {
                        model: screen.tabs
                        delegate: Item {
                            id: tab
                            required property var modelData
                            readonly property bool selected: screen.filterTab === modelData.key
                            objectName: "tab_" + modelData.key
                            width: tabLabel.implicitWidth
                            height: tabLabel.implicitHeight + 18

                            Text {
                                textFormat: Text.PlainText
                                id: tabLabel
                                objectName: "tabLabel"
                                y: 9
                                text: tab.modelData.label
                                font: TarnTokens.font(13.5, tab.selected ? 600 : 400)
                                color: tab.selected ? TarnTokens.text : TarnTokens.textSecondary
                            }
                            Rectangle {
                                visible: tab.selected
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 2
                                color: TarnTokens.accent
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: screen.filterTab = tab.modelData.key
                            }
                        }
                    }
                }
            }
            SubscriptionsPanel {
                width: body.width
                controller: screen.controller
                showToast: screen.showToast
            }
            Rectangle { width: body.width; height: 1; color: TarnTokens.divider }
            Item { width: 1; height: 8 }

            // Rows are bound by position, so a change notification (the clock ticks every second while
            // connected) updates them in place instead of building every row again under the pointer.
            Repeater {
                objectName: "lineRows"
                model: screen.filteredLines.length
                delegate: LinesLineRow {
                    required property int index
                    readonly property var entry: screen.filteredLines[index] ?? screen.noLine
                    objectName: "lineRow_" + entry.id
                    width: body.width
                    line: entry
                    compact: screen.compact
                    connected: screen.connected
                    isExit: entry.id === screen.exitId
                    isEntry: screen.entryId !== "" && entry.id === screen.entryId
                    onConnectRequested: screen.connectToLine(entry.id, entry.name)
                    onEditRequested: screen.showTarnEditLineDialog(entry)
                    latency: screen.controller.lineLatency[entry.id]
                    onDiagnoseRequested: screen.showDoctor(entry.id, entry.name)
                }
            }

            Item {
                visible: screen.filteredLines.length === 0
                width: body.width
                height: visible ? emptyText.implicitHeight + 80 : 0
                Text {
                    textFormat: Text.PlainText
                    id: emptyText
                    objectName: "emptyText"
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.filterTab === "OpenVPN" ? "暂未导入企业 OpenVPN (.ovpn) 证书，点击右上角即可导入"
                                                         : "未找到匹配的线路"
                    font: TarnTokens.font(13, 400)
                    color: TarnTokens.textSecondary
                }
            }
        }
    }
}
