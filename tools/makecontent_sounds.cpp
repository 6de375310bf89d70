// The sounds and music of the sample case: 16-bit mono WAV.
#include <array>
#include <cstdint>
#include <fstream>

#include "makecontent.h"
#include "makecontent_draw.h"

namespace makecontent {

namespace {

// Synthesises the sample case's sound effects, tunes and voice lines and writes them as WAV files
// below the stage folder. writeSounds holds the recipes: effects go straight to tones, music goes
// through tune, which turns scale steps into notes for tones, and speech comes from voice. Each
// returns 16-bit samples that writeWav puts behind a mono PCM header, creating the folder first.
// Nothing is random, so the same recipes give the same samples, and a failed write throws and
// leaves the later sounds unwritten.
void writeWav(const fs::path& path, const std::vector<int16_t>& samples, int rate) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  // Bytes go out one at a time, lowest first, as WAV requires, so the result doesn't depend on the
  // machine's byte order.
  auto u32 = [&](uint32_t v) { out.put(v & 0xFF).put((v >> 8) & 0xFF).put((v >> 16) & 0xFF).put(v >> 24); };
  auto u16 = [&](uint16_t v) { out.put(v & 0xFF).put(v >> 8); };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out << "RIFF";
  // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for WAVE, 24 for the fmt chunk
  // and 8 for the data header make 36, plus the samples.
  u32(36 + data);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(data);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  // A failed open leaves the stream in a failed state through all the puts above, so it is
  // reported here.
  if (!out) throw std::runtime_error("can't write " + path.string());
}

// Samples are computed at this rate and the header must carry the same one, or pitch and length
// would shift.
constexpr int kRate = 22050;

// Notes (frequency, start, length in seconds) with a soft attack and decay.
std::vector<int16_t> tones(const std::vector<std::array<double, 3>>& notes, double total, double volume) {
  std::vector<double> mixed(static_cast<size_t>(total * kRate), 0.0);
  for (const auto& n : notes) {
    size_t start = static_cast<size_t>(n[1] * kRate), len = static_cast<size_t>(n[2] * kRate);
    // A note reaching past the total is cut off there, so the total must cover the latest note's
    // end.
    for (size_t i = 0; i < len && start + i < mixed.size(); ++i) {
      // The level rises over the first 10 ms to avoid a click, while the decay scales with the
      // note's own length and leaves about 5% (e^-3) at its end.
      double t = i / double(kRate), env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / n[2]);
      mixed[start + i] += env * (std::sin(2 * kPi * n[0] * t) + 0.3 * std::sin(4 * kPi * n[0] * t));
    }
  }
  std::vector<int16_t> out(mixed.size());
  // Overlapping notes add up and can pass full scale; clamping first keeps the cast within
  // int16_t's range.
  for (size_t i = 0; i < mixed.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(mixed[i] * volume, -1.0, 1.0) * 32000);
  return out;
}

// A short tune over a scale, looped by the soundtrack.
std::vector<int16_t> tune(const std::vector<int>& steps, double base, double beat) {
  std::vector<std::array<double, 3>> notes;
  for (size_t i = 0; i < steps.size(); ++i) {
    // Steps are semitones above the base: from 220 Hz, step 12 gives 440 Hz.
    double f = base * std::pow(2.0, steps[i] / 12.0);
    notes.push_back({f, i * beat, beat * 1.8});
    // Every fourth step also gets a longer bass note an octave lower.
    if (i % 4 == 0) notes.push_back({f / 2, i * beat, beat * 3.5});
  }
  // The extra half second lets the last note, 1.8 beats long, ring out: twelve steps of 0.4 s give
  // 5.3 s, and that note ends at 5.12 s.
  return tones(notes, steps.size() * beat + 0.5, 0.3);
}

// A voice line: a gliding, buzzy tone shaped like syllables.
std::vector<int16_t> voice(double pitch, int syllables) {
  double total = syllables * 0.22 + 0.2;
  std::vector<int16_t> out(static_cast<size_t>(total * kRate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i / double(kRate), syl = std::fmod(t, 0.22) / 0.22;
    double f = pitch * (1 + 0.15 * std::sin(t * 7) + 0.1 * std::sin(t * 23));
    // The pitch changes with every sample, so the phase is accumulated; computing it as f * t
    // would make the glides jump.
    phase += 2 * kPi * f / kRate;
    // Half a sine per 0.22 s syllable starts and ends at zero, so syllables join without clicks;
    // the last 0.2 s is silent.
    double env = t < syllables * 0.22 ? std::sin(kPi * syl) : 0;
    double s = 0;
    for (int h = 1; h <= 5; ++h) s += std::sin(phase * h) / h;
    // The five harmonics peak near 1.58, so 0.35 keeps the voice at about 0.55 of full scale.
    out[i] = static_cast<int16_t>(std::clamp(s * env * 0.35, -1.0, 1.0) * 32000);
  }
  return out;
}

}  // namespace

