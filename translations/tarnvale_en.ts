<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AccountDeviceRow</name>
    <message>
        <source>本机在线</source>
        <translation>This device</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Confirm sign-out</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>退出设备</source>
        <translation>Sign out</translation>
    </message>
</context>
<context>
    <name>AccountScreen</name>
    <message>
        <source>已用流量</source>
        <translation>Data used</translation>
    </message>
    <message>
        <source>剩余 %1 GB</source>
        <translation>%1 GB left</translation>
    </message>
    <message>
        <source>还剩 %1 GB</source>
        <translation>%1 GB remaining</translation>
    </message>
    <message>
        <source>套餐总额度</source>
        <translation>Plan quota</translation>
    </message>
    <message>
        <source>套餐总流量</source>
        <translation>Plan data</translation>
    </message>
    <message>
        <source>在线设备</source>
        <translation>Devices online</translation>
    </message>
    <message>
        <source>已登录设备</source>
        <translation>Signed-in devices</translation>
    </message>
    <message>
        <source> 台</source>
        <translation> devices</translation>
    </message>
    <message>
        <source>支持多端同时在线</source>
        <translation>Several devices at once</translation>
    </message>
    <message>
        <source>支持电脑、手机与电视同时在线</source>
        <translation>Computers, phones and TVs can be online at once</translation>
    </message>
    <message>
        <source>有效期至</source>
        <translation>Valid until</translation>
    </message>
    <message>
        <source>到期时间</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>已同步最新账户与分流策略</source>
        <translation>Account and routing rules are up to date</translation>
    </message>
    <message>
        <source>已下线该设备</source>
        <translation>Device signed out</translation>
    </message>
    <message>
        <source>我的账号</source>
        <translation>My account</translation>
    </message>
    <message>
        <source>预览 TV 遥控器界面</source>
        <translation>Preview the TV remote interface</translation>
    </message>
    <message>
        <source>同步额度</source>
        <translation>Sync quota</translation>
    </message>
    <message>
        <source>同步最新额度</source>
        <translation>Sync the latest quota</translation>
    </message>
    <message>
        <source>近 14 天每日流量（GB）</source>
        <translation>Daily data, last 14 days (GB)</translation>
    </message>
    <message>
        <source> 峰值 · </source>
        <translation> peak · </translation>
    </message>
</context>
<context>
    <name>AccountUpdateCard</name>
    <message>
        <source>客户端版本与自动更新</source>
        <translation>Client version and automatic updates</translation>
    </message>
    <message>
        <source>自动检测更新</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>已开启后台自动更新检测</source>
        <translation>Automatic update checks turned on</translation>
    </message>
    <message>
        <source>已关闭后台自动更新检测</source>
        <translation>Automatic update checks turned off</translation>
    </message>
    <message>
        <source>检测中...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>正在升级...</source>
        <translation>Upgrading...</translation>
    </message>
    <message>
        <source>一键升级至 v%1</source>
        <translation>Upgrade to v%1</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>无法写入开机启动项</source>
        <translation>Could not write the autostart entry</translation>
    </message>
    <message>
        <source>无法删除开机启动项：%1</source>
        <translation>Could not remove the autostart entry: %1</translation>
    </message>
    <message>
        <source>无法写入开机启动项：程序路径不完整</source>
        <translation>Could not write the autostart entry: the program path is incomplete</translation>
    </message>
    <message>
        <source>无法写入开机启动项：%1</source>
        <translation>Could not write the autostart entry: %1</translation>
    </message>
