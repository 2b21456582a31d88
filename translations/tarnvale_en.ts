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
</TS>
