// Movie clips for the tests, made with libtheora's and libvorbis' encoders,
// and an independent decode of them (libtheora's th_decode interface,
// libvorbis' synthesis) to compute what the player must produce.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace movietest {

// Makes small Ogg clips in memory and decodes them again, so that a test can compare pictures and
// samples. makeClipBytes turns a ClipSpec into pages from both encoders and merges them by time
// behind the headers. packetsOf splits such bytes into the packets of one codec; decodeFrames and
// decodeSound work from those, and expectedPicture turns decoded planes into pixels. These
// functions share no state, whereas HeldMixer holds the process's audio device and its lock while
// it lives.
struct ClipSpec {
  int width = 32;
  int height = 32;
  th_pixel_fmt format = TH_PF_420;
  // Also divides the length of the sound, so it must not be 0 even in a clip without video.
  int fps = 8;
  // Sets the length of the sound too: 8 frames at 8 fps and 44100 Hz give 44100 samples per
  // channel.
  int frames = 8;
  bool video = true;
  // 0: no sound.
  int channels = 0;
  int rate = 44100;
  // Flat frames: every pixel of frame k has luma flatLuma(k) and neutral
  // chroma; otherwise a pattern that changes with the frame.
  bool flat = false;
};

// Stays within 20..239. The first ten frames lie at least 23 apart (20, 43, 66 ... 227); frame 10
// wraps round to 30, so longer clips leave less room for coding error.
inline int flatLuma(int frame) { return 20 + (frame * 23) % 220; }

// The frame whose flat luma is nearest to y.
inline int flatFrameOf(int y, int frames) {
  // A tie keeps the earlier frame, as the comparison is strict. With 8 frames, y = 50 gives frame
  // 1 (luma 43, off by 7) rather than frame 2 (luma 66, off by 16).
  int best = 0;
  for (int k = 1; k < frames; ++k)
    if (std::abs(flatLuma(k) - y) < std::abs(flatLuma(best) - y)) best = k;
  return best;
}

struct TimedPage {
  double time;
  int order;
  std::string bytes;
};

