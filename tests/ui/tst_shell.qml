import QtQuick
import QtTest
import Tarnvale

TestCase {
    id: testCase
    name: "Shell"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    Component { id: fakeComponent; FakeController {} }
    Component {
        id: shellComponent
        TarnvaleApp {
            width: 1180
            height: 760
            // Only the login screen of this module takes part; the other screens stay empty pages.
            screenUrlFor: name => name === "LoginScreen" ? AppModule.screenUrl(name) : ""
        }
    }

    function makeShell(fakeProperties) {
        const fake = createTemporaryObject(fakeComponent, testCase, fakeProperties || {});
        const shell = createTemporaryObject(shellComponent, testCase, { controller: fake });
        verify(shell !== null);
        return { fake: fake, shell: shell };
    }

    function test_layoutByWidth_data() {
        return [
            { tag: "720 is mobile", width: 720, desktop: false },
            { tag: "721 is desktop", width: 721, desktop: true },
            { tag: "compact phone", width: 400, desktop: false }
        ];
    }
    function test_layoutByWidth(data) {
        const s = makeShell().shell;
        s.width = data.width;
        compare(s.desktopLayout, data.desktop);
        compare(findChild(s, "desktopRail").visible, data.desktop);
        compare(findChild(s, "mobileTabBar").visible, !data.desktop);
        // Only the navigation in use exists.
        compare(findChild(s, "railTile_0") !== null, data.desktop);
        compare(findChild(s, "tabCell_0") !== null, !data.desktop);
        const page = findChild(s, "screenLoader");
        compare(page.x, data.desktop ? 220 : 0);
        compare(page.height, data.desktop ? s.height : s.height - 58);
    }

    function test_iconsDrawnByTheirCharacters() {
        verify(TarnFontSetup.iconFamily.length > 0, "the embedded icon font was added");
        compare(TarnFontSetup.iconText("bolt"), "\uea0b");
        compare(TarnFontSetup.iconText("person_outline"), "\ue7ff");
        compare(TarnFontSetup.iconText("swap_vert"), "\ue8d5");
        compare(TarnFontSetup.iconText("no_such_icon"), "no_such_icon", "unknown names are left to the font");
        compare(TarnFontSetup.iconText(""), "");
    }

    function test_shellChoice_data() {
        return [
            { tag: "tv wins over login", tvMode: true, loggedIn: false, expect: "TvShellScreen" },
            { tag: "tv while signed in", tvMode: true, loggedIn: true, expect: "TvShellScreen" },
            { tag: "login", tvMode: false, loggedIn: false, expect: "LoginScreen" },
            { tag: "main", tvMode: false, loggedIn: true, expect: "ConnectScreen" }
        ];
    }
    function test_shellChoice(data) {
        const s = makeShell({ tvMode: data.tvMode, loggedIn: data.loggedIn }).shell;
        compare(s.currentScreen, data.expect);
        compare(findChild(s, "desktopRail").visible, data.expect === "ConnectScreen");
        compare(findChild(s, "mobileTabBar").visible, false);
    }

    function test_missingScreenLeavesEmptyPage() {
        const s = makeShell().shell;
        const page = findChild(s, "screenLoader");
        compare(s.currentScreen, "ConnectScreen");
        compare(page.item, null);
        compare(page.status, Loader.Null);
        compare(AppModule.screenUrl("NoSuchScreen").toString(), "");
        compare(AppModule.screenUrl("../TarnTokens").toString(), "", "names are not paths");
        compare(AppModule.screenUrl("LoginScreen").toString(), "qrc:/Tarnvale/LoginScreen.qml");
    }

    function test_railTabsAndTabBar() {
        const s = makeShell().shell;
        mouseClick(findChild(s, "railTile_2"));
        compare(s.tabIndex, 2);
        compare(s.currentScreen, "RulesScreen");
        verify(findChild(s, "railTile_2").selected);
        verify(!findChild(s, "railTile_0").selected);

        s.width = 400;
        mouseClick(findChild(s, "tabCell_4"));
        compare(s.tabIndex, 4);
        compare(s.currentScreen, "AccountScreen");
    }

    function test_accountBadge() {
        const pair = makeShell();
        const badge = findChild(findChild(pair.shell, "railTile_4"), "tileBadge");
        verify(!badge.visible);
        pair.fake.updateInfo = { hasUpdate: false, latestVersion: "1.4.0" };
        verify(!badge.visible);
        pair.fake.updateInfo = { hasUpdate: true, latestVersion: "1.5.0" };
        verify(badge.visible);
    }

    function test_toastBlankIgnored() {
        const s = makeShell().shell;
        s.showToast("   ");
        verify(!s.toast.shown);
        s.showToast("已复制");
        compare(s.toast.text, "已复制");
        s.showToast(" \t ");
        compare(s.toast.text, "已复制", "a blank toast leaves the visible one alone");
    }

    function test_toastReplacesAndRestarts() {
        const s = makeShell().shell;
        s.showToast("第一条");
        wait(1200);
        s.showToast("  第二条 ");
        const shownAt = Date.now();
        compare(s.toast.text, "  第二条 ", "the text is shown untrimmed");
        tryVerify(() => !s.toast.shown, 4000);
        const lasted = Date.now() - shownAt;
        verify(lasted >= 2350, "the second toast lasted " + lasted + " ms");
    }

    function test_toastShowsMarkupAsText() {
        const s = makeShell().shell;
        s.showToast("<b>线路</b><img src='http://127.0.0.1:9/pixel.png'>");
        const label = findChild(s, "toastText");
        compare(label.text, "<b>线路</b><img src='http://127.0.0.1:9/pixel.png'>");
        // Drawn literally, the tags take room; as rich text only the two characters (and no image) would.
        const plain = Qt.createQmlObject('import QtQuick; Text { text: "线路" }', testCase);
        verify(label.contentWidth > 4 * plain.contentWidth, "markup is not rendered");
        plain.destroy();
    }

    function test_toastTakesNoInput() {
        const s = makeShell().shell;
        s.width = 400;
        s.showToast("提示");
        const toast = findChild(s, "toast");
        verify(toast.y + toast.height <= s.height - 58 - 16 + 0.5, "above the tab bar");
        // The toast sits over the content; a press at its spot still reaches what is below it.
        let reached = false;
        const probe = Qt.createQmlObject('import QtQuick; MouseArea { anchors.fill: parent }', findChild(s, "screenLoader"));
        probe.clicked.connect(() => { reached = true; });
        const box = findChild(s, "toastBox");
        mouseClick(box, box.width / 2, box.height / 2);
        verify(reached);
        probe.destroy();
    }

    function test_deviceFigureFollowsDevices() {
        const pair = makeShell();
        const devices = findChild(pair.shell, "railDevices");
        compare(devices.text, "3/5 台");
        pair.fake.devices = pair.fake.devices.slice(1);
        compare(devices.text, "2/5 台");
        compare(findChild(pair.shell, "railRemain").text, "187.5");
        compare(findChild(pair.shell, "railEmail").text, "reader@example.test");
        fuzzyCompare(findChild(pair.shell, "railUsageFill").width, findChild(pair.shell, "railUsageBar").width * 0.25, 0.01);
    }

    function test_logoutThenLoginReturnsToTab() {
        const pair = makeShell();
        const s = pair.shell;
        s.tabIndex = 3;
        mouseClick(findChild(s, "railLogout"));
        compare(pair.fake.calls.filter(c => c[0] === "logout").length, 1);
        compare(s.currentScreen, "LoginScreen");
        const page = findChild(s, "screenLoader");
        tryVerify(() => page.item !== null);
        compare(page.x, 0);
        compare(page.width, s.width);
        pair.fake.loggedIn = true;
        compare(s.currentScreen, "BridgeScreen");
        compare(s.tabIndex, 3);
    }

    function test_headerButtons() {
        const pair = makeShell();
        mouseClick(findChild(pair.shell, "railMinimize"));
        mouseClick(findChild(pair.shell, "railHide"));
        compare(pair.fake.calls.map(c => c[0]), ["minimizeWindow", "hideToStatusBar"]);
    }

    function test_statusDot() {
        const pair = makeShell();
        const dot = findChild(pair.shell, "statusDot");
        verify(Qt.colorEqual(dot.color, "#FFD6DCDA"));
        pair.fake.state = TunnelStates.TunnelState.connected;
        verify(Qt.colorEqual(dot.color, "#FF0F766E"));
    }
}
