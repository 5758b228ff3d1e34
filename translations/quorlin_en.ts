<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QtPrompter</name>
    <message>
        <source>设置需要读取的首地址：  </source>
        <translation>Start address to read:  </translation>
    </message>
    <message>
        <source>设置需要读取的数据长度：  </source>
        <translation>Number of bytes to read:  </translation>
    </message>
</context>
<context>
    <name>quorlin::ui::ChipDialog</name>
    <message>
        <source>Filter-筛选: </source>
        <translation>Filter: </translation>
    </message>
</context>
<context>
    <name>quorlin::ui::MainWindow</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>常用命令</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>其他命令</source>
        <translation>Other commands</translation>
    </message>
    <message>
        <source>芯片设置</source>
        <translation>Chip settings</translation>
    </message>
    <message>
        <source>MCU 型号：</source>
        <translation>MCU type:</translation>
    </message>
    <message>
        <source>接口选择</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>烧写功能配置</source>
        <translation>Programming options</translation>
    </message>
    <message>
        <source>通讯配置</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>选择设备：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>序列号低位：</source>
        <translation>Serial number low:</translation>
    </message>
    <message>
        <source>序列号高位：</source>
        <translation>Serial number high:</translation>
    </message>
    <message>
        <source>序列号增量：</source>
        <translation>Serial number step:</translation>
    </message>
    <message>
        <source>序列号地址：</source>
        <translation>Serial number address:</translation>
    </message>
    <message>
        <source>地址为十六进制数据格式</source>
        <translation>Addresses are hexadecimal</translation>
    </message>
    <message>
        <source>上电稳定时间(ms)：</source>
        <translation>Power-on settle time (ms):</translation>
    </message>
    <message>
        <source>掉电稳定时间(ms)：</source>
        <translation>Power-off settle time (ms):</translation>
    </message>
    <message>
        <source>SWB TCK输出速度选择 :</source>
        <translation>SWB TCK output speed:</translation>
    </message>
    <message>
        <source>SWB TDIO输入输出延时（nS) :</source>
        <translation>SWB TDIO delay (ns):</translation>
    </message>
    <message>
        <source>芯片放入稳定时间(ms)：</source>
        <translation>Chip-in settle time (ms):</translation>
    </message>
    <message>
        <source>芯片拿开稳定时间(ms)：</source>
        <translation>Chip-out settle time (ms):</translation>
    </message>
</context>
</TS>
