pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnvale

// One built-in rule group on the rules screen: name, description, rule count, action selector and the
// detail box listing every pattern of the group.
Item {
    id: row

    required property var group
    required property bool compact
    required property bool expanded
    signal toggleDetails()
    signal actionPicked(string action)

    readonly property string detailText: {
        const parts = [];
        for (const suffix of row.group.domainSuffix)
            parts.push("." + suffix);
        for (const keyword of row.group.domainKeyword)
            parts.push("关键字:" + keyword);
        for (const cidr of row.group.ipCidr)
            parts.push(cidr);
        return parts.join("   ");
    }

    implicitHeight: content.implicitHeight + 22 + 1

    // " · N 条明细 ▾": the count in figures, the rest in the muted body font.
    component CountText: Row {
        Text {
            text: " · "
            font: TarnTokens.font(11.5, 400)
            color: TarnTokens.textMuted
        }
        Text {
            objectName: "groupCount"
            text: String(row.group.totalRuleCount)
            font: TarnTokens.mono(11.5, 400)
            color: TarnTokens.textMuted
        }
        Text {
            objectName: "groupCountTail"
            text: " 条明细 " + (row.expanded ? "▴" : "▾")
            font: TarnTokens.font(11.5, 400)
            color: TarnTokens.textMuted
        }
    }

    component ActionPill: TarnRuleActionPill {
        objectName: "groupActionPill"
        value: row.group.action
        onChanged: value => row.actionPicked(value)
    }

    ColumnLayout {
        id: content
        x: 6
        y: 11
        width: row.width - 12
        spacing: 0

        // Wide: the name and count over the description on the left, the selector on the right.
        RowLayout {
            visible: !row.compact
            Layout.fillWidth: true
            spacing: 16

            Item {
                Layout.fillWidth: true
                implicitHeight: wideText.implicitHeight

                Rectangle {
                    anchors.fill: wideText
                    anchors.margins: -3
                    radius: 6
                    color: wideHover.hovered ? TarnTokens.hoverTint : "transparent"
                }
                Column {
                    id: wideText
                    width: parent.width
                    spacing: 2
                    Row {
                        width: parent.width
                        Text {
                            objectName: "groupName"
                            text: row.group.name
                            font: TarnTokens.font(13.5, 500)
                            color: TarnTokens.text
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width - wideCount.width)
                        }
                        CountText { id: wideCount }
                    }
                    Text {
                        objectName: "groupDescription"
                        width: parent.width
                        text: row.group.description
                        font: TarnTokens.font(12, 400)
                        color: TarnTokens.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
                HoverHandler {
                    id: wideHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    objectName: "groupToggle"
                    onTapped: row.toggleDetails()
                }
            }
            ActionPill {
                Layout.alignment: Qt.AlignVCenter
            }
        }

        // Compact: name and selector on the first line, the description and count under them.
        ColumnLayout {
            visible: row.compact
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: row.group.name
                    font: TarnTokens.font(13.5, 500)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    TapHandler { onTapped: row.toggleDetails() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
                ActionPill {}
            }
            Flow {
                Layout.fillWidth: true
                Text {
                    width: Math.min(implicitWidth, parent.width)
                    text: row.group.description
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.textSecondary
                    wrapMode: Text.Wrap
                    lineHeight: 1.4
                }
                CountText {}
                TapHandler { onTapped: row.toggleDetails() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        Rectangle {
            objectName: "groupDetail"
            visible: row.expanded
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: detail.implicitHeight + 24
            radius: 8
            color: "#FFF0F3F2"
            Text {
                id: detail
                objectName: "groupDetailText"
                x: 12
                y: 12
                width: parent.width - 24
                text: row.detailText
                font: TarnTokens.mono(11.5, 400)
                color: TarnTokens.textSecondary
                lineHeight: 1.6
                wrapMode: Text.Wrap
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TarnTokens.faintBorder
    }
}
