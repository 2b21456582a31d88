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

    // Two lines on loopback with credentials, as a backend would hand them over.
    function loopbackLines(extra) {
        const line = (id, name, note, pingMs) => ({
            id: id, name: name, note: note, protocol: "Trojan", scheme: "trojan", host: "127.0.0.1", port: 443,
            secret: "loopback-secret", credentialMask: "loop••••", pingMs: pingMs, enabled: true, warning: "",
            params: { sni: "test.local", insecure: true }
        });
        return [line("relay", "Relay-Loop", "本地中转", 20), line("exit", "Exit-Loop", "本地出口", 60)]
            .concat((extra || []).map(e => Object.assign(line(e.id, e.name, e.note, e.pingMs), e)));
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

    // Looks in the visual tree first: rows a change has just removed are gone from it at once, while
    // they linger as objects until deleted. A list lays a new row out on its next polish, so a row that
    // is not there yet is waited for (within a bound).
    function item(root, name) {
        const look = () => findInTree(root, name, false) || findChild(root, name);
        tryVerify(() => !!look(), 5000, "item " + name);
        return look();
    }

    // The visible item of that name (compact and wide forms of a row share names).
    function shown(root, name) {
        const found = findVisible(root, name);
        verify(found, "visible item " + name);
        return found;
    }

    function findVisible(root, name) {
        return findInTree(root, name, true);
    }

    function findInTree(root, name, visibleOnly) {
        if (!root)
            return null;
        if (root.objectName === name && (!visibleOnly || isShown(root)))
            return root;
        const kids = root.children || [];
        for (let i = 0; i < kids.length; ++i) {
            const hit = findInTree(kids[i], name, visibleOnly);
            if (hit)
                return hit;
        }
        if (root.contentItem && root.contentItem !== root && root.contentItem.parent !== root)
            return findInTree(root.contentItem, name, visibleOnly);
        return null;
    }

    function isShown(it) {
        for (let p = it; p; p = p.parent) {
            if (p.visible === false)
                return false;
        }
        return true;
    }

    // Scrolls the page that holds the item until the item is inside it, as a user would before tapping.
    function reveal(it) {
        for (let p = it.parent; p; p = p.parent) {
            if (p.contentItem !== undefined && p.contentY !== undefined && p.flicking !== undefined) {
                const top = it.mapToItem(p.contentItem, 0, 0).y;
                const wanted = top - (p.height - it.height) / 2;
                p.contentY = Math.max(0, Math.min(wanted, p.contentHeight - p.height));
            }
        }
    }

    function tap(it) {
        verify(isShown(it), "tapping a shown item " + it.objectName);
        // Positioners place rebuilt rows when the next frame is prepared; a user never taps before it.
        for (let p = it; p; p = p.parent) {
            if (isPolishScheduled(p))
                waitForItemPolished(p, 2000);
        }
        reveal(it);
        const centre = it.mapToItem(null, it.width / 2, it.height / 2);
        verify(centre.x >= 0 && centre.y >= 0 && centre.x < it.Window.width && centre.y < it.Window.height,
               "item " + it.objectName + " inside the window");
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
