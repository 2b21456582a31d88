pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Dialogs
import Tarnvale

// The import dialog: a share link or an OpenVPN profile, pasted, picked from a file or filled from the
// sample, plus an optional note. Fields start empty at every opening; a rejected import keeps them and
// shows the parser's message in red. The dialog destroys itself when it closes.
Popup {
    id: dialog
    objectName: "importDialog"

    required property var controller
    property var showToast: function (text) {}

    // The dialog's own state while it is open.
    property string errorText: ""

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 32)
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

    // A profile whose remote host is the deployment's example host; this dialog never contacts it.
    function sampleProfile(): string {
        return ["client",
                "dev tun",
                "proto udp",
                "remote " + TarnSettings.importExampleHost + " 1194",
                "<ca>",
                "-----BEGIN CERTIFICATE-----",
                "MIIBszCCAVmgAwIBAgIUSampleOnlyNotARealCertificate...",
                "-----END CERTIFICATE-----",
                "</ca>"].join("\n");
    }
    function fillSample() {
        noteField.text = qsTr("东京公司内网.ovpn");
        pasteBox.text = sampleProfile();
        errorText = "";
    }
    // A file the user chose: its name becomes the note and its text the paste box; nothing changes when
    // it cannot be read.
    function takeFile(fileUrl) {
        const choice = controller.readOvpnFileQml(localPath(fileUrl));
        if (!choice)
            return;
        noteField.text = choice.name;
        pasteBox.text = choice.content;
        errorText = "";
    }
    // The dialog hands back a file URL; the controller reads local paths ("/C:/x" becomes "C:/x").
    function localPath(fileUrl): string {
        let path = fileUrl.toString();
        if (path.startsWith("file://"))
            path = path.substring(7);
        if (/^\/[A-Za-z]:/.test(path))
            path = path.substring(1);
        return decodeURIComponent(path);
    }
    function submit() {
        const ctl = controller, toast = showToast;
        const error = ctl.importLineQml(pasteBox.text, noteField.text.trim());
        if (error === "") {
            close();
            toast(qsTr("线路已导入"));
        } else {
            errorText = error;
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        title: qsTr("选择本地 OpenVPN 配置文件")
        fileMode: FileDialog.OpenFile
        nameFilters: ["OpenVPN (*.ovpn *.conf)", "All (*)"]
        onAccepted: dialog.takeFile(selectedFile)
    }

    contentItem: Column {
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, closeButton.height)
            TarnText {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("导入线路或 OpenVPN 证书")
                font: TarnTokens.font(16, 600)
                color: TarnTokens.text
            }
            TarnButton {
                id: closeButton
                objectName: "closeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: qsTr("关闭")
                variant: "ghost"
                height: 30
                insets: 10
                onTap: function () { dialog.close(); }
            }
        }

        Rectangle { width: parent.width; height: 1; color: TarnTokens.divider }

        Rectangle {
            width: parent.width
            height: Math.max(fileTexts.height, pickButton.height) + 28
            radius: 10
            color: TarnTokens.track

            Column {
                id: fileTexts
                x: 14
                width: parent.width - 28 - pickButton.width - 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                TarnText {
                    text: qsTr("导入 .ovpn 证书文件")
                    font: TarnTokens.font(13.5, 500)
                    color: TarnTokens.text
                }
                TarnText {
                    width: parent.width
                    text: qsTr("选择本地 OpenVPN 配置文件")
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.textSecondary
                    elide: Text.ElideRight
                }
            }
            TarnButton {
                id: pickButton
                objectName: "pickFileButton"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                label: qsTr("选择文件")
                variant: "secondary"
                height: 34
                insets: 12
                onTap: function () { fileDialog.open(); }
            }
        }

        Item {
            width: parent.width
            height: Math.max(pasteLabel.implicitHeight, sampleLink.implicitHeight)
            TarnText {
                id: pasteLabel
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("或直接粘贴线路链接 / 证书内容")
                font: TarnTokens.font(12.5, 400)
                color: TarnTokens.textSecondary
            }
            PlainLink {
                id: sampleLink
                objectName: "sampleLink"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("填入示例证书")
                onTapped: dialog.fillSample()
            }
        }

        // Up to four lines show; longer text scrolls inside the box.
        ScrollView {
            id: pasteScroll
            width: parent.width
            height: Math.ceil(pasteMetrics.height * 4) + pasteBox.topPadding + pasteBox.bottomPadding

            TextArea {
                id: pasteBox
                objectName: "pasteBox"
                textFormat: TextEdit.PlainText
                // Tab leaves the box as it leaves every other field; pasted text keeps its own tabs.
                Keys.onTabPressed: event => {
                    event.accepted = true;
                    nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                }
                Keys.onBacktabPressed: event => {
                    event.accepted = true;
                    nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                }
                font: TarnTokens.mono(12.5, 400)
                color: TarnTokens.text
                wrapMode: TextEdit.WrapAnywhere
                selectByMouse: true
                placeholderText: qsTr("粘贴 anytls://、hysteria2://、tuic://、vless://、trojan:// 或 .ovpn 文本")
                placeholderTextColor: TarnTokens.field.hintColor
                leftPadding: TarnTokens.field.paddingH
                rightPadding: TarnTokens.field.paddingH
                topPadding: TarnTokens.field.paddingV
                bottomPadding: TarnTokens.field.paddingV
                background: Rectangle {
                    radius: TarnTokens.field.radius
                    color: TarnTokens.field.fill
                    border.width: pasteBox.activeFocus ? TarnTokens.field.focusBorderWidth : 0
                    border.color: TarnTokens.accent
                }
            }
            FontMetrics {
                id: pasteMetrics
                font: pasteBox.font
            }
        }

        Column {
            width: parent.width
            spacing: 8
            TarnTextField {
                id: noteField
                objectName: "noteField"
                width: parent.width
                label: qsTr("备注名称（选填）")
            }
            TarnText {
                objectName: "errorText"
                visible: dialog.errorText !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.errorText
                font: TarnTokens.font(12.5, 400)
                color: TarnTokens.error
            }
        }

        Row {
            width: parent.width
            spacing: 10
            TarnButton {
                objectName: "importNowButton"
                width: parent.width - cancelButton.width - 10
                label: qsTr("立即导入")
                variant: "primary"
                height: 38
                insets: 16
                onTap: function () { dialog.submit(); }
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
