pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// Start with the session and connect once started: two switches over the controller's start-up settings.
ColumnLayout {
    id: card

    required property var controller
    required property var showToast

    spacing: 10

    PanelSwitchRow {
        objectName: "autostartSwitch"
        Layout.fillWidth: true
        title: qsTr("开机自动启动")
        subtitle: qsTr("登录系统后自动打开客户端")
        checked: card.controller.autostartEnabled
        onToggled: value => {
            const error = card.controller.setAutostartEnabled(value);
            card.showToast(error.length > 0 ? error : value ? qsTr("已开启开机自动启动") : qsTr("已关闭开机自动启动"));
        }
    }
    PanelSwitchRow {
        objectName: "connectAtStartSwitch"
        Layout.fillWidth: true
        title: qsTr("启动后自动连接")
        subtitle: qsTr("客户端打开后立即连接当前线路")
        checked: card.controller.connectAtStart
        onToggled: value => card.controller.setConnectAtStart(value)
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        TarnText {
            Layout.fillWidth: true
            text: qsTr("界面语言")
            font: TarnTokens.font(13.5, 500)
            color: TarnTokens.text
        }
        ComboBox {
            objectName: "languageBox"
            model: [
                { value: "system", label: qsTr("跟随系统") },
                { value: "zh", label: "中文" },
                { value: "en", label: "English" }
            ]
            textRole: "label"
            valueRole: "value"
            // Read from the model itself: the translated choices of the new language reset the box, and
            // the setting is then found again.
            currentIndex: Math.max(0, model.findIndex(choice => choice.value === card.controller.languageSetting))
            onActivated: card.controller.setLanguageSetting(currentValue)
        }
    }
}
