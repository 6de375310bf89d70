// Runs the built case check (tools/casecheck) over a folder of an author's
// files given first and the sample's packs behind it, as the game searches
// them; and reads the sample's content files from the source tree.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "temphome.h"

namespace casechecktest {

// The sources of the built game in the game's order: the language folder
// and pack first, then the packs.
inline std::vector<std::string> samplePacks() {
  const std::string folder = std::filesystem::path(HM_GAME_EXE).parent_path().string();
  std::vector<std::string> paths;
  for (const char* name : {"lang", "cutscenes.dat", "common.dat", "scripts.dat", "music.dat", "audio.dat", "hud.dat",
                           "journal.dat", "characters.dat", "case1.dat", "case2.dat", "puzzles.dat", "cinematics.dat"})
    paths.push_back(folder + "/" + name);
  return paths;
}

struct Run {
  int code = -1;
  std::vector<std::string> lines;  // the faults, then the summary
  std::string text() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
};

// casecheck with the arguments.
inline Run casecheck(const std::vector<std::string>& args) {
  std::string command = CASECHECK_EXE;
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>&1";
  Run run;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return run;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  const int status = pclose(out);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

// casecheck over the folder, then the sample's packs.
inline Run casecheckOver(const std::string& folder) {
  std::vector<std::string> args = {folder};
  for (const std::string& pack : samplePacks()) args.push_back(pack);
  return casecheck(args);
}

// A content file of the sample as the build packs it.
inline std::string sampleFile(const std::string& path) { return TempHome::read(std::string(HM_CONTENT_DIR) + "/" + path); }

}  // namespace casechecktest
