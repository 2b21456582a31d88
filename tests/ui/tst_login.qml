import QtQuick
import QtTest
import Tarnvale

TestCase {
    id: testCase
    name: "Login"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    Component { id: fakeComponent; FakeController { loggedIn: false } }
    Component { id: loginComponent; LoginScreen { width: 1180; height: 760 } }

    property var toasts: []

    function makeLogin(replies) {
        toasts = [];
        const fake = createTemporaryObject(fakeComponent, testCase, { loginReplies: replies || [] });
        const screen = createTemporaryObject(loginComponent, testCase, {
            controller: fake, showToast: text => { toasts = toasts.concat([text]); } });
        verify(screen !== null);
        return { fake: fake, screen: screen };
    }

    function type(field, text) {
        field.forceActiveFocus();
        field.selectAll();
        keyClick(Qt.Key_Delete);
        for (const ch of text)
            keySequence(ch === " " ? "Space" : ch);
    }

    function loginCalls(fake) {
        return fake.calls.filter(c => c[0] === "login");
    }

    function test_defaultsAndLayout() {
        const pair = makeLogin();
        compare(findChild(pair.screen, "emailField").text, TarnSettings.defaultSignInEmail);
        compare(findChild(pair.screen, "passwordField").text, TarnSettings.defaultSignInPassword);
        compare(findChild(pair.screen, "passwordField").echoMode, TextInput.Password);
        verify(!findChild(pair.screen, "loginError").visible);
        verify(!findChild(pair.screen, "apiField").visible);
        verify(findChild(pair.screen, "loginCard").width <= 396);
        compare(findChild(pair.screen, "advancedToggle").text, "▸ 高级：自定义服务器地址");
    }

    function test_refusalShownUnderPassword_data() {
        return [
            { tag: "no at sign", email: "reader.example.test", password: "secret1", reply: "请输入正确的邮箱" },
            { tag: "short password", email: "reader@example.test", password: "12345", reply: "密码至少 6 位" }
        ];
    }
    function test_refusalShownUnderPassword(data) {
        const pair = makeLogin([data.reply]);
        findChild(pair.screen, "emailField").text = data.email;
        findChild(pair.screen, "passwordField").text = data.password;
        mouseClick(findChild(pair.screen, "loginButton"));
        pair.fake.finishLogin();
        const error = findChild(pair.screen, "loginError");
        verify(error.visible);
        compare(error.text, data.reply);
        tryVerify(() => error.y > findChild(pair.screen, "passwordField").y, 1000, "under the password field");
        verify(Qt.colorEqual(error.color, "#FFB91C1C"));
        compare(toasts, []);
    }

    function test_successShowsToastAndSendsTextsAsTyped() {
        const pair = makeLogin([""]);
        const email = findChild(pair.screen, "emailField");
        type(email, " reader@example.test ");
        findChild(pair.screen, "passwordField").text = "secret1";
        mouseClick(findChild(pair.screen, "loginButton"));
        const calls = loginCalls(pair.fake);
        compare(calls.length, 1);
        compare(calls[0].slice(1), [" reader@example.test ", "secret1", "http://127.0.0.1:8787"]);
        pair.fake.finishLogin();
        compare(toasts, ["登录成功"]);
        verify(pair.fake.loggedIn);
    }

    function test_advancedAddressKeptWhenClosed() {
        const pair = makeLogin(["", ""]);
        const toggle = findChild(pair.screen, "advancedToggle");
        const api = findChild(pair.screen, "apiField");
        mouseClick(toggle);
        verify(api.visible);
        compare(toggle.text, "▾ 高级：自定义服务器地址");
        compare(api.text, "http://127.0.0.1:8787", "the current backend address");
        api.text = "  http://10.0.0.5:9000  ";
        mouseClick(toggle);
        verify(!api.visible);
        mouseClick(findChild(pair.screen, "loginButton"));
        compare(loginCalls(pair.fake)[0][3], "  http://10.0.0.5:9000  ");
    }

    function test_errorStaysUntilAnotherMessage() {
        const pair = makeLogin(["密码至少 6 位", "请输入正确的邮箱"]);
        const button = findChild(pair.screen, "loginButton");
        mouseClick(button);
        mouseClick(button);
        compare(loginCalls(pair.fake).length, 2, "two quick presses start two logins");
        pair.fake.finishLogin();
        compare(findChild(pair.screen, "loginError").text, "密码至少 6 位");
        pair.fake.finishLogin();
        compare(findChild(pair.screen, "loginError").text, "请输入正确的邮箱");
    }
}