</context>
<context>
    <name>BridgeScreen</name>
    <message>
        <source>端口号需在 1024–65535 之间</source>
        <translation>The port must be between 1024 and 65535</translation>
    </message>
    <message>
        <source>代理端口已更新为 %1</source>
        <translation>Proxy port changed to %1</translation>
    </message>
    <message>
        <source>桥接与局域网共享</source>
        <translation>Bridge and LAN sharing</translation>
    </message>
    <message>
        <source>用一条高速专线中转另一条纯净出口，或把加密网络共享给同一 Wi-Fi 设备</source>
        <translation>Relay a clean exit line through a fast line, or share the encrypted network with devices on the same Wi-Fi</translation>
    </message>
    <message>
        <source>线路桥接（中转 → 出口）</source>
        <translation>Line bridge (relay → exit)</translation>
    </message>
    <message>
        <source>把美国住宅专线或企业 OpenVPN 证书挂在低延迟高速中转后方，兼顾速度与纯净出口。</source>
        <translation>Put a US residential line or a company OpenVPN profile behind a fast, low-latency relay: speed and a clean exit together.</translation>
    </message>
    <message>
        <source>已开启线路桥接</source>
        <translation>Line bridge turned on</translation>
    </message>
    <message>
        <source>已切换为单线直连模式</source>
        <translation>Switched to a single direct line</translation>
    </message>
    <message>
        <source>第一步：选择中转加速节点</source>
        <translation>Step 1: choose the relay line</translation>
    </message>
    <message>
        <source>%1（%2 · %3 ms）</source>
        <translation>%1 (%2 · %3 ms)</translation>
    </message>
    <message>
        <source>加密隧道二次桥接至</source>
        <translation>Bridged through the encrypted tunnel to</translation>
    </message>
    <message>
        <source>第二步：选择最终出口（住宅 IP 或 OpenVPN 内网）</source>
        <translation>Step 2: choose the exit (residential IP or OpenVPN intranet)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>保存并立即验证桥接</source>
        <translation>Save and test the bridge now</translation>
    </message>
    <message>
        <source>共享给同局域网其他设备</source>
        <translation>Share with other devices on the LAN</translation>
    </message>
    <message>
        <source>让同一 Wi-Fi 下的客厅电视、手机或游戏机直接复用当前加密链路。</source>
        <translation>Let the TV, phones or game consoles on the same Wi-Fi use the current encrypted connection.</translation>
    </message>
    <message>
        <source>允许局域网设备接入</source>
        <translation>Allow LAN devices</translation>
    </message>
    <message>
        <source>已开启局域网共享</source>
        <translation>LAN sharing turned on</translation>
    </message>
    <message>
        <source>已关闭局域网共享</source>
        <translation>LAN sharing turned off</translation>
    </message>
    <message>
        <source>监听地址 </source>
        <translation>Listening on </translation>
    </message>
    <message>
        <source>免安装客户端（旁路网关）</source>
        <translation>No client needed (gateway mode)</translation>
    </message>
    <message>
        <source>电视或主机把 HTTP/SOCKS 代理指向本机 IP 即可使用</source>
        <translation>Point the TV&apos;s or console&apos;s HTTP/SOCKS proxy at this computer&apos;s IP</translation>
    </message>
    <message>
        <source>已开启网关共享标记</source>
        <translation>Gateway sharing turned on</translation>
    </message>
    <message>
        <source>已关闭网关共享标记</source>
        <translation>Gateway sharing turned off</translation>
    </message>
    <message>
        <source>TUN 模式（整机流量经由隧道）</source>
        <translation>TUN mode (all traffic through the tunnel)</translation>
    </message>
    <message>
        <source>不读取系统代理的程序也走隧道；需要 CAP_NET_ADMIN 权限，连接中切换会重新连接</source>
        <translation>Programs that ignore the system proxy use the tunnel too; needs the CAP_NET_ADMIN capability, and switching while connected reconnects</translation>
    </message>
    <message>
        <source>已开启 TUN 模式</source>
        <translation>TUN mode turned on</translation>
    </message>
    <message>
        <source>已关闭 TUN 模式</source>
        <translation>TUN mode turned off</translation>
    </message>
    <message>
        <source>本地与局域网代理端口</source>
        <translation>Local and LAN proxy port</translation>
    </message>
    <message>
        <source>应用端口</source>
        <translation>Apply port</translation>
    </message>
</context>
<context>
    <name>ConnectHeroCompact</name>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>握手探活...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>一键连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>本机 + 局域网共享</source>
        <translation>This device + LAN sharing</translation>
    </message>
    <message>
        <source>本机系统隧道</source>
        <translation>System tunnel on this device</translation>
    </message>
    <message>
        <source>全局模式</source>
        <translation>Global mode</translation>
    </message>
    <message>
        <source>规则模式 (%1 组)</source>
        <translation>Rule mode (%1 groups)</translation>
    </message>
    <message>
        <source>中转</source>
        <translation>Relay</translation>
    </message>
    <message>
        <source>出口</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>暂无可用线路</source>
        <translation>No line available</translation>
    </message>
    <message>
        <source>下行</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>上行</source>
        <translation>Up</translation>
    </message>
