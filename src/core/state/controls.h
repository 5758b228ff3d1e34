#pragma once
// The window as data: one member per named control, born in its start-up
// state. Handlers change this record; the window renders it and writes the
// operator's edits back into it before calling a handler.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorlin {

struct Button {
  std::string Text;
  std::string Hint;
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const Button&) const = default;
};

struct CheckBox {
  std::string Text;
  bool Checked = false;
  bool Visible = true;
  bool Enabled = true;
  int Top = 0;  // 0: wherever the window's layout puts it
  bool operator==(const CheckBox&) const = default;
};

struct RadioButton {
  std::string Text;
  bool Checked = false;
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const RadioButton&) const = default;
};

struct SpinEdit {
  int Value = 0;
  int MinValue = 0;
  int MaxValue = 0;
  int Increment = 1;
  int MaxDigits = 0;  // 0: no limit on typed digits
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const SpinEdit&) const = default;
};

struct Edit {
  std::string Text;
  int MaxLength = 0;  // 0: no limit
  bool Visible = true;
  bool Enabled = true;
  bool ReadOnly = false;
  bool operator==(const Edit&) const = default;
};

struct ComboBox {
  std::vector<std::string> Items;
  int ItemIndex = -1;
  std::string Text;
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const ComboBox&) const = default;
};

struct RadioGroup {
  std::string Caption;
  std::vector<std::string> Items;
  int ItemIndex = -1;
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const RadioGroup&) const = default;
};

struct Label {
  std::string Text;
  bool Visible = true;
  bool operator==(const Label&) const = default;
};

struct Page {
  std::string Caption;
  bool Visible = true;
  bool operator==(const Page&) const = default;
};

struct MenuItem {
  std::string Caption;
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const MenuItem&) const = default;
};

enum class GaugeColour { Blue, Red };
// How the channel's last run ended; None while one runs or before the first.
enum class GaugeOutcome { None, Good, Failed };

struct Gauge {
  int Position = 0;
  int MaxValue = 100;
  int Top = 468;
  bool Visible = false;
  bool Enabled = true;
  GaugeColour Colour = GaugeColour::Blue;
  std::string Slot;  // "C1  /dev/ttyUSB0": which socket and port the gauge shows
  GaugeOutcome Outcome = GaugeOutcome::None;
  std::string OutcomeText;  // the outcome in words
  bool operator==(const Gauge&) const = default;
};

// A hex grid's rows as a window over an image: grid row r (from 0, below the
// header) shows image row FirstRow + r with the address FirstAddress + 16 r.
// The cells are computed when the grid asks for them (ops/memory_views.h).
enum class ViewImage { Main, Nonmain };

struct HexView {
  ViewImage Image = ViewImage::Main;
  uint32_t FirstRow = 0;
  int RowCount = 0;
  uint32_t FirstAddress = 0;
  int AddressDigits = 6;
  uint32_t Generation = 0;  // counts rebuilds: a rebuilt view is drawn again
  bool operator==(const HexView&) const = default;
};

// The log configuration dialog (TLogCfgForm). Its controls are the log
// configuration in force; there is no other copy.
struct LogCfgForm {
  std::string Caption{"Config Log File."};
  CheckBox CheckBoxLog{"生成Log文件", true};
  RadioGroup RadioGrpCreat{"Log文件生成方式", {"系统自动生成Logo文件", "客户指定Log文件"}, 0};
  RadioGroup RadioGrpMod{
      "客户Log文件配置", {"生成新的文件", "覆盖原文件", "追加到原文件尾部"}, 0, true, false};
  Label LabelLogName{"指定Log文件名：   "};
  Edit EditLogName{"ZunTIx.log", 0, true, false};
  Button SpeedButtonOP{"浏览", "", true, false};
  Button OK{"OK"};
};

enum class ChipPage { TabSheetChip, MainMemory, InfoFlash, TabSheetBSL };
enum class OptionPage { TabShtSnNum, TabSheetSig, TabSheetDET };

inline constexpr int kChannelSlots = 10;

struct Controls {
  // Toolbar.
  Button SpdBtnExit{"退出", "Exit Application"};
  Button SpdBtnOpen{"加载数据", "Load Object File"};
  Button SpdBtnSave{"保存", "Save as Binary File"};
  Button SpdBtnDownLoad{"下载", "下载目标程序到编程器的FLASH中"};
  Button SpBtnFsctRst{"恢复出厂设置", "", false, true};
  Button CheckFuseBtn{"查熔丝", "在线擦除目标MCU Flash", false, true};
  Button AutoSpdBtn{"自动烧写", "在线擦除目标MCU Flash"};
  Button SpdBtnBlankChk{"查空", "目标MCU Flash查空"};
  Button SpdBtnErase{"擦除", "在线擦除目标MCU Flash"};
  Button SpdBtnProg{"编程", "对目标MCU进行代码的烧写"};
  Button SpdBtnVerify{"校验", "目标MCU编程结果校验"};
  Button SpdBtnFuse{"吹熔丝", "目标MCU吹熔丝（读保护）", false, false};
  Button SpdBtnWtNoMA{"写NONMAIN", "在线擦除目标MCU Flash", false, true};

