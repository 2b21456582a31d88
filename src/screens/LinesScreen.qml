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
    // The rows shown; a change of the controller updates them in place (see TarnListModel).
    readonly property TarnListModel filteredLines: TarnListModel {
        controller: screen.controller
        source: "lines"
        filterTab: screen.filterTab
        searchText: screen.searchText
    }
    readonly property string exitId: controller.activeExitLine.id
    readonly property string entryId: controller.bridge.enabled
                                      ? controller.findLineQml(controller.bridge.entryId).id : ""

    readonly property var tabs: [
        { key: "all", label: qsTr("全部") },
        { key: "AnyTLS", label: "AnyTLS" },
        { key: "QUIC", label: "Hysteria2 / TUIC" },
        { key: "CLASSIC", label: "VLESS / Trojan" },
        { key: "OpenVPN", label: qsTr("OpenVPN 证书") }
    ]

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
        ctl.pingAllLinesQml().then(() => toast(qsTr("全部节点 TCP 测速已更新")));
    }
    function connectToLine(id: string, name: string) {
        const ctl = controller, toast = showToast;
        ctl.connectToLineQml(id).then(ok => toast(ok ? TarnTokens.fillIn(qsTr("已连接至 %1（%2ms）"), [name, ctl.connectLatencyMs])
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

                TarnText {
                    id: title
                    text: qsTr("全部线路")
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
                        // Narrowed, when compact, to the room the buttons leave (their labels differ in length
                        // between the languages).
                        width: screen.compact ? Math.min(156, header.width - pingButton.width - importButton.width
                                                              - 2 * tools.spacing)
                                              : 204
                        height: 36
                        topPadding: 0
                        bottomPadding: 0
                        leftPadding: 34
                        verticalAlignment: TextInput.AlignVCenter
                        font: TarnTokens.font(13, 400)
                        placeholderText: qsTr("搜索名称或地区...")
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
                        id: pingButton
                        objectName: "pingButton"
                        label: qsTr("测速")
                        variant: "secondary"
                        height: 36
                        insets: 14
                        onTap: function () { screen.pingAll(); }
                    }
                    TarnButton {
                        id: importButton
                        objectName: "importButton"
                        label: screen.compact ? qsTr("导入") : qsTr("导入线路 / 证书")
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

                            TarnText {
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
                            KeyTarget {
                                name: tab.modelData.label
                                onActivated: screen.filterTab = tab.modelData.key
                                Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus()
                                Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus()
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

            // One delegate per line for as long as the line is listed: a change of the controller updates
            // the row in place, so a click that lands meanwhile is not lost.
            ListView {
                id: lineRows
                objectName: "lineRows"
                width: body.width
                height: contentHeight
                interactive: false
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: -1
                model: screen.filteredLines
                delegate: LinesLineRow {
                    required property var row
                    required property int index
                    objectName: "lineRow_" + row.id
                    width: lineRows.width
                    line: row
                    compact: screen.compact
                    connected: screen.connected
                    isExit: row.id === screen.exitId
                    isEntry: screen.entryId !== "" && row.id === screen.entryId
                    keyFocus: lineRows.activeFocus && lineRows.currentIndex === index
                    onConnectRequested: screen.connectToLine(row.id, row.name)
                    onEditRequested: screen.showTarnEditLineDialog(row)
                    latency: screen.controller.lineLatency[row.id]
                    onDiagnoseRequested: screen.showDoctor(row.id, row.name)
                }
                onActiveFocusChanged: {
                    if (activeFocus && currentIndex < 0 && count > 0)
                        currentIndex = 0;
                }
                // Enter connects to the line under the keyboard, E edits it.
                Keys.onReturnPressed: lineRows.activateCurrent(false)
                Keys.onEnterPressed: lineRows.activateCurrent(false)
                Keys.onSpacePressed: lineRows.activateCurrent(false)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_E) {
                        event.accepted = true;
                        lineRows.activateCurrent(true);
                    }
                }
                function activateCurrent(edit: bool) {
                    const line = screen.filteredLines.get(currentIndex);
                    if (!line.id)
                        return;
                    if (edit)
                        screen.showTarnEditLineDialog(line);
                    else if (!(screen.connected && line.id === screen.exitId))
                        screen.connectToLine(line.id, line.name);
                }
            }

            Item {
                visible: screen.filteredLines.count === 0
                width: body.width
                height: visible ? emptyText.implicitHeight + 80 : 0
                TarnText {
                    id: emptyText
                    objectName: "emptyText"
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.filterTab === "OpenVPN" ? qsTr("暂未导入企业 OpenVPN (.ovpn) 证书，点击右上角即可导入")
                                                         : qsTr("未找到匹配的线路")
                    font: TarnTokens.font(13, 400)
                    color: TarnTokens.textSecondary
                }
            }
        }
    }
}
