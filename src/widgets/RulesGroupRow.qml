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
            parts.push(qsTr("关键字:%1").arg(keyword));
        for (const cidr of row.group.ipCidr)
            parts.push(cidr);
        return parts.join("   ");
    }

    implicitHeight: content.implicitHeight + 22 + 1

    TextMetrics {
        id: descriptionMetrics
        font: TarnTokens.font(12, 400)
        text: row.group.description
    }

    // " · N 条明细 ▾": the count in figures, the rest in the muted body font. (Inline components get
    // what they show as properties: they cannot see this file's ids.)
    component CountText: Row {
        id: countText
        required property int count
        required property bool open
        TarnText {
            text: " · "
            font: TarnTokens.font(11.5, 400)
            color: TarnTokens.textMuted
        }
        TarnText {
            objectName: "groupCount"
            text: String(countText.count)
            font: TarnTokens.mono(11.5, 400)
            color: TarnTokens.textMuted
        }
        TarnText {
            objectName: "groupCountTail"
            text: qsTr(" 条明细 ", "", countText.count) + (countText.open ? "▴" : "▾")
            font: TarnTokens.font(11.5, 400)
            color: TarnTokens.textMuted
        }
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
                    visible: wideHover.hovered
                    color: wideHover.hovered ? TarnTokens.hoverTint : "transparent"
                }
                Column {
                    id: wideText
                    width: parent.width
                    spacing: 2
                    Row {
                        width: parent.width
                        TarnText {
                            objectName: "groupName"
                            text: row.group.name
                            font: TarnTokens.font(13.5, 500)
                            color: TarnTokens.text
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width - wideCount.width)
                        }
                        CountText {
                            id: wideCount
                            count: row.group.totalRuleCount
                            open: row.expanded
                        }
                    }
                    TarnText {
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
                KeyTarget {
                    objectName: "groupToggleKey"
                    name: row.group.name
                    onActivated: row.toggleDetails()
                }
            }
            TarnRuleActionPill {
                Layout.alignment: Qt.AlignVCenter
                value: row.group.action
                onChanged: value => row.actionPicked(value)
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
                TarnText {
                    Layout.fillWidth: true
                    text: row.group.name
                    font: TarnTokens.font(13.5, 500)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    TapHandler { onTapped: row.toggleDetails() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    KeyTarget {
                        name: row.group.name
                        onActivated: row.toggleDetails()
                    }
                }
                TarnRuleActionPill {
                    value: row.group.action
                    onChanged: value => row.actionPicked(value)
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: compactDescription.implicitHeight
                Flow {
                    id: compactDescription
                    width: parent.width
                    TarnText {
                        // As wide as its one-line text when that fits, so the count can follow on the same line.
                        width: Math.min(descriptionMetrics.advanceWidth + 1, parent.width)
                        text: row.group.description
                        font: TarnTokens.font(12, 400)
                        color: TarnTokens.textSecondary
                        wrapMode: Text.Wrap
                        lineHeight: 1.4
                    }
                    CountText {
                        count: row.group.totalRuleCount
                        open: row.expanded
                    }
                }
                TapHandler { onTapped: row.toggleDetails() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                KeyTarget {
                    name: row.group.description
                    onActivated: row.toggleDetails()
                }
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
            TarnText {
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