  // Pages of InfoMemory and of TabSheetX.
  Page TabSheetChip{"Chip Setting"};
  Page MainMemory{"Main Flash"};
  Page InfoFlash{"Info Flash"};
  Page TabSheetBSL{"BSL Flash", false};
  ChipPage ActiveChipPage = ChipPage::TabSheetChip;
  Page TabShtSnNum{"序列号设置"};
  Page TabSheetSig{"信号输出控制"};
  Page TabSheetDET{"芯片检测"};
  OptionPage ActiveOptionPage = OptionPage::TabShtSnNum;

  // Right half of the chip page.
  Label InfoPanel{"Device = ??????"};
  std::array<Gauge, kChannelSlots> Gauges{};
  int InfoMemoHeight = 433;

  // Chip group.
  Edit MCUNameEdit{"请选择目标MCU的型号...", 16, true, true, true};
  Button DevButton{"..."};
  Label LabelMF{"Main Flash :  "};
  Label LabelIF{"Info Flash  :  "};
  Label LabelFlash{"芯片信息："};
  Label FlashLabel{"xxxxK Bytes"};
  RadioButton RadioBtnJTAG{"JTAG", true};
  RadioButton RadioButtonSBW{"SBW"};
  RadioButton RadioBtnBSL{"BSL", false, false, false};
  CheckBox CheckBoxFuse{"吹熔丝位（启动读保护）", false, false, false, 99};
  CheckBox ChkBoxEnInfoEP{"擦除/编程信息FLASH", false, true, true, 120};
  CheckBox ChkBoxEnPrtInfoEP{"允许更改保护信息FLASH", false, true, false, 146};
  CheckBox CheckBoxBSL{"允许擦写BSL区", false, true, false};
  CheckBox ChkBoxBSLWO{"只烧写BSL", false, true, false};
  RadioGroup RadioGrpVolt{"接口电平", {"3.3V", "1.8V"}, 0, false};

  // Serial number page.
  CheckBox CheckBoxCtrl{"限制烧写总数"};
  SpinEdit SpinEditNum{0, 0, 999999999, 10, 8, true, false};
  CheckBox CheckBoxSN{"添加序列号功能"};
  Edit SNEdit{"0x00000000", 10, true, false};
  Edit SNEditH{"0x00000000", 10, true, false};
  CheckBox CheckBox8B{"序列号8字节长度", false, true, false};
  CheckBox ChkBoxOrder{"大端模式(Big Endian)", false, true, false};
  CheckBox ChkBoxPCSN{"允许联机序列号", false, true, false};
  Edit GainEdit{"0x01", 8, true, false};
  Edit AddrEdit{"0x0000000", 10, true, false};
  CheckBox ChkBoxSNDP{"序列号十进制显示", false, true, false};

  // Signal page.
  SpinEdit SpinEditPowOn{100, 10, 2000, 10};
  SpinEdit SpinEditPowDw{100, 10, 2000, 10};
  ComboBox ComBoxSpdCLK{
      {"TCK速度1 － 最快", "TCK速度2 － 更快", "TCK速度2 － 较快", "TCK速度3 － 快  ", "TCK速度4 － 中速",
       "TCK速度5 － 慢  ", "TCK速度6 － 较慢", "TCK速度7 － 更慢", "TCK速度8 － 最慢"},
      0,
      "TCK速度1 － 最快"};
  SpinEdit SpinEditSDIO{100, 100, 10000, 100, 5};

  // Chip detection page.
  CheckBox CheckBoxShutPW{"编程完成后关闭电源输出", true};
  CheckBox ChkBoxBlkEr{"使能非空报错"};
  CheckBox CheckBoxAut{"Auto-Chip Detect"};
  SpinEdit SpinEditIn{510, 300, 1500, 10, 0, true, false};
  SpinEdit SpinEditOut{510, 300, 2000, 10, 0, true, false};
  RadioGroup RadioGrpDSP{
      "校验和显示", {"文件和芯片", "芯片CRC32(TI)", "芯片ACC32", "文件CRC32(TI)", "文件ACC32"}, 0};

  // Communication group.
  ComboBox ComboBoxCOM{{}, -1, "请选择通讯口......"};
  Button BitBtnFindDev{"查找并连接设备"};

