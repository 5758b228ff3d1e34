#pragma once
// The window as data: one member per named control, born in its start-up
// state. Handlers change this record; the window renders it and writes the
// operator's edits back into it before calling a handler.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/texts.h"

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
  CheckBox CheckBoxLog{ChineseOf(TextId::LogCreateBox), true};
  RadioGroup RadioGrpCreat{ChineseOf(TextId::LogHowGroup),
                           {ChineseOf(TextId::LogAutomaticItem), ChineseOf(TextId::LogCustomerItem)},
                           0};
  RadioGroup RadioGrpMod{ChineseOf(TextId::LogCustomerGroup),
                         {ChineseOf(TextId::LogNewFileItem), ChineseOf(TextId::LogOverwriteItem),
                          ChineseOf(TextId::LogAppendItem)},
                         0,
                         true,
                         false};
  Label LabelLogName{ChineseOf(TextId::LogNameLabel)};
  Edit EditLogName{"ZunTIx.log", 0, true, false};
  Button SpeedButtonOP{ChineseOf(TextId::BrowseButton), "", true, false};
  Button OK{"OK"};
};

enum class ChipPage { TabSheetChip, MainMemory, InfoFlash, TabSheetBSL };
enum class OptionPage { TabShtSnNum, TabSheetSig, TabSheetDET };

inline constexpr int kChannelSlots = 10;

struct Controls {
  // Toolbar.
  Button SpdBtnExit{ChineseOf(TextId::BtnExit), "Exit Application"};
  Button SpdBtnOpen{ChineseOf(TextId::BtnLoad), "Load Object File"};
  Button SpdBtnSave{ChineseOf(TextId::BtnSave), "Save as Binary File"};
  Button SpdBtnDownLoad{ChineseOf(TextId::BtnDownload), ChineseOf(TextId::HintDownload)};
  Button SpBtnFsctRst{ChineseOf(TextId::FactoryReset), "", false, true};
  Button CheckFuseBtn{ChineseOf(TextId::BtnCheckFuse), ChineseOf(TextId::HintErase), false, true};
  Button AutoSpdBtn{ChineseOf(TextId::BtnAutoProgram), ChineseOf(TextId::HintErase)};
  Button SpdBtnBlankChk{ChineseOf(TextId::BtnBlankCheck), ChineseOf(TextId::HintBlankCheck)};
  Button SpdBtnErase{ChineseOf(TextId::BtnErase), ChineseOf(TextId::HintErase)};
  Button SpdBtnProg{ChineseOf(TextId::BtnProgram), ChineseOf(TextId::HintProgram)};
  Button SpdBtnVerify{ChineseOf(TextId::BtnVerify), ChineseOf(TextId::HintVerify)};
  Button SpdBtnFuse{ChineseOf(TextId::BtnBlowFuse), ChineseOf(TextId::HintBlowFuse), false, false};
  Button SpdBtnWtNoMA{ChineseOf(TextId::BtnWriteNonmain), ChineseOf(TextId::HintErase), false, true};

  // Pages of InfoMemory and of TabSheetX.
  Page TabSheetChip{"Chip Setting"};
  Page MainMemory{"Main Flash"};
  Page InfoFlash{"Info Flash"};
  Page TabSheetBSL{"BSL Flash", false};
  ChipPage ActiveChipPage = ChipPage::TabSheetChip;
  Page TabShtSnNum{ChineseOf(TextId::PageSerialNumbers)};
  Page TabSheetSig{ChineseOf(TextId::PageSignals)};
  Page TabSheetDET{ChineseOf(TextId::PageChipDetection)};
  OptionPage ActiveOptionPage = OptionPage::TabShtSnNum;

  // Right half of the chip page.
  Label InfoPanel{"Device = ??????"};
  std::array<Gauge, kChannelSlots> Gauges{};
  int InfoMemoHeight = 433;

  // Chip group.
  Edit MCUNameEdit{ChineseOf(TextId::ChooseChipPrompt), 16, true, true, true};
  Button DevButton{"..."};
  Label LabelMF{"Main Flash :  "};
  Label LabelIF{"Info Flash  :  "};
  Label LabelFlash{ChineseOf(TextId::ChipInfoLabel)};
  Label FlashLabel{"xxxxK Bytes"};
  RadioButton RadioBtnJTAG{"JTAG", true};
  RadioButton RadioButtonSBW{"SBW"};
  RadioButton RadioBtnBSL{"BSL", false, false, false};
  CheckBox CheckBoxFuse{ChineseOf(TextId::FuseBox), false, false, false, 99};
  CheckBox ChkBoxEnInfoEP{ChineseOf(TextId::EraseInfoBox), false, true, true, 120};
  CheckBox ChkBoxEnPrtInfoEP{ChineseOf(TextId::ProtectedInfoBox), false, true, false, 146};
  CheckBox CheckBoxBSL{ChineseOf(TextId::BslBox), false, true, false};
  CheckBox ChkBoxBSLWO{ChineseOf(TextId::BslOnlyBox), false, true, false};
  RadioGroup RadioGrpVolt{ChineseOf(TextId::VoltageGroup), {"3.3V", "1.8V"}, 0, false};

