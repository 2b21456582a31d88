pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tarnvale

// The edit dialog: a line's name and note; protocol, address and credential summary are shown read-only.
// Saving with a blank name does nothing. The dialog destroys itself when it closes.
Popup {
    id: dialog
    objectName: "editDialog"

    required property var controller
    required property var line
    property var showToast: function (text) {}

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: TarnTokens.white
        radius: 14
        border.width: 1
        border.color: TarnTokens.divider
    }

    onClosed: destroy()

    // An OpenVPN profile with auth-user-pass: the user and password OpenVPN asks for are kept with the line
    // (the password in the system keychain) and handed to OpenVPN in a private file at each start.
    readonly property bool needsCredentials: controller.lineNeedsOvpnCredentials(line.id)

    function save() {
        const name = nameField.text.trim();
        if (name === "")
            return;
        const ctl = controller, toast = showToast;
        if (needsCredentials && ovpnUserField.text.trim() !== "" && ovpnPasswordField.text !== "")
            ctl.setOvpnCredentials(line.id, ovpnUserField.text.trim(), ovpnPasswordField.text);
        ctl.updateLineMeta(line.id, name, noteField.text.trim());
        close();
        toast(qsTr("线路信息已保存"));
    }

    contentItem: Column {
        spacing: 14

        TarnText {
            text: qsTr("编辑线路信息")
            font: TarnTokens.font(16, 600)
            color: TarnTokens.text
        }
        TarnTextField {
            id: nameField
            objectName: "nameField"
            width: parent.width
            label: qsTr("线路名称")
            text: dialog.line.name
        }
        TarnTextField {
            id: noteField
            objectName: "noteField"
            width: parent.width
            label: qsTr("简短用途备注")
            text: dialog.line.note
        }
        TarnTextField {
            id: ovpnUserField
            objectName: "ovpnUserField"
            visible: dialog.needsCredentials
            width: parent.width
            label: qsTr("OpenVPN 用户名")
            text: dialog.line.params.authUser ?? ""
        }
        TarnTextField {
            id: ovpnPasswordField
            objectName: "ovpnPasswordField"
            visible: dialog.needsCredentials
            width: parent.width
            label: qsTr("OpenVPN 密码（留空则保持不变）")
            echoMode: TextInput.Password
        }
        Rectangle {
            width: parent.width
            height: info.implicitHeight + 20
            radius: 8
            color: TarnTokens.track
            // Plain texts side by side: the values are the line's own (share links, the backend), and the
            // three figures take the monospace face.
            Flow {
                id: info
                objectName: "infoText"
                readonly property var parts: [
                    { text: qsTr("协议："), figure: false }, { text: dialog.line.protocol, figure: true },
                    { text: " · " + qsTr("地址："), figure: false }, { text: dialog.line.host + ":" + dialog.line.port, figure: true },
                    { text: " · " + qsTr("摘要："), figure: false }, { text: dialog.line.credentialMask, figure: true }
                ]
                readonly property string text: parts.map(part => part.text).join("")
                x: 10
                y: 10
                width: parent.width - 20
                Repeater {
                    model: info.parts
                    TarnText {
                        id: part
                        required property var modelData
                        text: modelData.text
                        font: modelData.figure ? TarnTokens.mono(11.5, 400) : TarnTokens.font(11.5, 400)
                        color: TarnTokens.textSecondary
                        wrapMode: Text.WrapAnywhere
                        // As wide as the text, wrapping only what is wider than the box.
                        width: Math.min(Math.ceil(natural.advanceWidth) + 1, info.width)
                        TextMetrics {
                            id: natural
                            font: part.font
                            text: part.text
                        }
                    }
                }
            }
        }
        Row {
            width: parent.width
            spacing: 10
            TarnButton {
                objectName: "saveButton"
                width: parent.width - cancelButton.width - 10
                label: qsTr("保存修改")
                variant: "primary"
                height: 38
                insets: 16
                onTap: function () { dialog.save(); }
            }
            TarnButton {
                id: cancelButton
                objectName: "cancelButton"
                label: qsTr("取消")
                variant: "secondary"
                height: 38
                insets: 16
                onTap: function () { dialog.close(); }
            }
        }
    }
}
