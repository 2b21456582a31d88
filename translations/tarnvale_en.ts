<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
    <name>TarnvaleApp</name>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>连接列表</source>
        <translation>Connections</translation>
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
</context>
</TS>
