pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The account tab: plan and usage figures, the update card, the fourteen-day chart and the signed-in
// devices with a two-step sign-out.
Item {
    id: screen
    objectName: "accountScreen"

    required property var controller
    required property var showToast

    readonly property bool compact: width < 680
    readonly property var user: controller.user
    // The id of the device asking for confirmation, or null; at most one at a time.
    property var pendingRemoveId: null

    readonly property var figures: [
        {
            caption: qsTr("已用流量"),
            value: user.usedGb.toFixed(1), unit: " GB",
            secondary: compact ? qsTr("剩余 %1 GB").arg(user.remainGb.toFixed(1))
                              : qsTr("还剩 %1 GB").arg(user.remainGb.toFixed(1))
        },
        {
            caption: compact ? qsTr("套餐总额度") : qsTr("套餐总流量"),
            value: user.quotaGb.toFixed(0), unit: " GB", secondary: user.plan
        },
        {
            caption: compact ? qsTr("在线设备") : qsTr("已登录设备"),
            value: controller.devices.length + " / " + user.deviceLimit, unit: qsTr(" 台"),
            secondary: compact ? qsTr("支持多端同时在线") : qsTr("支持电脑、手机与电视同时在线")
        },
        {
            caption: compact ? qsTr("有效期至") : qsTr("到期时间"),
            value: user.expiresAt, unit: "", secondary: user.email
        }
    ]

    function syncQuota() {
        controller.trySyncFromServerQml(user.email).then(failure => {
            screen.showToast(failure ? failure : qsTr("已同步最新账户与分流策略"));
        });
    }

    function confirmRemove(deviceId) {
        controller.removeDevice(deviceId);
        pendingRemoveId = null;
        showToast(qsTr("已下线该设备"));
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + column.y + (screen.compact ? 24 : 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: screen.compact ? 16 : 36
            y: screen.compact ? 14 : 28
            width: page.width - (screen.compact ? 32 : 72)
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TarnText {
                    Layout.fillWidth: true
                    text: qsTr("我的账号")
                    font: TarnTokens.font(20, 600)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                }
                TarnButton {
                    objectName: "tvPreview"
                    visible: !screen.compact
                    label: qsTr("预览 TV 遥控器界面")
                    variant: "secondary"
                    implicitHeight: 34
                    icon: "tv"
                    onTap: () => screen.controller.setTvMode(true)
                }
                TarnButton {
                    objectName: "syncQuota"
                    label: screen.compact ? qsTr("同步额度") : qsTr("同步最新额度")
                    variant: "secondary"
                    implicitHeight: 34
                    icon: "sync"
                    onTap: () => screen.syncQuota()
                }
            }

            GridLayout {
                objectName: "figures"
                Layout.fillWidth: true
                Layout.topMargin: 20
                columns: screen.compact ? 2 : 4
                columnSpacing: 16
                rowSpacing: 16
                Repeater {
                    model: screen.figures
                    delegate: AccountFigure {
                        required property var modelData
                        required property int index
                        objectName: "figure_" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        caption: modelData.caption
                        value: modelData.value
                        unit: modelData.unit
                        secondary: modelData.secondary
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                implicitHeight: 1
                color: TarnTokens.divider
            }

            AccountUpdateCard {
                objectName: "updateCard"
                Layout.fillWidth: true
                controller: screen.controller
                showToast: screen.showToast
            }

            StartupSettingsCard { Layout.fillWidth: true; controller: screen.controller; showToast: screen.showToast }

            // Usage chart (fixed figures, not account data).
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                TarnText {
                    Layout.fillWidth: true
                    text: qsTr("近 14 天每日流量（GB）")
                    font: TarnTokens.font(14, 600)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                }
                Row {
                    TarnText {
                        text: "12/18"
                        font: TarnTokens.mono(12, 500)
                        color: TarnTokens.accent
                    }
                    TarnText {
                        text: qsTr(" 峰值 · ")
                        font: TarnTokens.font(12, 400)
                        color: TarnTokens.textSecondary
                    }
                    TarnText {
                        text: "24.6 GB"
                        font: TarnTokens.mono(12, 500)
                        color: TarnTokens.text
                    }
                }
            }
            TarnSinglePeakChart {
                Layout.fillWidth: true
                Layout.topMargin: 12
                values: [8.2, 10.4, 9.1, 13.5, 11.8, 15.2, 12.6, 16.4, 14.1, 17.8, 15.9, 24.6, 18.2, 16.0]
            }

            TarnText {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.bottomMargin: 4
                text: qsTr("已登录设备")
                font: TarnTokens.font(14, 600)
                color: TarnTokens.text
            }
            ListView {
                id: deviceRows
                objectName: "deviceRows"
                Layout.fillWidth: true
                implicitHeight: contentHeight
                interactive: false
                model: TarnListModel {
                    controller: screen.controller
                    source: "devices"
                }
                delegate: AccountDeviceRow {
                    required property var row
                    required property int index
                    objectName: "deviceRow_" + index
                    width: deviceRows.width
                    device: row
                    compact: screen.compact
                    pending: screen.pendingRemoveId !== null && screen.pendingRemoveId === row.id
                    onAskRemove: screen.pendingRemoveId = row.id
                    onCancelRemove: screen.pendingRemoveId = null
                    onConfirmRemove: screen.confirmRemove(row.id)
                }
            }
        }
    }
}
