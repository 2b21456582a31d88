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
    <name>CliDoctor</name>
    <message>
        <source>通过</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>skip</translation>
    </message>
    <message>
        <source>建议：%1</source>
        <translation>Advice: %1</translation>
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
    <name>Doctor</name>
    <message>
        <source>本机环境</source>
        <translation>This computer</translation>
    </message>
    <message>
        <source>本地代理端口由系统分配</source>
        <translation>The local proxy port is assigned by the system</translation>
    </message>
    <message>
        <source>本地代理端口 %1 空闲</source>
        <translation>Local proxy port %1 is free</translation>
    </message>
    <message>
        <source>本地代理端口 %1 已被占用，连接时将改用空闲端口</source>
        <translation>Local proxy port %1 is in use; a free port will be used when connecting</translation>
    </message>
    <message>
        <source>此桌面没有可设置的系统代理，需要在应用中手动填写代理地址</source>
        <translation>This desktop has no system proxy to set; enter the proxy address in each app by hand</translation>
    </message>
    <message>
        <source>系统代理由 %1 设置</source>
        <translation>The system proxy is set through %1</translation>
    </message>
    <message>
        <source>未找到 sing-box 核心</source>
        <translation>The sing-box core was not found</translation>
    </message>
    <message>
        <source>sing-box 核心无法运行</source>
        <translation>The sing-box core cannot run</translation>
    </message>
    <message>
        <source>未找到可用的隧道核心：请重新安装完整客户端安装包</source>
        <translation>No working tunnel core found: reinstall the full client package</translation>
    </message>
    <message>
        <source>线路配置</source>
        <translation>Line settings</translation>
    </message>
    <message>
        <source>链接无法识别：请从服务商处重新复制完整的线路链接</source>
        <translation>The link is not recognized: copy the full line link from your provider again</translation>
    </message>
    <message>
        <source>协议 %1 · 地址 %2:%3 · 凭据%4</source>
        <translation>Protocol %1 · address %2:%3 · credentials %4</translation>
    </message>
    <message>
        <source>缺失</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>已填写</source>
        <translation>present</translation>
    </message>
    <message>
        <source>缺少 OpenVPN 配置内容</source>
        <translation>The OpenVPN configuration is missing</translation>
    </message>
    <message>
        <source>缺少节点凭据</source>
        <translation>The server credentials are missing</translation>
    </message>
    <message>
        <source>服务器地址或端口无效</source>
        <translation>The server address or port is invalid</translation>
    </message>
    <message>
        <source>线路配置不完整：请同步后台或重新导入线路</source>
        <translation>The line is incomplete: sync with the backend or import the line again</translation>
    </message>
    <message>
        <source>域名解析</source>
        <translation>Name lookup</translation>
    </message>
    <message>
        <source>%1 是 IP 地址，无需解析</source>
        <translation>%1 is an IP address; no lookup needed</translation>
    </message>
    <message>
        <source>系统解析器</source>
        <translation>The system resolver</translation>
    </message>
    <message>
        <source>系统解析器（%1）</source>
        <translation>The system resolver (%1)</translation>
    </message>
    <message>
        <source>%1 解析 %2 失败：%3</source>
        <translation>%1 could not resolve %2: %3</translation>
    </message>
    <message>
        <source>域名无法解析：检查线路地址是否正确，或本机 DNS 是否可用</source>
        <translation>The name cannot be resolved: check the line&apos;s address, or whether DNS works on this computer</translation>
    </message>
    <message>
        <source>端口连通</source>
        <translation>Port reachability</translation>
    </message>
    <message>
        <source>混淆的 QUIC 线路不回应探测包，由第 4、5 步判断</source>
        <translation>Obfuscated QUIC lines do not answer probes; steps 4 and 5 decide</translation>
    </message>
    <message>
        <source>OpenVPN 的 UDP 端口不回应探测包</source>
        <translation>OpenVPN&apos;s UDP port does not answer probes</translation>
    </message>
    <message>
        <source>%1 回应了 QUIC 版本协商（%2 ms）</source>
        <translation>%1 answered QUIC version negotiation (%2 ms)</translation>
    </message>
    <message>
        <source>%1 连接成功（%2 ms）</source>
        <translation>Connected to %1 (%2 ms)</translation>
    </message>
    <message>
        <source>%1 拒绝连接：%2</source>
        <translation>%1 refused the connection: %2</translation>
    </message>
    <message>
        <source>端口不可达：检查服务器是否在线或防火墙</source>
        <translation>The port is unreachable: check that the server is online, or the firewall</translation>
    </message>
    <message>
        <source>%1 在 %2 ms 内无应答</source>
        <translation>%1 did not answer within %2 ms</translation>
    </message>
    <message>
        <source>端口无响应：检查服务器是否在线，或网络是否放行 UDP</source>
        <translation>The port does not answer: check that the server is online, or that the network lets UDP through</translation>
    </message>
    <message>
        <source>端口无响应：检查服务器是否在线或防火墙</source>
        <translation>The port does not answer: check that the server is online, or the firewall</translation>
    </message>
    <message>
        <source>端口不可达：检查本机网络与服务器地址</source>
        <translation>The port is unreachable: check this computer&apos;s network and the server address</translation>
    </message>
    <message>
        <source>TLS 握手</source>
        <translation>TLS handshake</translation>
    </message>
    <message>
        <source>协议认证</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>代理探测</source>
        <translation>Proxy probe</translation>
    </message>
    <message>
        <source>OpenVPN 线路由 OpenVPN 进程完成此步，诊断不单独检查</source>
        <translation>For OpenVPN lines the OpenVPN process does this step; the doctor does not check it separately</translation>
    </message>
    <message>
        <source>REALITY 握手只有核心能完成，结果见第 5 步 · SNI %1</source>
        <translation>Only the core can complete a REALITY handshake; see step 5 · SNI %1</translation>
    </message>
    <message>
        <source>QUIC 内的 TLS 由核心完成 · SNI %1</source>
        <translation>TLS inside QUIC is done by the core · SNI %1</translation>
    </message>
    <message>
        <source> · 证书指纹无法在 QUIC 线路上单独核对</source>
        <translation> · the certificate fingerprint cannot be checked separately on a QUIC line</translation>
    </message>
    <message>
        <source> · 核心：%1</source>
        <translation> · core: %1</translation>
    </message>
    <message>
        <source>QUIC 握手无应答：检查服务器是否在线，或网络是否放行 UDP</source>
        <translation>No answer to the QUIC handshake: check that the server is online, or that the network lets UDP through</translation>
    </message>
    <message>
        <source>TLS 握手失败：检查 SNI、ALPN 与证书设置</source>
        <translation>The TLS handshake failed: check the SNI, ALPN and certificate settings</translation>
    </message>
    <message>
        <source> · 证书 %1 · 签发者 %2 · 到期 %3 · SHA-256 %4</source>
        <translation> · certificate %1 · issuer %2 · expires %3 · SHA-256 %4</translation>
    </message>
    <message>
        <source>TLS 握手失败：检查服务器端口是否为 TLS 服务、SNI 是否正确</source>
        <translation>The TLS handshake failed: check that the server port serves TLS and that the SNI is right</translation>
    </message>
    <message>
        <source> · 与线路固定的指纹 %1 不符</source>
        <translation> · does not match the line&apos;s pinned fingerprint %1</translation>
    </message>
    <message>
        <source>证书指纹不匹配：服务器证书已更换或连接被劫持，请向服务商核实后重新导入线路</source>
        <translation>The certificate fingerprint does not match: the server&apos;s certificate changed or the connection is intercepted; check with your provider, then import the line again</translation>
    </message>
    <message>
        <source> · 证书不受信任：%1</source>
        <translation> · certificate not trusted: %1</translation>
    </message>
    <message>
        <source>证书不受信任：检查 SNI 是否正确，或确认服务器证书是否有效</source>
        <translation>The certificate is not trusted: check the SNI, or whether the server&apos;s certificate is valid</translation>
    </message>
    <message>
        <source> · 指纹与线路固定值一致</source>
        <translation> · fingerprint matches the line&apos;s pinned value</translation>
    </message>
    <message>
        <source> · 线路允许不受信任的证书</source>
        <translation> · the line allows untrusted certificates</translation>
    </message>
    <message>
        <source>服务器接受了凭据，代理请求已转发</source>
        <translation>The server accepted the credentials and forwarded the proxy request</translation>
    </message>
    <message>
        <source>服务器拒绝了凭据%1</source>
        <translation>The server rejected the credentials%1</translation>
    </message>
    <message>
        <source>认证被拒绝：检查密码或 UUID 是否正确、账号是否到期，可同步后台或重新导入线路</source>
        <translation>Authentication refused: check the password or UUID and whether the account has expired; sync with the backend or import the line again</translation>
    </message>
    <message>
        <source>握手完成后服务器立即关闭了会话，未转发请求%1</source>
        <translation>The server closed the session right after the handshake without forwarding the request%1</translation>
    </message>
    <message>
        <source>服务器不接受本次会话：多半是密码或 UUID 错误或账号到期，请同步后台或重新导入线路</source>
        <translation>The server did not accept the session: most likely a wrong password or UUID, or an expired account; sync with the backend or import the line again</translation>
    </message>
    <message>
        <source>服务器在 %1 ms 内没有回应代理请求</source>
        <translation>The server did not answer the proxy request within %1 ms</translation>
    </message>
    <message>
        <source>服务器无应答：服务可能停止或过载，请稍后重试或切换线路</source>
        <translation>The server does not answer: the service may be down or overloaded; try again later or switch lines</translation>
    </message>
    <message>
        <source>核心的 TLS 握手失败%1</source>
        <translation>The core&apos;s TLS handshake failed%1</translation>
    </message>
    <message>
        <source>核心不接受服务器证书：检查 SNI 与证书是否有效，自签证书需在线路中允许</source>
        <translation>The core does not accept the server&apos;s certificate: check the SNI and the certificate; a self-signed certificate must be allowed in the line</translation>
    </message>
    <message>
        <source>隧道核心无法运行：请重新安装完整客户端安装包</source>
        <translation>The tunnel core cannot run: reinstall the full client package</translation>
    </message>
    <message>
        <source>连接在认证阶段失败：请切换其他线路或联系服务商</source>
        <translation>The connection failed during authentication: switch to another line or contact your provider</translation>
    </message>
    <message>
        <source>%1 经线路返回 HTTP %2，首字节 %3 ms</source>
        <translation>%1 returned HTTP %2 through the line, first byte in %3 ms</translation>
    </message>
    <message>
        <source>%1 经线路返回 HTTP %2</source>
        <translation>%1 returned HTTP %2 through the line</translation>
    </message>
    <message>
        <source>探测地址未返回成功：线路出口可能限制访问，请切换其他线路</source>
        <translation>The probe address did not return success: the line&apos;s exit may restrict access; switch to another line</translation>
    </message>
    <message>
        <source>解析超时</source>
        <translation>lookup timed out</translation>
    </message>
    <message>
        <source>没有地址</source>
        <translation>no address</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>connection timed out</translation>
    </message>
    <message>
        <source>端口不可达（ICMP）</source>
        <translation>port unreachable (ICMP)</translation>
    </message>
    <message>
        <source>UDP 无应答</source>
        <translation>no UDP answer</translation>
    </message>
    <message>
        <source>本机缺少 TLS 支持</source>
        <translation>TLS support is missing on this computer</translation>
    </message>
    <message>
        <source>握手超时</source>
        <translation>handshake timed out</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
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
    <name>HostWindow</name>
    <message>
        <source>显示主界面</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>最小化到任务栏</source>
        <translation>Minimize to taskbar</translation>
    </message>
    <message>
        <source>收起到状态栏（隐藏窗口）</source>
        <translation>Hide to the status bar (hide the window)</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>一键连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>检查自动更新...</source>
        <translation>Check for updates...</translation>
    </message>
    <message>
        <source>断开并退出 Tarnvale</source>
        <translation>Disconnect and quit Tarnvale</translation>
    </message>
    <message>
        <source>Tarnvale v1.4.0 · 状态栏常驻已就绪</source>
        <translation>Tarnvale v1.4.0 · running in the status bar</translation>
    </message>
    <message>
        <source>正在断开连接并恢复系统网络，完成后关闭窗口...</source>
        <translation>Disconnecting and restoring the system network; the window closes when done...</translation>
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
    <name>LatencyTester</name>
    <message>
        <source>核心进程未能绑定本地端口</source>
        <translation>The core process could not bind its local port</translation>
    </message>
    <message>
        <source>核心启动失败：%1</source>
        <translation>The core failed to start: %1</translation>
    </message>
    <message>
        <source>远端响应超时</source>
        <translation>The remote end timed out</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>Connection refused</translation>
    </message>
    <message>
        <source>TLS 握手失败</source>
        <translation>TLS handshake failed</translation>
    </message>
    <message>
        <source>认证被拒绝</source>
        <translation>Authentication refused</translation>
    </message>
    <message>
        <source>服务器关闭了连接（凭据可能有误）</source>
        <translation>The server closed the connection (the credentials may be wrong)</translation>
    </message>
    <message>
        <source>域名无法解析</source>
        <translation>The name cannot be resolved</translation>
    </message>
    <message>
        <source>HTTP 错误</source>
        <translation>HTTP error</translation>
    </message>
    <message>
        <source>线路无法测速</source>
        <translation>This line cannot be measured</translation>
    </message>
    <message>
        <source>核心启动失败：</source>
        <translation>The core failed to start</translation>
    </message>
    <message>
        <source>缺少节点凭据</source>
        <translation>The server credentials are missing</translation>
    </message>
    <message>
        <source>线路地址无效</source>
        <translation>The line&apos;s address is invalid</translation>
    </message>
    <message>
        <source>未找到内置 sing-box 隧道核心，请重新安装完整客户端安装包</source>
        <translation>The built-in sing-box tunnel core was not found; reinstall the full client package</translation>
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
    <name>OpenVpn</name>
    <message>
        <source>OpenVPN 证书含有客户端不允许的指令：%1</source>
        <translation>The OpenVPN profile contains a directive the client does not allow: %1</translation>
    </message>
    <message>
        <source>暂不支持 TAP 模式（dev tap）的 OpenVPN 证书</source>
        <translation>OpenVPN profiles in TAP mode (dev tap) are not supported yet</translation>
    </message>
    <message>
        <source>该 OpenVPN 线路需要用户名和密码，请先填写后再连接</source>
        <translation>This OpenVPN line needs a user name and password; enter them before connecting</translation>
    </message>
    <message>
        <source>OpenVPN 无法启动：%1</source>
        <translation>OpenVPN could not start: %1</translation>
    </message>
    <message>
        <source>OpenVPN 服务器未分配隧道地址</source>
        <translation>The OpenVPN server assigned no tunnel address</translation>
    </message>
    <message>
        <source>OpenVPN 用户名或密码被服务器拒绝</source>
        <translation>The OpenVPN server rejected the user name or password</translation>
    </message>
    <message>
        <source>OpenVPN 服务器在证书握手后没有应答，可能未接受本机证书</source>
        <translation>The OpenVPN server did not answer after the certificate handshake; it may not accept this computer&apos;s certificate</translation>
    </message>
    <message>
        <source>OpenVPN 未能在 %1 秒内建立隧道：%2</source>
        <translation>OpenVPN did not set up the tunnel within %1 seconds: %2</translation>
    </message>
    <message>
        <source>OpenVPN 连接失败：%1</source>
        <translation>OpenVPN connection failed: %1</translation>
    </message>
    <message>
        <source>OpenVPN 隧道设备设置失败：%1</source>
        <translation>Setting up the OpenVPN tunnel device failed: %1</translation>
    </message>
    <message>
        <source>未找到 OpenVPN 程序，请先安装 OpenVPN</source>
        <translation>OpenVPN was not found; install OpenVPN first</translation>
    </message>
