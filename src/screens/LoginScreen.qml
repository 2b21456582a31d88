pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tarnvale

// Sign-in: e-mail, password and, behind the advanced line, the backend address. The controller checks
// the input and signs in; on success the shell replaces this screen.
Item {
    id: screen

    required property var controller
    required property var showToast

    property bool showAdvanced: false
    property string loginError

    function submit() {
        // The texts go as typed: the controller trims the e-mail and the address itself.
        const task = controller.loginQml(emailField.text, passwordField.text, apiField.text);
        task.then(message => {
            if (message === undefined || message === null || String(message).length === 0)
                screen.showToast(qsTr("登录成功"));
            else
                screen.loginError = String(message);
        });
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: card
            objectName: "loginCard"
            width: Math.min(396, scroller.width - 32)
            height: column.implicitHeight + 56
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - height) / 2)
            radius: 14
            color: TarnTokens.white
            border.width: 1
            border.color: TarnTokens.faintBorder

            Column {
                id: column
                x: 28
                y: 28
                width: card.width - 56
                spacing: 8

                Row {
                    spacing: 8
                    TarnIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: TarnTokens.icons.link
                        size: 20
                        color: TarnTokens.accent
                    }
                    TarnText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tarnvale"
                        font: TarnTokens.font(16, 600)
                        color: TarnTokens.text
                    }
                }
                Item { width: 1; height: 6 }
                TarnText {
                    text: qsTr("账号登录")
                    font: TarnTokens.font(20, 600)
                    color: TarnTokens.text
                }
                TarnText {
                    width: parent.width
                    text: qsTr("登录后自动同步你的专属线路与剩余流量。")
                    wrapMode: Text.Wrap
                    font: TarnTokens.font(13, 400)
                    color: TarnTokens.textSecondary
                }
                Item { width: 1; height: 6 }
                TarnText {
                    text: qsTr("邮箱账号")
                    font: TarnTokens.font(TarnTokens.field.labelSize, 400)
                    color: TarnTokens.field.labelColor
                }
                TarnTextField {
                    id: emailField
                    objectName: "emailField"
                    width: parent.width
                    text: TarnSettings.defaultSignInEmail
                    hint: qsTr("输入邮箱")
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                }
                TarnText {
                    text: qsTr("密码")
                    font: TarnTokens.font(TarnTokens.field.labelSize, 400)
                    color: TarnTokens.field.labelColor
                }
                TarnTextField {
                    id: passwordField
                    objectName: "passwordField"
                    width: parent.width
                    text: TarnSettings.defaultSignInPassword
                    hint: qsTr("输入密码")
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                }
                TarnText {
                    objectName: "loginError"
                    visible: screen.loginError.length > 0
                    width: parent.width
                    text: screen.loginError
                    wrapMode: Text.Wrap
                    font: TarnTokens.font(12.5, 400)
                    color: TarnTokens.error
                }
                Item { width: 1; height: 4 }
                TarnButton {
                    objectName: "loginButton"
                    width: parent.width
                    height: 42
                    label: qsTr("登录")
                    variant: "primary"
                    onTap: () => screen.submit()
                }
                TarnText {
                    objectName: "advancedToggle"
                    text: (screen.showAdvanced ? "▾" : "▸") + " " + qsTr("高级：自定义服务器地址")
                    font: TarnTokens.font(12.5, 400)
                    color: TarnTokens.textSecondary
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.showAdvanced = !screen.showAdvanced
                    }
                    KeyTarget {
                        name: parent.text
                        onActivated: screen.showAdvanced = !screen.showAdvanced
                    }
                }
                // Kept alive while hidden, so an edited address survives closing the section.
                TarnTextField {
                    id: apiField
                    objectName: "apiField"
                    visible: screen.showAdvanced
                    width: parent.width
                    monospace: true
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    Component.onCompleted: text = screen.controller.apiBase
                }
            }
        }
    }
}
