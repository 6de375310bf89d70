// The MIDI synthesizer's calls SDL_mixer makes, all failing: the program
// links SDL_mixer's archive and these instead of the synthesizer's library,
// which would map a dozen more libraries (glib, jack, readline, ...). The
// game plays no MIDI; a MIDI music would fail to load.
#include <cstddef>

namespace {
constexpr int kFailed = -1;
constexpr int kPlayerDone = 2;
}  // namespace

extern "C" {
void* new_fluid_settings() { return nullptr; }
void delete_fluid_settings(void*) {}
int fluid_settings_setnum(void*, const char*, double) { return kFailed; }
void* new_fluid_synth(void*) { return nullptr; }
void delete_fluid_synth(void*) {}
void* fluid_synth_get_settings(void*) { return nullptr; }
int fluid_synth_sfload(void*, const char*, int) { return kFailed; }
void fluid_synth_set_gain(void*, float) {}
int fluid_synth_write_s16(void*, int, void*, int, int, void*, int, int) { return kFailed; }
void* new_fluid_player(void*) { return nullptr; }
void delete_fluid_player(void*) {}
int fluid_player_add(void*, const char*) { return kFailed; }
int fluid_player_add_mem(void*, const void*, std::size_t) { return kFailed; }
int fluid_player_play(void*) { return kFailed; }
int fluid_player_stop(void*) { return kFailed; }
int fluid_player_get_status(void*) { return kPlayerDone; }
int fluid_player_set_loop(void*, int) { return kFailed; }
}
