import QtQuick
import QtTest

// Shared set-up of the screen tests: a fresh controller for every test function, a toast recorder and
// helpers to find, tap and read the items a screen shows.
TestCase {
    id: base

    when: windowShown
    property var toasts: []
    readonly property string lastToast: toasts.length > 0 ? toasts[toasts.length - 1] : ""

    function init() {
        fixture.reset();
        toasts = [];
    }

    function recordToast(text) {
        toasts = toasts.concat([text]);
    }

    function createScreen(component, width, height) {
        // A test case item is never visible itself, so screens go into the visible root beside it.
        const screen = createTemporaryObject(component, base.parent, {
            controller: fixture.controller,
            showToast: text => base.recordToast(text),
            width: width,
            height: height
        });
        verify(screen, "screen created");
        waitForRendering(screen);
        return screen;
    }

    function item(root, name) {
        const found = findChild(root, name);
        verify(found, "item " + name);
        return found;
    }

    // The visible item of that name (compact and wide forms of a row share names).
    function shown(root, name) {
        const found = findVisible(root, name);
        verify(found, "visible item " + name);
        return found;
    }

    function findVisible(root, name) {
        if (!root)
            return null;
        if (root.objectName === name && isShown(root))
            return root;
        const kids = root.children || [];
        for (let i = 0; i < kids.length; ++i) {
            const hit = findVisible(kids[i], name);
            if (hit)
                return hit;
        }
        if (root.contentItem && root.contentItem !== root && kids.indexOf(root.contentItem) < 0)
            return findVisible(root.contentItem, name);
        return null;
    }

    function isShown(it) {
        for (let p = it; p; p = p.parent) {
            if (p.visible === false)
                return false;
        }
        return true;
    }

    function tap(it) {
        verify(isShown(it), "tapping a shown item " + it.objectName);
        mouseClick(it);
    }

    // The text of a button-like control: its own text, or the label inside a TarnButton.
    function labelOf(it) {
        if (it.label !== undefined)
            return it.label;
        return it.text;
    }

    function sameColor(actual, expected, message) {
        verify(Qt.colorEqual(actual, expected), message + ": " + actual + " is not " + expected);
    }

    function typeInto(field, text) {
        field.forceActiveFocus();
        field.selectAll();
        keyClick(Qt.Key_Delete);
        for (const ch of text)
            keyClick(ch);
    }

    // Waits until the controller has settled an awaited command (bounded).
    function waitUntil(check, message, timeout) {
        tryVerify(check, timeout || 5000, message);
    }
}
