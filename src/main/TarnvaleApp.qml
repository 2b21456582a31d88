import QtQuick
import Tarnvale

// Not a bound-components file: this Qt version refuses to build a bound component in a Loader, and the
// navigation below is built by Loaders.
//
// The root of the client: picks the TV shell, the login screen or the main shell on every change of the
// controller, lays the main shell out with a side rail (wider than 720) or a bottom tab bar, and owns the
// toast.
//
// How screens are found: each screen is a file <Name>.qml of the module Tarnvale (src/screens/, globbed
// by the build, so adding the file is all it takes). The shell asks AppModule.screenUrl(<Name>) for
// qrc:/Tarnvale/<Name>.qml and loads it into one Loader; when the build has no such file the URL is empty
// and the page stays empty. A screen is created afresh on every switch with the initial properties
//   controller  the TarnController (declare it: required property var controller)
//   showToast   function(text) that shows a toast
// and ConnectScreen also gets
//   navigate    function(tabIndex) that switches the tab.
// Names: ConnectScreen, LinesScreen, RulesScreen, BridgeScreen, AccountScreen, LoginScreen,
// TvShellScreen.
Rectangle {
    id: app

    required property var controller
    property int tabIndex: 0
    // Screen name -> URL; tests replace it to run the shell without other screens.
    property var screenUrlFor: name => AppModule.screenUrl(name)

    readonly property var tabs: [
        { label: qsTr("连接"), icon: TarnTokens.icons.connect, screen: "ConnectScreen" },
        { label: qsTr("线路"), icon: TarnTokens.icons.lines, screen: "LinesScreen" },
        { label: qsTr("规则"), icon: TarnTokens.icons.rules, screen: "RulesScreen" },
        { label: qsTr("桥接"), icon: TarnTokens.icons.bridge, screen: "BridgeScreen" },
        { label: qsTr("我的"), icon: TarnTokens.icons.account, screen: "AccountScreen" },
        { label: qsTr("日志"), icon: "article", screen: "LogScreen" },
        { label: qsTr("连接列表"), icon: "swap_vert", screen: "ConnectionsScreen" }
    ]
    // "tv", "login" or "main"; the first match wins.
    readonly property string shellKind: controller.tvMode ? "tv" : !controller.loggedIn ? "login" : "main"
    readonly property bool desktopLayout: width > 720
    readonly property string currentScreen: shellKind === "tv" ? "TvShellScreen"
                                          : shellKind === "login" ? "LoginScreen"
                                          : tabs[Math.max(0, Math.min(tabs.length - 1, tabIndex))].screen
    readonly property alias toast: toast
    readonly property alias page: page

    readonly property var user: controller.user
    readonly property int deviceCount: controller.devices ? controller.devices.length : 0
    readonly property bool updateBadge: !!controller.updateInfo && !!controller.updateInfo.hasUpdate

    function showToast(text) {
        toast.show(text);
    }

    // Calls the first of the controller's commands that this build has; the rail's commands belong to
    // parts of the controller that may land later.
    function command(names, args) {
        for (const name of names) {
            if (typeof controller[name] === "function")
                return controller[name].apply(controller, args || []);
        }
        console.warn("controller has none of", names);
        return undefined;
    }

    function loadScreen() {
        const url = screenUrlFor(currentScreen);
        if (!url || url.toString().length === 0) {
            page.source = "";
            return;
        }
        const properties = { controller: app.controller, showToast: app.showToast };
        if (currentScreen === "ConnectScreen")
            properties.navigate = index => { app.tabIndex = index; };
        page.setSource(url, properties);
    }

    onCurrentScreenChanged: {
        if (firstFrameShown)
            loadScreen();
    }

    // Esc backs out of a screen to its entry in the rail (or the tab bar); dialogs close on Esc first.
    function focusNavigation() {
        const name = (desktopLayout ? "railTile_" : "tabKey_") + tabIndex;
        const stack = [desktopLayout ? rail : tabBar];
        while (stack.length > 0) {
            const item = stack.pop();
            if (item.objectName === name) {
                item.forceActiveFocus(Qt.OtherFocusReason);
                return true;
            }
            for (let i = 0; i < item.children.length; ++i)
                stack.push(item.children[i]);
        }
        return false;
    }
    Keys.onEscapePressed: event => {
        event.accepted = shellKind === "main" && focusNavigation();
    }
    // The first frame is the shell alone (background, rail or tab bar); the selected screen is built right
    // after it, so nothing the screen needs (its controls, its fonts) stands between the start and the
    // first frame. Without a window, or when no frame comes (a window started hidden), it is built anyway.
    property bool firstFrameShown: false
    onFirstFrameShownChanged: loadScreen()
    // A view sets its root into the window only after the root is complete, so the window is looked for
    // once the creation is over.
    Component.onCompleted: Qt.callLater(() => {
        if (!app.Window.window)
            app.firstFrameShown = true;
    })
    Connections {
        target: app.Window.window
        enabled: !app.firstFrameShown
        // Out of the signal: the frame is out, and whoever else waits for it hears of it first.
        function onFrameSwapped() { Qt.callLater(() => { app.firstFrameShown = true; }); }
    }
    Timer {
        interval: 1000
        running: !app.firstFrameShown
        onTriggered: app.firstFrameShown = true
    }

    color: TarnTokens.pageBackground

    // ----- desktop rail -----
    Rectangle {
        id: rail
        objectName: "desktopRail"
        // Above the screen, so the header's tips may reach over it.
        z: 1
        visible: app.shellKind === "main" && app.desktopLayout
        width: 220
        height: app.height
        color: TarnTokens.surface

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: TarnTokens.divider
        }

        // Only the navigation in use is built: the rail's contents while the rail shows, the tab bar's
        // while it shows, so the first frame lays out the texts of one of them.
        Loader {
            anchors.fill: parent
            active: rail.visible
            sourceComponent: Component {
                Item {
                    Column {
                        id: railTop
                        x: 12
                        y: 14
                        width: rail.width - 24
                        spacing: 4

                        // Header: logo, name, status dot, minimise and hide.
                        Item {
                            width: parent.width
                            height: 40

                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8

                                Rectangle {
                                    width: 28
                                    height: 28
                                    radius: 8
                                    color: TarnTokens.accentSoft
                                    TarnIcon {
                                        anchors.centerIn: parent
                                        name: TarnTokens.icons.link
                                        size: 17
                                        color: TarnTokens.accent
                                    }
                                }
                                TarnText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Tarnvale"
                                    font: TarnTokens.font(15, 600)
                                    color: TarnTokens.text
                                }
                                Rectangle {
                                    objectName: "statusDot"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 7
                                    height: 7
                                    radius: 3.5
                                    color: app.controller.state === TunnelStates.TunnelState.connected ? TarnTokens.accent
                                                                                           : TarnTokens.idleGrey
                                }
                            }
                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2

                                RailIconButton {
                                    objectName: "railMinimize"
                                    icon: TarnTokens.icons.minimize
                                    tip: qsTr("最小化窗口")
                                    onTap: () => app.command(["minimizeWindowQml", "minimizeWindow"])
                                }
                                RailIconButton {
                                    objectName: "railHide"
                                    icon: TarnTokens.icons.hideUp
                                    tip: qsTr("收起到顶部状态栏（后台运行）")
                                    onTap: () => app.command(["hideToStatusBarQml", "hideToStatusBar"])
                                }
                            }
                        }

                        Item { width: 1; height: 8 }

                        Repeater {
                            model: app.tabs
                            RailNavTile {
                                required property var modelData
                                required property int index
                                objectName: "railTile_" + index
                                width: railTop.width
                                icon: modelData.icon
                                label: modelData.label
                                selected: app.tabIndex === index
                                badge: index === 4 && app.updateBadge
                                onTap: () => { app.tabIndex = index; }
                            }
                        }
                    }

                    // Footer: account, usage, remaining volume and devices.
                    Column {
                        id: railFooter
                        x: 12
                        width: rail.width - 24
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 16
                        spacing: 8

                        Rectangle {
                            width: parent.width
                            height: 1
                            color: TarnTokens.divider
                        }
                        Item {
                            width: parent.width
                            height: emailText.implicitHeight

                            TarnText {
                                id: emailText
                                objectName: "railEmail"
                                width: parent.width - logoutLink.implicitWidth - 8
                                text: app.user ? app.user.email : ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: TarnTokens.font(12.5, 500)
                                color: TarnTokens.text
                            }
                            TarnText {
                                id: logoutLink
                                objectName: "railLogout"
                                anchors.right: parent.right
                                text: qsTr("退出")
                                font: TarnTokens.font(12.5, 500)
                                color: TarnTokens.accent
                                MouseArea {
                                    anchors.fill: parent
                                    anchors.margins: -4
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: app.command(["logout"])
                                }
                                KeyTarget {
                                    name: qsTr("退出")
                                    onActivated: app.command(["logout"])
                                }
                            }
                        }
                        Rectangle {
                            objectName: "railUsageBar"
                            width: parent.width
                            height: 4
                            radius: 2
                            color: TarnTokens.track
                            Rectangle {
                                objectName: "railUsageFill"
                                width: parent.width * Math.max(0, Math.min(1, app.user ? app.user.usageRatio : 0))
                                height: parent.height
                                radius: 2
                                color: TarnTokens.accent
                            }
                        }
                        Item {
                            width: parent.width
                            height: remainRow.implicitHeight

                            Row {
                                id: remainRow
                                TarnText {
                                    text: qsTr("剩余 ")
                                    font: TarnTokens.font(12, 400)
                                    color: TarnTokens.textSecondary
                                }
                                TarnText {
                                    objectName: "railRemain"
                                    text: (app.user ? Number(app.user.remainGb) : 0).toFixed(1)
                                    font: TarnTokens.mono(12, 500)
                                    color: TarnTokens.text
                                }
                                TarnText {
                                    text: " GB"
                                    font: TarnTokens.font(12, 400)
                                    color: TarnTokens.textSecondary
                                }
                            }
                            TarnText {
                                objectName: "railDevices"
                                anchors.right: parent.right
                                text: qsTr("%1/%2 台").arg(app.deviceCount).arg(app.user ? app.user.deviceLimit : 0)
                                font: TarnTokens.font(12, 400)
                                color: TarnTokens.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }

    // ----- mobile tab bar -----
    Rectangle {
        id: tabBar
        objectName: "mobileTabBar"
        visible: app.shellKind === "main" && !app.desktopLayout
        y: app.height - height
        width: app.width
        height: 58
        color: TarnTokens.white

        Rectangle {
            width: parent.width
            height: 1
            color: TarnTokens.divider
        }
        Loader {
            anchors.fill: parent
            active: tabBar.visible
            sourceComponent: Component {
                Item {
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: app.tabs
                            Item {
                                id: cell
                                required property var modelData
                                required property int index
                                readonly property bool selected: app.tabIndex === index
                                objectName: "tabCell_" + index
                                width: tabBar.width / app.tabs.length
                                height: tabBar.height

                                Column {
                                    anchors.centerIn: parent
                                    spacing: 2
                                    TarnIcon {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        name: cell.modelData.icon
                                        size: 20
                                        color: cell.selected ? TarnTokens.accent : TarnTokens.textSecondary
                                    }
                                    TarnText {
                                        objectName: "tabLabel_" + cell.index
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        // A label longer than its cell (English ones run longer) is drawn smaller, and
                                        // cut short only when even that is too wide.
                                        width: Math.min(implicitWidth, cell.width - 4)
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPointSize: 7
                                        elide: Text.ElideRight
                                        horizontalAlignment: Text.AlignHCenter
                                        text: cell.modelData.label
                                        font: TarnTokens.font(11.5, cell.selected ? 600 : 400)
                                        color: cell.selected ? TarnTokens.text : TarnTokens.textSecondary
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: app.tabIndex = cell.index
                                }
                                KeyTarget {
                                    objectName: "tabKey_" + cell.index
                                    name: cell.modelData.label
                                    onActivated: app.tabIndex = cell.index
                                    Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus()
                                    Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus()
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Declared after the navigation, so Tab goes from the rail (or the tab bar) into the screen.
    // Only the selected screen exists; it is built off the first frame (asynchronously), so the window
    // shows at once and the screen appears as soon as it is ready.
    Loader {
        id: page
        objectName: "screenLoader"
        asynchronous: true
        x: app.shellKind === "main" && app.desktopLayout ? rail.width : 0
        y: 0
        width: app.width - x
        height: app.shellKind === "main" && !app.desktopLayout ? app.height - tabBar.height : app.height
    }

    TarnToast {
        id: toast
        objectName: "toast"
        x: 16
        width: app.width - 32
        y: app.height - height - (app.shellKind === "main" && !app.desktopLayout ? tabBar.height + 16 : 24)
        z: 100
    }
}