</context>
<context>
    <name>ConnectHeroDesktop</name>
    <message>
        <source>实时下行</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>实时上行</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>正在握手...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>一键连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>起点 · 我的设备</source>
        <translation>Start · my device</translation>
    </message>
    <message>
        <source>本机 + 局域网共享</source>
        <translation>This device + LAN sharing</translation>
    </message>
    <message>
        <source>本机系统代理</source>
        <translation>System proxy on this device</translation>
    </message>
    <message>
        <source>全局模式 · 全流量代理</source>
        <translation>Global mode · all traffic proxied</translation>
    </message>
    <message>
        <source>规则模式 · %1 组精细分流</source>
        <translation>Rule mode · %1 routing groups</translation>
    </message>
    <message>
        <source>第一步 · 中转加速</source>
        <translation>Step 1 · relay</translation>
    </message>
    <message>
        <source>第二步 · 最终出口</source>
        <translation>Step 2 · exit</translation>
    </message>
    <message>
        <source>直连出口节点</source>
        <translation>Direct exit line</translation>
    </message>
    <message>
        <source>暂无可用线路</source>
        <translation>No line available</translation>
    </message>
    <message>
        <source>全局模式：所有国内外网页与应用流量均经加密出口转发（局域网除外）</source>
        <translation>Global mode: all web and app traffic, domestic and overseas, goes through the encrypted exit (except the LAN)</translation>
    </message>
    <message>
        <source>规则模式：国内网站与局域网直连满速，海外、流媒体与 AI 自动走加密出口</source>
        <translation>Rule mode: domestic sites and the LAN go direct at full speed; overseas, streaming and AI go through the encrypted exit</translation>
    </message>
    <message>
        <source>分流规则 →</source>
        <translation>Routing rules →</translation>
    </message>
    <message>
        <source>调整桥接 →</source>
        <translation>Bridge settings →</translation>
    </message>
</context>
<context>
    <name>ConnectLineTable</name>
    <message>
        <source>可用专线 (%1)</source>
        <translation>Available lines (%1)</translation>
    </message>
    <message>
        <source>全部与测速 →</source>
        <translation>All lines and latency →</translation>
    </message>
    <message>
        <source>当前出口</source>
        <translation>Current exit</translation>
    </message>
    <message>
        <source>中转加速</source>
        <translation>Relay</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>ConnectQuickRail</name>
    <message>
        <source>OpenVPN 证书</source>
        <translation>OpenVPN profiles</translation>
    </message>
    <message>
        <source>+ 导入 .ovpn</source>
        <translation>+ Import .ovpn</translation>
    </message>
    <message>
        <source>暂未导入企业 .ovpn 证书</source>
        <translation>No company .ovpn profile imported yet</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>共享给同 Wi-Fi 设备</source>
        <translation>Share with Wi-Fi devices</translation>
    </message>
    <message>
        <source>同 Wi-Fi 设备代理 </source>
        <translation>Proxy for Wi-Fi devices </translation>
    </message>
    <message>
        <source>本机系统代理 </source>
        <translation>System proxy </translation>
    </message>
    <message>
        <source>后台持续保活</source>
        <translation>Keep alive in the background</translation>
    </message>
    <message>
        <source>已暂停后台自动重连巡检</source>
        <translation>Background reconnect checks are paused</translation>
    </message>
    <message numerus="yes">
        <source>关窗驻留后台 · 已巡检 %n 次</source>
        <translation>
            <numerusform>Runs in the background when closed · checked %n time</numerusform>
            <numerusform>Runs in the background when closed · checked %n times</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>自愈 %n 次</source>
        <translation>
            <numerusform>recovered %n time</numerusform>
            <numerusform>recovered %n times</numerusform>
        </translation>
    </message>
    <message>
        <source>关闭窗口不退出，每 20 秒巡检断线自动重连</source>
        <translation>Keeps running when the window closes; checks every 20 seconds and reconnects a dropped connection</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>收起到状态栏</source>
        <translation>Hide to status bar</translation>
    </message>
    <message>
        <source>版本 </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>升级 v%1 →</source>
        <translation>Upgrade to v%1 →</translation>
    </message>
    <message>
        <source>检测中...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>检查自动更新</source>
        <translation>Check for updates</translation>
    </message>
