/*
 * Keeps every operator-facing text, in a Chinese and an English form, in one constexpr table whose
 * row positions equal the TextId values. FormsOf can therefore index it directly with no search,
 * and the static_asserts stop the build if the rows and the ids fall out of step. TextIn picks a
 * form by a flag, and PickText reads that flag from the context state. Entries holding printf
 * conversions come back unfilled. In every such entry both forms carry the same conversions in the
 * same order, so a caller's argument list does not depend on the language.
 */
#include "state/texts.h"

#include <array>

#include "state/context.h"

namespace quorlin {
namespace {

using enum TextId;

// The size of std::array is deduced from the number of rows. The row order is load-bearing: a new
// TextId needs its row at the position equal to its value, and reordering the rows breaks the
// build rather than the lookup. The `using enum` above lets rows name ids without the TextId::
// prefix.
constexpr std::array kTexts{
    TextForms{BtnExit, "退出", "Exit"},
    TextForms{BtnLoad, "加载数据", "Load File"},
    TextForms{BtnSave, "保存", "Save"},
    TextForms{BtnDownload, "下载", "Download"},
    TextForms{HintDownload, "下载目标程序到编程器的FLASH中",
              "Download the target program into the programmers' flash"},
    TextForms{FactoryReset, "恢复出厂设置", "Factory reset"},
    TextForms{BtnCheckFuse, "查熔丝", "Check Fuse"},
    TextForms{HintErase, "在线擦除目标MCU Flash", "Erase the target MCU's flash"},
    TextForms{BtnAutoProgram, "自动烧写", "Auto Program"},
    TextForms{BtnBlankCheck, "查空", "Blank Check"},
    TextForms{HintBlankCheck, "目标MCU Flash查空", "Blank check the target MCU's flash"},
    TextForms{BtnErase, "擦除", "Erase"},
    TextForms{BtnProgram, "编程", "Program"},
    TextForms{HintProgram, "对目标MCU进行代码的烧写", "Program the object file into the target MCU"},
    TextForms{BtnVerify, "校验", "Verify"},
    TextForms{HintVerify, "目标MCU编程结果校验", "Verify the target MCU's programming"},
    TextForms{BtnBlowFuse, "吹熔丝", "Blow Fuse"},
    TextForms{HintBlowFuse, "目标MCU吹熔丝（读保护）", "Blow the target MCU's fuse (read protection)"},
    TextForms{BtnWriteNonmain, "写NONMAIN", "Write NONMAIN"},

    TextForms{PageSerialNumbers, "序列号设置", "Serial Numbers"},
    TextForms{PageSignals, "信号输出控制", "Signal Output"},
    TextForms{PageChipDetection, "芯片检测", "Chip Detection"},

    TextForms{ChooseChipPrompt, "请选择目标MCU的型号...", "Choose a chip..."},
    TextForms{ChipInfoLabel, "芯片信息：", "Chip info:"},
    TextForms{FuseBox, "吹熔丝位（启动读保护）", "Blow the fuse (read protection)"},
    TextForms{EraseInfoBox, "擦除/编程信息FLASH", "Erase/program information flash"},
    TextForms{ProtectedInfoBox, "允许更改保护信息FLASH", "Allow changing the protected information flash"},
    TextForms{EraseNonmainBox, "允许擦写NONMAIN", "Allow erasing and writing NONMAIN"},
    TextForms{ProgramNonmainBox, "允许编程NONMAIN", "Allow programming NONMAIN"},
    TextForms{BslBox, "允许擦写BSL区", "Allow erasing and writing the BSL area"},
    TextForms{BslOnlyBox, "只烧写BSL", "Program the BSL area only"},
    TextForms{VoltageGroup, "接口电平", "Interface voltage"},

    TextForms{CountLimitBox, "限制烧写总数", "Limit the production count"},
    TextForms{SerialNumbersBox, "添加序列号功能", "Write serial numbers"},
    TextForms{SerialLength8Box, "序列号8字节长度", "8-byte serial number"},
    TextForms{BigEndianBox, "大端模式(Big Endian)", "Big-endian serial number"},
    TextForms{BigEndianHint, "逆序指低字节存储在高地址，高字节存储在低地址，否则相反；",
              "Big endian: the high byte at the low address, the low byte at the high address; else the "
              "other way round."},
    TextForms{PcSerialBox, "允许联机序列号", "Serial numbers from the PC"},
    TextForms{SerialDecimalBox, "序列号十进制显示", "Show serial numbers in decimal"},

    TextForms{TckSpeed1, "TCK速度1 － 最快", "TCK speed 1 - fastest"},
    TextForms{TckSpeed2Faster, "TCK速度2 － 更快", "TCK speed 2 - faster"},
    TextForms{TckSpeed2Fast, "TCK速度2 － 较快", "TCK speed 2 - fast"},
    TextForms{TckSpeed3, "TCK速度3 － 快  ", "TCK speed 3 - quick"},
    TextForms{TckSpeed4, "TCK速度4 － 中速", "TCK speed 4 - medium"},
    TextForms{TckSpeed5, "TCK速度5 － 慢  ", "TCK speed 5 - slow"},
    TextForms{TckSpeed6, "TCK速度6 － 较慢", "TCK speed 6 - slower"},
    TextForms{TckSpeed7, "TCK速度7 － 更慢", "TCK speed 7 - very slow"},
    TextForms{TckSpeed8, "TCK速度8 － 最慢", "TCK speed 8 - slowest"},

    TextForms{PowerOffBox, "编程完成后关闭电源输出", "Switch the target power off when done"},
    TextForms{NotBlankErrorBox, "使能非空报错", "Report a chip that is not blank"},
    TextForms{ChecksumShownGroup, "校验和显示", "Checksum shown"},
    TextForms{ShowFileAndChip, "文件和芯片", "File and chip"},
    TextForms{ShowChipCrc32, "芯片CRC32(TI)", "Chip CRC32 (TI)"},
    TextForms{ShowChipAcc32, "芯片ACC32", "Chip ACC32"},
    TextForms{ShowFileCrc32, "文件CRC32(TI)", "File CRC32 (TI)"},
    TextForms{ShowFileAcc32, "文件ACC32", "File ACC32"},

    TextForms{ChoosePortPrompt, "请选择通讯口......", "Choose a serial port......"},
    TextForms{NoSerialPort, "无可用的串口", "No serial port available"},
    TextForms{ConnectDevicePrompt, "请连接设备......", "Connect a programmer......"},
    TextForms{FindDevicesButton, "查找并连接设备", "Find and Connect"},
    TextForms{DeviceNotFound, "未找到设备！", "Programmer not found!"},

    TextForms{MenuLoadFile, "Load File-加载数据", "Load File"},
    TextForms{MenuSaveFile, "Save File-保存数据", "Save File"},
    TextForms{MenuConfigLog, "Config Log File-配置Log", "Config Log File"},
    TextForms{MenuExit, "E&xit-退出", "E&xit"},
    TextForms{MenuDownload, "&Download-下载", "&Download"},
    TextForms{MenuCheckFuse, "&Check Fuse-检查熔丝", "&Check Fuse"},
    TextForms{MenuBlankCheck, "&Blank Check-查空", "&Blank Check"},
    TextForms{MenuEraseChip, "&Erase Chip - 擦除", "&Erase Chip"},
    TextForms{MenuProgramming, "&Programming-编程", "&Programming"},
    TextForms{MenuVerify, "&Verify Program-校验", "&Verify Program"},
    TextForms{MenuBlewFuse, "Blew &Fuse-吹熔丝", "Blew &Fuse"},
    TextForms{MenuReadChip, "Read Chip - 读取芯片", "Read Chip"},
    TextForms{MenuReadBsl, "Read BSL Memory-读BSL", "Read BSL Memory"},
    TextForms{MenuAutoProgram, "Auto Program-自动", "Auto Program"},
    TextForms{MenuFirmwareUpgrade, "Do Firmware Upgrade-固件升级", "Do Firmware Upgrade"},
    TextForms{MenuResetProgrammers, "启用联机监控（复位）", "Reset the Programmers"},
    TextForms{MenuReadAddress, "读指定地址数据", "Read an Address Range"},
    TextForms{MenuClosePorts, "断开COM口连接", "Close the Serial Ports"},

    TextForms{FileChecksumLabel, "文件校验和：", "File checksum: "},
    TextForms{ChipChecksumLabel, "芯片校验和：", "Chip checksum: "},
    TextForms{InvalidFileFormat, "无效的文件格式!", "Invalid file format!"},

    TextForms{LogCreateBox, "生成Log文件", "Write log files"},
    TextForms{LogHowGroup, "Log文件生成方式", "Log file naming"},
    TextForms{LogAutomaticItem, "系统自动生成Logo文件", "Named automatically"},
    TextForms{LogCustomerItem, "客户指定Log文件", "Customer log file"},
    TextForms{LogCustomerGroup, "客户Log文件配置", "Customer log file settings"},
    TextForms{LogNewFileItem, "生成新的文件", "Create a new file"},
    TextForms{LogOverwriteItem, "覆盖原文件", "Overwrite the file"},
    TextForms{LogAppendItem, "追加到原文件尾部", "Append to the file"},
    TextForms{LogNameLabel, "指定Log文件名：   ", "Log file name:   "},
    TextForms{BrowseButton, "浏览", "Browse"},
    TextForms{LogNameMissing, "请输入有效的Log文件名称！", "Please enter a valid log file name!"},

    TextForms{CapChipName, "目标MCU型号", "Target MCU name"},
    TextForms{CapJtag, "JTAG接口", "JTAG interface"},
    TextForms{CapSbw, "SBW接口", "Spy-Bi-Wire interface"},
    TextForms{CapBsl, "BSL接口", "BSL interface"},
    TextForms{CapCountLimit, "烧写总数", "Production count limit"},
    TextForms{CapSerialLow, "序列号低位", "Serial number, low word"},
    TextForms{CapSerialHigh, "序列号高位", "Serial number, high word"},
    TextForms{CapSerialStep, "序列号增量", "Serial number step"},
    TextForms{CapSerialAddress, "序列号地址", "Serial number address (hexadecimal)"},
    TextForms{CapPowerOn, "上电稳定时间(ms)", "Power-on settling time (ms)"},
    TextForms{CapPowerOff, "掉电稳定时间(ms)", "Power-off settling time (ms)"},
    TextForms{CapTckSpeed, "SWB TCK输出速度选择", "Spy-Bi-Wire TCK speed"},
    TextForms{CapTdioDelay, "SWB TDIO输入输出延时（nS)", "Spy-Bi-Wire TDIO delay (ns)"},
    TextForms{CapAutoDetect, "Auto-Chip Detect", "Automatic chip detection"},
    TextForms{CapChipIn, "芯片放入稳定时间(ms)", "Chip insertion settling time (ms)"},
    TextForms{CapChipOut, "芯片拿开稳定时间(ms)", "Chip removal settling time (ms)"},
    TextForms{CapSerialPort, "通讯口", "Serial port"},
    TextForms{CapCrcLength, "校验长度(KB)", "Checksum length (KB)"},
    TextForms{CapCrcValue, "校验值", "Checksum value"},

    TextForms{GaugeGood, "良好", "Good"},
    TextForms{GaugeFailed, "失败", "Failed"},

    TextForms{ChooseChipFirst, "请先选择芯片型号！", "Please choose the chip first!"},
    TextForms{LoadFileFirst, "请先加载目标文件！", "Please load the object file first!"},
    TextForms{ConnectDeviceFirst, "请连接好设备！", "Please connect the programmer!"},
    TextForms{ConnectDeviceAndChipFirst, "请连接好设备和芯片！",
              "Please connect the programmer and the chip!"},
    TextForms{ChannelsBusy, "通道忙（%s），命令未执行！", "Channels busy (%s): command not started!"},

    TextForms{PortNotOpen, "端口%s未打开，命令未发送！", "Port %s is not open: command not sent!"},
    TextForms{DriverPieceTooLong, "Flash驱动片段超出数据包长度，命令未发送！",
              "Flash driver piece too long for its packet: command not sent!"},
    TextForms{PacketNotBuilt, "命令数据包无法完整生成，命令未发送！",
              "The command packet could not be built whole: command not sent!"},
    TextForms{StartBlankCheck, "开始芯片查空......", "Blank check started......"},
    TextForms{StartErase, "执行芯片擦除......", "Erasing the chip......"},
    TextForms{StartProgramMain, "开始Main Flash编程......", "Programming the main flash......"},
    TextForms{StartVerify, "开始Main Flash数据校验......", "Verifying the main flash......"},
    TextForms{StartWriteNonmain, "写芯片NONMAIN数据......", "Writing the chip's NONMAIN......"},
    TextForms{NonmainMspm0Only, "NONMAIN只适用于MSPM0芯片，命令未发送！",
              "NONMAIN is written to MSPM0 chips only: command not sent!"},
    TextForms{StartWriteLockBits, "写芯片Lock Bits数据......", "Writing the chip's lock bits......"},
    TextForms{StartDownload, "开始下载芯片数据......", "Downloading to the programmer......"},
    TextForms{StartReadMain, "读取芯片Main Flash Data......", "Reading the chip's main flash......"},
    TextForms{StartReadBsl, "读取芯片BSL数据......", "Reading the chip's BSL memory......"},
    TextForms{CommandTimedOut, "命令执行操作超时！", "Command timed out!"},
    TextForms{OperationSuccess, "操作成功！", "Operation Success!"},

    TextForms{ResNotErased, "芯片未擦除！", "Chip not erased!"},
    TextForms{ResReadProtected, "芯片已被读保护！", "Chip is read protected!"},
    TextForms{ResWriteProtected, "芯片已被写保护！", "Chip is write protected!"},
    TextForms{ResFrameError, "数据包错误！", "Packet error!"},
    TextForms{ResPacketCheckError, "数据包校验错误！", "Packet check error!"},
    TextForms{ResUnknownCommand, "命令不正确或不认识!", "Wrong or unknown command!"},
    TextForms{ResFlashError, "Flash Memory错误！", "Flash memory error!"},
    TextForms{ResProgramVerifyError, "数据编程校验错误!", "Program verify error!"},
    TextForms{ResVerifyMismatch, "芯片校验和不正确！", "Chip checksum mismatch!"},
    TextForms{ResWrongChip, "芯片型号错误或不存在!", "Wrong chip or no chip!"},
    TextForms{ResChipMakerMismatch, "芯片型号与厂家不匹配!", "Chip does not match its maker!"},
    TextForms{ResTimeout, "命令执行超时!", "Command execution timed out!"},
    TextForms{ResCommandFailed, "命令执行错误!", "Command execution error!"},
    TextForms{ResProductCodeError, "写产品代码数据错误", "Product code write error"},
    TextForms{ResChipNoResponse, "芯片错误: 无响应!", "Chip error: no response!"},
    TextForms{ResOptionByteError, "写Option Byte出错！", "Option byte write error!"},
    TextForms{ResFlashSizeMismatch, "Flash的大小与芯片不匹配", "Flash size does not match the chip"},
    TextForms{ResAddressOutOfRange, "地址空间超出芯片范围！", "Address outside the chip's range!"},
    TextForms{ResChipTypeMismatch, "芯片类型不匹配或没有连接", "Chip type mismatch or no chip connected"},
    TextForms{ResInterfaceNoResponse, "编程接口错误：无响应!", "Programming interface error: no response!"},
    TextForms{ResFuseIntact, "芯片FUSE未被吹断！", "Chip fuse not blown!"},
    TextForms{ResFuseBlown, "芯片FUSE已吹，被保护！", "Chip fuse blown: chip protected!"},
    TextForms{ResChipResponseError, "芯片响应错误！", "Chip response error!"},
    TextForms{ResUsbError, "USB设备通讯错误！", "USB communication error!"},
    TextForms{ResOtherCode, "操作失败！错误代码: 0%d/0x%.2X", "Operation failed! Error code: 0%d/0x%.2X"},

    TextForms{ChipFlashSizeLine, "> MCU Flash大小(KB)   = %d KBytes.", "> Chip Flash Size(KB) = %d KBytes."},
    TextForms{ChipMainRangeLine, "> Main Flash地址空间  = 0x%.6X - 0x%.6X.",
              "> Main Flash Address Range = 0x%.6X - 0x%.6X."},
    TextForms{ChipNonmainRangeLine, "> NONMAIN地址空间   = 0x%.6X - 0x%.6X.",
              "> NONMAIN Address range = 0x%.6X - 0x%.6X."},
    TextForms{ChipInfoRangeLine, "> 信息Flash地址空间 = 0x%.6X - 0x%.6X.",
              "> Info Flash Address Range = 0x%.6X - 0x%.6X."},
    TextForms{SwdOffWarning, "注意：关闭SWD， 芯片将不可再烧写！",
              "Note: with SWD switched off the chip can never be programmed again!"},

    TextForms{FileRangeLine, "> 目标文件首地址空间 = 0x%06X - 0x%06X.",
              "> Target File Address Range   = 0x%06X - 0x%06X."},
    TextForms{FileCrc32Line, "> 目标文件 CRC32 AccChkSum = 0x%08X", "> Target File CRC32 AccChkSum = 0x%08X"},
    TextForms{FileAcc32Line, "> 目标文件 ACC32 AccChkSum = 0x%08X", "> Target File ACC32 AccChkSum = 0x%08X"},
    TextForms{FileOutsideChip, "目标文件有 %u 段数据不在芯片的存储区内，不能编程！",
              "Data ranges of the file outside the chip's memories: %u; the image cannot be programmed!"},
    TextForms{FileOutsideRangeLine, "> 芯片存储区以外的数据：0x%06X - 0x%06X",
              "> Data outside the chip's memories: 0x%06X - 0x%06X"},
    TextForms{FileMoreRangesLine, "> 另有 %u 段未列出。", "> %u more ranges not listed."},
    TextForms{FileNoData, "无数据：目标文件没有可写入芯片存储区的数据，未加载！",
              "No data: the file puts no byte into any memory of the chip; nothing loaded!"},
    TextForms{FileBadLines, "目标文件有 %u 行数据错误，请加载正确的文件后再编程！",
              "Bad lines in the loaded object file: %u; load a correct file before programming!"},
    TextForms{FileOutsideChipRefused, "目标文件含有芯片存储区以外的数据，请检查芯片型号和目标文件！",
              "The object file holds data outside the chip's memories: check the chip and the file!"},
    TextForms{ElfTooLarge, "ELF 文件大于 64 MiB，未加载！",
              "The ELF file is larger than 64 MiB; nothing loaded!"},
    TextForms{ElfNot32Bit, "不是 32 位 ELF 文件，未加载！", "Not a 32-bit ELF file; nothing loaded!"},
    TextForms{ElfBigEndian, "ELF 文件是大端字节序，只能加载小端文件，未加载！",
              "The ELF file is big-endian; only little-endian files load. Nothing loaded!"},
    TextForms{ElfOtherMachine, "ELF 文件的机器类型是 %s，所选芯片需要 %s，未加载！",
              "The ELF file is for %s; the chosen chip needs %s. Nothing loaded!"},
    TextForms{ElfHeaderPastEnd, "ELF 文件头超出文件末尾，未加载！",
              "The ELF header runs past the end of the file; nothing loaded!"},
    TextForms{ElfShortEntries, "ELF 文件的程序头项只有 %u 字节（至少 32），未加载！",
              "The ELF program header entries are %u bytes, fewer than 32; nothing loaded!"},
    TextForms{ElfTablePastEnd, "ELF 文件的程序头表超出文件末尾，未加载！",
              "The ELF program header table runs past the end of the file; nothing loaded!"},
    TextForms{ElfSegmentPastEnd, "ELF 文件的第 %u 段超出文件末尾，未加载！",
              "Segment %u of the ELF file runs past the end of the file; nothing loaded!"},
    TextForms{ElfSegmentWraps, "ELF 文件的第 %u 段超出 32 位地址空间，未加载！",
              "Segment %u of the ELF file runs past address 0xFFFFFFFF; nothing loaded!"},
    TextForms{ElfSegmentsExceedFile, "ELF 文件的可加载段合计超过文件长度，未加载！",
              "The loadable segments of the ELF file add up to more than the file; nothing loaded!"},
    TextForms{ElfNoLoadableSegment, "ELF 文件没有可加载的数据段，未加载！",
              "The ELF file has no loadable segment; nothing loaded!"},

    TextForms{LockFuseNote, "注意：已选择吹熔丝，烧写后的芯片将被永久锁定！",
              "Note: the fuse box is ticked: the chips programmed will be locked for good!"},
    TextForms{LockKeyNote, "注意：目标在0xFF80处写入JTAG锁定签名，烧写后的芯片将被锁定！",
              "Note: the JTAG lock signature goes to 0xFF80: the chips programmed will be locked!"},
    TextForms{LockNonmainNote, "注意：NONMAIN配置关闭芯片的调试访问或SWD端口，烧写后的芯片将被锁定！",
              "Note: the NONMAIN configuration disables debug access or the SWD port: the chips programmed "
              "will be locked!"},
    TextForms{LockForeverQuestion, "警告：此设置将永久锁定芯片，芯片将永远无法再擦除、烧写或调试！是否继续？",
              "Warning: this chip can never be erased, reprogrammed or debugged again once this is written. "
              "Go on?"},
    TextForms{
        LockRefused,
        "已拒绝：此操作将永久锁定芯片，需用 --allow-permanent-lock 允许；未向编程器发送任何命令。",
        "Refused: this would lock the chips for good (allow it with --allow-permanent-lock); nothing was "
        "sent to any programmer."},
    TextForms{LockCancelled, "已取消：未向编程器发送任何命令。",
              "Cancelled: nothing was sent to any programmer."},
    TextForms{BootConfigTitle, "NONMAIN启动配置（发送时）", "NONMAIN boot configuration (as sent)"},
    TextForms{BootLayout, "布局", "Layout"},
    TextForms{BootDebugAccess, "调试访问", "Debug access"},
    TextForms{BootSwdPort, "SWD端口", "SWD port"},
    TextForms{BootBootloader, "引导加载程序", "Bootloader"},
    TextForms{BootMassErase, "批量擦除", "Mass erase"},
    TextForms{BootWriteProtection, "NONMAIN写保护", "NONMAIN write protection"},
    TextForms{BootRecoverable, "可恢复", "Recoverable"},
    TextForms{AccessEnabled, "允许", "enabled"},
    TextForms{AccessPassword, "密码", "password"},
    TextForms{AccessDisabled, "禁止", "disabled"},
    TextForms{WordPermanent, "永久", "permanent"},
    TextForms{WordOff, "关闭", "off"},
    TextForms{WordYes, "是", "yes"},
    TextForms{WordNo, "否", "no"},

    TextForms{DriverNotFound, "为发现指定的驱动文件，请确认！",
              "The chip's flash driver file was not found, please check!"},
    TextForms{DriverNotLoaded, "未加载有效的Flash驱动文件，MSPM0操作已取消！",
              "No valid flash driver file loaded, MSPM0 operation refused!"},
    TextForms{DriverDescriptorOutOfRange, "Flash驱动文件的描述符超出范围，MSPM0操作已取消！",
              "Flash driver descriptor out of range, MSPM0 operation refused!"},

    TextForms{FirmwareNotFound, "文件\"%s\"没有找到，请确认！", "File \"%s\" Not Found, Please Confirm!"},
    TextForms{FirmwareUpgradeStart, "开始升级编程器%d固件......", "Start C%d Firmware Upgrade......"},

    TextForms{SearchingDevice, "查找设备%d............", "Searching for programmer %d............"},
    TextForms{PortLeftOut, "%s：%s%s，已忽略", "%s: %s%s: left out"},
    TextForms{NotSerialPort, " 不是串口", " is not a serial port"},
    TextForms{ConsolePort, " 是本机的控制台或终端，不是编程器的串口",
              " is this computer's console or a terminal, not a programmer's serial port"},
    TextForms{NoProgrammerHere, "此位置没有编程器（%s），插上后自动连接",
              "no programmer on %s: linked when plugged in"},
    TextForms{ProgrammerFoundAgain, "在 %s 上重新找到编程器", "programmer found again on %s"},
    TextForms{SerialLineError, "串口线路错误（0x%X），操作已终止！",
              "Serial line error (0x%X): operation ended!"},
    TextForms{ProgrammerLost, "编程器已断开（端口%s）！", "Programmer lost on port %s!"},

    TextForms{SerialStepInvalid, "序列号增量必须是1到65535之间的整数：%s",
              "The serial number step must be an integer from 1 to 65535: %s"},
    TextForms{CurrentSerialLine, "> 当前已烧写的芯片的序列号为：0x%.4X / %d. ",
              "> Current CBurned Chip S/N: 0x%.4X / %d. "},
    TextForms{NextSerialLine, "> 下一个要烧写芯片的序列号为：0x%.4X / %d. ",
              "> Next Chip S/N: 0x%.4X / %d. "},
    TextForms{ChipSerial, "本芯片的序列号：%s", "Chip S/N: %s"},

    TextForms{ProjectNotLoaded, "工程文件未能加载，不开始下载。",
              "The project file was not loaded: no download started."},
    TextForms{NoProgrammerFound, "没有找到编程器，不开始下载。",
              "No programmer was found: no download started."},
    TextForms{NoProgrammerOnPort, "此端口未找到编程器，不下载。",
              "No programmer found on this port: not downloaded."},
    TextForms{FolderLockFailed, "无法锁定程序文件夹 %s：%s", "Cannot lock the program folder %s: %s"},
    TextForms{AnotherProcess, "另一个进程", "another process"},
    TextForms{ProcessNamed, "进程 %s", "process %s"},
    TextForms{FolderInUse, "程序文件夹 %s 正被%s使用，本程序未做任何改动即退出。",
              "The program folder %s is in use by %s; nothing was changed."},

    TextForms{EditDataCaption, "数据编辑", "Edit Data"},
    TextForms{EnterHexPrompt, "请输入（16进制数据）： ", "Enter a value (hexadecimal): "},
    TextForms{EnterTextPrompt, "请输入字符或数字（不超过16个） ：",
              "Enter characters or digits (16 at most): "},
    TextForms{Latin1Only, "只能填入Latin-1字符（代码不超过0xFF），数据未改变。",
              "Only Latin-1 characters (codes up to 0xFF) can be filled in: nothing changed."},

    TextForms{LogRecovered, "已恢复异常结束的运行的Log文件：%s",
              "Log file of a run that ended abnormally recovered: %s"},
    TextForms{LogNameEmptySaved, "客户Log文件名为空，Log保存为：%s",
              "The customer log file name is empty: the log is saved as %s"},

    TextForms{RecordStoreNotOpen, "生产记录数据库未打开", "the production record store is not open"},
    TextForms{RecordStoreCannotOpen, "生产记录数据库无法打开（%s），不记录生产数据！",
              "The production record store cannot be opened (%s): nothing is recorded!"},
    TextForms{RecordRowsLost, "生产记录有%llu行未能写入数据库！",
              "%llu production record rows could not be written to the database!"},
    TextForms{SeriesGaveNoNumbers, "序列号系列%s未能分配号码（%s），操作未开始！",
              "Serial number series %s gave no numbers (%s): nothing started!"},
    TextForms{NoSuchSeries, "没有这个序列号系列", "no such series"},
    TextForms{SeriesNeedsCountLimit, "使用序列号系列下载时必须限制烧写总数量，下载未开始！",
              "A download with a serial number series needs the production count limit: download not started!"},
    TextForms{SeriesNeedsAllProgrammers, "使用序列号系列下载时每台找到的编程器都须空闲并参与下载，下载未开始！",
              "A download with a serial number series needs every programmer found idle: download not started!"},
    TextForms{SeriesDownloadTooMany, "序列号系列一次下载最多分配%llu个号码，下载未开始！",
              "A download takes at most %llu numbers from a series: download not started!"},
    TextForms{SeriesStepTooWide, "序列号系列的步长%llu乘以编程器数%u超出下载块的16位步长，下载已取消！",
              "The series step %llu times %u programmers does not fit the download block's 16-bit step: "
              "download cancelled!"},
};

// Checks at compile time that row i holds id i, for each row. That holds only if the ids the table
// names run 0, 1, 2, … with no gap. If the row for id 5 were dropped, row 5 would hold id 6 and
// the check would fail.
constexpr bool InIdOrder() {
  for (size_t i = 0; i < kTexts.size(); ++i)
    if (static_cast<size_t>(kTexts[i].Id) != i) return false;
  return true;
}
static_assert(InIdOrder(), "the table lists every TextId once, in the enum's order");
// InIdOrder alone would pass a table that lost its final rows, since the rows left still match
// their indexes; pinning the last row to SeriesStepTooWide catches that.
static_assert(kTexts.back().Id == SeriesStepTooWide, "the table ends with the last TextId");

}  // namespace

// The span views the static table, so it stays valid for the whole run and lists the texts in id
// order.
std::span<const TextForms> AllTexts() {
  return kTexts;
}

// Indexes without a bounds check; id must be a value that has a row, which the asserts above
// guarantee for every id up to SeriesStepTooWide.
const TextForms& FormsOf(TextId id) {
  return kTexts[static_cast<size_t>(id)];
}

// Returns a pointer to a string literal in the static table, so it never dangles; english true
// picks the English form and false the Chinese one.
const char* TextIn(bool english, TextId id) {
  const TextForms& forms = FormsOf(id);
  return english ? forms.English : forms.Chinese;
}

bool EnglishChosen(const Context& ctx) {
  // Any nonzero LangEnglish counts as English; zero selects Chinese.
  return ctx.state.LangEnglish != 0;
}

// Copies the chosen form into a std::string; a format entry still needs its conversions filled,
// for example through Format.
std::string PickText(const Context& ctx, TextId id) {
  return TextIn(EnglishChosen(ctx), id);
}

}  // namespace quorlin
