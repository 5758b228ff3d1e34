/*
 * Tests how the serial ports of the programmer channels are found and linked. ParseConnectionText
 * and BuildPortList turn the connection file in the program directory into the port combo box and
 * ChannelCount; the system's free ports are used when there is no such file. BitBtnFindDevClick
 * then opens those ports, Timer1Timer ticks send the identify frame, and simulated programmers
 * answer once their links are pumped. CheckIdentity and OnReceiveData are also driven directly
 * with crafted identity packets. The fixtures give each test its own temporary directory and use
 * LinkContext for ports, panel lines and message boxes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ops/port_search.h"
#include "app/port_events.h"
#include "app/startup.h"
#include "link/connection_file.h"
#include "link/port_discovery.h"
#include "link_test_support.h"
#include "sim_link.h"

namespace quorlin {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The exact bytes each channel must send as its identity request: a 0xC0-delimited frame followed
// by 0xFF padding.
const Bytes kIdentifyFrame = {0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF};

// The header must be spelt exactly [Connection], and only lines after it count. Each DEVn line
// then adds its value in file order. Keys match in any case and with spaces around them, and
// values are trimmed. COM names are upper-cased while paths keep their case. TOTDEV, empty values
// and all other lines are ignored.
TEST(ConnectionText, ListsTheDevLinesAfterTheHeaderInFileOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> ports;
  };
  const std::vector<Case> cases = {
      {"title line, COM names upper-cased",
       "x\r\n[Connection]\r\nDEV1=com7\r\nDEV2=COM3\r\n",
       {"COM7", "COM3"}},
      {"TOTDEV does not count", "x\n[Connection]\nTOTDEV=4\nDEV1=COM1\nDEV2=COM2\n", {"COM1", "COM2"}},
      {"header on the first line", "[Connection]\nDEV1=COM5", {"COM5"}},
      {"no header", "DEV1=COM5\nDEV2=COM6\n", {}},
      {"header spelt otherwise", "x\n[connection]\nDEV1=COM5\n", {}},
      {"lines before the header are skipped", "DEV9=COM9\n[Connection]\nDEV1=COM1\n", {"COM1"}},
      {"digits do not choose the position", "[Connection]\nDEV5=COM5\nDEV1=COM1\n", {"COM5", "COM1"}},
      {"device paths keep their case",
       "[Connection]\r\nDEV1=/dev/ttyUSB0\r\ndev2 = /dev/serial/by-id/Ab \r\n",
       {"/dev/ttyUSB0", "/dev/serial/by-id/Ab"}},
      {"other lines ignored", "[Connection]\n; note\nBAUD=1000000\n\nDEV1=COM4\n", {"COM4"}},
      {"byte order mark", "\xEF\xBB\xBF[Connection]\nDEV1=COM2\n", {"COM2"}},
      {"a DEV line without a port", "[Connection]\nDEV1=\nDEV2=COM8\n", {"COM8"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ParseConnectionText(test.text), test.ports);
  }
}

// Gives each test an empty temporary directory as the program directory and removes it afterwards.
class DiscoveryTest : public ::testing::Test, protected LinkContext {
 protected:
  // The name joins the process id and the test name, so concurrent runs and separate tests never
  // share a connection file.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quorlin-discovery-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    ctx.state.ProgramDir = dir.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes CRLF lines: a comment, the header, TOTDEV, then DEV1..DEVn in the given order, which
  // parsing keeps.
  void WriteConnectionFile(const std::vector<std::string>& ports) {
    std::ofstream file(dir / kConnectionFileName, std::ios::binary);
    file << "; test\r\n[Connection]\r\nTOTDEV=" << ports.size() << "\r\n";
    for (size_t i = 0; i < ports.size(); ++i) file << "DEV" << i + 1 << "=" << ports[i] << "\r\n";
  }
  // Names(12) gives /dev/sim0 to /dev/sim11, two more than the ten channels.
  static std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("/dev/sim" + std::to_string(i));
    return names;
  }
  // Each call is one tick of the timer that lets opened ports settle and then sends the identity
  // request.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Timer1Timer(ctx);
  }

  fs::path dir;
};

TEST_F(DiscoveryTest, BuildPortListSetsTheListAndChannelCount) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> file;
    std::vector<std::string> system;
    int channelCount;
    std::string text;
  };
  // A connection file wins even when it lists nothing, which leaves no channels and empty text.
  // Without a file the system list is used. Items keep every entry, but ChannelCount stops at 10.
  // The combo text is the last entry, or the no-port message when there is none.
  const std::vector<Case> cases = {
      {"file", std::vector<std::string>{"COM7", "COM3"}, {"/dev/ttyUSB0"}, 2, "COM3"},
      {"file without ports", std::vector<std::string>{}, {"/dev/ttyUSB0"}, 0, ""},
      {"system ports", std::nullopt, {"/dev/ttyUSB0", "/dev/ttyUSB1"}, 2, "/dev/ttyUSB1"},
      {"twelve ports", std::nullopt, Names(12), 10, "/dev/sim11"},
      {"nothing", std::nullopt, {}, 0, "无可用的串口"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Removed first so that a file written for an earlier case does not carry over.
    fs::remove(dir / kConnectionFileName);
    if (test.file) WriteConnectionFile(*test.file);
    // The lambda holds test by reference, which is sound because BuildPortList runs inside this
    // iteration.
    ctx.listFreeSerialPorts = [&] { return test.system; };
    BuildPortList(ctx);
    EXPECT_EQ(ctx.state.ChannelCount, test.channelCount);
    EXPECT_EQ(ctx.controls.ComboBoxCOM.Items, test.file ? *test.file : test.system);
    EXPECT_EQ(ctx.controls.ComboBoxCOM.Text, test.text);
  }
}

TEST_F(DiscoveryTest, AnUnreadableConnectionFileGivesNoPortsAndSaysWhy) {
  fs::create_directory(dir / kConnectionFileName);  // exists, cannot be read as a file
  ctx.listFreeSerialPorts = [] { return std::vector<std::string>{"/dev/ttyUSB0"}; };
  // A connection file that exists but cannot be read gives no ports, with no fallback to the
  // system ports, and one line naming the file.
  BuildPortList(ctx);
  EXPECT_EQ(ctx.state.ChannelCount, 0);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].find(kConnectionFileName), std::string::npos);
}

TEST_F(DiscoveryTest, PortPathsNoPortCanHaveAreLeftOutWithALine) {
  // The third path is built with an explicit length so its embedded NUL is kept. The 0xFF path is
  // not valid UTF-8, while the é path is valid and stays. Each refused path gives its own line.
  WriteConnectionFile(
      {"/dev/ttyUSB0", "/dev/tty\xFFUSB1", std::string("/dev/tty\0USB2", 14), "/dev/ttyUSB\xC3\xA9"});
  BuildPortList(ctx);
  EXPECT_EQ(ctx.controls.ComboBoxCOM.Items,
            (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB\xC3\xA9"}));
  EXPECT_EQ(ctx.state.ChannelCount, 2);
  ASSERT_EQ(Lines().size(), 2u);
  for (const std::string& line : Lines())
    EXPECT_NE(line.find("ConfigFxz.ini: a port path with a NUL byte or invalid UTF-8 is left out"),
              std::string::npos);
}

TEST_F(DiscoveryTest, OnlySerialDevicesAreListedAndTheConsoleAndTerminalsAreLeftOut) {
  // A pseudo-terminal is opened so that its secondary side exists as a real terminal device during
  // the check. The primary is closed only after BuildPortList.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string pty = ::ptsname(master);
  fs::create_symlink(pty, dir / "programmer");
  fs::create_symlink("/dev/console", dir / "console");
  std::ofstream(dir / "file") << "x";
  const std::string missing = (dir / "ttyUSB9").string();
  struct Case {
    std::string port;
    bool kept;
    const char* why;
  };
  // Kept: the pseudo-terminal, a link to it and a missing path. Left out as terminals: the
  // console, /dev/tty, a virtual console, /dev/ptmx and a link to the console. Left out as not
  // serial: the null device, a plain file and a directory.
  const std::vector<Case> cases = {
      {pty, true, ""},
      {(dir / "programmer").string(), true, ""},
      {missing, true, ""},  // unplugged: opening it says so
      {"/dev/console", false, "is this computer's console or a terminal"},
      {"/dev/tty", false, "is this computer's console or a terminal"},
      {"/dev/tty0", false, "is this computer's console or a terminal"},
      {"/dev/ptmx", false, "is this computer's console or a terminal"},
      {(dir / "console").string(), false, "is this computer's console or a terminal"},
      {"/dev/null", false, "is not a serial port"},
      {(dir / "file").string(), false, "is not a serial port"},
      {dir.string(), false, "is not a serial port"},
  };
  std::vector<std::string> ports;
  std::vector<std::string> kept;
  std::vector<Case> present;  // a machine without virtual consoles has no /dev/tty0
  for (const Case& test : cases) {
    // A missing path is kept, so a missing path meant to be refused would be listed and break the
    // expected lines. Such cases are skipped instead.
    if (!test.kept && !fs::exists(test.port)) continue;
    present.push_back(test);
    ports.push_back(test.port);
    if (test.kept) kept.push_back(test.port);
  }
  WriteConnectionFile(ports);
  // English messages, so the lines can be matched against the why texts.
  ctx.state.LangEnglish = 1;
  BuildPortList(ctx);
  ::close(master);
  EXPECT_EQ(ctx.controls.ComboBoxCOM.Items, kept);
  EXPECT_EQ(ctx.state.ChannelCount, kept.size());
  std::vector<std::string> expected;
  for (const Case& test : present)
    if (!test.kept) expected.push_back("ConfigFxz.ini: " + test.port + " " + test.why);
  // One line per refused port, in file order; each names the file, the port and the reason, and
  // ends with ": left out".
  ASSERT_EQ(Lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(Lines()[i].find(expected[i]), std::string::npos) << Lines()[i];
    EXPECT_NE(Lines()[i].find(": left out"), std::string::npos) << Lines()[i];
  }
}

class SearchTest : public DiscoveryTest {
 protected:
  void Link(int count) {
    for (int k = 0; k < count; ++k) {
      programmers.push_back(std::make_unique<sim::Programmer>());
      links.push_back(std::make_unique<sim::SimLink>(ctx, k, *programmers.back()));
    }
  }
  // Gives every simulated link its turn; found-device results only change after this.
  void PumpAll() {
    for (auto& link : links) link->Pump();
  }
  // Each link is bound to the programmer made with it. The programmers vector is declared first,
  // so the links are destroyed before the programmers they refer to.
  std::vector<std::unique_ptr<sim::Programmer>> programmers;
  std::vector<std::unique_ptr<sim::SimLink>> links;
};

TEST_F(SearchTest, ThreeProgrammersAreFoundAfterThePortsSettle) {
  WriteConnectionFile(Names(3));
  Link(3);
  ctx.state.DevicesFound = 7;
  // The search first sets the stale DevicesFound back to 0. It then opens the listed ports in
  // order and logs one line per port.
  BitBtnFindDevClick(ctx);
  EXPECT_EQ(ctx.state.DevicesFound, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(Port(k).IsOpen());
    EXPECT_EQ(Port(k).Name(), "/dev/sim" + std::to_string(k));
  }
  EXPECT_FALSE(Port(3).IsOpen());
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"> 14:03:22 查找设备1............", "> 14:03:22 查找设备2............",
                                      "> 14:03:22 查找设备3............"}));
  // The identify frame goes out on the second tick, not the first, and only once per port.
  Ticks(1);
  EXPECT_TRUE(Port(0).TakeSent().empty());  // still settling
  Ticks(1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Port(k).TakeSent(), kIdentifyFrame);
  Ticks(5);
  EXPECT_TRUE(Port(0).TakeSent().empty());  // sent once
  // Each accepted reply marks its channel Connected and ProgrammerFound, returns it to idle and
  // logs the model. The model text also goes to the info panel and to ModelText.
  PumpAll();
  EXPECT_EQ(ctx.state.DevicesFound, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ctx.channels[k].Connected, 1);
    EXPECT_EQ(ctx.channels[k].ProgrammerFound, 1);
    EXPECT_EQ(ctx.channels[k].StepState, kStepIdle);
    EXPECT_EQ(Lines()[3 + k], "> 14:03:22 C" + std::to_string(k + 1) + ": Found Device : Quorlin V1.0!");
  }
  EXPECT_EQ(ctx.controls.InfoPanel.Text, "Quorlin V1.0");
  EXPECT_STREQ(ctx.state.ModelText.data(), "Quorlin V1.0");
}

TEST_F(SearchTest, ASearchStartsFromClosedUnlinkedChannels) {
  WriteConnectionFile(Names(1));
  for (int k : {0, 5}) {
    OpenPort(k);
    ctx.channels[k].Connected = 1;
    ctx.channels[k].ProgrammerFound = 1;
    ctx.channels[k].Busy = 1;
    ctx.channels[k].RxCount = 9;
    ctx.controls.Gauges[k].Colour = GaugeColour::Red;
    ctx.controls.Gauges[k].Position = 50;
  }
  // A search first closes every open port and clears the channel flags, receive count and gauge.
  // This includes channel 5, which the new one-port list does not cover. Only the listed port is
  // reopened.
  BitBtnFindDevClick(ctx);
  for (int k : {0, 5}) {
    EXPECT_EQ(ctx.channels[k].Connected, 0);
    EXPECT_EQ(ctx.channels[k].ProgrammerFound, 0);
    EXPECT_EQ(ctx.channels[k].Busy, 0);
    EXPECT_EQ(ctx.channels[k].RxCount, 0);
    EXPECT_EQ(ctx.controls.Gauges[k].Colour, GaugeColour::Blue);
    EXPECT_EQ(ctx.controls.Gauges[k].Position, 0);
    EXPECT_FALSE(ctx.controls.Gauges[k].Enabled);
  }
  EXPECT_TRUE(Port(0).IsOpen());  // reopened as the one listed port
  EXPECT_FALSE(Port(5).IsOpen());
}

TEST_F(SearchTest, OnlyTheFirstTenOfTwelvePortsAreOpened) {
  // There is no connection file here, so the twelve system ports are listed, but only ten are
  // opened, with one line each.
  ctx.listFreeSerialPorts = [] { return Names(12); };
  BitBtnFindDevClick(ctx);
  EXPECT_EQ(ctx.state.ChannelCount, 10);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(Port(k).IsOpen());
  EXPECT_EQ(Lines().size(), 10u);
}

TEST_F(SearchTest, APortThatCannotBeOpenedEndsTheSearch) {
  WriteConnectionFile(Names(3));
  // The failure on the second port stops the search there, and the third port is never opened. One
  // error box and one line carry the message, and the first port, already open, gets no identity
  // request.
  Port(1).FailOpenWith("Error opening serial port:/dev/sim1");
  BitBtnFindDevClick(ctx);
  EXPECT_TRUE(Port(0).IsOpen());
  EXPECT_FALSE(Port(1).IsOpen());
  EXPECT_FALSE(Port(2).IsOpen());
  ASSERT_EQ(prompter.Boxes().size(), 1u);
  EXPECT_EQ(prompter.Boxes()[0].Kind, BoxKind::Error);
  EXPECT_EQ(prompter.Boxes()[0].Text, "Error opening serial port:/dev/sim1");
  EXPECT_EQ(Lines().back(), "> 14:03:22 Error opening serial port:/dev/sim1");
  Ticks(3);
  EXPECT_TRUE(Port(0).TakeSent().empty());  // no identity request after the failure
}

TEST_F(SearchTest, ASocketWithNothingPluggedInLeavesItsSlotEmpty) {
  // A by-path socket that does not exist is not an open failure. Its slot stays closed and waits
  // for a replug, with a line and no box, and the search goes on to the next port, which is still
  // found.
  const std::string socket = "/dev/serial/by-path/quorlin-test-no-such-socket";
  WriteConnectionFile({"/dev/sim0", socket, "/dev/sim2"});
  Link(3);
  ctx.state.LangEnglish = 1;
  BitBtnFindDevClick(ctx);
  EXPECT_EQ(ctx.state.ChannelCount, 3);
  EXPECT_TRUE(Port(0).IsOpen());
  EXPECT_FALSE(Port(1).IsOpen());
  EXPECT_TRUE(Port(2).IsOpen());  // the later slot keeps its place
  EXPECT_TRUE(prompter.Boxes().empty());
  EXPECT_EQ(ctx.channels[1].AwaitingReplug, 1);
  EXPECT_EQ(Lines()[2], "> 14:03:22 C2: no programmer on " + socket + ": linked when plugged in");
  Ticks(2);
  PumpAll();
  EXPECT_EQ(ctx.state.DevicesFound, 2);
  EXPECT_EQ(ctx.channels[2].Connected, 1);
}

// With no file and no system ports the search stops after the list: no port is opened, no line is
// logged, and later ticks have nothing to send.
TEST_F(SearchTest, NoPortsStopsTheSearchAfterTheList) {
  BitBtnFindDevClick(ctx);
  EXPECT_EQ(ctx.state.ChannelCount, 0);
  EXPECT_EQ(ctx.controls.ComboBoxCOM.Text, "无可用的串口");
  EXPECT_TRUE(Lines().empty());
  Ticks(3);
}

TEST_F(SearchTest, StartUpBuildsTheListAndTheDeferredStepSearches) {
  WriteConnectionFile(Names(2));
  Link(2);
  // FormShow builds the list without opening a port; the search itself runs on the deferred
  // Timer2Timer step.
  FormShow(ctx, dir.string(), {});
  EXPECT_EQ(ctx.state.ChannelCount, 2);
  EXPECT_FALSE(Port(0).IsOpen());
  Timer2Timer(ctx);
  EXPECT_TRUE(Port(1).IsOpen());
  Ticks(2);
  PumpAll();
  EXPECT_EQ(ctx.state.DevicesFound, 2);
}

TEST_F(SearchTest, RepliesThatAreNotTheExpectedModel) {
  WriteConnectionFile(Names(4));
  Link(4);
  // Of the four replies, only the whole reply with the wrong model text logs a line, for C2. The
  // upgrade model, silence and a torn frame log nothing.
  programmers[0]->SetModelText("Fenlix200XXX");
  programmers[1]->SetModelText("Other V2");
  programmers[2]->SetFault(sim::Fault::Silent);
  programmers[3]->SetFault(sim::Fault::TornFrame);
  BitBtnFindDevClick(ctx);
  const size_t searchLines = Lines().size();
  Ticks(2);
  PumpAll();
  EXPECT_EQ(ctx.state.DevicesFound, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ctx.channels[k].Connected, 0);
    EXPECT_TRUE(Port(k).IsOpen());  // a silent port stays open, nothing times it out
  }
  ASSERT_EQ(Lines().size(), searchLines + 1);
  EXPECT_EQ(Lines().back(), "> 14:03:22 C2: 未找到设备！");
  EXPECT_EQ(ctx.controls.InfoPanel.Text, "未找到设备！");
}

TEST_F(SearchTest, AnIdentityReplyWithABadCheckIsStillAccepted) {
  // The identity reply carries no check that anyone reads.
  WriteConnectionFile(Names(1));
  Link(1);
  programmers[0]->SetFault(sim::Fault::BadCheck);
  BitBtnFindDevClick(ctx);
  Ticks(2);
  PumpAll();
  EXPECT_EQ(ctx.channels[0].Connected, 1);
}

TEST_F(SearchTest, AVanishedProgrammerIsAHangUp) {
  WriteConnectionFile(Names(3));
  Link(3);
  BitBtnFindDevClick(ctx);
  Ticks(2);
  PumpAll();
  // Losing the programmer closes only its port, disconnects its channel and removes its entry from
  // the list. The other two channels stay connected.
  programmers[1]->Vanish();
  PumpAll();
  EXPECT_EQ(ctx.channels[1].Connected, 0);
  EXPECT_FALSE(Port(1).IsOpen());
  EXPECT_EQ(ctx.channels[0].Connected, 1);
  EXPECT_EQ(ctx.channels[2].Connected, 1);
  EXPECT_EQ(ctx.controls.ComboBoxCOM.Items, (std::vector<std::string>{"/dev/sim0", "/dev/sim2"}));
}

TEST(CheckIdentity, JudgesTheReplyText) {
  struct Case {
    const char* name;
    Bytes packet;
    std::string_view model;
    uint8_t result;
    std::string text;
  };
  // Changing byte 2 breaks the packet's signature.
  Bytes badSignature = IdentityPacket("Quorlin V1.0");
  badSignature[2] = 0x36;
  Bytes highByte = IdentityPacket("Quorlin V1\x85.0");
  // A result of 0 means accepted, with the text copied. Structural failures (zero length, bad
  // signature, short packet) give 15, and text that does not start with the given model gives 31.
  // The copy stops at the stated length, at a control byte or at a byte above 0x7F.
  const std::vector<Case> cases = {
      {"model and version", IdentityPacket("Quorlin V1.0"), kExpectedModel, 0, "Quorlin V1.0"},
      {"the model alone", IdentityPacket("Quorlin"), kExpectedModel, 0, "Quorlin"},
      {"upgrade model", IdentityPacket("Fenlix200XXX"), kUpgradeModel, 0, "Fenlix200XXX"},
      {"upgrade model is not expected", IdentityPacket("Fenlix200XXX"), kExpectedModel, 31, ""},
      {"case matters", IdentityPacket("quorlin V1.0"), kExpectedModel, 31, ""},
      {"shorter text", IdentityPacket("Quorl"), kExpectedModel, 31, ""},
      {"length zero", IdentityPacket("Quorlin V1.0", 0), kExpectedModel, 15, ""},
      {"length zero, upgrade", IdentityPacket("Fenlix200XXX", 0), kUpgradeModel, 15, ""},
      {"wrong signature", badSignature, kExpectedModel, 15, ""},
      {"shorter than a header", Bytes{0xA3, 0xA5, 0x35, 0, 0, 0}, kExpectedModel, 15, ""},
      {"stated length shorter than the text", IdentityPacket("Quorlin V1.0", 9), kExpectedModel, 0,
       "Quorlin V1"},
      {"control byte ends the text", IdentityPacket("Quorlin\x01V1.0"), kExpectedModel, 0, "Quorlin"},
      {"high byte ends the text", highByte, kExpectedModel, 0, "Quorlin V1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ModelText text{};
    EXPECT_EQ(CheckIdentity(test.packet, test.model, kIdentityTextOffset, text), test.result);
    if (test.result == 0) {
      EXPECT_STREQ(text.data(), test.text.c_str());
    }
  }
}

TEST(CheckIdentity, NeverReadsPastThePacketAndCutsLongTexts) {
  ModelText text{};
  // The stated length runs far past the bytes received: the packet is sized
  // exactly, so the sanitizers catch any read beyond it.
  Bytes packet = IdentityPacket("Quorlin V1.0", 60000);
  packet.pop_back();  // no terminating NUL either
  // The copy stops at the last received byte, so the whole text is returned.
  EXPECT_EQ(CheckIdentity(packet, kExpectedModel, kIdentityTextOffset, text), 0);
  EXPECT_STREQ(text.data(), "Quorlin V1.0");

  const std::string longText = "Quorlin " + std::string(300, 'x');
  EXPECT_EQ(CheckIdentity(IdentityPacket(longText), kExpectedModel, kIdentityTextOffset, text), 0);
  // A long text is cut to kModelTextSize - 1 characters, leaving room for the terminating NUL.
  EXPECT_EQ(std::string(text.data()), longText.substr(0, kModelTextSize - 1));
}

TEST_F(DiscoveryTest, AFrameThatDoesNotDecodeIsIgnoredWithoutAMessage) {
  // The escape byte is followed by a byte that is not a valid escape code, so the frame fails to
  // decode. Neither it nor the too-short frame connects the channel, logs a line or changes the
  // info panel's initial text.
  const Bytes badEscape = {0xC0, 0xA3, 0xA5, 0x35, 0xDB, 0x41, 0, 0, 0, 0, 0, 0, 0xC0};
  OnReceiveData(ctx, 0, badEscape);
  OnReceiveData(ctx, 0, Bytes{0xC0, 0xA3, 0xA5, 0x35, 0xC0});  // too short
  EXPECT_EQ(ctx.channels[0].Connected, 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(ctx.controls.InfoPanel.Text, "Device = ??????");
}

TEST_F(DiscoveryTest, TheUpgradeModelDoesNothingWithoutAFirmwareFile) {
  // An upgrade-model reply on an unlinked channel leaves it unlinked and logs nothing.
  OnReceiveData(ctx, 2, RawFrame(IdentityPacket("Fenlix200XXX V0.1")));
  EXPECT_EQ(ctx.channels[2].Connected, 0);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace quorlin
