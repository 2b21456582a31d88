pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The subscriptions on the lines screen: add one by address, and for each its lines, usage and expiry,
// with refresh and remove. Every text from a provider is shown as plain text.
Column {
    id: panel
    objectName: "subscriptionsPanel"
    spacing: 8
    topPadding: 16
    bottomPadding: 8

    required property var controller
    property var showToast: function (text) {}

    TarnText {
        text: qsTr("订阅")
        font: TarnTokens.font(15, 600)
        color: TarnTokens.textOnSurface
    }

    Row {
        spacing: 8
        width: panel.width
        TarnTextField {
            id: nameField
            objectName: "subscriptionNameField"
            width: Math.min(180, panel.width * 0.3)
            label: qsTr("名称（选填）")
        }
        TarnTextField {
            id: urlField
            objectName: "subscriptionUrlField"
            width: panel.width - nameField.width - addButton.width - 16
            label: qsTr("订阅地址（HTTPS）")
        }
        TarnButton {
            id: addButton
            objectName: "subscriptionAddButton"
            label: qsTr("添加订阅")
            anchors.verticalCenter: parent.verticalCenter
            onTap: function () {
                const url = urlField.text.trim();
                if (url === "")
                    return;
                panel.controller.addSubscriptionQml(nameField.text, url).then(failure => {
                    if (failure === "") {
                        urlField.text = "";
                        nameField.text = "";
                    }
                    panel.showToast(failure === "" ? panel.controller.lastMessage : failure);
                });
            }
        }
    }

    Repeater {
        objectName: "subscriptionRows"
        model: panel.controller.subscriptions
        delegate: Row {
            id: row
            required property var modelData
            objectName: "subscription_" + modelData.name
            width: panel.width
            spacing: 12
            Column {
                width: row.width - intervalButton.width - refreshButton.width - removeButton.width - 36
                TarnText {
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.modelData.name + " · " + qsTr("%n 条线路", "", row.modelData.lineCount)
                          + (row.modelData.skipped > 0 ? qsTr("（%n 条已跳过）", "", row.modelData.skipped) : "")
                    font: TarnTokens.font(13, 600)
                    color: TarnTokens.textOnSurface
                }
                TarnText {
                    width: parent.width
                    elide: Text.ElideRight
                    text: [row.modelData.displayUrl, row.modelData.usageText, row.modelData.expireText]
                              .filter(part => part !== "").join(" · ")
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.textSecondary
                }
                TarnText {
                    objectName: "subscriptionError"
                    visible: row.modelData.lastError !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: row.modelData.lastError
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.error
                }
            }
            TarnButton {
                id: intervalButton
                objectName: "subscriptionInterval"
                // Off, every six hours, every day: one press moves to the next.
                readonly property var choices: [0, 360, 1440]
                label: row.modelData.intervalMinutes === 0 ? qsTr("自动刷新：关")
                       : (row.modelData.intervalMinutes % 1440 === 0 ? qsTr("每 %n 天", "", row.modelData.intervalMinutes / 1440)
                                                                     : qsTr("每 %n 小时", "", Math.round(row.modelData.intervalMinutes / 60)))
                variant: "ghost"
                anchors.verticalCenter: parent.verticalCenter
                onTap: function () {
                    const at = choices.indexOf(row.modelData.intervalMinutes);
                    panel.controller.setSubscriptionInterval(row.modelData.name, choices[(at + 1) % choices.length]);
                }
            }
            TarnButton {
                id: refreshButton
                objectName: "subscriptionRefresh"
                label: qsTr("刷新")
                variant: "secondary"
                anchors.verticalCenter: parent.verticalCenter
                onTap: function () {
                    panel.controller.refreshSubscriptionQml(row.modelData.name).then(failure => {
                        panel.showToast(failure === "" ? panel.controller.lastMessage : failure);
                    });
                }
            }
            TarnButton {
                id: removeButton
                objectName: "subscriptionRemove"
                label: qsTr("删除")
                variant: "secondary"
                anchors.verticalCenter: parent.verticalCenter
                onTap: function () {
                    panel.controller.removeSubscription(row.modelData.name);
                    panel.showToast(panel.controller.lastMessage);
                }
            }
        }
    }
}
