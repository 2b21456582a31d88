import QtQuick
import QtTest
import Tarnvale

// Every screen, given outside text with markup in every field it shows: each text holding the markup is
// laid out as the literal characters (rich text would draw the bold and an image), and no request reaches
// the address the markup names. A request for a canary image, made after the screen was drawn, marks the
// point by which any fetch the screen started would have arrived.
TestCase {
    id: tc
    name: "PlainText"
    when: windowShown

    TextMetrics {
        id: metrics
    }
    Component {
        id: canary
        Image {
            asynchronous: true
        }
    }

    function test_screens_data() {
        // Deployment values reach the lines (hosts), the rules (demo patterns, group suffixes) and the
        // shell's rail (the default e-mail); backend answers reach every screen.
        const shown = {
            deployment: ["LinesScreen", "RulesScreen", "TarnvaleApp"],
            backend: ["ConnectScreen", "LinesScreen", "RulesScreen", "BridgeScreen", "AccountScreen",
                      "TvShellScreen", "TvShellScreen:rules", "TarnvaleApp"]
        };
        const rows = [];
        for (const origin of Object.keys(shown)) {
            for (const screen of shown[origin])
                rows.push({ tag: screen + " / " + origin, screen: screen, origin: origin });
        }
        return rows;
    }

    // Every item below root, dialogs and their contents included.
    function walk(root, visit) {
        const seen = new Set();
        const stack = [root];
        while (stack.length > 0) {
            const node = stack.pop();
            if (!node || seen.has(node))
                continue;
            seen.add(node);
            visit(node);
            for (const key of ["data", "contentChildren"]) {
                const list = node[key];
                if (list && typeof list.length === "number") {
                    for (let i = 0; i < list.length; ++i)
                        stack.push(list[i]);
                }
            }
            if (node.contentItem)
                stack.push(node.contentItem);
        }
    }

    function open(data) {
        const [name, part] = data.screen.split(":");
        const url = name === "TarnvaleApp" ? "qrc:/Tarnvale/TarnvaleApp.qml" : AppModule.screenUrl(name);
        const component = Qt.createComponent(url);
        compare(component.status, Component.Ready, component.errorString());
        const controller = fixture.controllerFrom(data.origin);
        const properties = { controller: controller, width: 1180, height: 2400 };
        if (name !== "TarnvaleApp")
            properties.showToast = text => {};
        if (name === "ConnectScreen")
            properties.navigate = index => {};
        const screen = createTemporaryObject(component, tc.parent, properties);
        verify(screen, name + " loads");
        if (name === "RulesScreen") {
            const open = {};
            for (const group of controller.groups)
                open[group.id] = true;
            screen.expandedGroupIds = open;
        }
        if (name === "LinesScreen")
            screen.showTarnEditLineDialog(controller.lines[0]);
        if (part === "rules")
            screen.tabIndex = 1;
        if (name === "TarnvaleApp")
            tryVerify(() => screen.page.status === Loader.Ready, 10000, "the shell shows its first screen");
        waitForRendering(screen);
        return screen;
    }

    function test_screens(data) {
        const screen = open(data);
        const marker = fixture.markup;
        let checked = 0;
        walk(screen, node => {
            if (typeof node.text !== "string" || node.text.indexOf(marker) < 0 || node.textFormat === undefined
                || node.implicitWidth === undefined || node.font === undefined)
                return;
            // Text fields and edits hold text, they never render it; only text items are measured.
            if (node.cursorPosition !== undefined || !node.visible || node.width <= 0)
                return;
            compare(node.textFormat, Text.PlainText, node + " " + node.objectName);
            metrics.font = node.font;
            metrics.text = node.text;
            fuzzyCompare(node.implicitWidth, metrics.advanceWidth, 2,
                         "laid out as the literal text: " + node.objectName + " " + node.text);
            ++checked;
        });
        verify(checked > 0, "the screen shows outside text");

        const tag = data.tag.replace(/[^A-Za-z]/g, "");
        const probe = createTemporaryObject(canary, tc.parent, { source: fixture.canaryUrl(tag) });
        verify(probe);
        tryVerify(() => fixture.requests().some(path => path === "/canary/" + tag), 10000, "the canary arrived");
        compare(fixture.requests().filter(path => !path.startsWith("/canary/")), []);
    }
}
