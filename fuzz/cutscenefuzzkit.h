// Shared by the cutscene targets: the fixed files every input gets (small
// pictures, a theme whose buttons have pictures, an emitter file), the
// exceptions the readers may raise, and taking a mode off the stack
// whatever state an error left it in.
#pragma once

#include <cstring>
#include <vector>

#include "anim/particle.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "enginekit.h"
#include "qel2/error.h"
#include "ui/theme.h"

namespace cutscenefuzz {

inline unsigned opaque(int, int) { return 255; }
inline unsigned holes(int x, int y) { return ((x + y) % 3) ? 255 : 0; }

// The files after the input's own (the input's win where names meet).
inline void addFixedFiles(std::vector<fuzz::File>& files) {
  files.push_back({"pic.png", fuzz::makePng(8, 6, holes)});
  files.push_back({"bg.png", fuzz::makePng(16, 12, opaque)});
  files.push_back({"maid_normal.png", fuzz::makePng(6, 10, holes)});
  files.push_back({"maid_normal_2.png", fuzz::makePng(6, 10, opaque)});
  files.push_back({"maid_happy.png", fuzz::makePng(6, 10, opaque)});
  files.push_back({"maid_happy_flip.png", fuzz::makePng(6, 10, holes)});
  files.push_back({"guard_normal.png", fuzz::makePng(5, 9, opaque)});
  files.push_back({"btn.png", fuzz::makePng(12, 6, opaque)});
  files.push_back({"fx.emitter", "image pic\nemissionrate 20\nmaxparticles 20\nlifetimerange 0.5 1\n"});
  files.push_back({"fuzz.theme",
                   "buttonimage normal btn\nbuttonimage pushed btn\nbuttonimage highlight btn\n"
                   "buttonimage disabled btn\n"});
}

// The input's files with the fixed ones as the application's resources,
// and the theme. False when the files cannot be used.
// The pictures the application holds before any input.
inline const Qel::List<Qel::String>& baselineImages() {
  static const Qel::List<Qel::String> names = fuzz::app()->getCachedImageNames();
  return names;
}

inline bool useFiles(std::vector<fuzz::File>& files) {
  baselineImages();
  addFixedFiles(files);
  if (!fuzz::useFiles(files)) return false;
  ParticleEmitter::clearCache();
  // One theme for the run, made from the fixed files of the first input.
  static Qel::SmartPtr<Theme> theme;
  if (!theme) {
    Qel::SmartPtr<Theme> made(new Theme());
    made->load("fuzz.theme");
    theme = made;
  }
  // Setting it again would record another call in the video driver each run.
  if (fuzz::app()->getTheme() != theme) fuzz::app()->setTheme(theme);
  return true;
}

inline bool expected(const Qel::Exception& e) {
  static const char* const kKinds[] = {"FatalErrorException", "AssertFailException", "ResourceException",
                                       "AnimationParserException", nullptr};
  for (int i = 0; kKinds[i]; ++i)
    if (std::strcmp(e.getClassName(), kKinds[i]) == 0) return true;
  return false;
}

inline bool onStack(GameMode* mode) {
  GameApp* a = fuzz::app();
  for (int i = 0; i < a->getModeCount(); ++i)
    if (a->getMode(i) == mode) return true;
  return false;
}

// Lets go of what the input loaded, so that a run frees what it allocated
// (the fuzzer looks for leaks in every run that does not).
inline void forgetFiles() {
  GameApp* a = fuzz::app();
  ParticleEmitter::clearCache();
  a->deleteResourceSources();
  a->getImageAliases().clear();
  a->getResourceAliases().clear();
  a->getStringTable().clear();
  for (bool unloaded = true; unloaded;) {
    unloaded = false;
    Qel::List<Qel::String> cached = a->getCachedImageNames();
    for (int i = 0; i < cached.size(); ++i)
      if (baselineImages().indexOf(cached[i]) < 0 && a->unloadImage(cached[i].getChars())) unloaded = true;
  }
}

// Takes the mode off the stack when an error left it there, then lets the
// application delete the modes that ended, and forgets the input's files.
inline void dropMode(GameMode* mode) {
  GameApp* a = fuzz::app();
  if (onStack(mode)) {
    mode->setState(GameMode::STATE_ENDED);
    a->removeMode(mode);
  }
  int last = 0;
  int next = 0;
  a->frameStep(last, next, false);
  if (a->getModeCount() != 0) __builtin_trap();
  forgetFiles();
}

}  // namespace cutscenefuzz
