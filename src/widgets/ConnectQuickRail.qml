pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The Connect screen's rail of quick settings: the OpenVPN profile, LAN sharing, keep-alive, the window
// buttons and the version row with the update link. It reports taps; the screen runs the commands.
Column {
    id: rail

    required property bool connected
    // The first enabled OpenVPN line, or null.
    required property var ovpnLine
    required property string exitId
    required property bool lanShare
    required property int localPort
    required property bool keepAliveEnabled
    required property int keepAliveCount
    required property int healCount
    required property string version
    required property bool updateAvailable
    required property string latestVersion
    required property bool checking

    signal importRequested()
    signal ovpnConnectRequested()
    signal lanShareToggled(bool on)
    signal keepAliveToggled(bool on)
    signal minimizeRequested()
    signal hideRequested()
    signal updateCheckRequested()

    readonly property color trackColor: connected ? TarnTokens.accent : TarnTokens.textSecondary

    spacing: 0

    // --- OpenVPN card ---
    Item {
        width: rail.width
        height: Math.max(ovpnTitle.implicitHeight, ovpnImport.implicitHeight)
        TarnText {
            id: ovpnTitle
            width: parent.width - ovpnImport.width - 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("OpenVPN 证书")
            font: TarnTokens.font(14, 600)
            color: TarnTokens.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLink {
            id: ovpnImport
            objectName: "ovpnImportLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("+ 导入 .ovpn")
            weight: 400
            color: TarnTokens.textSecondary
            onTapped: rail.importRequested()
        }
    }
    Item { width: 1; height: 10 }
    Rectangle {
        width: rail.width
        height: Math.max(ovpnName.implicitHeight, ovpnLink.implicitHeight) + 22
        radius: 8
        color: TarnTokens.track

        TarnText {
            id: ovpnName
            objectName: "ovpnName"
            x: 12
            width: parent.width - 24 - (ovpnLink.visible ? ovpnLink.width + 8 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: rail.ovpnLine ? rail.ovpnLine.name : qsTr("暂未导入企业 .ovpn 证书")
            font: TarnTokens.font(12.5, rail.ovpnLine ? 500 : 400)
            color: rail.ovpnLine ? TarnTokens.text : TarnTokens.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLink {
            id: ovpnLink
            objectName: "ovpnConnectLink"
            visible: !!rail.ovpnLine
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: rail.connected && rail.ovpnLine && rail.exitId === rail.ovpnLine.id ? qsTr("已连接") : qsTr("连接")
            onTapped: rail.ovpnConnectRequested()
        }
    }

    // --- LAN sharing ---
    Item { width: 1; height: 18 }
    Item {
        width: rail.width
        height: Math.max(lanTitle.implicitHeight, lanSwitch.height)
        TarnText {
            id: lanTitle
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - lanSwitch.width - 8
            text: qsTr("共享给同 Wi-Fi 设备")
            font: TarnTokens.font(14, 600)
            color: TarnTokens.text
            elide: Text.ElideRight
        }
        RailSwitch {
            id: lanSwitch
            objectName: "lanShareSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: rail.lanShare
            activeTrack: rail.trackColor
            // The controller holds the value: report the wish and let the next build show the outcome.
            onToggled: {
                const wanted = checked;
                checked = Qt.binding(() => rail.lanShare);
                rail.lanShareToggled(wanted);
            }
        }
    }
    Item { width: 1; height: 6 }
    Row {
        objectName: "lanAddress"
        TarnText {
            objectName: "lanAddressLabel"
            text: rail.lanShare ? qsTr("同 Wi-Fi 设备代理 ") : qsTr("本机系统代理 ")
            font: TarnTokens.font(12, 400)
            color: TarnTokens.textSecondary
        }
        TarnText {
            objectName: "lanAddressValue"
            text: (rail.lanShare ? "0.0.0.0:" : "127.0.0.1:") + rail.localPort
            font: TarnTokens.mono(12, 400)
            color: TarnTokens.text
        }
    }

    // --- keep-alive ---
    Item { width: 1; height: 16 }
    Rectangle { width: rail.width; height: 1; color: TarnTokens.divider }
    Item { width: 1; height: 12 }
    Item {
        width: rail.width
        height: Math.max(keepTitle.implicitHeight, keepSwitch.height)
        TarnText {
            id: keepTitle
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - keepSwitch.width - 8
            text: qsTr("后台持续保活")
            font: TarnTokens.font(14, 600)
            color: TarnTokens.text
            elide: Text.ElideRight
        }
        RailSwitch {
            id: keepSwitch
            objectName: "keepAliveSwitch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: rail.keepAliveEnabled
            activeTrack: rail.trackColor
            onToggled: {
                const wanted = checked;
                checked = Qt.binding(() => rail.keepAliveEnabled);
                rail.keepAliveToggled(wanted);
            }
        }
    }
    Item { width: 1; height: 6 }
    TarnText {
        objectName: "keepAliveText"
        width: rail.width
        wrapMode: Text.Wrap
        text: !rail.keepAliveEnabled ? qsTr("已暂停后台自动重连巡检")
            : rail.connected ? qsTr("关窗驻留后台 · 已巡检 %n 次", "", rail.keepAliveCount)
                               + (rail.healCount >= 1 ? " · " + qsTr("自愈 %n 次", "", rail.healCount) : "")
            : qsTr("关闭窗口不退出，每 20 秒巡检断线自动重连")
        font: TarnTokens.font(12, 400)
        color: TarnTokens.textSecondary
    }

    // --- window buttons ---
    Item { width: 1; height: 12 }
    Row {
        width: rail.width
        spacing: 8
        TarnButton {
            id: minimizeButton
            objectName: "minimizeButton"
            label: qsTr("最小化")
            icon: "remove"
            variant: "secondary"
            height: 32
            insets: 12
            onTap: function () { rail.minimizeRequested(); }
        }
        TarnButton {
            objectName: "hideButton"
            width: rail.width - minimizeButton.width - 8
            label: qsTr("收起到状态栏")
            icon: "arrow_upward"
            variant: "secondary"
            height: 32
            insets: 12
            onTap: function () { rail.hideRequested(); }
        }
    }

    // --- version row ---
    Item { width: 1; height: 14 }
    Rectangle { width: rail.width; height: 1; color: TarnTokens.divider }
    Item { width: 1; height: 12 }
    Item {
        width: rail.width
        height: Math.max(versionRow.implicitHeight, updateLink.implicitHeight)
        Row {
            id: versionRow
            anchors.verticalCenter: parent.verticalCenter
            TarnText {
                text: qsTr("版本 ")
                font: TarnTokens.font(12.5, 400)
                color: TarnTokens.textSecondary
            }
            TarnText {
                objectName: "versionText"
                text: "v" + rail.version
                font: TarnTokens.mono(12.5, 500)
                color: TarnTokens.text
            }
        }
        PlainLink {
            id: updateLink
            objectName: "updateLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: rail.updateAvailable ? qsTr("升级 v%1 →").arg(rail.latestVersion)
                : rail.checking ? qsTr("检测中...") : qsTr("检查自动更新")
            color: rail.updateAvailable ? TarnTokens.accent : TarnTokens.textSecondary
            onTapped: rail.updateCheckRequested()
        }
    }
}
