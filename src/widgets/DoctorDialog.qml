pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tarnvale

// The connection doctor for one line: starts a run when it opens and shows each step as it ends, with
// its evidence and what to do next. Every text is plain: evidence quotes servers and links verbatim.
// The dialog destroys itself when it closes.
Popup {
    id: dialog
    objectName: "doctorDialog"

    required property var controller
    required property string lineId
    property string lineName: ""

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 32)
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape

    readonly property bool mine: controller.doctorLineId === lineId
    readonly property var steps: mine ? controller.doctorSteps : []
    readonly property bool running: mine && controller.doctorRunning

    background: Rectangle {
        color: TarnTokens.white
        radius: 14
        border.width: 1
        border.color: TarnTokens.divider
    }

    onOpened: controller.diagnoseLineQml(lineId)
    onClosed: destroy()

    function statusText(status: string): string {
        return status === "pass" ? qsTr("通过") : status === "fail" ? qsTr("失败") : qsTr("跳过");
    }
    function statusColor(status: string): color {
        return status === "pass" ? TarnTokens.accent : status === "fail" ? TarnTokens.error : TarnTokens.textMuted;
    }

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 12

            Item {
                width: parent.width
                height: closeButton.height
                TarnText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - closeButton.width - 10
                    text: qsTr("连接诊断") + (dialog.lineName !== "" ? " · " + dialog.lineName : "")
                    font: TarnTokens.font(16, 600)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                }
                TarnButton {
                    id: closeButton
                    objectName: "doctorClose"
                    anchors.right: parent.right
                    label: qsTr("关闭")
                    variant: "ghost"
                    height: 30
                    onTap: () => dialog.close()
                }
            }

            Repeater {
                model: dialog.steps
                delegate: Column {
                    id: stepItem
                    required property var modelData
                    objectName: "doctorStep_" + modelData.number
                    width: column.width
                    spacing: 3
                    Row {
                        spacing: 8
                        TarnText {
                            objectName: "doctorStatus"
                            text: dialog.statusText(stepItem.modelData.status)
                            font: TarnTokens.font(12.5, 600)
                            color: dialog.statusColor(stepItem.modelData.status)
                        }
                        TarnText {
                            text: stepItem.modelData.number + " · " + stepItem.modelData.title
                            font: TarnTokens.font(13.5, 500)
                            color: TarnTokens.text
                        }
                        TarnText {
                            text: stepItem.modelData.ms + " ms"
                            font: TarnTokens.mono(11, 400)
                            color: TarnTokens.textMuted
                        }
                    }
                    TarnText {
                        width: parent.width
                        text: stepItem.modelData.evidence
                        font: TarnTokens.font(12, 400)
                        color: TarnTokens.textSecondary
                        wrapMode: Text.Wrap
                    }
                    TarnText {
                        objectName: "doctorAdvice"
                        visible: stepItem.modelData.advice !== ""
                        width: parent.width
                        text: stepItem.modelData.advice
                        font: TarnTokens.font(12.5, 500)
                        color: TarnTokens.amber
                        wrapMode: Text.Wrap
                    }
                }
            }

            TarnText {
                objectName: "doctorRunning"
                visible: dialog.running
                text: qsTr("正在诊断第 %1 步…").arg(dialog.steps.length + 1)
                font: TarnTokens.font(12.5, 400)
                color: TarnTokens.textMuted
            }
        }
    }
}