</context>
<context>
    <name>ConnectScreen</name>
    <message>
        <source>已连接 · 桥接后台持续保活中</source>
        <translation>Connected · bridge kept alive in the background</translation>
    </message>
    <message>
        <source>已连接 · 后台持续保活中</source>
        <translation>Connected · kept alive in the background</translation>
    </message>
    <message>
        <source>已连接 · 双跳桥接加速中</source>
        <translation>Connected · two-hop bridge</translation>
    </message>
    <message>
        <source>已连接 · 专线保护中</source>
        <translation>Connected · protected by your line</translation>
    </message>
    <message>
        <source>正在握手探活...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>未连接 · 点击即可接管网络</source>
        <translation>Not connected · click to take over the network</translation>
    </message>
    <message>
        <source>已连接至 %1（%2ms）</source>
        <translation>Connected to %1 (%2 ms)</translation>
    </message>
    <message>
        <source>已连接至 %1</source>
        <translation>Connected to %1</translation>
    </message>
    <message>
        <source>已切换为全局模式（全流量走代理）</source>
        <translation>Switched to global mode (all traffic proxied)</translation>
    </message>
    <message>
        <source>已切换为规则模式（8 组精细分流）</source>
        <translation>Switched to rule mode (8 routing groups)</translation>
    </message>
    <message>
        <source>已开启局域网共享</source>
        <translation>LAN sharing turned on</translation>
    </message>
    <message>
        <source>已关闭局域网共享</source>
        <translation>LAN sharing turned off</translation>
    </message>
    <message>
        <source>已开启后台持续保活（关窗驻留 + 20 秒断线秒连）</source>
        <translation>Keep-alive turned on (stays running when closed, reconnects within 20 seconds)</translation>
    </message>
    <message>
        <source>已关闭后台自动巡检</source>
        <translation>Background checks turned off</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导入线路 / 证书</source>
        <translation>Import line / profile</translation>
    </message>
    <message>
        <source>诊断</source>
        <translation>Diagnose</translation>
    </message>
</context>
<context>
    <name>ConnectUpdateBanner</name>
    <message>
        <source>发现新版本 v%1</source>
        <translation>New version v%1 available</translation>
    </message>
    <message>
        <source>升级中...</source>
        <translation>Upgrading...</translation>
    </message>
    <message>
        <source>立即升级并重启</source>
        <translation>Upgrade and restart</translation>
    </message>
</context>
<context>
    <name>ConnectionsScreen</name>
    <message>
        <source>关闭连接失败</source>
        <translation>Could not close the connection</translation>
    </message>
    <message>
        <source>已关闭全部连接</source>
        <translation>All connections closed</translation>
    </message>
    <message>
        <source>连接列表</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>全部关闭</source>
        <translation>Close all</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>规则</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>出站</source>
        <translation>Outbound</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>时长</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>暂无连接</source>
        <translation>No open connections</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
</context>
<context>
    <name>DoctorDialog</name>
    <message>
        <source>通过</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>连接诊断</source>
        <translation>Connection diagnosis</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在诊断第 %1 步…</source>
        <translation>Running step %1…</translation>
    </message>
