pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The Connect screen's table of usable lines: name and note, protocol and status (desktop), ping and the
// one-tap connect link. The exit row, and the entry row while bridging, are tinted while connected.
Column {
    id: table

    // The enabled lines (a TarnListModel with source "enabledLines").
    required property TarnListModel lines
    required property bool connected
    required property bool compact
    required property string exitId
    // Empty when the bridge is off.
    required property string entryId
    // Latest latency outcome per line id ({ms} or {error}); a failed line shows its failure, no figure.
    property var latencies: ({})

    signal connectRequested(string id, string name)
    signal showAllRequested()

    spacing: 0

    Item {
        width: table.width
        height: Math.max(title.implicitHeight, allLink.implicitHeight)

        TarnText {
            id: title
            objectName: "lineTableTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("可用专线 (%1)").arg(table.lines.count)
            font: TarnTokens.font(15, 600)
            color: TarnTokens.text
        }
        PlainLink {
            id: allLink
            objectName: "showAllLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("全部与测速 →")
            size: 13
            weight: 400
            color: TarnTokens.textSecondary
            onTapped: table.showAllRequested()
        }
    }

    Item { width: 1; height: 8 }

    // One delegate per line for as long as the line is listed; changes update the rows in place.
    ListView {
        id: rows
        objectName: "lineRows"
        width: table.width
        height: contentHeight
        interactive: false
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        model: table.lines
        onActiveFocusChanged: {
            if (activeFocus && currentIndex < 0 && count > 0)
                currentIndex = 0;
        }
        Keys.onReturnPressed: rows.connectCurrent()
        Keys.onEnterPressed: rows.connectCurrent()
        Keys.onSpacePressed: rows.connectCurrent()
        function connectCurrent() {
            const line = table.lines.get(currentIndex);
            if (line.id && !(table.connected && line.id === table.exitId))
                table.connectRequested(line.id, line.name);
        }

        delegate: Item {
            id: entry

            required property int index
            required property var row
            readonly property var line: row

            readonly property bool isExit: line.id === table.exitId
            readonly property bool isEntry: table.entryId !== "" && line.id === table.entryId
            readonly property bool highlighted: table.connected && (isExit || isEntry)
            readonly property bool hasWarning: line.warning !== ""
            // Shares of the width left after the fixed ping (66), gap (12) and action (54) columns.
            readonly property real shareUnit: (width - 20 - 66 - 12 - 54) / (table.compact ? 5 : 10)

            objectName: "lineRow_" + line.id
            width: rows.width
            height: content.height + 22

            FocusRing {
                shown: rows.activeFocus && rows.currentIndex === entry.index
                gap: 0
            }

            Rectangle {
                objectName: "rowBackground"
                // A transparent rectangle draws nothing, yet the renderer would still walk it every frame.
                visible: entry.highlighted
                anchors.fill: parent
                radius: 8
                color: entry.highlighted ? "#160F766E" : "transparent"
            }
            Rectangle {
                visible: !entry.highlighted
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TarnTokens.faintBorder
            }

            Item {
                id: content
                x: 10
                y: 11
                width: entry.width - 20
                height: Math.max(nameBlock.height, 20)

                Column {
                    id: nameBlock
                    width: entry.shareUnit * 5
                    spacing: 2
                    anchors.verticalCenter: parent.verticalCenter

                    TarnText {
                        width: parent.width
                        text: entry.line.name
                        font: TarnTokens.font(13.5, 500)
                        color: TarnTokens.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    TarnText {
                        objectName: "rowDetail"
                        width: parent.width
                        text: table.compact
                              ? entry.line.note + " · " + entry.line.protocol
                                + (entry.hasWarning ? " · " + entry.line.warning : "")
                              : entry.line.note
                        font: TarnTokens.font(12, 400)
                        color: table.compact && entry.hasWarning ? TarnTokens.amber : TarnTokens.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                TarnText {
                    visible: !table.compact
                    x: entry.shareUnit * 5
                    width: entry.shareUnit * 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.line.protocol
                    font: TarnTokens.font(12.5, 400)
                    color: TarnTokens.textSecondary
                    elide: Text.ElideRight
                }

                TarnText {
                    objectName: "rowStatus"
                    visible: !table.compact
                    x: entry.shareUnit * 7
                    width: entry.shareUnit * 3
                    anchors.verticalCenter: parent.verticalCenter
                    text: table.connected && entry.isExit ? qsTr("当前出口")
                        : table.connected && entry.isEntry ? qsTr("中转加速")
                        : entry.hasWarning ? entry.line.warning
                        : qsTr("就绪")
                    color: (table.connected && (entry.isExit || entry.isEntry)) ? TarnTokens.accent
                         : entry.hasWarning ? TarnTokens.amber
                         : TarnTokens.textMuted
                    font: TarnTokens.font(12, 500)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Row {
                    id: pingBox
                    // This row's outcome, read once per change of the table's figures; the texts follow
                    // its parts, which stay equal in every row but the one just measured.
                    readonly property var latency: table.latencies[entry.line.id] ?? {}
                    readonly property string failure: latency.error ?? ""
                    readonly property int figure: latency.ms ?? entry.line.pingMs
                    x: content.width - 54 - 12 - width
                    width: 66
                    layoutDirection: Qt.RightToLeft
                    anchors.verticalCenter: parent.verticalCenter

                    TarnText {
                        visible: pingBox.failure === ""
                        text: " ms"
                        font: TarnTokens.font(11, 400)
                        color: TarnTokens.textMuted
                        anchors.baseline: ping.baseline
                    }
                    TarnText {
                        id: ping
                        objectName: "rowPing"
                        width: pingBox.failure !== "" ? 66 : implicitWidth
                        text: pingBox.failure !== "" ? pingBox.failure : pingBox.figure
                        font: pingBox.failure !== "" ? TarnTokens.font(11, 500) : TarnTokens.mono(12.5, 400)
                        color: pingBox.failure !== "" || pingBox.figure >= 500 ? TarnTokens.amber : TarnTokens.text
                        horizontalAlignment: Text.AlignRight
                        elide: Text.ElideLeft
                    }
                }

                Item {
                    x: content.width - 54
                    width: 54
                    height: parent.height

                    TarnText {
                        objectName: "rowInUse"
                        visible: table.connected && entry.isExit
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("使用中")
                        font: TarnTokens.font(12.5, 600)
                        color: TarnTokens.accent
                    }
                    PlainLink {
                        objectName: "rowConnect"
                        visible: !(table.connected && entry.isExit)
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        padH: 4
                        padV: 2
                        text: qsTr("连接")
                        onTapped: table.connectRequested(entry.line.id, entry.line.name)
                    }
                }
            }
        }
    }
}
