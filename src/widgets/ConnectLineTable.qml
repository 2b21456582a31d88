pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The Connect screen's table of usable lines: name and note, protocol and status (desktop), ping and the
// one-tap connect link. The exit row, and the entry row while bridging, are tinted while connected.
Column {
    id: table

    required property var lines
    required property bool connected
    required property bool compact
    required property string exitId
    // Empty when the bridge is off.
    required property string entryId
    // Latest latency outcome per line id ({ms} or {error}); a failed line shows its failure, no figure.
    property var latencies: ({})

    // Stands in for a row whose line has just gone, until the rows are rebuilt.
    readonly property var noLine: ({ id: "", name: "", note: "", protocol: "", pingMs: 0, warning: "" })

    signal connectRequested(string id, string name)
    signal showAllRequested()

    spacing: 0

    Item {
        width: table.width
        height: Math.max(title.implicitHeight, allLink.implicitHeight)

        Text {
            textFormat: Text.PlainText
            id: title
            objectName: "lineTableTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "可用专线 (" + table.lines.length + ")"
            font: TarnTokens.font(15, 600)
            color: TarnTokens.text
        }
        PlainLink {
            id: allLink
            objectName: "showAllLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "全部与测速 →"
            size: 13
            weight: 400
            color: TarnTokens.textSecondary
            onTapped: table.showAllRequested()
        }
    }

    Item { width: 1; height: 8 }

    // Rows are bound by position, so the notification of every clock tick updates them in place
    // instead of building every row again under the pointer. The count goes through an int property:
    // a binding straight to the length hands the repeater a fresh model on every notification, which
    // rebuilds every row with each traffic sample.
    readonly property int lineCount: table.lines.length
    Repeater {
        model: table.lineCount

        delegate: Item {
            id: row

            required property int index
            readonly property var line: table.lines[index] ?? table.noLine

            readonly property bool isExit: line.id === table.exitId
            readonly property bool isEntry: table.entryId !== "" && line.id === table.entryId
            readonly property bool highlighted: table.connected && (isExit || isEntry)
            readonly property bool hasWarning: line.warning !== ""
            // Shares of the width left after the fixed ping (66), gap (12) and action (54) columns.
            readonly property real shareUnit: (width - 20 - 66 - 12 - 54) / (table.compact ? 5 : 10)

            objectName: "lineRow_" + line.id
            width: table.width
            height: content.height + 22

            Rectangle {
                objectName: "rowBackground"
                anchors.fill: parent
                radius: 8
                color: row.highlighted ? "#160F766E" : "transparent"
            }
            Rectangle {
                visible: !row.highlighted
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TarnTokens.faintBorder
            }

            Item {
                id: content
                x: 10
                y: 11
                width: row.width - 20
                height: Math.max(nameBlock.height, 20)

                Column {
                    id: nameBlock
                    width: row.shareUnit * 5
                    spacing: 2
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: row.line.name
                        font: TarnTokens.font(13.5, 500)
                        color: TarnTokens.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "rowDetail"
                        width: parent.width
                        text: table.compact
                              ? row.line.note + " · " + row.line.protocol
                                + (row.hasWarning ? " · " + row.line.warning : "")
                              : row.line.note
                        font: TarnTokens.font(12, 400)
                        color: table.compact && row.hasWarning ? TarnTokens.amber : TarnTokens.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    visible: !table.compact
                    x: row.shareUnit * 5
                    width: row.shareUnit * 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.line.protocol
                    font: TarnTokens.font(12.5, 400)
                    color: TarnTokens.textSecondary
                    elide: Text.ElideRight
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "rowStatus"
                    visible: !table.compact
                    x: row.shareUnit * 7
                    width: row.shareUnit * 3
                    anchors.verticalCenter: parent.verticalCenter
                    text: table.connected && row.isExit ? "当前出口"
                        : table.connected && row.isEntry ? "中转加速"
                        : row.hasWarning ? row.line.warning
                        : "就绪"
                    color: (table.connected && (row.isExit || row.isEntry)) ? TarnTokens.accent
                         : row.hasWarning ? TarnTokens.amber
                         : TarnTokens.textMuted
                    font: TarnTokens.font(12, 500)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Row {
                    x: content.width - 54 - 12 - width
                    width: 66
                    layoutDirection: Qt.RightToLeft
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        textFormat: Text.PlainText
                        visible: !(table.latencies[row.line.id] ?? {}).error
                        text: " ms"
                        font: TarnTokens.font(11, 400)
                        color: TarnTokens.textMuted
                        anchors.baseline: ping.baseline
                    }
                    Text {
                        textFormat: Text.PlainText
                        id: ping
                        objectName: "rowPing"
                        readonly property var latency: table.latencies[row.line.id] ?? {}
                        width: latency.error ? 66 : implicitWidth
                        text: latency.error ? latency.error : (latency.ms ?? row.line.pingMs)
                        font: latency.error ? TarnTokens.font(11, 500) : TarnTokens.mono(12.5, 400)
                        color: latency.error || (latency.ms ?? row.line.pingMs) >= 500 ? TarnTokens.amber : TarnTokens.text
                        horizontalAlignment: Text.AlignRight
                        elide: Text.ElideLeft
                    }
                }

                Item {
                    x: content.width - 54
                    width: 54
                    height: parent.height

                    Text {
                        textFormat: Text.PlainText
                        objectName: "rowInUse"
                        visible: table.connected && row.isExit
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "使用中"
                        font: TarnTokens.font(12.5, 600)
                        color: TarnTokens.accent
                    }
                    PlainLink {
                        objectName: "rowConnect"
                        visible: !(table.connected && row.isExit)
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        padH: 4
                        padV: 2
                        text: "连接"
                        onTapped: table.connectRequested(row.line.id, row.line.name)
                    }
                }
            }
        }
    }
}
