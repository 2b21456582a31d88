import QtQuick
import QtTest
import Tarnvale

// Keyboard reach. On every desktop screen and dialog, Tab walks through every control: each item that
// takes a click or a tap (a mouse area or a tap handler) or text input is reached, itself or through a
// focus item inside it. On the TV shell, the arrow keys alone reach every tile.
TestCase {
    id: tc
    name: "Keyboard"
    when: windowShown

    function typeName(node): string {
        return String(node).split("(")[0];
    }
    // Items taking pointer or text input below root (visible, enabled): the item that owns each.
    function inputOwners(root): var {
        const owners = [];
        const seen = new Set();
        const stack = [root];
        while (stack.length > 0) {
            const node = stack.pop();
            if (!node || seen.has(node))
                continue;
            seen.add(node);
            const kind = typeName(node);
            if (kind.startsWith("QQuickMouseArea") && node.visible && node.enabled)
                owners.push(node.parent);
            else if (kind.startsWith("QQuickTapHandler") && node.enabled && node.parent && node.parent.visible)
                owners.push(node.parent);
            else if ((kind.startsWith("QQuickTextField") || kind.startsWith("QQuickTextArea")
                      || kind.startsWith("QQuickComboBox") || kind.startsWith("QQuickSwitch"))
                     && node.visible && node.enabled)
                owners.push(node);
            // A control's own inner parts belong to it.
            if (kind.startsWith("QQuickComboBox") || kind.startsWith("QQuickSwitch"))
                continue;
            for (const key of ["data", "contentChildren"]) {
                const list = node[key];
                if (list && typeof list.length === "number") {
                    for (let i = 0; i < list.length; ++i)
                        stack.push(list[i]);
                }
            }
        }
        return owners;
    }
    function isWithin(item, owner): bool {
        for (let p = item; p; p = p.parent) {
            if (p === owner)
                return true;
        }
        return false;
    }
    // Tabs from the first focus item of root until the focus comes back round; returns every item that
    // held the focus.
    function tabWalk(root, limit: int): var {
        const first = root.nextItemInFocusChain(true);
        verify(first, "something takes the focus");
        first.forceActiveFocus(Qt.TabFocusReason);
        const reached = [first];
        for (let i = 0; i < limit; ++i) {
            keyClick(Qt.Key_Tab);
            const now = root.Window.activeFocusItem;
            if (!now || now === first)
                break;
            reached.push(now);
        }
        return reached;
    }
    function checkReach(root, what: string) {
        const owners = inputOwners(root);
        verify(owners.length > 0, what + " has controls");
        const reached = tabWalk(root, owners.length * 3 + 20);
        const missed = owners.filter(owner => !reached.some(item => isWithin(item, owner)));
        compare(missed.map(item => typeName(item) + " " + item.objectName + " " + (item.text ?? item.label ?? "")),
                [], what + ": every control is reached by Tab");
    }

    function open(name: string, width: int): var {
        const component = Qt.createComponent(AppModule.screenUrl(name));
        compare(component.status, Component.Ready, component.errorString());
        const properties = { controller: fixture.controllerFrom("built-in"), showToast: text => {},
                             width: width, height: 2400 };
        if (name === "ConnectScreen")
            properties.navigate = index => {};
        const screen = createTemporaryObject(component, tc.parent, properties);
        verify(screen, name + " loads");
        waitForRendering(screen);
        return screen;
    }

    function test_tabReachesEveryControl_data() {
        const rows = [];
        for (const name of ["ConnectScreen", "LinesScreen", "RulesScreen", "BridgeScreen", "AccountScreen",
                            "LoginScreen"]) {
            rows.push({ tag: name + " desktop", screen: name, width: 1100 });
            rows.push({ tag: name + " compact", screen: name, width: 400 });
        }
        return rows;
    }
    function test_tabReachesEveryControl(data) {
        const screen = open(data.screen, data.width);
        checkReach(screen, data.tag);
    }

    function test_dialogs_data() {
        return [
            { tag: "import", screen: "LinesScreen", show: s => s.showTarnImportDialog() },
            { tag: "edit", screen: "LinesScreen", show: s => s.showTarnEditLineDialog(s.controller.lines[0]) },
            { tag: "add rule", screen: "RulesScreen", show: s => { s.openAddRule(); return findChild(s, "addRuleDialog"); } }
        ];
    }
    function test_dialogs(data) {
        const screen = open(data.screen, 1100);
        const dialog = data.show(screen);
        verify(dialog, "the dialog exists");
        tryCompare(dialog, "opened", true);
        checkReach(dialog.contentItem, data.tag + " dialog");
        // Esc backs out of a dialog.
        keyClick(Qt.Key_Escape);
        tryVerify(() => dialog.visible !== true, 5000, "Esc closes the dialog");
    }

    // From the tile that has the focus when the TV shell opens, arrows alone reach every tile of both tabs.
    function test_tvShellByArrowsAlone_data() {
        return [{ tag: "lines", tab: 0 }, { tag: "rules", tab: 1 }];
    }
    function test_tvShellByArrowsAlone(data) {
        const screen = open("TvShellScreen", 1280);
        screen.tabIndex = data.tab;
        waitForRendering(screen);
        const tiles = () => screen.tiles.filter(tile => tile.visible && tile.enabled);
        tryVerify(() => tiles().some(tile => tile.activeFocus), 5000, "a tile has the focus");
        const start = tiles().find(tile => tile.activeFocus);
        const reached = new Set([start]);
        const queue = [start];
        while (queue.length > 0) {
            const from = queue.shift();
            for (const key of [Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down]) {
                from.forceActiveFocus();
                keyClick(key);
                const now = tiles().find(tile => tile.activeFocus);
                if (now && !reached.has(now)) {
                    reached.add(now);
                    queue.push(now);
                }
            }
        }
        compare(tiles().filter(tile => !reached.has(tile)).map(tile => tile.objectName), []);
        verify(reached.size > 6, "the walk went beyond the first tiles: " + reached.size);
    }

    // The shell: Tab goes from the rail into the screen and through all of it; Esc inside a screen brings
    // the focus back to the screen's tab, and Enter there opens the tab under it.
    function test_shell_data() {
        return [{ tag: "desktop", width: 1180, first: "railTile_0" }, { tag: "mobile", width: 600, first: "tabKey_0" }];
    }
    function test_shell(data) {
        const component = Qt.createComponent("qrc:/Tarnvale/TarnvaleApp.qml");
        const shell = createTemporaryObject(component, tc.parent, {
            controller: fixture.controllerFrom("built-in"), width: data.width, height: 800 });
        verify(shell);
        tryVerify(() => shell.page.status === Loader.Ready, 10000, "the first screen is shown");
        waitForRendering(shell);
        checkReach(shell, "shell " + data.tag);

        const firstTab = findChild(shell, data.first);
        verify(firstTab);
        firstTab.forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.tag === "desktop" ? Qt.Key_Down : Qt.Key_Right);
        keyClick(Qt.Key_Return);
        compare(shell.tabIndex, 1);
        tryVerify(() => shell.page.status === Loader.Ready && shell.currentScreen === "LinesScreen", 10000);
        const search = findChild(shell.page.item, "searchField");
        search.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Escape);
        const back = shell.Window.activeFocusItem;
        verify(back && isWithin(back, findChild(shell, data.tag === "desktop" ? "railTile_1" : "tabCell_1")),
               "Esc returns to the tab: " + back);
    }
}
