// Helpers for the animation tests: small pictures and animation texts in an
// in-memory resource source, and a one-line description of an animation.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "anim/animationrw.h"
#include "imagetestutil.h"
#include "qel2/error.h"

namespace animtest {

inline std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", v);
  return buf;
}

inline std::vector<std::string> sorted(const Qel::List<Qel::String>& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(list[i].getChars());
  std::sort(out.begin(), out.end());
  return out;
}

// " {a=1,b=2}" of the holder's own properties, "" without any.
inline std::string props(const PropHolder& holder) {
  std::vector<std::string> names = sorted(holder.getPropNames());
  if (names.empty()) return "";
  std::string out = " {";
  for (size_t i = 0; i < names.size(); ++i)
    out += (i ? "," : "") + names[i] + "=" + holder.getProp(names[i].c_str()).getChars();
  return out + "}";
}

// "fps60 | a fps12 loop: x y*3 {k=v} | b ...": the animation's speed and
// properties, then each sequence (sorted by name) with its settings and its
// frames as image name, "*repeat" when not 1, and properties.
inline std::string describe(const Animation& anim) {
  std::string out = "fps" + num(anim.getFps()) + props(anim);
  for (const std::string& name : sorted(anim.getSequenceNames())) {
    Qel::SmartPtr<Sequence> seq = anim.getSequence(name.c_str());
    out += " | " + name + " fps" + num(seq->fps);
    if (seq->loop) out += " loop";
    if (seq->loopWaitMax > 0) out += " wait" + num(seq->loopWaitMin) + "-" + num(seq->loopWaitMax);
    out += props(*seq) + ":";
    for (int i = 0; i < seq->frames.size(); ++i) {
      FrameData& f = *seq->frames[i];
      out += std::string(" ") + (f.image ? f.image->getName().getChars() : "null");
      if (f.repeat != 1) out += "*" + std::to_string(f.repeat);
      out += props(f);
    }
  }
  return out;
}

inline std::string errorText(const Qel::Exception& e) { return std::string(e.getClassName()) + ": " + e.getMessage(); }

inline Qel::SmartPtr<Image> pictureOf(Color c) { return imagetest::makeImage(2, 2, true, imagetest::solid(c)); }

// The memory source with a text or a 2 x 2 PNG under a name.
inline void addText(imagetest::MemoryResourceServices& s, const char* name, const std::string& text) {
  s.add(name, text);
}
inline void addPicture(imagetest::MemoryResourceServices& s, const char* name, Color c) {
  s.add(name, imagetest::makePng(2, 2, 6, imagetest::solid(c)));
}

}  // namespace animtest
