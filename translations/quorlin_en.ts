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
    <message>
        <source>生产记录</source>
        <translation>Production records</translation>
    </message>
    <message>
        <source>生产记录...</source>
        <translation>Production records...</translation>
    </message>
</context>
<context>
    <name>quorlin::ui::RecordsPage</name>
    <message>
        <source>生产记录</source>
        <translation>Production records</translation>
    </message>
    <message>
        <source>今日各通道良品/不良品数量与良率</source>
        <translation>Good and failed chips and yield per slot today</translation>
    </message>
    <message>
        <source>良好</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>记录设置</source>
        <translation>Record settings</translation>
    </message>
    <message>
        <source>本机名</source>
        <translation>host name</translation>
    </message>
    <message>
        <source>数据库文件，或 postgresql:// 地址</source>
        <translation>Database file, or a postgresql:// URL</translation>
    </message>
    <message>
        <source>不用系列：序列号取自序列号页</source>
        <translation>No series: numbers from the serial number page</translation>
    </message>
    <message>
        <source>工位名称：</source>
        <translation>Station name:</translation>
    </message>
    <message>
        <source>数据库：</source>
        <translation>Database:</translation>
    </message>
    <message>
        <source>序列号系列：</source>
        <translation>Serial number series:</translation>
    </message>
    <message>
        <source>应用设置</source>
        <translation>Apply settings</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>C%1 良率 %2%</source>
        <translation>C%1 yield %2%</translation>
    </message>
    <message>
        <source>序列号系列：无（序列号取自序列号页）</source>
        <translation>Serial number series: none (numbers from the serial number page)</translation>
    </message>
    <message>
        <source>序列号系列：%1（数据库中没有）</source>
        <translation>Serial number series: %1 (not in the database)</translation>
    </message>
    <message>
        <source>序列号系列：%1，下一个号码 %2，步长 %3，%4字节</source>
        <translation>Serial number series: %1, next number %2, step %3, %4 bytes</translation>
    </message>
    <message>
        <source>运行中不能更改记录设置，请在运行结束后再应用</source>
        <translation>Records settings cannot change during a run; apply them again once it has ended</translation>
    </message>
</context>
</TS>