void writeSounds(const fs::path& stage) {
  writeWav(stage / "audio" / "button_click.wav", tones({{880, 0, 0.05}, {1320, 0.02, 0.05}}, 0.12, 0.5), kRate);
  writeWav(stage / "audio" / "pop_up_open.wav", tones({{523, 0, 0.1}, {659, 0.06, 0.1}, {784, 0.12, 0.15}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "pop_up_close.wav", tones({{784, 0, 0.1}, {659, 0.06, 0.1}, {523, 0.12, 0.15}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "item_found.wav", tones({{1046, 0, 0.1}, {1568, 0.08, 0.2}}, 0.35, 0.4), kRate);
  // Scene play: held item, task-list strike, the five find sounds and the ghost face.
  writeWav(stage / "audio" / "get_interactive_item.wav", tones({{660, 0, 0.08}}, 0.12, 0.4), kRate);
  writeWav(stage / "audio" / "get_object.wav", tones({{784, 0, 0.1}, {1175, 0.06, 0.12}}, 0.25, 0.4), kRate);
  // Both notes climb 60 Hz per file, from 960 and 1460 Hz to 1200 and 1700 Hz.
  for (int i = 1; i <= 5; ++i)
    writeWav(stage / "audio" / ("item_found" + std::to_string(i) + ".wav"),
             tones({{900.0 + 60.0 * i, 0, 0.1}, {1400.0 + 60.0 * i, 0.08, 0.2}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "face_found.wav", tones({{330, 0, 0.2}, {494, 0.1, 0.3}}, 0.45, 0.4), kRate);
  // Scene play's and puzzles' own sounds.
  writeWav(stage / "audio" / "bees.wav", tones({{220, 0, 0.6}, {233, 0.05, 0.6}, {247, 0.1, 0.6}}, 0.8, 0.25), kRate);
  // All three notes end at 1.0 s, the clip's length, so no silent tail follows.
  writeWav(stage / "audio" / "chaos_loop.wav", tones({{110, 0, 1.0}, {165, 0.2, 0.8}, {98, 0.5, 0.5}}, 1.0, 0.3), kRate);
  writeWav(stage / "audio" / "click_penalty.wav", tones({{180, 0, 0.25}, {140, 0.15, 0.3}}, 0.5, 0.4), kRate);
  writeWav(stage / "audio" / "collect_object_inventory.wav", tones({{523, 0, 0.08}, {784, 0.07, 0.12}}, 0.25, 0.4), kRate);
  writeWav(stage / "audio" / "correct.wav", tones({{660, 0, 0.1}, {990, 0.08, 0.15}}, 0.3, 0.4), kRate);
  writeWav(stage / "audio" / "incorrect.wav", tones({{200, 0, 0.2}, {160, 0.1, 0.2}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "wrong_click.wav", tones({{150, 0, 0.12}}, 0.15, 0.35), kRate);
  writeWav(stage / "audio" / "evil_laugh.wav", tones({{300, 0, 0.15}, {260, 0.2, 0.15}, {220, 0.4, 0.2}}, 0.7, 0.35), kRate);
  writeWav(stage / "audio" / "hm_sting_ho_complete.wav", tones({{523, 0, 0.2}, {659, 0.15, 0.2}, {784, 0.3, 0.4}}, 0.8, 0.4), kRate);
  writeWav(stage / "audio" / "hm_sting_scene_complete.wav",
           tones({{392, 0, 0.25}, {523, 0.2, 0.25}, {659, 0.4, 0.25}, {784, 0.6, 0.5}}, 1.2, 0.4), kRate);
  writeWav(stage / "audio" / "st_reveal.wav", tones({{880, 0, 0.3}, {1320, 0.1, 0.3}}, 0.5, 0.3), kRate);
  writeWav(stage / "audio" / "hint_recharged.wav", tones({{659, 0, 0.1}, {880, 0.08, 0.1}, {1318, 0.16, 0.2}}, 0.4, 0.4), kRate);
  writeWav(stage / "audio" / "bell.wav", tones({{392, 0, 1.5}, {784, 0, 1.2}, {1176, 0, 0.8}}, 1.6, 0.35), kRate);
  writeWav(stage / "music" / "music_mainmenu.wav", tune({0, 3, 7, 10, 7, 3, 5, 8, 12, 8, 5, 2}, 220, 0.4), kRate);
  writeWav(stage / "music" / "music_map.wav", tune({0, 2, 4, 7, 9, 7, 4, 2, 0, 4, 7, 12}, 262, 0.35), kRate);
  writeWav(stage / "music" / "music_cinematic.wav", tune({0, 1, 5, 8, 7, 5, 1, 0}, 196, 0.5), kRate);
  writeWav(stage / "music" / "music_scene.wav", tune({0, 5, 7, 12, 7, 5, 3, 0, 3, 7}, 247, 0.3), kRate);
  writeWav(stage / "characters" / "vo_mara_01.wav", voice(240, 6), kRate);
  writeWav(stage / "characters" / "vo_elder_01.wav", voice(120, 5), kRate);
  writeWav(stage / "characters" / "vo_mara_02.wav", voice(260, 4), kRate);
  // The chimes of the Simon puzzle.
  for (int k = 0; k < 4; ++k) {
    // Semitones 0, 4, 7 and 12 make a major chord up to the octave, 523.25 to 1046.5 Hz.
    const double f = 523.25 * std::pow(2.0, (k == 0 ? 0 : k == 1 ? 4 : k == 2 ? 7 : 12) / 12.0);
    writeWav(stage / "audio" / ("pz_sm_note" + std::to_string(k + 1) + ".wav"),
             tones({{f, 0, 0.6}, {2 * f, 0, 0.3}}, 0.7, 0.35), kRate);
  }
}

}  // namespace makecontent