</context>
<context>
    <name>EditLineDialog</name>
    <message>
        <source>线路信息已保存</source>
        <translation>Line details saved</translation>
    </message>
    <message>
        <source>编辑线路信息</source>
        <translation>Edit line details</translation>
    </message>
    <message>
        <source>线路名称</source>
        <translation>Line name</translation>
    </message>
    <message>
        <source>简短用途备注</source>
        <translation>Short note</translation>
    </message>
    <message>
        <source>OpenVPN 用户名</source>
        <translation>OpenVPN user name</translation>
    </message>
    <message>
        <source>OpenVPN 密码（留空则保持不变）</source>
        <translation>OpenVPN password (leave empty to keep it)</translation>
    </message>
    <message>
        <source>协议：</source>
        <translation>Protocol: </translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address: </translation>
    </message>
    <message>
        <source>摘要：</source>
        <translation>Credential: </translation>
    </message>
    <message>
        <source>保存修改</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ImportLineDialog</name>
    <message>
        <source>东京公司内网.ovpn</source>
        <translation>Tokyo office.ovpn</translation>
    </message>
    <message>
        <source>线路已导入</source>
        <translation>Line imported</translation>
    </message>
    <message>
        <source>选择本地 OpenVPN 配置文件</source>
        <translation>Choose a local OpenVPN profile</translation>
    </message>
    <message>
        <source>导入线路或 OpenVPN 证书</source>
        <translation>Import a line or OpenVPN profile</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>导入 .ovpn 证书文件</source>
        <translation>Import an .ovpn profile</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>或直接粘贴线路链接 / 证书内容</source>
        <translation>Or paste a line link / profile text</translation>
    </message>
    <message>
        <source>填入示例证书</source>
        <translation>Fill in a sample profile</translation>
    </message>
    <message>
        <source>粘贴 anytls://、hysteria2://、tuic://、vless://、trojan:// 或 .ovpn 文本</source>
        <translation>Paste an anytls://, hysteria2://, tuic://, vless://, trojan:// link or .ovpn text</translation>
    </message>
    <message>
        <source>备注名称（选填）</source>
        <translation>Note (optional)</translation>
    </message>
    <message>
        <source>立即导入</source>
        <translation>Import now</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LinesLineRow</name>
    <message>
        <source>当前使用</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>诊断</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
</context>
<context>
    <name>LinesScreen</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>OpenVPN 证书</source>
        <translation>OpenVPN profiles</translation>
    </message>
    <message>
        <source>全部节点 TCP 测速已更新</source>
        <translation>TCP latency of all lines updated</translation>
    </message>
    <message>
        <source>已连接至 %1（%2ms）</source>
        <translation>Connected to %1 (%2 ms)</translation>
    </message>
    <message>
        <source>全部线路</source>
        <translation>All lines</translation>
    </message>
    <message>
        <source>搜索名称或地区...</source>
        <translation>Search name or region...</translation>
    </message>
    <message>
        <source>测速</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导入线路 / 证书</source>
        <translation>Import line / profile</translation>
    </message>
    <message>
        <source>暂未导入企业 OpenVPN (.ovpn) 证书，点击右上角即可导入</source>
        <translation>No company OpenVPN (.ovpn) profile imported yet; import one with the button at the top right</translation>
    </message>
    <message>
        <source>未找到匹配的线路</source>
        <translation>No matching lines</translation>
    </message>
</context>
<context>
    <name>LogScreen</name>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>已复制 %1 条日志</source>
        <translation>Copied %1 log entries</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>搜索日志</source>
        <translation>Search the log</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>暂无日志</source>
        <translation>No log entries</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>登录成功</source>
        <translation>Signed in</translation>
    </message>
    <message>
        <source>账号登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>登录后自动同步你的专属线路与剩余流量。</source>
        <translation>Signing in syncs your lines and remaining data.</translation>
    </message>
    <message>
        <source>邮箱账号</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>输入邮箱</source>
        <translation>Enter your e-mail</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>输入密码</source>
        <translation>Enter your password</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>高级：自定义服务器地址</source>
        <translation>Advanced: custom server address</translation>
    </message>
