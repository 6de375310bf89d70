// Sound data made by the tests themselves (PCM WAV bytes and an Ogg Vorbis
// tone encoded here), a small in-memory resource table that the audio
// loaders resolve and fetch from, and a wait for the mixer's own thread.
#pragma once

#include <SDL.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/resourceloader.h"
#include "qel2/resource.h"

namespace audiotest {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}

// One chunk of a RIFF or AIFF file: a tag and its bytes.
struct Chunk {
  const char* tag;
  Bytes body;
};

inline void putBE16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  b.push_back(static_cast<unsigned char>(v & 0xFF));
}
inline void putBE32(Bytes& b, uint32_t v) {
  putBE16(b, v >> 16);
  putBE16(b, v & 0xFFFF);
}

// The 16-bit samples of a 440 Hz tone.
inline std::vector<int16_t> toneSamples(int rate, int milliseconds) {
  std::vector<int16_t> samples(static_cast<size_t>(rate * milliseconds / 1000));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(std::sin(2.0 * M_PI * 440.0 * i / rate) * 8000.0);
  return samples;
}

// A chunk list laid out as the format says: each chunk followed by a pad
// byte when its size is odd, the form's size in its header.
inline Bytes makeForm(const char* form, const char* type, const std::vector<Chunk>& chunks, bool bigEndian) {
  Bytes b;
  putTag(b, form);
  put32(b, 0);
  putTag(b, type);
  for (const Chunk& c : chunks) {
    putTag(b, c.tag);
    if (bigEndian)
      putBE32(b, static_cast<uint32_t>(c.body.size()));
    else
      put32(b, static_cast<uint32_t>(c.body.size()));
    b.insert(b.end(), c.body.begin(), c.body.end());
    if (c.body.size() & 1) b.push_back(0);
  }
  const uint32_t size = static_cast<uint32_t>(b.size() - 8);
  Bytes length;
  if (bigEndian)
    putBE32(length, size);
  else
    put32(length, size);
  std::copy(length.begin(), length.end(), b.begin() + 4);
  return b;
}

// The chunks of a 16-bit mono PCM WAV file of the tone.
inline Chunk wavFormat(int rate) {
  Bytes f;
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, rate);
  put32(f, rate * 2);
  put16(f, 2);
  put16(f, 16);
  return Chunk{"fmt ", f};
}
inline Chunk wavData(int rate, int milliseconds) {
  Bytes d;
  for (int16_t s : toneSamples(rate, milliseconds)) put16(d, static_cast<uint16_t>(s));
  return Chunk{"data", d};
}

// A 16-bit mono PCM WAV file: a 440 Hz tone of the given length.
inline Bytes makeWav(int rate, int milliseconds) {
  return makeForm("RIFF", "WAVE", {wavFormat(rate), wavData(rate, milliseconds)}, false);
}

// The chunks of a 16-bit mono AIFF file of the tone.
inline Chunk aiffCommon(int rate, int milliseconds) {
  Bytes c;
  putBE16(c, 1);                                                    // channels
  putBE32(c, static_cast<uint32_t>(toneSamples(rate, milliseconds).size()));  // frames
  putBE16(c, 16);                                                   // bits
  // The rate as an 80-bit extended float: exponent, then the mantissa with
  // its leading one at the top.
  int exponent = 0;
  while ((rate >> (exponent + 1)) != 0) ++exponent;
  putBE16(c, static_cast<uint32_t>(16383 + exponent));
  const uint64_t mantissa = static_cast<uint64_t>(rate) << (63 - exponent);
  putBE32(c, static_cast<uint32_t>(mantissa >> 32));
  putBE32(c, static_cast<uint32_t>(mantissa));
  return Chunk{"COMM", c};
}
inline Chunk aiffSound(int rate, int milliseconds, uint32_t offset = 0) {
  Bytes d;
  putBE32(d, offset);
  putBE32(d, 0);  // block size
  d.insert(d.end(), offset, 0x77);
  for (int16_t s : toneSamples(rate, milliseconds)) putBE16(d, static_cast<uint16_t>(s));
  return Chunk{"SSND", d};
}

// An Ogg Vorbis stream (mono) of a 440 Hz tone, encoded with libvorbisenc.
inline Bytes makeOgg(int rate, int milliseconds) {
  int frames = rate * milliseconds / 1000;
  Bytes out;
  auto writePage = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.1f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 12345);

  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) writePage(page);

  const int kBlock = 1024;
  int done = 0;
  bool eos = false;
  while (!eos) {
    int n = frames - done < kBlock ? frames - done : kBlock;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        buffer[0][i] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 440.0 * (done + i) / rate));
      vorbis_analysis_wrote(&vd, n);
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          writePage(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Resources for the loaders: names resolve with the loader's endings, and
// each fetch hands out a fresh copy that only the caller holds.
class Resources : public ResourceServices {
 public:
  Resources() : m_pPrevious(getResourceServices()) { setResourceServices(this); }
  ~Resources() override { setResourceServices(m_pPrevious); }
  void add(const std::string& name, const Bytes& bytes) { m_table[name] = bytes; }
  // How many fetches are still alive (copies not yet freed).
  static int& liveCopies() {
    static int n = 0;
    return n;
  }

  bool hasResource(const char* name) override { return m_table.count(name) > 0; }
  Qel::String findResourceName(const char* name, const char* const* suffixes) override {
    static const char* const kNone[] = {"", nullptr};
    if (!suffixes) suffixes = kNone;
    for (const char* const* s = suffixes; *s; ++s) {
      std::string candidate = std::string(name) + *s;
      if (m_table.count(candidate)) return Qel::String(candidate.c_str());
    }
    return Qel::String("");
  }
  Qel::SmartPtr<Qel::Resource> getResource(const char* name) override {
    auto it = m_table.find(name);
    if (it == m_table.end()) return ResourceServices::getResource(name);
    return Qel::SmartPtr<Qel::Resource>(new CountedResource(it->second));
  }

 private:
  class CountedResource : public Qel::Resource {
   public:
    explicit CountedResource(const Bytes& bytes) : Qel::Resource(static_cast<int>(bytes.size()), nullptr, true) {
      if (!bytes.empty()) std::memcpy(getData(), bytes.data(), bytes.size());
      ++liveCopies();
    }
    ~CountedResource() override { --liveCopies(); }
  };

  std::map<std::string, Bytes> m_table;
  ResourceServices* m_pPrevious;
};

// Polls until the condition holds or about two seconds have passed: the
// mixer plays on its own thread in real time.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 2000) {
  for (int waited = 0; waited < timeoutMs; waited += 2) {
    if (condition()) return true;
    SDL_Delay(2);
  }
  return condition();
}

// Every test runs against SDL's dummy audio device unless the caller chose
// another one (e.g. "disk").
inline void useDummyAudioDevice() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

}  // namespace audiotest
