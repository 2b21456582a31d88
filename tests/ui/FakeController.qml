import QtQuick

// The part of the controller the shell and the login screen use, scripted by the tests.
QtObject {
    id: fake

    property bool loggedIn: true
    property bool tvMode: false
    property int state: 0
    property string apiBase: "http://127.0.0.1:8787"
    property var user: ({ email: "reader@example.test", usageRatio: 0.25, remainGb: 187.46, deviceLimit: 5 })
    property var devices: [{ id: "d1" }, { id: "d2" }, { id: "d3" }]
    property var updateInfo: null

    // Every command call as [name, arguments...].
    property var calls: []
    // Messages that the next logins return, in order ("" = accepted).
    property var loginReplies: []
    // Pending login continuations; tests complete them with finishLogin().
    property var pendingLogins: []

    function record(entry) {
        calls = calls.concat([entry]);
    }
    function logout() {
        record(["logout"]);
        loggedIn = false;
    }
    function minimizeWindowQml() {
        record(["minimizeWindow"]);
    }
    function hideToStatusBarQml() {
        record(["hideToStatusBar"]);
    }
    // Shaped like the task the real controller hands to QML: the caller continues in then().
    function loginQml(email, password, api) {
        record(["login", email, password, api]);
        const reply = loginReplies.length > 0 ? loginReplies[0] : "";
        loginReplies = loginReplies.slice(1);
        const task = {
            callbacks: [],
            then: function(callback) { this.callbacks.push(callback); }
        };
        pendingLogins = pendingLogins.concat([{ task: task, reply: reply }]);
        return task;
    }
    // Completes the oldest pending login.
    function finishLogin() {
        const pending = pendingLogins[0];
        pendingLogins = pendingLogins.slice(1);
        if (pending.reply.length === 0)
            loggedIn = true;
        for (const callback of pending.task.callbacks)
            callback(pending.reply);
    }
}