</context>
<context>
    <name>RulesAddDialog</name>
    <message>
        <source>域名后缀 (DOMAIN-SUFFIX)</source>
        <translation>Domain suffix (DOMAIN-SUFFIX)</translation>
    </message>
    <message>
        <source>域名关键字 (DOMAIN-KEYWORD)</source>
        <translation>Domain keyword (DOMAIN-KEYWORD)</translation>
    </message>
    <message>
        <source>完整域名 (DOMAIN)</source>
        <translation>Full domain (DOMAIN)</translation>
    </message>
    <message>
        <source>IP 网段 (IP-CIDR)</source>
        <translation>IP range (IP-CIDR)</translation>
    </message>
    <message>
        <source>目标端口 (PORT)</source>
        <translation>Destination port (PORT)</translation>
    </message>
    <message>
        <source>走代理 / 桥接出口</source>
        <translation>Proxy / bridge exit</translation>
    </message>
    <message>
        <source>走本地直连</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>直接拦截阻断</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>新增自定义分流规则</source>
        <translation>New custom routing rule</translation>
    </message>
    <message>
        <source>匹配类型</source>
        <translation>Match type</translation>
    </message>
    <message>
        <source>匹配内容（如 %1 或 10.20.0.0/16）</source>
        <translation>Match (e.g. %1 or 10.20.0.0/16)</translation>
    </message>
    <message>
        <source>流量去向</source>
        <translation>Traffic goes to</translation>
    </message>
    <message>
        <source>备注（选填）</source>
        <translation>Note (optional)</translation>
    </message>
    <message>
        <source>保存规则</source>
        <translation>Save rule</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RulesCustomRow</name>
    <message>
        <source>本地直连</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>直接拦截</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>走代理出口</source>
        <translation>Proxy exit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>RulesGroupRow</name>
    <message>
        <source>关键字:%1</source>
        <translation>keyword:%1</translation>
    </message>
    <message numerus="yes">
        <source> 条明细 </source>
        <translation>
            <numerusform> entry </numerusform>
            <numerusform> entries </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RulesScreen</name>
    <message>
        <source>国内网站与局域网直连满速，海外 / AI / 4K 流媒体走代理，追踪广告直接拦截</source>
        <translation>Domestic sites and the LAN go direct at full speed, overseas / AI / 4K streaming go through the proxy, tracking ads are blocked</translation>
    </message>
    <message>
        <source>除局域网私有地址保留互通外，本机全部流量 100% 走当前代理或桥接出口</source>
        <translation>All traffic of this device goes through the current proxy or bridge exit, except private LAN addresses</translation>
    </message>
    <message>
        <source>%1 · 命中 %2</source>
        <translation>%1 · matched %2</translation>
    </message>
    <message>
        <source>本地直连</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>直接拦截</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>走代理 / 桥接出口</source>
        <translation>Proxy / bridge exit</translation>
    </message>
    <message>
        <source>已切换为：规则模式</source>
        <translation>Switched to rule mode</translation>
    </message>
    <message>
        <source>已切换为：全局模式</source>
        <translation>Switched to global mode</translation>
    </message>
    <message>
        <source>兜底策略：走代理出口</source>
        <translation>Fallback: proxy exit</translation>
    </message>
    <message>
        <source>兜底策略：白名单本地直连</source>
        <translation>Fallback: direct (allow list)</translation>
    </message>
    <message>
        <source>直连</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>拦截</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>代理</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>%1 已设为：%2</source>
        <translation>%1 set to: %2</translation>
    </message>
    <message>
        <source>已删除规则 %1</source>
        <translation>Rule %1 deleted</translation>
    </message>
    <message>
        <source>自定义规则已添加</source>
        <translation>Custom rule added</translation>
    </message>
    <message>
        <source>分流规则</source>
        <translation>Routing rules</translation>
    </message>
    <message>
        <source>新增规则</source>
        <translation>New rule</translation>
    </message>
    <message>
        <source>输入网址或 IP 测去向，如 %1 / %2</source>
        <translation>Enter an address or IP to test its route, e.g. %1 / %2</translation>
    </message>
    <message>
        <source>测试去向</source>
        <translation>Test route</translation>
    </message>
    <message>
        <source>8 大精细场景规则组</source>
        <translation>8 routing rule groups</translation>
    </message>
    <message>
        <source>8 大精细场景规则组（切回规则模式即生效）</source>
        <translation>8 routing rule groups (in effect in rule mode)</translation>
    </message>
    <message>
        <source>未命中默认：</source>
        <translation>Unmatched traffic: </translation>
    </message>
    <message>
        <source>走代理出口 ▾</source>
        <translation>Proxy exit ▾</translation>
    </message>
    <message>
        <source>走本地直连 ▾</source>
        <translation>Direct ▾</translation>
    </message>
    <message>
        <source>自定义精确规则（</source>
        <extracomment>Heading before the number of custom rules (drawn in figures), continued by &quot; 条 · 最高优先级）&quot;.</extracomment>
        <translation>Custom rules (</translation>
    </message>
    <message numerus="yes">
        <source> 条 · 最高优先级）</source>
        <extracomment>Heading after the number of custom rules (drawn in figures).</extracomment>
        <translation>
            <numerusform> rule · highest priority)</numerusform>
            <numerusform> rules · highest priority)</numerusform>
        </translation>
    </message>
    <message>
        <source>+ 新增规则</source>
        <translation>+ New rule</translation>
    </message>
