pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The log: the client's and the core's entries (secrets already masked), filtered by level and text,
// copied out or held still while reading.
Item {
    id: screen
    objectName: "logScreen"

    required property var controller
    required property var showToast

    readonly property var logModel: controller.logModel
    readonly property var levels: [
        { value: "debug", label: qsTr("调试") },
        { value: "info", label: qsTr("信息") },
        { value: "warn", label: qsTr("警告") },
        { value: "error", label: qsTr("错误") }
    ]

    // Qt Quick has no clipboard object; a hidden editor copies its own selection.
    TextEdit {
        id: clipboardHelper
        visible: false
        textFormat: TextEdit.PlainText
    }

    function copyShown() {
        clipboardHelper.text = logModel.visibleText();
        clipboardHelper.selectAll();
        clipboardHelper.copy();
        clipboardHelper.text = "";
        showToast(qsTr("已复制 %1 条日志").arg(logModel.count));
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        TarnText {
            text: qsTr("日志")
            font.family: TarnTokens.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: TarnTokens.text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ComboBox {
                id: levelBox
                objectName: "logLevelBox"
                model: screen.levels
                textRole: "label"
                valueRole: "value"
                // Read from the model itself: the translated levels of another language reset the box,
                // and the level is then found again.
                currentIndex: model.findIndex(level => level.value === screen.logModel.minimumLevel)
                onActivated: screen.logModel.minimumLevel = currentValue
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "logPauseButton"
                text: screen.logModel.paused ? qsTr("继续") : qsTr("暂停")
                onClicked: screen.logModel.paused = !screen.logModel.paused
            }
            Button {
                objectName: "logCopyButton"
                text: qsTr("复制")
                enabled: screen.logModel.count > 0
                onClicked: screen.copyShown()
            }
        }

        TextField {
            id: searchField
            objectName: "logSearchField"
            Layout.fillWidth: true
            placeholderText: qsTr("搜索日志")
            text: screen.logModel.search
            onTextEdited: screen.logModel.search = text
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: TarnTokens.white
            border.color: TarnTokens.divider
            radius: 8

            ListView {
                id: list
                objectName: "logList"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: screen.logModel
                // Follows new entries only while the reader is at the end.
                property bool following: true
                onMovementEnded: following = atYEnd
                onCountChanged: if (following && !screen.logModel.paused) positionViewAtEnd()
                ScrollBar.vertical: ScrollBar {}

                delegate: TarnText {
                    required property string time
                    required property string level
                    required property string source
                    required property string message
                    width: ListView.view.width
                    wrapMode: Text.WrapAnywhere
                    font.family: TarnTokens.monoFamily
                    font.pixelSize: 12
                    color: level === "error" ? TarnTokens.error
                         : level === "warn" ? TarnTokens.amber
                         : level === "debug" ? TarnTokens.textMuted : TarnTokens.text
                    text: time + "  " + level.toUpperCase().padEnd(5) + "  " + source + ": " + message
                }
            }

            TarnText {
                anchors.centerIn: parent
                visible: list.count === 0
                text: qsTr("暂无日志")
                color: TarnTokens.textMuted
                font.family: TarnTokens.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