  // Serial number page.
  CheckBox CheckBoxCtrl{ChineseOf(TextId::CountLimitBox)};
  SpinEdit SpinEditNum{0, 0, 999999999, 10, 8, true, false};
  CheckBox CheckBoxSN{ChineseOf(TextId::SerialNumbersBox)};
  Edit SNEdit{"0x00000000", 10, true, false};
  Edit SNEditH{"0x00000000", 10, true, false};
  CheckBox CheckBox8B{ChineseOf(TextId::SerialLength8Box), false, true, false};
  CheckBox ChkBoxOrder{ChineseOf(TextId::BigEndianBox), false, true, false};
  CheckBox ChkBoxPCSN{ChineseOf(TextId::PcSerialBox), false, true, false};
  Edit GainEdit{"0x01", 8, true, false};
  Edit AddrEdit{"0x0000000", 10, true, false};
  CheckBox ChkBoxSNDP{ChineseOf(TextId::SerialDecimalBox), false, true, false};

  // Signal page.
  SpinEdit SpinEditPowOn{100, 10, 2000, 10};
  SpinEdit SpinEditPowDw{100, 10, 2000, 10};
  ComboBox ComBoxSpdCLK{
      {ChineseOf(TextId::TckSpeed1), ChineseOf(TextId::TckSpeed2Faster), ChineseOf(TextId::TckSpeed2Fast),
       ChineseOf(TextId::TckSpeed3), ChineseOf(TextId::TckSpeed4), ChineseOf(TextId::TckSpeed5),
       ChineseOf(TextId::TckSpeed6), ChineseOf(TextId::TckSpeed7), ChineseOf(TextId::TckSpeed8)},
      0,
      ChineseOf(TextId::TckSpeed1)};
  SpinEdit SpinEditSDIO{100, 100, 10000, 100, 5};

  // Chip detection page.
  CheckBox CheckBoxShutPW{ChineseOf(TextId::PowerOffBox), true};
  CheckBox ChkBoxBlkEr{ChineseOf(TextId::NotBlankErrorBox)};
  CheckBox CheckBoxAut{"Auto-Chip Detect"};
  SpinEdit SpinEditIn{510, 300, 1500, 10, 0, true, false};
  SpinEdit SpinEditOut{510, 300, 2000, 10, 0, true, false};
  RadioGroup RadioGrpDSP{
      ChineseOf(TextId::ChecksumShownGroup),
      {ChineseOf(TextId::ShowFileAndChip), ChineseOf(TextId::ShowChipCrc32), ChineseOf(TextId::ShowChipAcc32),
       ChineseOf(TextId::ShowFileCrc32), ChineseOf(TextId::ShowFileAcc32)},
      0};

  // Communication group.
  ComboBox ComboBoxCOM{{}, -1, ChineseOf(TextId::ChoosePortPrompt)};
  Button BitBtnFindDev{ChineseOf(TextId::FindDevicesButton)};

  // Main menu, in menu order.
  MenuItem LoadFiles{ChineseOf(TextId::MenuLoadFile)};
  MenuItem SaveFile1{ChineseOf(TextId::MenuSaveFile)};
  MenuItem ConfigLogFile1{ChineseOf(TextId::MenuConfigLog)};
  MenuItem SavetoProjectFile1{"Save to Project File"};
  MenuItem LoadProjectFile1{"Load From Project File"};
  MenuItem Exit1{ChineseOf(TextId::MenuExit)};
  MenuItem Download1{ChineseOf(TextId::MenuDownload)};
  MenuItem CheckFuse1{ChineseOf(TextId::MenuCheckFuse)};
  MenuItem BlankCheck1{ChineseOf(TextId::MenuBlankCheck)};
  MenuItem EraseChip1{ChineseOf(TextId::MenuEraseChip)};
  MenuItem Programming1{ChineseOf(TextId::MenuProgramming)};
  MenuItem VerifyProgram1{ChineseOf(TextId::MenuVerify)};
  MenuItem BlewFuse1{ChineseOf(TextId::MenuBlewFuse), false};
  MenuItem ReadChipmemory1{ChineseOf(TextId::MenuReadChip)};
  MenuItem ReadBSLMemory1{ChineseOf(TextId::MenuReadBsl)};
  MenuItem AutoProg1{ChineseOf(TextId::MenuAutoProgram)};
  MenuItem DSSMMASSERASE1{"DSSM-Mass Erase"};
  MenuItem DSSMFactoryReset1{"DSSM-Factory Reset"};
  MenuItem DoFirmwareUpgrade1{ChineseOf(TextId::MenuFirmwareUpgrade)};
  MenuItem ResetProgX{ChineseOf(TextId::MenuResetProgrammers)};
  MenuItem ReadAdresData{ChineseOf(TextId::MenuReadAddress)};
  MenuItem OpenComX{ChineseOf(TextId::MenuClosePorts)};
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
  std::array<std::string, 3> StatusPanels{ChineseOf(TextId::FileChecksumLabel),
                                          ChineseOf(TextId::ChipChecksumLabel), ""};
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
  std::string ChkBoxOrderHint{ChineseOf(TextId::BigEndianHint)};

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