</context>
<context>
    <name>ProtocolEngine</name>
    <message>
        <source>暂无可用线路</source>
        <translation>No line available</translation>
    </message>
    <message>
        <source>OpenVPN 线路不能作为中转出口，请把它设为入口或单独使用</source>
        <translation>An OpenVPN line cannot be a relay exit; use it as the entry or on its own</translation>
    </message>
</context>
<context>
    <name>RuleCheck</name>
    <message>
        <source>请输入域名、关键字、IP 网段或端口</source>
        <translation>Enter a domain, keyword, IP range or port</translation>
    </message>
    <message>
        <source>只填写域名本身，不带 http:// 等前缀和路径</source>
        <translation>Enter only the domain name, without http:// or a path</translation>
    </message>
    <message>
        <source>域名中不能有空格</source>
        <translation>A domain cannot contain spaces</translation>
    </message>
    <message>
        <source>域名格式不正确：只能由字母、数字、连字符和点组成，如 example.com</source>
        <translation>Invalid domain: use only letters, digits, hyphens and dots, like example.com</translation>
    </message>
    <message>
        <source>关键字中不能有空格</source>
        <translation>A keyword cannot contain spaces</translation>
    </message>
    <message>
        <source>IP 网段格式不正确，应类似 10.20.0.0/16 或 192.168.1.5</source>
        <translation>Invalid IP range: it should look like 10.20.0.0/16 or 192.168.1.5</translation>
    </message>
    <message>
        <source>端口应为 1 到 65535 之间的整数</source>
        <translation>The port must be a whole number from 1 to 65535</translation>
    </message>
    <message>
        <source>不支持的匹配类型：%1</source>
        <translation>Unsupported match type: %1</translation>
    </message>
    <message>
        <source>请输入域名或 IP</source>
        <translation>Enter a domain or IP</translation>
    </message>
    <message>
        <source>局域网私有地址保护</source>
        <translation>Private LAN addresses are kept direct</translation>
    </message>
    <message>
        <source>全局模式 · 所有流量走代理出口</source>
        <translation>Global mode · all traffic goes through the proxy</translation>
    </message>
    <message>
        <source>自定义规则 %1: %2</source>
        <translation>Custom rule %1: %2</translation>
    </message>
    <message>
        <source>局域网内网地址直连</source>
        <translation>LAN addresses connect directly</translation>
    </message>
    <message>
        <source>%1（关键字 %2）</source>
        <translation>%1 (keyword %2)</translation>
    </message>
    <message>
        <source>白名单兜底（未命中代理，走直连）</source>
        <translation>Allow-list fallback (no proxy rule matched, so direct)</translation>
    </message>
    <message>
        <source>默认兜底规则（海外未知域名走代理）</source>
        <translation>Default fallback (unknown overseas domains use the proxy)</translation>
    </message>
    <message>
        <source>%1（.%2）</source>
        <translation>%1 (.%2)</translation>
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
    <name>ShareLinks</name>
    <message>
        <source>.ovpn 证书缺少 remote &lt;服务器&gt; &lt;端口&gt; 配置</source>
        <translation>The .ovpn profile has no remote &lt;server&gt; &lt;port&gt; line</translation>
    </message>
    <message>
        <source>无法识别链接格式，请检查协议头与服务器地址</source>
        <translation>Unrecognized link format; check the scheme and the server address</translation>
    </message>
    <message>
        <source>端口无效: %1（应为 1–65535）</source>
        <translation>Invalid port: %1 (must be 1–65535)</translation>
    </message>
    <message>
        <source>端口无效: %1</source>
        <translation>Invalid port: %1</translation>
    </message>
    <message>
        <source>暂不支持协议: %1</source>
        <translation>Protocol not supported yet: %1</translation>
    </message>
    <message>
        <source>请输入线路链接或选择 .ovpn 证书文件</source>
        <translation>Enter a line link or choose an .ovpn profile</translation>
    </message>
    <message>
        <source>暂不支持 TLS 指纹: %1</source>
        <translation>TLS fingerprint not supported yet: %1</translation>
    </message>
    <message>
        <source>链接缺少密码</source>
        <translation>The link has no password</translation>
    </message>
    <message>
        <source>暂不支持安全类型: %1</source>
        <translation>Security type not supported yet: %1</translation>
    </message>
    <message>
        <source>REALITY 链接缺少公钥 (pbk)</source>
        <translation>The REALITY link has no public key (pbk)</translation>
    </message>
    <message>
        <source>REALITY 公钥 (pbk) 格式无效</source>
        <translation>The REALITY public key (pbk) is malformed</translation>
    </message>
    <message>
        <source>REALITY short id (sid) 格式无效</source>
        <translation>The REALITY short id (sid) is malformed</translation>
    </message>
    <message>
        <source>暂不支持 REALITY 参数 spx: %1</source>
        <translation>REALITY parameter spx not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持传输方式: %1</source>
        <translation>Transport not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持伪装类型: %1</source>
        <translation>Header type not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持 gRPC 模式: %1</source>
        <translation>gRPC mode not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持 QUIC 加密: %1</source>
        <translation>QUIC encryption not supported yet: %1</translation>
    </message>
    <message>
        <source>QUIC 传输需要 TLS</source>
        <translation>QUIC transport needs TLS</translation>
    </message>
    <message>
        <source>暂不支持流控: %1</source>
        <translation>Flow not supported yet: %1</translation>
    </message>
    <message>
        <source>流控 xtls-rprx-vision 需要 TLS 或 REALITY</source>
        <translation>Flow xtls-rprx-vision needs TLS or REALITY</translation>
    </message>
    <message>
        <source>流控 xtls-rprx-vision 只能用于 TCP 传输</source>
        <translation>Flow xtls-rprx-vision works only over TCP</translation>
    </message>
    <message>
        <source>暂不支持加密方式: %1</source>
        <translation>Encryption not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持 UDP 封装: %1</source>
        <translation>UDP packet encoding not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持混淆: %1</source>
        <translation>Obfuscation not supported yet: %1</translation>
    </message>
    <message>
        <source>混淆 salamander 缺少密码 (obfs-password)</source>
        <translation>Obfuscation salamander has no password (obfs-password)</translation>
    </message>
    <message>
        <source>暂不支持 TUIC v4 令牌链接，请使用 UUID:密码 形式的 v5 链接</source>
        <translation>TUIC v4 token links are not supported yet; use a v5 link in the form UUID:password</translation>
    </message>
    <message>
        <source>UUID 格式无效</source>
        <translation>The UUID is malformed</translation>
    </message>
    <message>
        <source>暂不支持拥塞控制: %1</source>
        <translation>Congestion control not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持 UDP 转发模式: %1</source>
        <translation>UDP relay mode not supported yet: %1</translation>
    </message>
    <message>
        <source>链接参数重复: %1</source>
        <translation>Parameter given twice in the link: %1</translation>
    </message>
    <message>
        <source>暂不支持证书指纹固定 (pinSHA256)：内核只能固定公钥</source>
        <translation>Certificate fingerprint pinning (pinSHA256) is not supported yet: the core can only pin public keys</translation>
    </message>
    <message>
        <source>暂不支持证书指纹固定 (pcs)：内核只能固定公钥</source>
        <translation>Certificate fingerprint pinning (pcs) is not supported yet: the core can only pin public keys</translation>
    </message>
    <message>
        <source>暂不支持证书校验名称 (vcn)</source>
        <translation>A certificate verification name (vcn) is not supported yet</translation>
    </message>
    <message>
        <source>暂不支持 ECH (ech)</source>
        <translation>ECH (ech) is not supported yet</translation>
    </message>
    <message>
        <source>链接缺少 UUID</source>
        <translation>The link has no UUID</translation>
    </message>
    <message>
        <source>链接缺少 UUID 和密码</source>
        <translation>The link has no UUID and password</translation>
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
    <name>Subscriptions</name>
    <message>
        <source>暂不支持协议: %1</source>
        <translation>Protocol not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持参数: %1</source>
        <translation>Parameter not supported yet: %1</translation>
    </message>
    <message>
        <source>暂不支持无 TLS 的 %1</source>
        <translation>%1 without TLS is not supported yet</translation>
    </message>
    <message>
        <source>已用 %1 / %2</source>
        <translation>%1 of %2 used</translation>
    </message>
    <message>
        <source>已用 %1</source>
        <translation>%1 used</translation>
    </message>
    <message>
        <source>到期 %1</source>
        <translation>Expires %1</translation>
    </message>
    <message>
        <source>订阅内容不是有效的 JSON</source>
        <translation>The subscription is not valid JSON</translation>
    </message>
    <message>
        <source>订阅内容中没有线路</source>
        <translation>The subscription has no lines</translation>
    </message>
    <message>
        <source>无法识别的订阅条目</source>
        <translation>Unrecognized subscription entry</translation>
    </message>
    <message>
        <source>订阅获取超时</source>
        <translation>Fetching the subscription timed out</translation>
    </message>
    <message>
        <source>订阅地址的 TLS 握手失败</source>
        <translation>The TLS handshake with the subscription address failed</translation>
    </message>
    <message>
        <source>订阅获取失败：%1</source>
        <translation>Fetching the subscription failed: %1</translation>
    </message>
    <message>
        <source>订阅内容过大（超过 %1 MB）</source>
        <translation>The subscription is too large (over %1 MB)</translation>
    </message>
    <message>
        <source>订阅地址返回 HTTP %1</source>
        <translation>The subscription address returned HTTP %1</translation>
    </message>
    <message>
        <source>没有名为 %1 的订阅</source>
        <translation>There is no subscription named %1</translation>
    </message>
    <message>
        <source>订阅 %1 已被删除</source>
        <translation>The subscription %1 has been removed</translation>
    </message>
    <message>
        <source>订阅中的 %1 条线路均无法使用：%2</source>
        <translation>None of the %1 lines in the subscription can be used: %2</translation>
    </message>
    <message>
        <source>订阅已更新：新增 %1 条，保留 %2 条，移除 %3 条</source>
        <translation>Subscription updated: %1 added, %2 kept, %3 removed</translation>
    </message>
    <message>
        <source>，%1 条无法使用已跳过</source>
        <translation>, %1 unusable skipped</translation>
    </message>
    <message>
        <source>订阅地址无效</source>
        <translation>Invalid subscription address</translation>
    </message>
    <message>
        <source>订阅地址须使用 HTTPS（明文 HTTP 仅限本机地址）</source>
        <translation>The subscription address must use HTTPS (plain HTTP only for this computer&apos;s addresses)</translation>
    </message>
    <message>
        <source>暂不支持的订阅地址协议: %1</source>
        <translation>Subscription address scheme not supported yet: %1</translation>
    </message>
    <message>
        <source>已有名为 %1 的订阅</source>
        <translation>A subscription named %1 already exists</translation>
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
    <name>SystemProxy</name>
    <message>
        <source>此桌面没有可设置的系统代理</source>
        <translation>This desktop has no system proxy to set</translation>
    </message>
    <message>
        <source>无法运行 gsettings</source>
        <translation>Could not run gsettings</translation>
    </message>
    <message>
        <source>gsettings 没有及时结束</source>
        <translation>gsettings did not finish in time</translation>
    </message>
    <message>
        <source>gsettings 退出码 %1</source>
        <translation>gsettings exit code %1</translation>
    </message>
    <message>
        <source>gsettings 没有 %1</source>
        <translation>gsettings has no %1</translation>
    </message>
    <message>
        <source>没有会话总线，gsettings 无法保存 %1</source>
        <translation>No session bus, so gsettings cannot save %1</translation>
    </message>
    <message>
        <source>桌面没有保存 %1</source>
        <translation>The desktop did not save %1</translation>
    </message>
    <message>
        <source>无法运行 %1</source>
        <translation>Could not run %1</translation>
    </message>
    <message>
        <source>%1 没有及时结束</source>
        <translation>%1 did not finish in time</translation>
    </message>
    <message>
        <source>%1 退出码 %2</source>
        <translation>%1 exit code %2</translation>
    </message>
    <message>
        <source>reg 没有及时结束</source>
        <translation>reg did not finish in time</translation>
    </message>
    <message>
        <source>无法运行 reg</source>
        <translation>Could not run reg</translation>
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
    <name>TunMode</name>
    <message>
        <source>TUN 模式需要 CAP_NET_ADMIN 权限：请以管理员身份（sudo 或 pkexec）运行客户端，或为核心设置权限：sudo setcap cap_net_admin+ep %1</source>
        <translation>TUN mode needs the CAP_NET_ADMIN capability: run the client as an administrator (sudo or pkexec), or grant it to the core: sudo setcap cap_net_admin+ep %1</translation>
    </message>
    <message>
        <source>Windows 上的 TUN 模式尚未提供（需随安装包附带的 wintun 驱动）</source>
        <translation>TUN mode is not available on Windows yet (it needs the wintun driver shipped with the installer)</translation>
    </message>
    <message>
        <source>此系统暂不支持 TUN 模式</source>
        <translation>TUN mode is not supported on this system yet</translation>
    </message>
    <message>
        <source>路由规则未生效</source>
        <translation>The routing rules did not take effect</translation>
    </message>
