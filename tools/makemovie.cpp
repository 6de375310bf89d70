/*
 * Encodes a two-second clip, 30 drawn frames at 15 per second with a synthesized mono chime, as
 * Theora and Vorbis streams interleaved in one Ogg file. Each turn of the main loop draws and
 * submits one picture, then supplies the matching stretch of sound, while finished pages of both
 * streams gather in one list. Header pages go straight to the output, since decoders need them
 * before any data. The data pages are sorted by time once both encoders have been drained, so the
 * whole movie is held in memory until it is written.
 */
#include "makemovie.h"

#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The whole screen: the movie shows no box on the splash screen's black.
constexpr int kWidth = 1024, kHeight = 768, kFps = 15, kFrames = 30, kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A finished Ogg page waiting to be interleaved; order counts pages of both streams as they are
// collected and breaks ties in time.
struct Page {
  double time;
  int order;
  std::string bytes;
};

// Copies the page at once, because libogg's pointers lead into the stream's own buffers, which
// later calls on that stream may reuse.
std::string pageBytes(const ogg_page& og) {
  return std::string(reinterpret_cast<const char*>(og.header), og.header_len) +
         std::string(reinterpret_cast<const char*>(og.body), og.body_len);
}

// How much light the ring and its core give at (x, y) in frame n.
double lightAt(int n, double x, double y) {
  const double scale = kHeight / 240.0;
  // With a scale of 3.2 the radius grows from 64 pixels in frame 0 to about 311 in frame 29.
  const double radius = scale * (20 + 80.0 * n / kFrames);
  const double d = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0);
  const double ringLight = std::max(0.0, 1 - std::fabs(d - radius) / (10 * scale));
  const double core = std::max(0.0, 1 - d / (radius * 0.6));
  // A dim glow around it that fades out well inside the picture.
  const double glow = 0.2 * std::pow(std::max(0.0, 1 - d / (kHeight * 0.6)), 1.5);
  // The strongest light wins instead of the sum, so the result stays within 0 to 1 where ring,
  // core and glow overlap.
  return std::max({ringLight, core, glow});
}

// Frame n: a ring of tinted light that grows in a glow on black, in YCbCr;
// the picture's edges are black (the player reads the full range of Y),
// as the splash screen is, so none shows.
void drawFrame(int n, std::vector<unsigned char>& y, std::vector<unsigned char>& cb, std::vector<unsigned char>& cr) {
  for (int j = 0; j < kHeight; ++j)
    for (int i = 0; i < kWidth; ++i)
      y[j * kWidth + i] = static_cast<unsigned char>(std::clamp(225 * lightAt(n, i, j), 0.0, 235.0));
  for (int j = 0; j < kHeight / 2; ++j)
    for (int i = 0; i < kWidth / 2; ++i) {
      // Chroma has half the resolution both ways, so light is sampled at the middle of each 2 x 2
      // block: sample 10 covers pixels 20 and 21 and reads at 20.5.
      const double light = lightAt(n, 2 * i + 0.5, 2 * j + 0.5);
      // Unlit pixels get 128, neutral chroma; the tint grows with the light.
      cb[j * kWidth / 2 + i] = static_cast<unsigned char>(128 + light * (22 - 40.0 * i / kWidth));
      cr[j * kWidth / 2 + i] = static_cast<unsigned char>(128 + light * (-18 + 60.0 * n / kFrames));
    }
}

}  // namespace

