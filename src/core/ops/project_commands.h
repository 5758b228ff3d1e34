#pragma once
// Saving and loading whole programming setups as project files, and putting a
// loaded project's settings back into AppState and the window.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorlin {

struct AppState;
struct Context;
struct Images;

inline constexpr const char* kProjectOpenSuccessText = "Project File Open Success!";
inline constexpr const char* kProjectCorruptedText = "Project File Data Has Been Corrupted!";
inline constexpr const char* kProjectNotValidText = "Not Valid Orvane Project File!";
// LoadProjectFile: the file could not be read at all.
inline constexpr int kProjectUnreadable = -1;

// The message of a LoadProjectFile result.
std::string ProjectResultText(int result);

// Writes the project of the current setup (the download block of channel 0 is
// its configuration section). The file appears only when it was written whole;
// an earlier file of that name survives a failed save. Reports in the panel and,
// unless CmdLineMode is set, in a box; a failure is always shown in a box.
bool SaveProjectFile(Context& ctx, const std::string& path, uint8_t modelCode);

// Reads and checks the whole file before anything is changed: only a file
// whose tags and sum all match reaches AppState, ProjectCfgBlock and the
// images. Reports the result in the panel and, unless CmdLineMode is set, in a box.
int LoadProjectFile(Context& ctx, const std::string& path);
// LoadProjectFile for a file already read into memory.
int LoadProjectBytes(Context& ctx, std::span<const uint8_t> bytes);

// Copies the settings of ProjectCfgBlock into AppState and derives the BSL
// and information flash ends.
void ApplyProjectCfg(AppState& state, Images& images);

// The settings that ApplyProjectCfg restores, by name, with their values in AppState.
std::vector<std::pair<std::string, int64_t>> ProjectCfgSettings(const AppState& state);

// Sets the controls of the option pages from the restored settings.
void RestoreWindowFromSettings(Context& ctx);

// What a Load command ended with.
struct ProjectLoad {
  bool Chosen = false;              // the operator picked an existing file
  int Result = kProjectUnreadable;  // LoadProjectFile's result, when chosen
};

// "Save to Project File" (SavetoProjectFile1). True when a file was written.
bool SavetoProjectFile1Click(Context& ctx);
// The Save command's steps without the dialog, for a known path.
bool SaveProjectToPath(Context& ctx, const std::string& path);
// "Load From Project File" (LoadProjectFile1).
ProjectLoad LoadProjectFile1Click(Context& ctx);
// The Load command's steps after the dialog, for a known path.
ProjectLoad LoadProjectFromPath(Context& ctx, const std::string& path);

}  // namespace quorlin