</context>
<context>
    <name>TunnelSupervisor</name>
    <message>
        <source>当前为示例证书模板，请点击右上角「+ 导入线路 / 证书」导入您的真实 .ovpn 文件</source>
        <translation>This is a sample profile template; click “+ Import line / profile” at the top right to import your real .ovpn file</translation>
    </message>
    <message>
        <source>未找到内置 sing-box 隧道核心，请重新安装完整客户端安装包</source>
        <translation>The built-in sing-box tunnel core was not found; reinstall the full client package</translation>
    </message>
    <message>
        <source>进程被强制终止</source>
        <translation>the process was killed</translation>
    </message>
    <message>
        <source>退出码 %1</source>
        <translation>exit code %1</translation>
    </message>
    <message>
        <source>TUN 模式暂不支持 OpenVPN 线路，请关闭 TUN 模式或选择其他线路</source>
        <translation>TUN mode does not support OpenVPN lines yet; turn TUN mode off or choose another line</translation>
    </message>
    <message>
        <source>路由配置校验未通过：%1</source>
        <translation>The routing configuration failed its check: %1</translation>
    </message>
    <message>
        <source>系统代理 127.0.0.1:%1</source>
        <translation>System proxy 127.0.0.1:%1</translation>
    </message>
    <message>
        <source>系统代理设置未生效（%1）</source>
        <translation>The system proxy was not set (%1)</translation>
    </message>
    <message>
        <source>已连通 · 真实延迟 %1ms · %2</source>
        <translation>Connected · real latency %1 ms · %2</translation>
    </message>
    <message>
        <source>节点握手未通过（%1），请切换其他线路</source>
        <translation>The handshake with the server failed (%1); switch to another line</translation>
    </message>
    <message>
        <source>核心进程未能绑定本地端口</source>
        <translation>The core process could not bind its local port</translation>
    </message>
    <message>
        <source>核心启动失败：%1</source>
        <translation>The core failed to start: %1</translation>
    </message>
    <message>
        <source>本地代理端口无效</source>
        <translation>Invalid local proxy port</translation>
    </message>
    <message>
        <source>远端响应超时</source>
        <translation>The remote end timed out</translation>
    </message>
    <message>
        <source>连接被重置</source>
        <translation>Connection reset</translation>
    </message>
    <message>
        <source>TLS 握手失败</source>
        <translation>TLS handshake failed</translation>
    </message>
    <message>
        <source>系统代理未被设置</source>
        <translation>The system proxy was not set</translation>
    </message>
    <message>
        <source>隧道已停止</source>
        <translation>The tunnel has stopped</translation>
    </message>
