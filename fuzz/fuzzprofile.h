// A player profile with fields after the name, as the game's has; used by
// the configuration target and its seed writer.
#pragma once

#include "core/profilemanager.h"
#include "qel2/containerstore.h"
#include "qel2/list.h"

namespace fuzz {

class FuzzProfile : public ProfileData {
 public:
  void persistTo(Qel::ObjectStreamer* s) override {
    ProfileData::persistTo(s);
    s->writeInt(score);
    s->writeString(scene);
    Qel::persistTo(*s, found);
  }
  void persistFrom(Qel::ObjectStreamer* s) override {
    ProfileData::persistFrom(s);
    s->readInt(score);
    s->readString(scene);
    Qel::persistFrom(*s, found);
  }

  int score = 0;
  Qel::String scene;
  Qel::List<Qel::String> found;
};
using Profiles = ProfileManagerImpl<FuzzProfile>;

}  // namespace fuzz
