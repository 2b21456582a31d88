pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One row of the Lines screen: name and details, address and protocol (desktop), ping, connect, edit.
Item {
    id: row

    required property var line
    required property bool compact
    required property bool isExit
    required property bool isEntry
    required property bool connected
    // The line's latest latency outcome ({ms} or {error, kind}); a failed line shows its failure, no figure.
    property var latency: undefined
    // The list's keyboard cursor is on this row.
    property bool keyFocus: false

    signal connectRequested()
    signal editRequested()
    signal diagnoseRequested()

    readonly property string failure: latency && latency.error ? latency.error : ""
    // Figures stream in while a pass runs; the line's own pingMs catches up when it ends.
    readonly property int figure: latency && latency.ms !== undefined ? latency.ms : line.pingMs

    readonly property bool highlighted: connected && (isExit || isEntry)
    readonly property bool hasWarning: line.warning !== ""
    readonly property bool inUse: connected && isExit
    // Width left for the shared columns after the insets, the ping (68), the gap (12) and the links.
    readonly property real shareUnit: (width - 20 - 68 - 12 - actions.width) / (compact ? 4 : 9)

    height: content.height + 24

    Rectangle {
        objectName: "rowBackground"
        // A transparent rectangle draws nothing, yet the renderer would still walk it every frame.
        visible: row.highlighted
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

    FocusRing {
        shown: row.keyFocus
        gap: 0
    }

    Item {
        id: content
        x: 10
        y: 12
        width: row.width - 20
        height: nameBlock.height

        Column {
            id: nameBlock
            width: row.shareUnit * 4
            spacing: 2
            TarnText {
                objectName: "rowName"
                width: parent.width
                text: row.line.name
                font: TarnTokens.font(13.5, 500)
                color: TarnTokens.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TarnText {
                objectName: "rowDetail"
                width: parent.width
                text: row.line.note + " · " + row.line.protocol + (row.hasWarning ? " · " + row.line.warning : "")
                font: TarnTokens.font(12, 400)
                color: row.hasWarning ? TarnTokens.amber : TarnTokens.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        TarnText {
            objectName: "rowAddress"
            visible: !row.compact
            x: row.shareUnit * 4
            width: row.shareUnit * 3 - 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.line.host + ":" + row.line.port
            font: TarnTokens.mono(12, 400)
            color: TarnTokens.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        TarnText {
            visible: !row.compact
            x: row.shareUnit * 7
            width: row.shareUnit * 2
            anchors.verticalCenter: parent.verticalCenter
            text: row.line.protocol
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.textSecondary
            elide: Text.ElideRight
        }

        Row {
            x: content.width - actions.width - 12 - 68
            width: 68
            layoutDirection: Qt.RightToLeft
            anchors.verticalCenter: parent.verticalCenter
            TarnText {
                visible: row.failure === ""
                text: " ms"
                font: TarnTokens.font(11, 400)
                color: TarnTokens.textMuted
                anchors.baseline: ping.baseline
            }
            TarnText {
                id: ping
                objectName: "rowPing"
                width: row.failure !== "" ? 68 : implicitWidth
                text: row.failure !== "" ? row.failure : row.figure
                font: row.failure !== "" ? TarnTokens.font(11, 500) : TarnTokens.mono(12.5, 400)
                color: row.failure !== "" || row.figure >= 500 ? TarnTokens.amber : TarnTokens.text
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }
        }

        Row {
            id: actions
            x: content.width - width
            anchors.verticalCenter: parent.verticalCenter
            TarnText {
                objectName: "rowInUse"
                visible: row.inUse
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("当前使用")
                font: TarnTokens.font(12.5, 600)
                color: TarnTokens.accent
            }
            Item {
                visible: row.inUse
                width: 8
                height: 1
            }
            PlainLink {
                objectName: "rowConnect"
                visible: !row.inUse
                padH: 6
                padV: 3
                text: qsTr("连接")
                onTapped: row.connectRequested()
            }
            PlainLink {
                objectName: "rowDiagnose"
                padH: 6
                padV: 3
                text: qsTr("诊断")
                weight: 400
                color: TarnTokens.textSecondary
                onTapped: row.diagnoseRequested()
            }
            PlainLink {
                objectName: "rowEdit"
                padH: 6
                padV: 3
                text: qsTr("编辑")
                weight: 400
                color: TarnTokens.textSecondary
                onTapped: row.editRequested()
            }
        }
    }
}