// The ogg_page only points into memory of its stream, which later libogg calls reuse, so header
// and body are copied at once.
inline void takePage(std::vector<TimedPage>& pages, const ogg_page& og, double time) {
  TimedPage p;
  p.time = time;
  p.order = static_cast<int>(pages.size());
  p.bytes.assign(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
  p.bytes.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
  pages.push_back(p);
}

// Ogg wants the first page of every stream ahead of all others, hence the two header strings: head
// gathers those pages from both codecs, headers the rest. Data pages are collected one codec after
// the other and interleaved only by the sort at the end.
inline std::string makeClipBytes(const ClipSpec& spec) {
  std::string head;        // BOS pages
  std::string headers;     // the other header pages
  std::vector<TimedPage> pages;
  ogg_page og;

  th_info ti;
  th_enc_ctx* enc = nullptr;
  ogg_stream_state to;
  if (spec.video) {
    th_info_init(&ti);
    // Theora codes whole 16 by 16 blocks, so the frame is rounded up (100 becomes 112, 32 stays
    // 32) while the picture keeps its true size in the corner.
    ti.frame_width = static_cast<ogg_uint32_t>((spec.width + 15) & ~15);
    ti.frame_height = static_cast<ogg_uint32_t>((spec.height + 15) & ~15);
    ti.pic_width = static_cast<ogg_uint32_t>(spec.width);
    ti.pic_height = static_cast<ogg_uint32_t>(spec.height);
    ti.pic_x = 0;
    ti.pic_y = 0;
    ti.fps_numerator = static_cast<ogg_uint32_t>(spec.fps);
    ti.fps_denominator = 1;
    ti.aspect_numerator = 1;
    ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = spec.format;
    // With no target bitrate the encoder goes by the quality alone.
    ti.target_bitrate = 0;
    ti.quality = 48;
    enc = th_encode_alloc(&ti);
    // The serial number must differ from the sound's 202, since it is what tells the pages of the
    // two streams apart.
    ogg_stream_init(&to, 101);
    th_comment tc;
    th_comment_init(&tc);
    ogg_packet op;
    bool first = true;
    while (th_encode_flushheader(enc, &tc, &op) > 0) {
      ogg_stream_packetin(&to, &op);
      // The identification header has to sit alone on its page, so it is flushed before the next
      // packet goes in.
      if (first) {
        while (ogg_stream_flush(&to, &og)) head.append(reinterpret_cast<char*>(og.header), og.header_len),
            head.append(reinterpret_cast<char*>(og.body), og.body_len);
        first = false;
      }
    }
    // Ends the page after the last header, so that no frame shares a page with the headers.
    while (ogg_stream_flush(&to, &og))
      headers.append(reinterpret_cast<char*>(og.header), og.header_len),
          headers.append(reinterpret_cast<char*>(og.body), og.body_len);
    th_comment_clear(&tc);

    // 4:4:4 keeps full chroma, 4:2:2 halves the width and 4:2:0 halves both: a 48 by 32 frame has
    // 24 by 16 chroma samples in 4:2:0.
    int cw = spec.format == TH_PF_444 ? static_cast<int>(ti.frame_width) : static_cast<int>(ti.frame_width) / 2;
    int chh = spec.format == TH_PF_420 ? static_cast<int>(ti.frame_height) / 2 : static_cast<int>(ti.frame_height);
    std::vector<unsigned char> y(ti.frame_width * ti.frame_height), u(static_cast<size_t>(cw * chh)),
        v(static_cast<size_t>(cw * chh));
    for (int k = 0; k < spec.frames; ++k) {
      // Fills the whole coded frame, including the padding beyond the picture.
      for (int r = 0; r < static_cast<int>(ti.frame_height); ++r)
        for (int c = 0; c < static_cast<int>(ti.frame_width); ++c)
          y[static_cast<size_t>(r) * ti.frame_width + c] =
              static_cast<unsigned char>(spec.flat ? flatLuma(k) : 16 + (c * 9 + r * 5 + k * 31) % 220);
      for (int r = 0; r < chh; ++r)
        for (int c = 0; c < cw; ++c) {
          u[static_cast<size_t>(r * cw + c)] = static_cast<unsigned char>(spec.flat ? 128 : 30 + (c * 13 + k * 7) % 200);
          v[static_cast<size_t>(r * cw + c)] = static_cast<unsigned char>(spec.flat ? 128 : 30 + (r * 11 + k * 17) % 200);
        }
      th_ycbcr_buffer buf;
      buf[0] = {static_cast<int>(ti.frame_width), static_cast<int>(ti.frame_height), static_cast<int>(ti.frame_width),
                y.data()};
      buf[1] = {cw, chh, cw, u.data()};
      buf[2] = {cw, chh, cw, v.data()};
      th_encode_ycbcr_in(enc, buf);
      // The encoder must be told which frame is the last while its packets are fetched, so that it
      // can mark the end of the stream.
      while (th_encode_packetout(enc, k == spec.frames - 1, &op) > 0) {
        ogg_stream_packetin(&to, &op);
        // Every page of the flush carries this packet (a large one spans pages).
        double time = th_granule_time(enc, op.granulepos);
        while (ogg_stream_flush(&to, &og)) takePage(pages, og, time);
      }
    }
  }

  ogg_stream_state vo;
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  if (spec.channels > 0) {
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, spec.channels, spec.rate, 0.3f);
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&vo, 202);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&vo, &h0);
    while (ogg_stream_flush(&vo, &og))
      head.append(reinterpret_cast<char*>(og.header), og.header_len),
          head.append(reinterpret_cast<char*>(og.body), og.body_len);
    ogg_stream_packetin(&vo, &h1);
    ogg_stream_packetin(&vo, &h2);
    while (ogg_stream_flush(&vo, &og))
      headers.append(reinterpret_cast<char*>(og.header), og.header_len),
          headers.append(reinterpret_cast<char*>(og.body), og.body_len);
    // Multiplying first keeps the fraction until the end: 3 frames at 8 fps and 44100 Hz give
    // 16537 samples, where dividing first would give 16536.
    long total = static_cast<long>(spec.rate) * spec.frames / spec.fps;
    long done = 0;
    const int block = 1024;
    bool eos = false;
    double audioTime = 0.0;
    while (!eos) {
      // The last block may be short: 44100 samples are 43 blocks of 1024 and one of 68. The round
      // after that gets 0 and ends the input.
      int n = static_cast<int>(std::min<long>(block, total - done));
      if (n > 0) {
        float** in = vorbis_analysis_buffer(&vd, n);
        // Each channel has its own pitch (0.05 and 0.08 radians per sample for the first two), so
        // swapped channels show up. Half amplitude leaves headroom.
        for (int i = 0; i < n; ++i)
          for (int c = 0; c < spec.channels; ++c)
            in[c][i] = 0.5f * std::sin(static_cast<float>(done + i) * (0.05f + 0.03f * static_cast<float>(c)));
        vorbis_analysis_wrote(&vd, n);
        done += n;
      } else {
        // A count of 0 tells the encoder that the input is over; it then releases the blocks it
        // still holds and marks the last packet.
        vorbis_analysis_wrote(&vd, 0);
      }
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        // No packet is asked for here because the bitrate calls below hand the packets out.
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet op;
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
          ogg_stream_packetin(&vo, &op);
          while (ogg_stream_pageout(&vo, &og)) {
            // A page where no packet ends has no granule: it keeps the last time.
            if (ogg_page_granulepos(&og) >= 0) audioTime = static_cast<double>(ogg_page_granulepos(&og)) / spec.rate;
            takePage(pages, og, audioTime);
            if (ogg_page_eos(&og)) eos = true;
          }
        }
      }
      // pageout gives up a page only when it is full or the stream ends, so whatever remains is
      // forced out here.
      if (n <= 0) {
        while (ogg_stream_flush(&vo, &og)) {
          if (ogg_page_granulepos(&og) >= 0) audioTime = static_cast<double>(ogg_page_granulepos(&og)) / spec.rate;
          takePage(pages, og, audioTime);
          eos = true;
        }
      }
    }
    // Taken down in reverse order of setup: the block and the analysis state still refer to vi,
    // which therefore goes last.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_stream_clear(&vo);
  }
  if (spec.video) {
    th_encode_free(enc);
    th_info_clear(&ti);
    ogg_stream_clear(&to);
  }
  // Stability matters: pages of equal time keep the order in which they were taken, so a frame
  // spanning several pages stays in sequence and video precedes sound at the same moment.
  std::stable_sort(pages.begin(), pages.end(), [](const TimedPage& a, const TimedPage& b) { return a.time < b.time; });
  std::string out = head + headers;
  for (const TimedPage& p : pages) out += p.bytes;
  return out;
}

