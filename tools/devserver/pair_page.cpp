/*
 * Builds the pairing page as UTF-8 HTML from a fixed head, an optional notice, the form and a
 * fixed tail. The form posts e-mail, password and code to /pair, and is left out after a success,
 * when only the notice remains. Caller text is escaped before it enters the markup.
 */
#include "pair_page.h"

namespace tarnvale::devserver {

namespace {

// Leaves the main element open for the notice and the form; pageTail closes it.
constexpr const char* pageHead = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tarnvale 电视配对</title>
<style>
body { font-family: sans-serif; background: #0f1420; color: #e8ecf4; margin: 0; padding: 24px; }
main { max-width: 360px; margin: 0 auto; }
h1 { font-size: 22px; }
label { display: block; margin: 14px 0 6px; font-size: 14px; color: #aab3c5; }
input { width: 100%; box-sizing: border-box; padding: 10px; font-size: 16px; border-radius: 8px;
        border: 1px solid #2c3548; background: #161d2c; color: #e8ecf4; }
button { margin-top: 20px; width: 100%; padding: 12px; font-size: 16px; border: 0; border-radius: 8px;
         background: #3d7bfd; color: #fff; }
.notice { padding: 10px; border-radius: 8px; background: #3a1f26; }
.notice.ok { background: #1d3a2a; }
</style>
</head>
<body>
<main>
<h1>Tarnvale 电视配对</h1>
<p>在电视上查看六位配对码，登录账号后输入即可让电视登录。</p>
)";

constexpr const char* pageTail = R"(</main>
</body>
</html>
)";

} // namespace

QByteArray pairPageHtml(const QString& notice, bool success, const QString& code)
{
    QString html = QString::fromUtf8(pageHead);
    if (!notice.isEmpty()) {
        html += QStringLiteral("<p id=\"notice\" class=\"notice%1\">%2</p>\n")
                    .arg(success ? QStringLiteral(" ok") : QString(), notice.toHtmlEscaped());
    }
    if (!success) {
        html += QStringLiteral(R"(<form id="pair-form" method="post" action="/pair">
<label for="email">邮箱</label>
<input id="email" name="email" type="email" autocomplete="username" required>
<label for="password">密码</label>
<input id="password" name="password" type="password" autocomplete="current-password" required>
<label for="code">配对码</label>
<input id="code" name="code" inputmode="numeric" pattern="[0-9]{6}" maxlength="6" value="%1" required>
<button id="approve" type="submit">批准电视登录</button>
</form>
)")
                    .arg(code.toHtmlEscaped());
    }
    html += QString::fromUtf8(pageTail);
    return html.toUtf8();
}

} // namespace tarnvale::devserver