</context>
<context>
    <name>TunnelWatch</name>
    <message>
        <source>Tarnvale 已切换线路</source>
        <translation>Tarnvale switched lines</translation>
    </message>
    <message>
        <source>原出口无响应，已自动切换至 %1</source>
        <translation>The exit stopped answering; switched to %1</translation>
    </message>
    <message>
        <source>Tarnvale 隧道已断开</source>
        <translation>Tarnvale tunnel disconnected</translation>
    </message>
    <message>
        <source>正在自动恢复连接...</source>
        <translation>Reconnecting automatically...</translation>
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
<context>
    <name>Updater</name>
    <message>
        <source>当前已是最新版本</source>
        <translation>You have the latest version</translation>
    </message>
    <message>
        <source>无法打开安装包：%1</source>
        <translation>Could not open the package: %1</translation>
    </message>
    <message>
        <source>解压器初始化失败</source>
        <translation>The decompressor could not start</translation>
    </message>
    <message>
        <source>读取安装包失败：%1</source>
        <translation>Reading the package failed: %1</translation>
    </message>
    <message>
        <source>安装包数据不完整</source>
        <translation>The package data is incomplete</translation>
    </message>
    <message>
        <source>安装包不是有效的 gzip 数据</source>
        <translation>The package is not valid gzip data</translation>
    </message>
    <message>
        <source>条目大小超出范围</source>
        <translation>An entry&apos;s size is out of range</translation>
    </message>
    <message>
        <source>条目头部损坏</source>
        <translation>An entry header is damaged</translation>
    </message>
    <message>
        <source>条目使用绝对路径：%1</source>
        <translation>An entry uses an absolute path: %1</translation>
    </message>
    <message>
        <source>条目路径越出目标目录：%1</source>
        <translation>An entry&apos;s path leaves the target folder: %1</translation>
    </message>
    <message>
        <source>条目头部校验失败</source>
        <translation>An entry header&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>条目数量过多</source>
        <translation>Too many entries</translation>
    </message>
    <message>
        <source>条目头部过长</source>
        <translation>An entry header is too long</translation>
    </message>
    <message>
        <source>安装包含有设备或管道条目：%1</source>
        <translation>The package contains a device or pipe entry: %1</translation>
    </message>
    <message>
        <source>安装包含有不支持的条目类型：%1</source>
        <translation>The package contains an unsupported entry type: %1</translation>
    </message>
    <message>
        <source>链接指向目标目录之外：%1</source>
        <translation>A link points outside the target folder: %1</translation>
    </message>
    <message>
        <source>条目扩展头部损坏</source>
        <translation>An entry&apos;s extended header is damaged</translation>
    </message>
    <message>
        <source>条目经由链接写入：%1</source>
        <translation>An entry would be written through a link: %1</translation>
    </message>
    <message>
        <source>条目路径冲突：%1</source>
        <translation>Conflicting entry path: %1</translation>
    </message>
    <message>
        <source>无法创建目录：%1</source>
        <translation>Could not create the folder: %1</translation>
    </message>
    <message>
        <source>无法替换条目：%1</source>
        <translation>Could not replace the entry: %1</translation>
    </message>
    <message>
        <source>条目名称为空</source>
        <translation>An entry has no name</translation>
    </message>
    <message>
        <source>安装包展开后过大</source>
        <translation>The package is too large once unpacked</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Could not write the file: %1</translation>
    </message>
    <message>
        <source>无法创建链接：%1</source>
        <translation>Could not create the link: %1</translation>
    </message>
    <message>
        <source>此平台不支持安装包中的链接：%1</source>
        <translation>Links in the package are not supported on this platform: %1</translation>
    </message>
    <message>
        <source>硬链接指向的文件不在安装包内：%1</source>
        <translation>A hard link points to a file not in the package: %1</translation>
    </message>
    <message>
        <source>解压目录不存在：%1</source>
        <translation>The unpack folder does not exist: %1</translation>
    </message>
    <message>
        <source>无法启动 %1</source>
        <translation>Could not start %1</translation>
    </message>
    <message>
        <source>无法清理解压目录：%1</source>
        <translation>Could not clear the unpack folder: %1</translation>
    </message>
    <message>
        <source>无法创建解压目录：%1</source>
        <translation>Could not create the unpack folder: %1</translation>
    </message>
    <message>
        <source>解压 Windows 更新包失败：%1</source>
        <translation>Unpacking the Windows update failed: %1</translation>
    </message>
    <message>
        <source>安装目录中缺少更新程序：%1</source>
        <translation>The updater is missing from the installation folder: %1</translation>
    </message>
    <message>
        <source>未配置更新签名公钥，无法安装更新</source>
        <translation>No update signing key is configured, so the update cannot be installed</translation>
    </message>
    <message>
        <source>网络请求超时</source>
        <translation>The network request timed out</translation>
    </message>
    <message>
        <source>TLS 握手失败</source>
        <translation>TLS handshake failed</translation>
    </message>
    <message>
        <source>连接已关闭</source>
        <translation>The connection was closed</translation>
    </message>
    <message>
        <source>网络连接失败</source>
        <translation>Network connection failed</translation>
    </message>
    <message>
        <source>无法替换旧的安装包：%1</source>
        <translation>Could not replace the old package: %1</translation>
    </message>
    <message>
        <source>无法写入安装包：%1</source>
        <translation>Could not write the package: %1</translation>
    </message>
    <message>
        <source>下载包体超出上限（%1 字节）</source>
        <translation>The download exceeds the limit (%1 bytes)</translation>
    </message>
    <message>
        <source>下载响应异常 (HTTP %1)</source>
        <translation>Unexpected download response (HTTP %1)</translation>
    </message>
    <message>
        <source>下载包体不完整（仅 %1 字节）</source>
        <translation>The download is incomplete (only %1 bytes)</translation>
    </message>
    <message>
        <source>SHA-256 完整性校验失败，已拦截损坏安装包</source>
        <translation>The SHA-256 integrity check failed; the damaged package was blocked</translation>
    </message>
    <message>
        <source>无法写入安装包签名：%1</source>
        <translation>Could not write the package signature: %1</translation>
    </message>
    <message>
        <source>未找到该平台的更新安装包地址</source>
        <translation>No update package address for this platform</translation>
    </message>
    <message>
        <source>无法创建更新目录：%1</source>
        <translation>Could not create the update folder: %1</translation>
    </message>
    <message>
        <source>更新包下载失败：%1</source>
        <translation>Downloading the update failed: %1</translation>
    </message>
    <message>
        <source>更新地址无效：%1</source>
        <translation>Invalid update address: %1</translation>
    </message>
    <message>
        <source>更新地址必须使用 HTTPS：%1</source>
        <translation>The update address must use HTTPS: %1</translation>
    </message>
    <message>
        <source>安装目录不存在：%1</source>
        <translation>The installation folder does not exist: %1</translation>
    </message>
    <message>
        <source>当前用户无权替换安装目录（需要对 %1 的写入权限），未做任何改动</source>
        <translation>This user may not replace the installation folder (write access to %1 is needed); nothing was changed</translation>
    </message>
    <message>
        <source>另一个更新正在进行，请稍后再试</source>
        <translation>Another update is in progress; try again later</translation>
    </message>
    <message>
        <source>无法打开更新锁文件：%1</source>
        <translation>Could not open the update lock file: %1</translation>
    </message>
    <message>
        <source>更新签名公钥格式无效，无法安装更新</source>
        <translation>The update signing key is malformed, so the update cannot be installed</translation>
    </message>
    <message>
        <source>更新包缺少签名，已拦截未签名的安装包</source>
        <translation>The update has no signature; the unsigned package was blocked</translation>
    </message>
    <message>
        <source>更新包签名无效，已拦截安装包</source>
        <translation>The update&apos;s signature is invalid; the package was blocked</translation>
    </message>
    <message>
        <source>无法读取安装包：%1</source>
        <translation>Could not read the package: %1</translation>
    </message>
    <message>
        <source>无法结束从安装目录启动的客户端（进程 %1）</source>
        <translation>Could not end the client started from the installation folder (process %1)</translation>
    </message>
    <message>
        <source>从安装目录启动的客户端未能结束（进程 %1）</source>
        <translation>The client started from the installation folder did not end (process %1)</translation>
    </message>
    <message>
        <source>解压后的链接缺失：%1</source>
        <translation>An unpacked link is missing: %1</translation>
    </message>
    <message>
        <source>解压后的文件不完整：%1</source>
        <translation>An unpacked file is incomplete: %1</translation>
    </message>
    <message>
        <source>无法读取解压后的文件：%1</source>
        <translation>Could not read an unpacked file: %1</translation>
    </message>
    <message>
        <source>解压后的文件与安装包不一致：%1</source>
        <translation>An unpacked file does not match the package: %1</translation>
    </message>
    <message>
        <source>无法恢复原安装目录：%1</source>
        <translation>Could not restore the original installation folder: %1</translation>
    </message>
    <message>
        <source>无法清理上次未完成的更新目录：%1</source>
        <translation>Could not clear the unfinished update folder from last time: %1</translation>
    </message>
    <message>
        <source>安装包中没有可执行的 %1</source>
        <translation>The package has no executable %1</translation>
    </message>
    <message>
        <source>解压 Linux 更新包失败：%1</source>
        <translation>Unpacking the Linux update failed: %1</translation>
    </message>
    <message>
        <source>无法删除更早的版本：%1</source>
        <translation>Could not remove the older version: %1</translation>
    </message>
    <message>
        <source>无法移动原安装目录：%1</source>
        <translation>Could not move the original installation folder: %1</translation>
    </message>
    <message>
        <source>无法放入新版本：%1</source>
        <translation>Could not put the new version in place: %1</translation>
    </message>
    <message>
        <source>新版本未能启动，且无法恢复原版本：%1</source>
        <translation>The new version did not start, and the previous version could not be restored: %1</translation>
    </message>
    <message>
        <source>新版本未能在 %1 秒内确认启动，已恢复原版本</source>
        <translation>The new version did not confirm its start within %1 seconds; the previous version was restored</translation>
    </message>
    <message>
        <source>无法启动新版本（%1），已恢复原版本</source>
        <translation>Could not start the new version (%1); the previous version was restored</translation>
    </message>
