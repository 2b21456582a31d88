import QtQuick
import QtTest
import Tarnvale

// Long names from the backend at narrow widths, in Chinese and in English: every text stays inside its
// screen (cut with an ellipsis or wrapped), none runs off the right edge. Rows that scroll sideways on purpose (the protocol tabs) may
// reach past it.
TestCase {
    id: tc
    name: "Layout"
    when: windowShown

    function inSideScroller(node, screen): bool {
        for (let p = node.parent; p && p !== screen; p = p.parent) {
            if (p.flickableDirection !== undefined && p.contentWidth > p.width + 1)
                return true;
        }
        return false;
    }

    function test_longTextsStayInside_data() {
        const rows = [];
        for (const screen of ["AccountScreen", "LinesScreen", "ConnectScreen", "RulesScreen", "BridgeScreen"]) {
            for (const width of [320, 400, 1000]) {
                rows.push({ tag: screen + " " + width, screen: screen, width: width, language: "zh" });
                // English texts run longer than the Chinese ones.
                rows.push({ tag: screen + " " + width + " English", screen: screen, width: width, language: "en" });
            }
        }
        return rows;
    }
    function cleanup() {
        verify(fixture.setUiLanguage("zh"));
    }
    function test_longTextsStayInside(data) {
        const properties = { controller: fixture.controllerFrom("long"), showToast: text => {},
                             width: data.width, height: 3000 };
        if (data.screen === "ConnectScreen")
            properties.navigate = index => {};
        const component = Qt.createComponent(AppModule.screenUrl(data.screen));
        const screen = createTemporaryObject(component, tc.parent, properties);
        verify(screen);
        verify(fixture.setUiLanguage(data.language));
        waitForRendering(screen);
        const outside = [];
        let texts = 0;
        const stack = [screen];
        while (stack.length > 0) {
            const node = stack.pop();
            for (let i = 0; i < node.children.length; ++i)
                stack.push(node.children[i]);
            if (typeof node.text !== "string" || node.textFormat === undefined || node.cursorPosition !== undefined
                    || !node.visible || node.width <= 0 || node.text.length === 0)
                continue;
            if (inSideScroller(node, screen))
                continue;
            ++texts;
            const right = node.mapToItem(screen, 0, 0).x + Math.min(node.width, node.contentWidth);
            if (right > screen.width + 1)
                outside.push(node.objectName + " '" + node.text.slice(0, 24) + "' ends at " + Math.round(right));
        }
        verify(texts > 10, "texts found: " + texts);
        compare(outside, []);
    }
}