// Returns silently when the file cannot be opened; an existing file is overwritten.
inline void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path.
inline std::string tempPath(const std::string& name) {
  return "/tmp/fw_movietest_" + std::to_string(::getpid()) + "_" + name;
}

// Every packet of the stream that begins with a header its codec accepts.
struct StreamPackets {
  std::vector<std::vector<unsigned char>> data;
  // Parallel to data, one entry per packet. libogg reports -1 for a packet that is not the last to
  // end on its page.
  std::vector<ogg_int64_t> granule;
};

// Hands all bytes to the sync layer at once and follows the first stream whose opening page
// carries the codec's mark. Without such a stream the result is empty.
inline StreamPackets packetsOf(const std::string& bytes, bool theora) {
  StreamPackets result;
  ogg_sync_state oy;
  ogg_sync_init(&oy);
  char* buf = ogg_sync_buffer(&oy, static_cast<long>(bytes.size()));
  std::memcpy(buf, bytes.data(), bytes.size());
  ogg_sync_wrote(&oy, static_cast<long>(bytes.size()));
  ogg_page og;
  ogg_stream_state os;
  bool found = false;
  while (ogg_sync_pageout(&oy, &og) > 0) {
    if (!found && ogg_page_bos(&og)) {
      // Theora's first packet starts with 0x80 "theora", Vorbis' with 0x01 "vorbis".
      unsigned char first = og.body_len > 0 ? og.body[0] : 0;
      if ((theora && first == 0x80) || (!theora && first == 0x01)) {
        ogg_stream_init(&os, ogg_page_serialno(&og));
        found = true;
      }
    }
    // The opening page itself goes in too, as found is set just above. Pages of the other stream
    // are refused by their serial number, so no check is needed here.
    if (found) ogg_stream_pagein(&os, &og);
  }
  if (found) {
    ogg_packet op;
    while (ogg_stream_packetout(&os, &op) > 0) {
      // Copied because op.packet points into the stream state, which is cleared below.
      result.data.emplace_back(op.packet, op.packet + op.bytes);
      result.granule.push_back(op.granulepos);
    }
    ogg_stream_clear(&os);
  }
  ogg_sync_clear(&oy);
  return result;
}