</context>
<context>
    <name>UserStore</name>
    <message>
        <source>用户数据文件%1，且无法另存：%2</source>
        <translation>The user data file %1 and could not be set aside: %2</translation>
    </message>
    <message>
        <source>用户数据文件%1，已另存为 %2，本次从空白开始</source>
        <translation>The user data file %1; it was set aside as %2 and this run starts empty</translation>
    </message>
    <message>
        <source>无法读取用户数据文件：%1</source>
        <translation>Could not read the user data file: %1</translation>
    </message>
    <message>
        <source>已损坏</source>
        <translation>is damaged</translation>
    </message>
    <message>
        <source>来自更新的版本</source>
        <translation>comes from a newer version</translation>
    </message>
    <message>
        <source>密钥不可用，请重新导入或刷新订阅</source>
        <translation>The key is unavailable; import the line again or refresh the subscription</translation>
    </message>
    <message>
        <source>%1 条线路的密钥无法从系统钥匙串读取</source>
        <translation>Lines whose keys could not be read from the system keychain: %1</translation>
    </message>
    <message>
        <source>无法创建用户数据目录：%1</source>
        <translation>Could not create the user data folder: %1</translation>
    </message>
    <message>
        <source>用户数据未能保存：%1</source>
        <translation>The user data could not be saved: %1</translation>
    </message>
    <message>
        <source>系统钥匙串不可用（%1）：线路密钥只保存在本次运行中，不会写入磁盘</source>
        <translation>The system keychain is unavailable (%1): line keys are kept for this run only and are not written to disk</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