void makeLogoMovie(const std::string& path) {
  th_info ti;
  th_info_init(&ti);
  // Theora needs frame sizes in multiples of 16; 1024 and 768 both are, so the picture fills the
  // frame with no offset.
  ti.frame_width = kWidth;
  ti.frame_height = kHeight;
  ti.pic_width = kWidth;
  ti.pic_height = kHeight;
  ti.pic_x = ti.pic_y = 0;
  ti.fps_numerator = kFps;
  ti.fps_denominator = 1;
  ti.aspect_numerator = ti.aspect_denominator = 1;
  ti.colorspace = TH_CS_UNSPECIFIED;
  ti.pixel_fmt = TH_PF_420;
  ti.quality = 40;
  th_enc_ctx* enc = th_encode_alloc(&ti);
  th_info_clear(&ti);
  if (!enc) throw std::runtime_error("theora encoder setup failed");

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.3f) != 0) {
    th_encode_free(enc);
    throw std::runtime_error("vorbis encoder setup failed");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);

  ogg_stream_state to, vo;
  // The two serial numbers must differ, as they tell a demuxer which stream a page belongs to.
  ogg_stream_init(&to, 0x4857);
  ogg_stream_init(&vo, 0x4858);

  std::string out;
  std::vector<Page> pages;
  int order = 0;
  ogg_page og;
  ogg_packet op;

  // Headers: each stream's first header on its own page, then the rest.
  th_comment tc;
  th_comment_init(&tc);
  // The first packet is flushed alone because Ogg wants the opening page of every stream ahead of
  // all other pages.
  if (th_encode_flushheader(enc, &tc, &op) <= 0) throw std::runtime_error("theora header failed");
  ogg_stream_packetin(&to, &op);
  while (ogg_stream_flush(&to, &og)) out += pageBytes(og);
  ogg_packet vh, vhc, vhcode;
  vorbis_analysis_headerout(&vd, &vc, &vh, &vhc, &vhcode);
  ogg_stream_packetin(&vo, &vh);
  while (ogg_stream_flush(&vo, &og)) out += pageBytes(og);
  while (th_encode_flushheader(enc, &tc, &op) > 0) ogg_stream_packetin(&to, &op);
  ogg_stream_packetin(&vo, &vhc);
  ogg_stream_packetin(&vo, &vhcode);
  while (ogg_stream_flush(&to, &og)) out += pageBytes(og);
  while (ogg_stream_flush(&vo, &og)) out += pageBytes(og);
  th_comment_clear(&tc);

  double lastVideo = 0, lastAudio = 0;
  auto takeVideo = [&](bool flush) {
    while (flush ? ogg_stream_flush(&to, &og) : ogg_stream_pageout(&to, &og)) {
      ogg_int64_t g = ogg_page_granulepos(&og);
      // A page on which no packet ends has granule position -1; it keeps the time of the page
      // before it.
      if (g >= 0) lastVideo = th_granule_time(enc, g);
      pages.push_back({lastVideo, order++, pageBytes(og)});
    }
  };
  auto takeAudio = [&](bool flush) {
    while (flush ? ogg_stream_flush(&vo, &og) : ogg_stream_pageout(&vo, &og)) {
      ogg_int64_t g = ogg_page_granulepos(&og);
      if (g >= 0) lastAudio = vorbis_granule_time(&vd, g);
      pages.push_back({lastAudio, order++, pageBytes(og)});
    }
  };
  // Moves every block the analysis has ready through the bitrate manager into the Ogg stream;
  // takeAudio then collects the pages.
  auto drainAudio = [&]() {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&vo, &op);
    }
  };

  std::vector<unsigned char> y(kWidth * kHeight), cb(kWidth * kHeight / 4), cr(kWidth * kHeight / 4);
  // 22050 / 15 is exactly 1470 samples, so sound and picture do not drift apart; a rate that
  // doesn't divide evenly would lose samples in every frame.
  const int perFrame = kRate / kFps;
  for (int n = 0; n < kFrames; ++n) {
    drawFrame(n, y, cb, cr);
    th_ycbcr_buffer buf;
    buf[0] = {kWidth, kHeight, kWidth, y.data()};
    buf[1] = {kWidth / 2, kHeight / 2, kWidth / 2, cb.data()};
    buf[2] = {kWidth / 2, kHeight / 2, kWidth / 2, cr.data()};
    if (th_encode_ycbcr_in(enc, buf) != 0) throw std::runtime_error("theora frame failed");
    while (th_encode_packetout(enc, n == kFrames - 1, &op) > 0) ogg_stream_packetin(&to, &op);
    takeVideo(false);

    // A rising chime under the picture.
    float** samples = vorbis_analysis_buffer(&vd, perFrame);
    for (int i = 0; i < perFrame; ++i) {
      double t = (n * perFrame + i) / double(kRate);
      // The pitch rises a semitone every third of a second, from 330 Hz to about 440 Hz in the
      // sixth step, and each note fades from its start.
      double f = 330 * std::pow(2.0, std::floor(t * 3) / 12.0);
      samples[0][i] = static_cast<float>(0.25 * std::sin(2 * kPi * f * t) * std::exp(-2.0 * std::fmod(t, 1 / 3.0)));
    }
    vorbis_analysis_wrote(&vd, perFrame);
    drainAudio();
    takeAudio(false);
  }
  // Zero samples marks the end of the sound, which lets the encoder release its last blocks; drain
  // them before the final flush.
  vorbis_analysis_wrote(&vd, 0);
  drainAudio();
  takeVideo(true);
  takeAudio(true);

  // Times never decrease within a stream, so sorting keeps each stream's pages in sequence, as Ogg
  // requires.
  std::stable_sort(pages.begin(), pages.end(),
                   [](const Page& a, const Page& b) { return a.time < b.time || (a.time == b.time && a.order < b.order); });
  for (const Page& p : pages) out += p.bytes;

  ogg_stream_clear(&to);
  ogg_stream_clear(&vo);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  th_encode_free(enc);

  std::ofstream file(path, std::ios::binary);
  file << out;
  if (!file) throw std::runtime_error("can't write " + path);
}
