import QtQuick
import QtTest
import Tarnvale

ScreenTestCase {
    id: test
    name: "AccountScreen"

    Component {
        id: accountScreen
        AccountScreen {}
    }

    function open(width) {
        return createScreen(accountScreen, width || 1000, 1200);
    }

    function figure(screen, index) {
        const f = item(screen, "figure_" + index);
        return {
            caption: f.caption, value: item(f, "figureValue").text,
            unit: item(f, "figureUnit").visible ? item(f, "figureUnit").text : "",
            secondary: item(f, "figureSecondary").text
        };
    }

    function test_figures_data() {
        return [
            { tag: "wide", width: 680, figures: [
                ["已用流量", "142.8", " GB", "还剩 357.2 GB"],
                ["套餐总流量", "500", " GB", "Pro 套餐"],
                ["已登录设备", "3 / 5", " 台", "支持电脑、手机与电视同时在线"],
                ["到期时间", "2027-12-31", "", "demo@tarnvale.net"]] },
            { tag: "compact", width: 679, figures: [
                ["已用流量", "142.8", " GB", "剩余 357.2 GB"],
                ["套餐总额度", "500", " GB", "Pro 套餐"],
                ["在线设备", "3 / 5", " 台", "支持多端同时在线"],
                ["有效期至", "2027-12-31", "", "demo@tarnvale.net"]] }
        ];
    }
    function test_figures(row) {
        const screen = open(row.width);
        for (let i = 0; i < 4; ++i) {
            const f = figure(screen, i);
            compare([f.caption, f.value, f.unit, f.secondary], row.figures[i], "figure " + i);
        }
        // Wide: one row of four; compact: two rows of two.
        const first = item(screen, "figure_0"), third = item(screen, "figure_2");
        if (row.width >= 680)
            compare(third.y, first.y);
        else
            verify(third.y > first.y);
        compare(item(screen, "tvPreview").visible, row.width >= 680);
        compare(labelOf(item(screen, "syncQuota")), row.width >= 680 ? "同步最新额度" : "同步额度");
    }

    function test_tvPreview() {
        const screen = open(900);
        tap(item(screen, "tvPreview"));
        verify(fixture.controller.tvMode);
    }

    function test_deviceSignOut() {
        const screen = open();
        const rows = [0, 1, 2].map(i => item(screen, "deviceRow_" + i));
        // The current device never offers sign-out.
        verify(shown(rows[0], "currentDevice"));
        verify(!findVisible(rows[0], "askRemove"));
        verify(!findVisible(rows[0], "confirmRemove"));

        tap(shown(rows[1], "askRemove"));
        verify(shown(rows[1], "confirmRemove"));
        verify(shown(rows[2], "askRemove"));
        // A second request moves the confirmation to that row.
        tap(shown(rows[2], "askRemove"));
        verify(!findVisible(rows[1], "confirmRemove"));
        verify(shown(rows[1], "askRemove"));
        verify(shown(rows[2], "confirmRemove"));
        // "取消" drops it.
        tap(shown(rows[2], "cancelRemove"));
        verify(shown(rows[2], "askRemove"));
        compare(fixture.controller.devices.length, 3);
        compare(toasts, []);

        tap(shown(rows[2], "askRemove"));
        tap(shown(rows[2], "confirmRemove"));
        compare(lastToast, "已下线该设备");
        compare(fixture.controller.devices.length, 2);
        verify(fixture.controller.devices.every(d => d.id !== "d_ios"));
        compare(figure(screen, 2).value, "2 / 5");
        // The rows are rebuilt without a pending confirmation.
        verify(!findVisible(screen, "confirmRemove"));
    }

    function test_autoUpdateSwitch() {
        const screen = open();
        const sw = item(screen, "autoUpdateSwitch");
        const start = fixture.controller.autoUpdateEnabled;
        compare(sw.checked, start);
        tap(sw);
        compare(fixture.controller.autoUpdateEnabled, !start);
        compare(sw.checked, !start);
        compare(lastToast, start ? "已关闭后台自动更新检测" : "已开启后台自动更新检测");
    }

    function test_syncToastsAfterAttempt() {
        // No backend answers here: the toast says the sync failed, never that it succeeded.
        const screen = open();
        tap(item(screen, "syncQuota"));
        tryCompare(test, "lastToast", "同步失败：登录失败", 10000);
    }

    function test_syncWithRefusedBootstrapSaysSo() {
        // Signed in, but the account and rules did not arrive: not a sync.
        fixture.resetWithBackend();
        fixture.setBootstrapReply({ ok: false });
        const screen = open();
        tap(item(screen, "syncQuota"));
        tryCompare(test, "lastToast", "同步失败：账户与分流策略未能更新", 15000);
    }

    function test_quotaSmallerThanUsage() {
        fixture.resetWithBackend();
        fixture.setBackendUser({ usedGb: 612.5, quotaGb: 500, deviceLimit: 5 });
        const screen = open();
        tap(item(screen, "syncQuota"));
        tryCompare(test, "lastToast", "已同步最新账户与分流策略", 15000);
        compare(figure(screen, 0).value, "612.5");
        compare(figure(screen, 0).secondary, "还剩 0.0 GB");
        compare(figure(screen, 1).value, "500");
        compare(figure(screen, 2).value, fixture.controller.devices.length + " / 5");
    }

    function test_busyUpdateCard() {
        const screen = open();
        const check = item(screen, "checkUpdate");
        const upgrade = item(screen, "upgrade");
        const progress = item(screen, "updateProgress");
        compare(check.active, true);
        verify(!upgrade.visible);
        verify(!progress.visible);

        fixture.setUpdate("downloading", 0.42, "正在下载更新包 42%");
        compare(item(screen, "updateMessage").text, "正在下载更新包 42%");
        compare(check.active, false);
        compare(check.opacity, 0.55);
        compare(labelOf(check), "检查更新");
        verify(upgrade.visible);
        compare(labelOf(upgrade), "正在升级...");
        compare(upgrade.active, false);
        verify(progress.visible);
        fuzzyCompare(progress.value, 0.42, 1e-9);
        fixture.setUpdate("verifying", 0.9, "正在校验 SHA-256");
        fuzzyCompare(progress.value, 0.9, 1e-9);
        // Taps on the disabled buttons do nothing.
        tap(check);
        tap(upgrade);
        compare(toasts, []);

        fixture.setUpdate("checking", 0, "正在检查更新...");
        compare(labelOf(check), "检测中...");
        compare(check.active, false);
        verify(!upgrade.visible);
        verify(!progress.visible);

        fixture.setUpdate("idle", 0, "当前已是最新版本");
        compare(labelOf(check), "检查更新");
        compare(check.active, true);
    }

    function test_offeredUpdate() {
        fixture.resetWithBackend();
        const controller = fixture.controller;
        const screen = open();
        tap(item(screen, "checkUpdate"));
        tryVerify(() => test.toasts.length === 1, 15000, "a toast after the check");
        compare(lastToast, controller.lastMessage);
        verify(controller.updateInfo && controller.updateInfo.hasUpdate, controller.lastMessage);
        const upgrade = item(screen, "upgrade");
        verify(upgrade.visible);
        compare(labelOf(upgrade), "一键升级至 v" + controller.updateInfo.latestVersion);
        compare(upgrade.active, true);
        const notes = item(screen, "updateNotes");
        verify(notes.visible);
        compare(notes.text, controller.updateInfo.notes);
        sameColor(item(screen, "updateMessage").color, "#FF0F766E", "message in the accent colour");
    }
}