</context>
<context>
    <name>tarnvale::TarnController</name>
    <message>
        <source>当前版本 v%1 · 自动更新已开启</source>
        <translation>Version v%1 · automatic updates on</translation>
    </message>
    <message>
        <source>%1 · 未连接（点击可一键开启）</source>
        <translation>%1 · not connected (click to connect)</translation>
    </message>
    <message>
        <source>%1 · 已连接 %2 → %3</source>
        <translation>%1 · connected %2 → %3</translation>
    </message>
    <message>
        <source>%1 · 已连接 %2</source>
        <translation>%1 · connected %2</translation>
    </message>
    <message>
        <source>登录失败</source>
        <translation>Sign-in failed</translation>
    </message>
    <message>
        <source>请输入正确的邮箱</source>
        <translation>Enter a valid email address</translation>
    </message>
    <message>
        <source>密码至少 6 位</source>
        <translation>The password needs at least 6 characters</translation>
    </message>
    <message>
        <source>同步失败：%1</source>
        <translation>Sync failed: %1</translation>
    </message>
    <message>
        <source>同步失败：账户与分流策略未能更新</source>
        <translation>Sync failed: the account and routing rules were not updated</translation>
    </message>
    <message>
        <source>配对码未能向后台登记，手机暂时无法用它配对，请检查网络后重试</source>
        <translation>The pairing code could not be registered with the backend, so a phone cannot pair with it yet; check the network and try again</translation>
    </message>
    <message>
        <source>连接失败：%1 缺少节点凭据，请同步后台或导入新线路</source>
        <translation>Connection failed: %1 has no server credentials; sync with the backend or import a new line</translation>
    </message>
    <message>
        <source>连接失败：中转节点 %1 缺少凭据</source>
        <translation>Connection failed: the relay server %1 has no credentials</translation>
    </message>
    <message>
        <source>暂无可用线路</source>
        <translation>No line available</translation>
    </message>
    <message>
        <source>连接失败：%1</source>
        <translation>Connection failed: %1</translation>
    </message>
    <message>
        <source>后台保活：核心进程异常退出，正在毫秒级自动拉起...</source>
        <translation>Keep-alive: the core process exited unexpectedly; restarting it now...</translation>
    </message>
    <message>
        <source>已断开连接，系统网络已恢复</source>
        <translation>Disconnected; the system network is restored</translation>
    </message>
    <message>
        <source>已断开连接，但系统代理未能恢复（%1）</source>
        <translation>Disconnected, but the system proxy could not be restored (%1)</translation>
    </message>
    <message>
        <source>第 %1 条：%2</source>
        <translation>Link %1: %2</translation>
    </message>
    <message>
        <source>第 %1 条（%2）：%3</source>
        <translation>Link %1 (%2): %3</translation>
    </message>
    <message>
        <source>%1 条链接中有 %2 条无法导入，未导入任何线路：
