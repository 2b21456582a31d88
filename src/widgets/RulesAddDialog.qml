pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnvale

// The add-rule dialog of the rules screen. Every opening starts with the default type and action and empty
// texts; a refused save keeps the dialog open with the controller's reason in red.
Dialog {
    id: dialog

    required property var controller
    // The example domain in the pattern field's label.
    property string patternExample
    signal added()

    property string ruleType: "DOMAIN-SUFFIX"
    property string ruleAction: "proxy"
    property string errorText: ""

    readonly property var typeChoices: [
        { text: qsTr("域名后缀 (DOMAIN-SUFFIX)"), value: "DOMAIN-SUFFIX" },
        { text: qsTr("域名关键字 (DOMAIN-KEYWORD)"), value: "DOMAIN-KEYWORD" },
        { text: qsTr("完整域名 (DOMAIN)"), value: "DOMAIN" },
        { text: qsTr("IP 网段 (IP-CIDR)"), value: "IP-CIDR" },
        { text: qsTr("目标端口 (PORT)"), value: "PORT" }
    ]
    readonly property var actionChoices: [
        { text: qsTr("走代理 / 桥接出口"), value: "proxy" },
        { text: qsTr("走本地直连"), value: "direct" },
        { text: qsTr("直接拦截阻断"), value: "reject" }
    ]

    function save() {
        const error = dialog.controller.addCustomRuleQml(dialog.ruleType, patternField.text, dialog.ruleAction,
                                                         noteField.text);
        if (error.length > 0) {
            dialog.errorText = error;
            return;
        }
        dialog.close();
        dialog.added();
    }

    modal: true
    focus: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: {
        ruleType = "DOMAIN-SUFFIX";
        ruleAction = "proxy";
        errorText = "";
        patternField.text = "";
        noteField.text = "";
        patternField.forceActiveFocus();
    }

    background: Rectangle {
        color: TarnTokens.white
        radius: 14
        border.width: 1
        border.color: TarnTokens.divider
    }
    T.Overlay.modal: Rectangle {
        color: "#66111827"
    }

    component Caption: TarnText {
        font: TarnTokens.font(13, 400)
        color: TarnTokens.textSecondary
        Layout.topMargin: 12
        Layout.bottomMargin: 6
    }

    contentItem: ColumnLayout {
        spacing: 0

        TarnText {
            text: qsTr("新增自定义分流规则")
            font: TarnTokens.font(16, 600)
            color: TarnTokens.text
        }

        Caption { text: qsTr("匹配类型") }
        PanelChoiceBox {
            objectName: "ruleTypeChoice"
            Layout.fillWidth: true
            model: dialog.typeChoices
            // Read from the model itself: the translated choices of another language reset the box, and
            // the choice is then found again.
            currentIndex: model.findIndex(c => c.value === dialog.ruleType)
            onPicked: value => dialog.ruleType = value
        }

        TarnTextField {
            id: patternField
            objectName: "rulePatternField"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: qsTr("匹配内容（如 %1 或 10.20.0.0/16）").arg(dialog.patternExample)
            monospace: true
            font: TarnTokens.mono(13, 400)
            onAccepted: dialog.save()
        }

        Caption { text: qsTr("流量去向") }
        PanelChoiceBox {
            objectName: "ruleActionChoice"
            Layout.fillWidth: true
            model: dialog.actionChoices
            currentIndex: model.findIndex(c => c.value === dialog.ruleAction)
            onPicked: value => dialog.ruleAction = value
        }

        TarnTextField {
            id: noteField
            objectName: "ruleNoteField"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: qsTr("备注（选填）")
            onAccepted: dialog.save()
        }

        TarnText {
            objectName: "ruleError"
            visible: dialog.errorText.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: dialog.errorText
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.error
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 18
            spacing: 10
            TarnButton {
                objectName: "saveRule"
                Layout.fillWidth: true
                label: qsTr("保存规则")
                variant: "primary"
                implicitHeight: 38
                onTap: () => dialog.save()
            }
            TarnButton {
                objectName: "cancelRule"
                label: qsTr("取消")
                variant: "secondary"
                implicitHeight: 38
                onTap: () => dialog.close()
            }
        }
    }
}