</context>
<context>
    <name>StartupSettingsCard</name>
    <message>
        <source>开机自动启动</source>
        <translation>Start with the system</translation>
    </message>
    <message>
        <source>登录系统后自动打开客户端</source>
        <translation>Open the client when you sign in</translation>
    </message>
    <message>
        <source>已开启开机自动启动</source>
        <translation>The client now starts with the system</translation>
    </message>
    <message>
        <source>已关闭开机自动启动</source>
        <translation>The client no longer starts with the system</translation>
    </message>
    <message>
        <source>启动后自动连接</source>
        <translation>Connect at start</translation>
    </message>
    <message>
        <source>客户端打开后立即连接当前线路</source>
        <translation>Connect through the current line as soon as the client opens</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow the system</translation>
    </message>
</context>
<context>
    <name>SubscriptionsPanel</name>
    <message>
        <source>订阅</source>
        <translation>Subscriptions</translation>
    </message>
    <message>
        <source>名称（选填）</source>
        <translation>Name (optional)</translation>
    </message>
    <message>
        <source>订阅地址（HTTPS）</source>
        <translation>Subscription URL (HTTPS)</translation>
    </message>
    <message>
        <source>添加订阅</source>
        <translation>Add subscription</translation>
    </message>
    <message numerus="yes">
        <source>%n 条线路</source>
        <translation>
            <numerusform>%n line</numerusform>
            <numerusform>%n lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>（%n 条已跳过）</source>
        <translation>
            <numerusform> (%n skipped)</numerusform>
            <numerusform> (%n skipped)</numerusform>
        </translation>
    </message>
    <message>
        <source>自动刷新：关</source>
        <translation>Auto refresh: off</translation>
    </message>
    <message numerus="yes">
        <source>每 %n 天</source>
        <translation>
            <numerusform>Every day</numerusform>
            <numerusform>Every %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>每 %n 小时</source>
        <translation>
            <numerusform>Every hour</numerusform>
            <numerusform>Every %n hours</numerusform>
        </translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>TarnRuleActionPill</name>
    <message>
        <source>代理</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>直连</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>拦截</source>
        <translation>Block</translation>
    </message>
</context>
<context>
    <name>TarnSegmentedMode</name>
    <message>
        <source>规则模式</source>
        <translation>Rule mode</translation>
    </message>
    <message>
        <source>全局模式</source>
        <translation>Global mode</translation>
    </message>
</context>
<context>
    <name>TarnSinglePeakChart</name>
    <message>
        <source> 最高</source>
        <translation> peak</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
</context>
<context>
    <name>TarnvaleApp</name>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>连接列表</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>线路</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>规则</source>
        <translation>Rules</translation>
    </message>
    <message>
        <source>桥接</source>
        <translation>Bridge</translation>
    </message>
    <message>
        <source>我的</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>最小化窗口</source>
        <translation>Minimize the window</translation>
    </message>
    <message>
        <source>收起到顶部状态栏（后台运行）</source>
        <translation>Hide to the status bar (keeps running)</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>剩余 </source>
        <translation>Left </translation>
    </message>
    <message>
        <source>%1/%2 台</source>
        <translation>%1/%2 devices</translation>
    </message>