%3</source>
        <translation>%2 of %1 links cannot be imported, so no line was imported:
%3</translation>
    </message>
    <message>
        <source>已导入 %1 条线路</source>
        <translation>Lines imported: %1</translation>
    </message>
    <message>
        <source>中转线路和出口线路不能选同一条</source>
        <translation>The relay line and the exit line cannot be the same</translation>
    </message>
    <message>
        <source>已收起到系统状态栏，隧道后台持续运行</source>
        <translation>Minimized to the system tray; the tunnel keeps running in the background</translation>
    </message>
    <message>
        <source>核心进程异常退出，已断开连接，系统网络已恢复</source>
        <translation>The core process exited unexpectedly; disconnected and the system network is restored</translation>
    </message>
    <message>
        <source>核心进程异常退出（%1），已断开连接，系统网络已恢复</source>
        <translation>The core process exited unexpectedly (%1); disconnected and the system network is restored</translation>
    </message>
    <message>
        <source>隧道未建立</source>
        <translation>The tunnel is not up</translation>
    </message>
    <message>
        <source>后台保活：原出口响应超时，已自动切换至 %1</source>
        <translation>Keep-alive: the exit timed out; switched to %1</translation>
    </message>
    <message>
        <source>后台保活：检测到网络波动，隧道已自动重连恢复</source>
        <translation>Keep-alive: the network dropped briefly; the tunnel reconnected</translation>
    </message>
    <message>
        <source>用户数据读取失败：%1</source>
        <translation>Reading the user data failed: %1</translation>
    </message>
    <message>
        <source>已删除订阅 %1</source>
        <translation>Removed the subscription %1</translation>
    </message>
    <message>
        <source>发现新版本 v%1 · 校验摘要已就绪</source>
        <translation>New version v%1 · checksum ready</translation>
    </message>
    <message>
        <source>发现新版本 v%1 (%2) · 校验摘要已就绪</source>
        <translation>New version v%1 (%2) · checksum ready</translation>
    </message>
    <message>
        <source>正在检测最新版本...</source>
        <translation>Checking for the latest version...</translation>
    </message>
    <message>
        <source>检查更新失败，请检查网络连接</source>
        <translation>The update check failed; check the network connection</translation>
    </message>
    <message>
        <source>发现新版本 v%1，点击即可一键升级</source>
        <translation>New version v%1; click to upgrade</translation>
    </message>
    <message>
        <source>当前 v%1 已是最新版本</source>
        <translation>v%1 is the latest version</translation>
    </message>
    <message>
        <source>当前已是最新版本 v%1</source>
        <translation>You have the latest version, v%1</translation>
    </message>
    <message>
        <source>正在下载 v%1 安装包 (1%)...</source>
        <translation>Downloading the v%1 package (1%)...</translation>
    </message>
    <message>
        <source>正在校验 SHA-256 安装包完整性...</source>
        <translation>Verifying the package&apos;s SHA-256 checksum...</translation>
    </message>
    <message>
        <source>正在下载 v%1 (%2%)...</source>
        <translation>Downloading v%1 (%2%)...</translation>
    </message>
    <message>
        <source>SHA-256 校验通过，正在安装并自动重启...</source>
        <translation>SHA-256 check passed; installing and restarting...</translation>
    </message>
    <message>
        <source>发现新版本 v%1，可一键自动升级</source>
        <translation>New version v%1; upgrade with one click</translation>
    </message>
    <message>
        <source>自动检测更新已开启（每 4 小时后台巡检）</source>
        <translation>Automatic update checks are on (every 4 hours in the background)</translation>
    </message>
    <message>
        <source>已暂停后台自动检测更新</source>
        <translation>Automatic update checks are paused</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>登录已失效，请重新登录</source>
        <translation>Your sign-in has expired. Please sign in again.</translation>
    </message>
</context>
</TS>