  // Main menu, in menu order.
  MenuItem LoadFiles{"Load File-加载数据"};
  MenuItem SaveFile1{"Save File-保存数据"};
  MenuItem ConfigLogFile1{"Config Log File-配置Log"};
  MenuItem SavetoProjectFile1{"Save to Project File"};
  MenuItem LoadProjectFile1{"Load From Project File"};
  MenuItem Exit1{"E&xit-退出"};
  MenuItem Download1{"&Download-下载"};
  MenuItem CheckFuse1{"&Check Fuse-检查熔丝"};
  MenuItem BlankCheck1{"&Blank Check-查空"};
  MenuItem EraseChip1{"&Erase Chip - 擦除"};
  MenuItem Programming1{"&Programming-编程"};
  MenuItem VerifyProgram1{"&Verify Program-校验"};
  MenuItem BlewFuse1{"Blew &Fuse-吹熔丝", false};
  MenuItem ReadChipmemory1{"Read Chip - 读取芯片"};
  MenuItem ReadBSLMemory1{"Read BSL Memory-读BSL"};
  MenuItem AutoProg1{"Auto Program-自动"};
  MenuItem DSSMMASSERASE1{"DSSM-Mass Erase"};
  MenuItem DSSMFactoryReset1{"DSSM-Factory Reset"};
  MenuItem DoFirmwareUpgrade1{"Do Firmware Upgrade-固件升级"};
  MenuItem ResetProgX{"启用联机监控（复位）"};
  MenuItem ReadAdresData{"读指定地址数据"};
  MenuItem OpenComX{"断开COM口连接"};
  // Our own: switches LangEnglish; ticked while the English texts are chosen.
  MenuItem EnglishMessages1{"English messages"};
  MenuItem About1{"About"};
  // PopupMenu2 of the message panel.
  MenuItem ClearInformation1{"Clear Information"};

  // PopupMenuBSL of the BSL view.
  MenuItem SaveBSLData1{"Save BSL Data to Buffer"};
  MenuItem LoadBSLData1{"Load BSL Data from File"};

  // PopupMenu3 of the information view: byte editing for an MSP430, NONMAIN
  // region files for an MSPM0.
  MenuItem PopEditOB{"&Edit One Byte"};
  MenuItem PopEditFS{"&Fill with string"};
  MenuItem FillIn0x001{"Fill In 0x00"};
  MenuItem PopF0xFF{"Fill in 0xFF"};
  MenuItem LoadNONMAINData1{"Load NONMAIN Data", false};
  MenuItem SaveNONMAINData1{"Save NONMAIN Data", false};

  // Status bar and the file label above the pages.
  std::array<std::string, 3> StatusPanels{"文件校验和：", "芯片校验和：", ""};
  Label FileLabel{"", false};

  // Hidden checksum tool panel.
  bool PanelCRCVisible = false;
  SpinEdit SpinEditKB{510, 1, 1000, 1};
  Edit EditCRC{""};

  // Chip selection.

  // Object file loading.

  // The hex views of the pages MainMemory, InfoFlash and TabSheetBSL.
  HexView MainViewer;
  HexView InfoViewer;
  HexView BSL_Viewer;
  // The last mouse press in InfoViewer or BSL_Viewer, in the view's pixels.
  int ViewMouseX = 0;
  int ViewMouseY = 0;
  // The selected cell of InfoViewer, counted as the grid counts: row 0 is the
  // header, column 0 the address, 1 to 16 the bytes, 17 the text.
  int InfoViewerRow = 0;
  int InfoViewerCol = 0;

  // NONMAIN configuration and flash driver.
  // The lock-policy dialog: created at start-up, opened by no command.
  RadioGroup RadioGrpLOCK{
      "SWD Lock Polic", {"AABB : Access Enabled", "5566 : Access Disabled", "CCDD : Password Access"}, 0};
  Button SpdBtnCfgSET{"Configuration SET", "", false};

  // Operation settings and command packets.
  // Check boxes carry no hint of their own; this one explains the byte order.
  std::string ChkBoxOrderHint{"逆序指低字节存储在高地址，高字节存储在低地址，否则相反；"};

  // Channels and programmer discovery.

  // Production log.
  LogCfgForm LogCfg;
};

// The speed code that each position of ComBoxSpdCLK stands for.
inline constexpr std::array<int, 9> kTckSpeedCodes{0, 1, 2, 4, 8, 16, 32, 64, 128};
// The code of a speed list item; 0 for no item or one past the list.
constexpr uint16_t TckSpeedCode(int item) {
  return static_cast<uint16_t>(
      item >= 0 && item < static_cast<int>(kTckSpeedCodes.size()) ? kTckSpeedCodes[item] : 0);
}

}  // namespace quorlin
