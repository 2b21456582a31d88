import QtQuick
import QtTest
import Tarnvale

// Renders the connected shell on the Connect and Lines tabs, and both dialogs, to PNG files when
// TARN_SCREENSHOT_DIR names a folder; skipped otherwise. The disconnected shots come from
// scripts/screenshots.
TestCase {
    id: tc
    name: "Screenshots"
    when: windowShown

    Component {
        id: shellComponent
        TarnvaleApp {}
    }

    function connectedController(): var {
        const ctl = fixture.newController();
        fixture.setState(ctl, "connected");
        fixture.setClock(ctl, 3725);
        fixture.setRates(ctl, 1572864, 245760);
        fixture.setKeepAlive(ctl, true, 12, 1);
        return ctl;
    }
    function save(item, name: string) {
        waitForRendering(item);
        grabImage(item).save(fixture.screenshotDir() + "/" + name + ".png");
    }

    function test_connectedShell_data() {
        return [
            { tag: "Connect desktop", tab: 0, width: 1180, height: 760, file: "ConnectScreen-connected-desktop" },
            { tag: "Connect compact", tab: 0, width: 400, height: 820, file: "ConnectScreen-connected-compact" },
            { tag: "Lines desktop", tab: 1, width: 1180, height: 760, file: "LinesScreen-connected-desktop" },
            { tag: "Lines compact", tab: 1, width: 400, height: 820, file: "LinesScreen-connected-compact" }
        ];
    }
    function test_connectedShell(data) {
        if (fixture.screenshotDir() === "")
            skip("TARN_SCREENSHOT_DIR is not set");
        const shell = createTemporaryObject(shellComponent, tc.parent, {
            controller: connectedController(), width: data.width, height: data.height, tabIndex: data.tab
        });
        verify(shell);
        // The shell builds its screen off the first frame.
        tryVerify(() => shell.page.status === Loader.Ready, 10000, "the screen is shown");
        save(shell, data.file);
    }

    function test_dialogs() {
        if (fixture.screenshotDir() === "")
            skip("TARN_SCREENSHOT_DIR is not set");
        // Dialogs centre in the window: give it the shell's size for these shots.
        const root = tc.parent, oldWidth = root.width, oldHeight = root.height;
        root.width = 1180;
        root.height = 760;
        const shell = createTemporaryObject(shellComponent, root, {
            controller: fixture.newController(), width: 1180, height: 760, tabIndex: 1
        });
        tryVerify(() => shell.page.status === Loader.Ready, 10000, "the screen is shown");
        const screen = findChild(shell, "linesScreen");
        verify(screen);
        const importDialog = screen.showTarnImportDialog();
        tryCompare(importDialog, "opened", true);
        findChild(importDialog, "pasteBox").text = "ftp://files.example.test/profile";
        importDialog.submit();
        save(shell, "ImportLineDialog-desktop");
        importDialog.close();
        tryVerify(() => findChild(screen, "importDialog") === null);

        const editDialog = screen.showTarnEditLineDialog(screen.controller.lines[0]);
        tryCompare(editDialog, "opened", true);
        save(shell, "EditLineDialog-desktop");
        editDialog.close();
        root.width = oldWidth;
        root.height = oldHeight;
    }
}
