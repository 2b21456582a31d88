import QtQuick
import QtTest
import Tarnvale

// The English interface. Each screen is built in Chinese, then the language changes to English at run
// time: no visible text (a TarnText, a field's placeholder, a choice box's shown choice) still holds a
// Chinese character. Outside text is plain ASCII here, so a Chinese character left is one of this
// program's texts without its translation, or one computed once that does not follow the language.
// Switching back to Chinese shows the Chinese texts again.
TestCase {
    id: tc
    name: "English"
    when: windowShown

    // Items that show what the controller writes (translated with the controller, not by the screens),
    // each with the part of its text that the screen adds: the update card's message is the controller's
    // own; a route test's verdict is the screen's label of the action, then " · ", then the controller's
    // reason.
    readonly property var controllerTexts: ({
        updateMessage: text => "",
        testVerdict: text => text.split(" · ")[0]
    })

    Component {
        id: doctorComponent
        DoctorDialog {}
    }

    function cleanup() {
        verify(fixture.setUiLanguage("zh"));
    }

    function hasChinese(text): bool {
        return /[\u3400-\u9FFF\u3000-\u303F\uFF00-\uFFEF]/.test(text);
    }

    // Every item below root, popups and their contents included.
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


    // The visible texts below the roots: [description, text] for each.
    function shownTexts(roots): var {
        const shown = [];
        for (const root of roots) {
            walk(root, node => {
                if (!node.visible || node.width <= 0)
                    return;
                const name = node.objectName + " " + String(node).split("(")[0];
                if (fixture.isTarnText(node) && node.text.length > 0) {
                    const own = controllerTexts[node.objectName];
                    shown.push([name, own ? own(node.text) : node.text]);
                }
                if (typeof node.placeholderText === "string" && node.placeholderText.length > 0
                        && node.length === 0)
                    shown.push([name + " placeholder", node.placeholderText]);
                if (typeof node.displayText === "string" && node.currentIndex !== undefined)
                    shown.push([name + " shown choice", node.displayText]);
            });
        }
        return shown;
    }
    function chinese(roots): var {
        return shownTexts(roots).filter(entry => hasChinese(entry[1])).map(entry => entry.join(": "));
    }

    function test_noChineseInEnglish_data() {
        const rows = [];
        for (const origin of ["plain", "plain-connected"]) {
            for (const screen of ["ConnectScreen", "LinesScreen", "RulesScreen", "BridgeScreen", "AccountScreen",
                                  "LogScreen", "ConnectionsScreen", "TvShellScreen", "TvShellScreen:rules",
                                  "TarnvaleApp"]) {
                for (const width of [1180, 400])
                    rows.push({ tag: screen + " " + width + " " + origin, screen: screen, origin: origin,
                                width: width });
            }
        }
        for (const screen of ["LoginScreen", "LinesScreen:edit", "LinesScreen:import", "RulesScreen:add",
                              "DoctorDialog"])
            rows.push({ tag: screen, screen: screen, origin: "plain", width: 1180 });
        return rows;
    }

    // The screen (and the dialog the row opens) as the roots to look through.
    function open(data): var {
        const [name, part] = data.screen.split(":");
        if (name === "DoctorDialog")
            return [openDoctor()];
        const url = name === "TarnvaleApp" ? "qrc:/Tarnvale/TarnvaleApp.qml" : AppModule.screenUrl(name);
        const component = Qt.createComponent(url);
        compare(component.status, Component.Ready, component.errorString());
        const controller = fixture.controllerFrom(data.origin);
        // Choices other than the first, so that a choice box that loses its choice shows it.
        controller.logModel.minimumLevel = "warn";
        const properties = { controller: controller, width: data.width, height: 2400 };
        if (name !== "TarnvaleApp")
            properties.showToast = text => {};
        if (name === "ConnectScreen")
            properties.navigate = index => {};
        const screen = createTemporaryObject(component, tc.parent, properties);
        verify(screen, name + " loads");
        const roots = [screen];
        if (name === "RulesScreen") {
            const open = {};
            for (const group of controller.groups)
                open[group.id] = true;
            screen.expandedGroupIds = open;
        }
        if (part === "edit")
            roots.push(screen.showTarnEditLineDialog(controller.lines[0]));
        if (part === "import")
            roots.push(screen.showTarnImportDialog());
        if (part === "add") {
            screen.openAddRule();
            const dialog = Array.from(screen.data).find(child => child.objectName === "addRuleDialog");
            verify(dialog, "the rules screen has its dialog");
            tryVerify(() => dialog.opened, 5000, "the dialog opens");
            dialog.ruleType = "DOMAIN";
            dialog.ruleAction = "reject";
            roots.push(dialog);
        }
        if (part === "rules")
            screen.tabIndex = 1;
        if (name === "TarnvaleApp")
            tryVerify(() => screen.page.status === Loader.Ready, 10000, "the shell shows its first screen");
        for (const root of roots)
            tryVerify(() => root.opened === undefined || root.opened, 5000, "the dialog opens");
        waitForRendering(screen);
        return roots;
    }

    // The doctor, halfway through a run with a passed, a failed and a skipped step.
    function openDoctor(): var {
        const step = (number, status) => ({ number: number, status: status, title: "Step-" + number, ms: 12,
                                            evidence: "Evidence-" + number, advice: status === "fail" ? "Advice" : "" });
        const controller = {
            doctorLineId: "m1",
            doctorSteps: [step(1, "pass"), step(2, "fail"), step(3, "skip")],
            doctorRunning: true,
            diagnoseLineQml: id => {}
        };
        const dialog = createTemporaryObject(doctorComponent, tc.parent,
                                             { controller: controller, lineId: "m1", lineName: "Plain-Line" });
        verify(dialog);
        dialog.open();
        tryVerify(() => dialog.opened, 5000, "the doctor opens");
        return dialog;
    }

    // What every visible choice box has chosen: "objectName index".
    function choices(roots): var {
        const chosen = [];
        for (const root of roots) {
            walk(root, node => {
                if (node.visible && typeof node.displayText === "string" && node.currentIndex !== undefined)
                    chosen.push(node.objectName + " " + node.currentIndex);
            });
        }
        return chosen;
    }

    function test_noChineseInEnglish(data) {
        const roots = open(data);
        verify(chinese(roots).length > 0, "the screen first shows Chinese");
        const chosen = choices(roots);
        const page = data.screen === "TarnvaleApp" ? roots[0].page.item : null;
        verify(fixture.setUiLanguage("en"));
        const shown = shownTexts(roots);
        verify(shown.filter(entry => /[A-Za-z]{3}/.test(entry[1])).length > 0, "the screen shows English");
        compare(chinese(roots), []);
        // The translated choices replace the choice boxes' models: what was chosen stays chosen.
        compare(choices(roots), chosen);
        // The shell keeps the screen it shows (and what the user did there) through the change.
        if (page)
            verify(roots[0].page.item === page, "the shell kept its screen");
    }

    // Back in Chinese, a text shown in English before shows in Chinese again: texts drawn from lists and
    // functions (the navigation, the mode switch, a route test's verdict) as well as plain bindings.
    function test_backToChinese_data() {
        return [
            { tag: "shell navigation", screen: "TarnvaleApp", zh: "线路", en: "Lines" },
            { tag: "route-mode switch", screen: "ConnectScreen", zh: "规则模式", en: "Rule mode" },
            { tag: "route test verdict", screen: "RulesScreen", zh: "走代理 / 桥接出口", en: "Proxy / bridge exit" },
            { tag: "log level", screen: "LogScreen", zh: "警告", en: "Warning" }
        ];
    }
    function test_backToChinese(data) {
        const roots = open({ screen: data.screen, origin: "plain", width: 1180 });
        const texts = () => shownTexts(roots).map(entry => entry[1]);
        verify(texts().includes(data.zh), data.zh + " is shown first");
        verify(fixture.setUiLanguage("en"));
        verify(!texts().includes(data.zh), data.zh + " is gone in English");
        verify(texts().includes(data.en), data.en + " is shown in English");
        verify(fixture.setUiLanguage("zh"));
        verify(texts().includes(data.zh), data.zh + " is back in Chinese");
        verify(!texts().includes(data.en), data.en + " is gone in Chinese");
    }

    // The narrow shell's tab bar: every label is drawn within its cell, in either language.
    function test_tabLabelsFitTheirCells_data() {
        const rows = [];
        for (const language of ["zh", "en"]) {
            for (const width of [320, 400])
                rows.push({ tag: language + " " + width, language: language, width: width });
        }
        return rows;
    }
    function test_tabLabelsFitTheirCells(data) {
        const shell = open({ screen: "TarnvaleApp", origin: "plain", width: data.width })[0];
        verify(fixture.setUiLanguage(data.language));
        const tooWide = [];
        let labels = 0;
        walk(shell, node => {
            if (!String(node.objectName).startsWith("tabLabel_"))
                return;
            ++labels;
            const cell = node.parent.parent;
            const left = node.mapToItem(cell, 0, 0).x + (node.width - node.paintedWidth) / 2;
            if (left < 0 || left + node.paintedWidth > cell.width)
                tooWide.push(node.text + " " + Math.round(node.paintedWidth) + " in " + Math.round(cell.width));
        });
        verify(labels > 0, "the tab bar shows its labels");
        compare(tooWide, []);
    }

    // Translated texts take outside values in their %1, %2 places; a value that itself holds "%1" or
    // "%2" shows as it is, in either language, and takes no other value's place.
    function test_outsideValuesHoldingPlaces_data() {
        const rows = [];
        for (const language of ["zh", "en"]) {
            rows.push({ tag: "bridge entry choice " + language, language: language, screen: "BridgeScreen",
                        item: "entryChoice", property: "displayText" });
            rows.push({ tag: "bridge exit choice " + language, language: language, screen: "BridgeScreen",
                        item: "exitChoice", property: "displayText" });
            rows.push({ tag: "TV path " + language, language: language, screen: "TvShellScreen",
                        item: "tvPath", property: "text" });
        }
        return rows;
    }
    function test_outsideValuesHoldingPlaces(data) {
        const value = "Line-%1-%2F";
        const screen = open({ screen: data.screen, origin: "percent", width: 1180 })[0];
        verify(fixture.setUiLanguage(data.language));
        let found = null;
        walk(screen, node => {
            if (node.objectName === data.item)
                found = node;
        });
        verify(found, data.item + " is shown");
        const text = found[data.property];
        // The line's name and its note (or the entry's and the exit's names): the value twice, whole.
        compare(text.split(value).length - 1, 2, text);
        verify(!/%[0-9]/.test(text.split(value).join("")), "no place left unfilled: " + text);
    }
}