// The packet borrows its bytes from p, so p must outlive it and stay unchanged meanwhile.
inline ogg_packet packetAt(StreamPackets& p, size_t i) {
  ogg_packet op;
  std::memset(&op, 0, sizeof(op));
  op.packet = p.data[i].data();
  op.bytes = static_cast<long>(p.data[i].size());
  // The codecs accept their identification header only in a packet marked as the beginning of the
  // stream.
  op.b_o_s = i == 0;
  op.granulepos = p.granule[i];
  op.packetno = static_cast<ogg_int64_t>(i);
  return op;
}

// Planes of the whole coded frame, padding included, with rows packed end to end. The accessors
// take column, then row, and check no bounds.
struct Planes {
  int width = 0, height = 0;        // luma plane
  int cwidth = 0, cheight = 0;      // chroma planes
  std::vector<unsigned char> y, u, v;
  int Y(int x, int r) const { return y[static_cast<size_t>(r * width + x)]; }
  int U(int x, int r) const { return u[static_cast<size_t>(r * cwidth + x)]; }
  int V(int x, int r) const { return v[static_cast<size_t>(r * cwidth + x)]; }
};

// Every frame of the clip, decoded at the highest post-processing level.
inline std::vector<Planes> decodeFrames(const std::string& bytes, th_pixel_fmt* format = nullptr) {
  std::vector<Planes> frames;
  StreamPackets p = packetsOf(bytes, true);
  th_info ti;
  th_comment tc;
  th_setup_info* setup = nullptr;
  th_info_init(&ti);
  th_comment_init(&tc);
  size_t i = 0;
  for (; i < p.data.size(); ++i) {
    // A result of 0 means the first frame packet, which is not consumed; i stays on it and the
    // decoding loop below starts there.
    ogg_packet op = packetAt(p, i);
    if (th_decode_headerin(&ti, &tc, &setup, &op) <= 0) break;
  }
  if (format) *format = ti.pixel_fmt;
  th_dec_ctx* dec = th_decode_alloc(&ti, setup);
  int pp = 0;
  th_decode_ctl(dec, TH_DECCTL_GET_PPLEVEL_MAX, &pp, sizeof(pp));
  th_decode_ctl(dec, TH_DECCTL_SET_PPLEVEL, &pp, sizeof(pp));
  for (; i < p.data.size(); ++i) {
    ogg_packet op = packetAt(p, i);
    if (op.granulepos >= 0) th_decode_ctl(dec, TH_DECCTL_SET_GRANPOS, &op.granulepos, sizeof(op.granulepos));
    // Only errors are skipped. A packet that repeats the previous frame returns a positive value
    // and still adds a picture, so the frame count stays right.
    if (th_decode_packetin(dec, &op, nullptr) < 0) continue;
    th_ycbcr_buffer buf;
    th_decode_ycbcr_out(dec, buf);
    Planes pl;
    pl.width = buf[0].width;
    pl.height = buf[0].height;
    pl.cwidth = buf[1].width;
    pl.cheight = buf[1].height;
    // Copied row by row because the stride can differ from the width, and because the decoder
    // reuses its buffers for the next packet.
    for (int r = 0; r < pl.height; ++r)
      pl.y.insert(pl.y.end(), buf[0].data + static_cast<ptrdiff_t>(r) * buf[0].stride,
                  buf[0].data + static_cast<ptrdiff_t>(r) * buf[0].stride + pl.width);
    for (int r = 0; r < pl.cheight; ++r) {
      pl.u.insert(pl.u.end(), buf[1].data + static_cast<ptrdiff_t>(r) * buf[1].stride,
                  buf[1].data + static_cast<ptrdiff_t>(r) * buf[1].stride + pl.cwidth);
      pl.v.insert(pl.v.end(), buf[2].data + static_cast<ptrdiff_t>(r) * buf[2].stride,
                  buf[2].data + static_cast<ptrdiff_t>(r) * buf[2].stride + pl.cwidth);
    }
    frames.push_back(pl);
  }
  th_decode_free(dec);
  th_setup_free(setup);
  th_comment_clear(&tc);
  th_info_clear(&ti);
  return frames;
}