</context>
<context>
    <name>TvShellScreen</name>
    <message>
        <source>已切换：规则模式</source>
        <translation>Switched to rule mode</translation>
    </message>
    <message>
        <source>已切换：全局模式</source>
        <translation>Switched to global mode</translation>
    </message>
    <message>
        <source>已开启两步桥接加速</source>
        <translation>Two-hop bridge turned on</translation>
    </message>
    <message>
        <source>已改为单线直连</source>
        <translation>Switched to a single direct line</translation>
    </message>
    <message>
        <source>已生成最新 6 位手机配对码</source>
        <translation>New 6-digit pairing code created</translation>
    </message>
    <message>
        <source>电视已切换至 %1</source>
        <translation>TV switched to %1</translation>
    </message>
    <message>
        <source>%1 已切换策略</source>
        <translation>%1: action changed</translation>
    </message>
    <message>
        <source>方向键移焦 · OK 确认</source>
        <translation>Arrows move · OK selects</translation>
    </message>
    <message>
        <source>剩余 </source>
        <translation>Left </translation>
    </message>
    <message>
        <source>返回桌面/触屏版</source>
        <translation>Back to desktop / touch</translation>
    </message>
    <message>
        <source>已连接 · 后台持续保活中（OK 断开）</source>
        <translation>Connected · kept alive in the background (OK disconnects)</translation>
    </message>
    <message>
        <source>正在握手探活...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>未连接 · 按 OK 键立即开启</source>
        <translation>Not connected · press OK to connect</translation>
    </message>
    <message>
        <source>桥接：%1 → %2</source>
        <translation>Bridge: %1 → %2</translation>
    </message>
    <message>
        <source>直连：%1</source>
        <translation>Direct: %1</translation>
    </message>
    <message>
        <source>下行 %1</source>
        <translation>Down %1</translation>
    </message>
    <message>
        <source>上行 %1</source>
        <translation>Up %1</translation>
    </message>
    <message>
        <source>分流模式：规则模式</source>
        <translation>Routing: rule mode</translation>
    </message>
    <message>
        <source>分流模式：全局模式</source>
        <translation>Routing: global mode</translation>
    </message>
    <message>
        <source>按 OK 切换</source>
        <translation>Press OK to switch</translation>
    </message>
    <message>
        <source>海外 4K 与 AI 走专线，国内影视直连并拦截广告</source>
        <translation>Overseas 4K and AI go through your line; domestic video goes direct, with ads blocked</translation>
    </message>
    <message>
        <source>全机流量走海外出口，保留家庭局域网投屏互通</source>
        <translation>All traffic goes through the overseas exit; home LAN casting keeps working</translation>
    </message>
    <message>
        <source>两步中转桥接：已开启</source>
        <translation>Two-hop bridge: on</translation>
    </message>
    <message>
        <source>两步中转桥接：已关闭</source>
        <translation>Two-hop bridge: off</translation>
    </message>
    <message>
        <source>OK 开关</source>
        <translation>OK toggles</translation>
    </message>
    <message>
        <source>经 %1 加速至 %2</source>
        <translation>Through %1 to %2</translation>
    </message>
    <message>
        <source>手机免打字配对同步</source>
        <translation>Pair with your phone, no typing</translation>
    </message>
    <message>
        <source>手机打开 /pair 输入右侧 6 位码</source>
        <translation>On your phone, open /pair and enter the 6-digit code on the right</translation>
    </message>
    <message>
        <source>按 OK 生成 6 位码，手机打开 /pair 同步</source>
        <translation>Press OK for a 6-digit code, then open /pair on your phone</translation>
    </message>
    <message>
        <source>发现新版本 v%1</source>
        <translation>New version v%1 available</translation>
    </message>
    <message>
        <source>版本自动更新 · v1.4.0</source>
        <translation>Automatic updates · v1.4.0</translation>
    </message>
    <message>
        <source>按 OK 升级</source>
        <translation>Press OK to upgrade</translation>
    </message>
    <message>
        <source>按 OK 检测</source>
        <translation>Press OK to check</translation>
    </message>
    <message>
        <source>SHA-256 校验包已就绪，按 OK 自动下载安装</source>
        <translation>SHA-256 checked package ready; press OK to download and install</translation>
    </message>
    <message>
        <source>后台自动检测新版 TV 安装包并一键升级</source>
        <translation>Checks for new TV packages in the background and upgrades in one step</translation>
    </message>
    <message>
        <source>专线节点 (%1)</source>
        <translation>Lines (%1)</translation>
    </message>
    <message>
        <source>精细分流规则 (%1 组)</source>
        <translation>Routing rules (%1 groups)</translation>
    </message>
    <message>
        <source>当前出口</source>
        <translation>Current exit</translation>
    </message>
    <message>
        <source>维护中</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>建议桥接</source>
        <translation>Bridge advised</translation>
    </message>
    <message>
        <source>按 OK 连接</source>
        <translation>Press OK to connect</translation>
    </message>
    <message>
        <source>本地直连</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>拦截广告</source>
        <translation>Block ads</translation>
    </message>
    <message>
        <source>走代理专线</source>
        <translation>Proxy line</translation>
    </message>
    <message numerus="yes">
        <source>%1（%n 条规则）</source>
        <translation>
            <numerusform>%1 (%n rule)</numerusform>
            <numerusform>%1 (%n rules)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 · 按 OK 切换</source>
        <translation>%1 · press OK to switch</translation>
    </message>
</context>
</TS>