// The conversion worked out independently: R = Y + trunc(1.37 (Cr - 128)),
// G = Y + trunc(-0.336 (Cb - 128)) + trunc(-0.698 (Cr - 128)),
// B = Y + trunc(1.732 (Cb - 128)), clamped; bytes R, G, B, 255.
inline uint32_t expectedPixel(int y, int cb, int cr) {
  // Each term is truncated towards zero by itself, which differs from truncating the sum: with Cb
  // 130 and Cr 129 both green terms become 0, though together they are about -1.37.
  auto t = [](float f, int c) { return static_cast<int>(std::trunc(f * static_cast<float>(c - 128))); };
  auto cl = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  int r = y + t(1.37f, cr);
  int g = y + t(-0.336f, cb) + t(-0.698f, cr);
  int b = y + t(1.732f, cb);
  // For Y 100, Cb 128, Cr 200 the red term is 98 and the green one -50, giving 198, 50, 100 and
  // the value 0xFF6432C6.
  return cl(r) | cl(g) << 8 | cl(b) << 16 | 0xFF000000u;
}

// The expected picture of one frame, by the pixel format's chroma layout;
// columns and rows that the 4:2:0 block converter leaves out stay 0.
inline std::vector<uint32_t> expectedPicture(const Planes& p, th_pixel_fmt format, int width, int height) {
  std::vector<uint32_t> out(static_cast<size_t>(width * height), 0u);
  // An odd size loses its last row and column in 4:2:0: of 33 by 33 pixels, 32 by 32 are filled.
  int rows = format == TH_PF_420 ? height / 2 * 2 : height;
  int cols = format == TH_PF_420 ? width / 2 * 2 : width;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Pixel (5, 3) takes chroma (2, 1) in 4:2:0, (2, 3) in 4:2:2 and (5, 3) in 4:4:4.
      int cx = format == TH_PF_444 ? c : c / 2;
      int cy = format == TH_PF_420 ? r / 2 : r;
      out[static_cast<size_t>(r * width + c)] = expectedPixel(p.Y(c, r), p.U(cx, cy), p.V(cx, cy));
    }
  return out;
}

// The clip's sound as the player queues it: float samples x 32767,
// truncated and clamped, interleaved.
inline std::vector<int16_t> decodeSound(const std::string& bytes, int* channels = nullptr, int* rate = nullptr) {
  std::vector<int16_t> out;
  StreamPackets p = packetsOf(bytes, false);
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_info_init(&vi);
  vorbis_comment_init(&vc);
  size_t i = 0;
  // A Vorbis stream opens with exactly three header packets; sound starts at the fourth.
  for (; i < 3 && i < p.data.size(); ++i) {
    ogg_packet op = packetAt(p, i);
    vorbis_synthesis_headerin(&vi, &vc, &op);
  }
  if (channels) *channels = vi.channels;
  if (rate) *rate = static_cast<int>(vi.rate);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_synthesis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  for (; i < p.data.size(); ++i) {
    ogg_packet op = packetAt(p, i);
    if (vorbis_synthesis(&vb, &op) == 0) vorbis_synthesis_blockin(&vd, &vb);
    float** pcm;
    int n;
    // The first sound packet yields no samples, since each block overlaps with the one before.
    while ((n = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
      for (int s = 0; s < n; ++s)
        for (int c = 0; c < vi.channels; ++c) {
          // The cast drops the fraction: 0.5 becomes 16383. A decoded 1.2 becomes 39320 and is
          // clamped to 32767.
          int v = static_cast<int>(pcm[c][s] * 32767.0f);
          out.push_back(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
        }
      // Marks the samples as used; without it pcmout would offer the same ones again and the loop
      // would not end.
      vorbis_synthesis_read(&vd, n);
    }
  }
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// An open SDL_mixer in the given format whose device never calls back: the
// test holds the audio lock, as SDL does around the callback, and drives the
// post-mix callback itself.
class HeldMixer {
 public:
  HeldMixer(int frequency, uint16_t format, int channels) {
    // No sound hardware: ctest's property list does not carry the audio
    // driver (only its first entry survives), so the tests choose it.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ok = Mix_OpenAudio(frequency, format, channels, 1024) == 0;
    if (ok) {
      SDL_PauseAudio(1);
      // Taken only after a successful open, and held until the destructor, which checks ok before
      // releasing it.
      SDL_LockAudio();
    }
  }
  ~HeldMixer() {
    if (ok) {
      // Released before closing, because closing waits for the audio thread, which may itself be
      // waiting for this lock.
      SDL_UnlockAudio();
      Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // A copy would unlock and close the same device a second time.
  HeldMixer(const HeldMixer&) = delete;
  HeldMixer& operator=(const HeldMixer&) = delete;
  bool ok = false;
};

}  // namespace movietest
