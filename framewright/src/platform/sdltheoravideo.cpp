/*
 * Plays an Ogg movie: open() finds and reads the stream headers and sets up the decoders, then
 * each update() pulls packets until picture and sound have caught up with the clock, and hands
 * back a new image when one is due. Decoded sound goes into a queue that the post-mix callback
 * empties on SDL's audio thread, so the queue, the resample position and changes to the sound
 * clock are guarded by the audio lock. The callback moves that clock on, which in turn decides
 * which frames update() shows or drops. Without sound, or under a frame clock, the sum of the dt
 * values takes its place.
 */
#include "platform/sdltheoravideo.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "core/applog.h"
#include "core/gameapp.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/file.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

IVideoSpriteImpl::~IVideoSpriteImpl() {}

void IVideoSpriteImpl::notImplemented() {
  QTRACE();
  QTHROW(Qel::FatalErrorException, "Not implemented");
}

namespace {

const char* const kEndOfFile = "End of file while searching for codec headers";
const char* const kBadTheora = "Error parsing Theora stream headers; corrupt stream?";
const char* const kBadVorbis = "Error parsing Vorbis stream headers; corrupt stream?";
// Sound rates above this are not played (their byte rates would overflow).
const long kMaxRate = 768000;

// Chroma contributions to each colour, indexed by the raw chroma byte, so that a pixel costs only
// lookups and additions. Meaningful only once buildTables() has run.
int s_rFromCr[256];
int s_gFromCb[256];
int s_gFromCr[256];
int s_bFromCb[256];
bool s_tablesBuilt = false;

// The player whose callback the mixer holds.
SDLTheoraVideo* s_pPostMixOwner = nullptr;

void buildTables() {
  for (int c = 0; c < 256; ++c) {
    // Chroma bytes are centred on 128, which gives no colour. The casts cut toward zero: byte 255
    // gives d = 127 and 1.37 * 127 = 173.99, stored as 173; byte 0 gives -221 in the blue table.
    float d = static_cast<float>(c - 128);
    s_rFromCr[c] = static_cast<int>(1.37f * d);
    s_gFromCb[c] = static_cast<int>(-0.336f * d);
    s_gFromCr[c] = static_cast<int>(-0.698f * d);
    s_bFromCb[c] = static_cast<int>(1.732f * d);
  }
  s_tablesBuilt = true;
}

inline uint32_t clampByte(int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Packs opaque pixels with red in the lowest byte; the masks that update() passes to
// createImageFromPixels must match this layout. The sums can leave the byte range, hence the
// clamp: luma 200 with a red part of 173 makes 373, stored as 255.
inline uint32_t pixel(int y, int r, int g, int b) {
  return clampByte(y + r) | clampByte(y + g) << 8 | clampByte(y + b) << 16 | 0xFF000000u;
}

// The mixer formats the callback can write, with their bytes per sample.
int sampleBytes(uint16_t format) {
  switch (format) {
    case AUDIO_U8:
    case AUDIO_S8:
      return 1;
    case AUDIO_U16LSB:
    case AUDIO_S16LSB:
    case AUDIO_U16MSB:
    case AUDIO_S16MSB:
      return 2;
    default:
      // Zero marks a format writeSample() has no case for; setUpSound() then leaves the movie
      // silent.
      return 0;
  }
}

GameApp* app() {
  GameApp* a = GameApp::getInstance();
  QASSERT(a);
  return a;
}

}  // namespace

const int* SDLTheoraVideo::getRFromCr() { return s_rFromCr; }
const int* SDLTheoraVideo::getGFromCb() { return s_gFromCb; }
const int* SDLTheoraVideo::getGFromCr() { return s_gFromCr; }
const int* SDLTheoraVideo::getBFromCb() { return s_bFromCb; }

SDLTheoraVideo::SDLTheoraVideo() {
  QTRACE();
  if (!s_tablesBuilt) buildTables();
  std::memset(&m_oy, 0, sizeof(m_oy));
  std::memset(&m_og, 0, sizeof(m_og));
  std::memset(&m_to, 0, sizeof(m_to));
  std::memset(&m_vo, 0, sizeof(m_vo));
  std::memset(&m_op, 0, sizeof(m_op));
  std::memset(&m_ti, 0, sizeof(m_ti));
  std::memset(&m_tc, 0, sizeof(m_tc));
  std::memset(&m_td, 0, sizeof(m_td));
  std::memset(&m_yuv, 0, sizeof(m_yuv));
  std::memset(&m_vi, 0, sizeof(m_vi));
  std::memset(&m_vc, 0, sizeof(m_vc));
  std::memset(&m_vd, 0, sizeof(m_vd));
  std::memset(&m_vb, 0, sizeof(m_vb));
}

SDLTheoraVideo::~SDLTheoraVideo() {
  QTRACE();
  // The Ogg, Theora and Vorbis structures are initialised in open() only, so an unopened player
  // has nothing to release. The flags tested below let a player whose open() threw halfway free
  // just what it had set up.
  if (!m_bOpened) return;
  m_bClosing = true;
  // Holding the audio lock keeps the callback from running while it is unhooked and its buffers
  // are freed.
  SDL_LockAudio();
  // A movie opened later may have taken over the mixer's single post-mix slot; only the current
  // owner may clear it, or the newer movie would fall silent.
  if (s_pPostMixOwner == this) {
    Mix_SetPostMix(nullptr, nullptr);
    s_pPostMixOwner = nullptr;
  }
  dropAudioQueue();
  SDL_UnlockAudio();
  if (m_iVorbisHeaders) ogg_stream_clear(&m_vo);
  // The block goes before the DSP state it was made from, and both before the stream info they
  // refer to. Theora follows the same order below: decoder state first, info after.
  if (m_bSynthesisInit) {
    vorbis_block_clear(&m_vb);
    vorbis_dsp_clear(&m_vd);
  }
  vorbis_comment_clear(&m_vc);
  vorbis_info_clear(&m_vi);
  if (m_iTheoraHeaders) ogg_stream_clear(&m_to);
  if (m_bDecoderInit) theora_clear(&m_td);
  theora_comment_clear(&m_tc);
  theora_info_clear(&m_ti);
  ogg_sync_clear(&m_oy);
  m_pSource = SmartPtr<Qel::Stream>();
  delete[] m_pPicture;
}

// Returns false only for a null name or a file that does not exist; a damaged or truncated header
// raises FatalErrorException instead. One player opens one file: a second call after a successful
// one fails the assertion.
bool SDLTheoraVideo::open(const char* fileName) {
  QTRACE();
  Qel::PhaseTimer timer("movie");
  QASSERT(!m_bOpened);
  if (!fileName || !Qel::fileExists(fileName)) return false;
  m_pSource = SmartPtr<Qel::Stream>(new Qel::File(fileName, 1));
  // Set ahead of the header parsing, which can throw, so that the destructor still cleans up.
  m_bOpened = true;
  m_sFileName = fileName;

  ogg_sync_init(&m_oy);
  vorbis_info_init(&m_vi);
  vorbis_comment_init(&m_vc);
  theora_comment_init(&m_tc);
  theora_info_init(&m_ti);
  m_iTheoraHeaders = 0;
  m_iVorbisHeaders = 0;

  findStreams();
  readHeaders();
  if (m_iTheoraHeaders) setUpPicture();
  if (m_iVorbisHeaders) {
    if (vorbis_synthesis_init(&m_vd, &m_vi) != 0) QTHROW(Qel::FatalErrorException, kBadVorbis);
    vorbis_block_init(&m_vd, &m_vb);
    m_bSynthesisInit = true;
  }
  m_fMovieTime = 0.0f;
  m_fDecodedAudioTime = 0.0f;
  m_fAudioClock = 0.0f;
  if (m_iVorbisHeaders) setUpSound();
  return true;
}

// Moves up to READ_BLOCK bytes from the file into the Ogg sync layer. A result of 0 stands for end
// of file, a failed read and a failed buffer allocation alike.
int SDLTheoraVideo::readBlock() {
  char* buffer = ogg_sync_buffer(&m_oy, READ_BLOCK);
  int n = buffer ? m_pSource->read(READ_BLOCK, buffer) : 0;
  if (n < 0) n = 0;
  ogg_sync_wrote(&m_oy, n);
  return n;
}

// The page is offered to both streams without checking whose it is: ogg_stream_pagein refuses a
// page whose serial number differs from the stream's own.
void SDLTheoraVideo::queuePage() {
  if (m_iTheoraHeaders) ogg_stream_pagein(&m_to, &m_og);
  if (m_iVorbisHeaders) ogg_stream_pagein(&m_vo, &m_og);
}

// Ogg puts the opening pages of all streams before any other page, so the first page without the
// opening mark ends the search. That page already carries stream data and is queued, not lost.
void SDLTheoraVideo::findStreams() {
  QTRACE();
  for (;;) {
    if (readBlock() == 0) QTHROW(Qel::FatalErrorException, kEndOfFile);
    while (ogg_sync_pageout(&m_oy, &m_og) > 0) {
      if (!ogg_page_bos(&m_og)) {
        queuePage();
        return;
      }
      // Each opening page is tried in a temporary stream, first as Theora, then as Vorbis. Streams
      // of other kinds, and a second one of a kind already found, are discarded.
      ogg_stream_state test;
      ogg_stream_init(&test, ogg_page_serialno(&m_og));
      ogg_stream_pagein(&test, &m_og);
      bool got = ogg_stream_packetout(&test, &m_op) == 1;
      if (got && !m_iTheoraHeaders && theora_decode_header(&m_ti, &m_tc, &m_op) >= 0) {
        // The bitwise copy hands the stream's internal buffers to the member, so the temporary
        // must not be cleared on this path; doing so would free memory the member still uses.
        std::memcpy(&m_to, &test, sizeof(test));
        m_iTheoraHeaders = 1;
      } else if (got && !m_iVorbisHeaders && vorbis_synthesis_headerin(&m_vi, &m_vc, &m_op) >= 0) {
        std::memcpy(&m_vo, &test, sizeof(test));
        m_iVorbisHeaders = 1;
      } else {
        ogg_stream_clear(&test);
      }
    }
  }
}

// Both codecs have three header packets, and findStreams() consumed the first of each. A count of
// 0 means the stream is absent and is not waited for. Packets already queued are used up before
// another page is taken, and pages before more of the file is read.
void SDLTheoraVideo::readHeaders() {
  QTRACE();
  auto theoraPending = [this] { return m_iTheoraHeaders > 0 && m_iTheoraHeaders < 3; };
  auto vorbisPending = [this] { return m_iVorbisHeaders > 0 && m_iVorbisHeaders < 3; };
  while (theoraPending() || vorbisPending()) {
    int r;
    while (theoraPending() && (r = ogg_stream_packetout(&m_to, &m_op)) != 0) {
      // A negative result from packetout means a gap in the data. During playback a gap is
      // skipped, but here it is fatal, since the decoder cannot start with a header missing.
      if (r < 0 || theora_decode_header(&m_ti, &m_tc, &m_op) < 0) QTHROW(Qel::FatalErrorException, kBadTheora);
      ++m_iTheoraHeaders;
    }
    while (vorbisPending() && (r = ogg_stream_packetout(&m_vo, &m_op)) != 0) {
      if (r < 0 || vorbis_synthesis_headerin(&m_vi, &m_vc, &m_op) != 0) QTHROW(Qel::FatalErrorException, kBadVorbis);
      ++m_iVorbisHeaders;
    }
    if (!theoraPending() && !vorbisPending()) break;
    if (ogg_sync_pageout(&m_oy, &m_og) > 0) {
      queuePage();
    } else if (readBlock() == 0) {
      QTHROW(Qel::FatalErrorException, kEndOfFile);
    }
  }
}

void SDLTheoraVideo::setUpPicture() {
  QTRACE();
  size_t width = m_ti.frame_width;
  size_t height = m_ti.frame_height;
  // The coded frame holds the picture and its offset (below 256 a side).
  if (width == 0 || height == 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE ||
      m_ti.width > MAX_PICTURE_SIDE + 256 || m_ti.height > MAX_PICTURE_SIDE + 256 || m_ti.pixelformat == OC_PF_RSVD)
    QTHROW(Qel::FatalErrorException, kBadTheora);
  if (theora_decode_init(&m_td, &m_ti) != 0) QTHROW(Qel::FatalErrorException, kBadTheora);
  m_bDecoderInit = true;
  // Chroma layout for the converters: 4:2:2 has a chroma row for every picture row at half width,
  // 4:4:4 has full chroma both ways, and the default, 4:2:0, halves both.
  switch (m_ti.pixelformat) {
    case OC_PF_422:
      m_iChromaRowDivisor = 1;
      m_bFullChromaWidth = false;
      break;
    case OC_PF_444:
      m_iChromaRowDivisor = 1;
      m_bFullChromaWidth = true;
      break;
    default:
      m_iChromaRowDivisor = 2;
      m_bFullChromaWidth = false;
      break;
  }
  theora_control(&m_td, TH_DECCTL_GET_PPLEVEL_MAX, &m_iPPLevelMax, sizeof(m_iPPLevelMax));
  // Post-processing starts at the decoder's best level; decodeVideo() steps it down when frames
  // come too late.
  m_iPPLevel = m_iPPLevelMax;
  theora_control(&m_td, TH_DECCTL_SET_PPLEVEL, &m_iPPLevel, sizeof(m_iPPLevel));
  m_iPPInc = 0;
  m_iWidth = static_cast<int>(width);
  m_iHeight = static_cast<int>(height);
  m_pPicture = new uint32_t[width * (height + 1)]();
}

void SDLTheoraVideo::setUpSound() {
  QTRACE();
  int frequency = 0;
  uint16_t format = 0;
  int channels = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return;  // no mixer: silent
  int bytes = sampleBytes(format);
  int vorbisChannels = m_vi.channels;
  // Formats the callback cannot write play the movie silent.
  if (bytes == 0 || frequency <= 0 || channels < 1 || channels > 2 || vorbisChannels < 1 || vorbisChannels > 2 ||
      m_vi.rate <= 0 || m_vi.rate > kMaxRate)
    return;
  m_iMixerFormat = format;
  m_iMixerChannels = channels;
  m_iMixerFrameBytes = channels * bytes;
  // Byte rates turn buffer lengths into seconds. A 44100 Hz, 16-bit stereo mixer uses 176400 bytes
  // a second; a 22050 Hz mono movie decodes to 44100, always counted at two bytes a sample.
  m_iMixerBytesPerSecond = frequency * channels * bytes;
  m_iMovieBytesPerSecond = static_cast<int>(m_vi.rate) * vorbisChannels * 2;
  // With rate, sample format and channels all equal, the callback can use the queued bytes
  // directly and skips the resampler.
  if (frequency == m_vi.rate && format == AUDIO_S16SYS && channels == vorbisChannels) {
    m_bConvertAudio = false;
    m_fResampleStep = 1.0f;
  } else {
    m_bConvertAudio = true;
    // Movie frames to advance for each mixer frame: 22050 Hz into 44100 Hz gives 0.5, so each
    // movie frame is used twice.
    m_fResampleStep = static_cast<float>(m_vi.rate) / static_cast<float>(frequency);
    m_bMonoToStereo = vorbisChannels == 1 && channels == 2;
  }
  m_bSound = true;
  // Hooked up last, because the audio thread may call back at once and reads the fields set above.
  Mix_SetPostMix(&SDLTheoraVideo::sdl_theora_callback, this);
  s_pPostMixOwner = this;
}

float SDLTheoraVideo::getTime() {
  if (m_bSound && app()->isAudioEnabled() && !m_bClockByFrames) return m_fAudioClock;
  return m_fMovieTime;
}

// Lets the callback feed sound and move the sound clock. The movie time kept by update() does not
// look at this flag.
void SDLTheoraVideo::play() { m_bPlaying = true; }

void SDLTheoraVideo::stop() { m_bPlaying = false; }

// Takes the audio lock because the callback shortens and removes buffers while this walks the
// list.
int SDLTheoraVideo::getQueuedAudioBytes() {
  SDL_LockAudio();
  int total = 0;
  for (int i = 0; i < m_audioQueue.size(); ++i) total += m_audioQueue[i]->left;
  SDL_UnlockAudio();
  return total;
}

// An empty pointer means there is no new picture this time, not that the movie is over;
// isFinished() tells that.
SmartPtr<Image> SDLTheoraVideo::update(float dt) {
  QTRACE();
  if (!m_bOpened) return SmartPtr<Image>();
  m_fMovieTime += dt;
  float now = getTime();
  // Sound is decoded a quarter of a second ahead of the clock, so the mixer does not run dry
  // between two calls. Video is decoded only up to the clock itself.
  float target = now + 0.25f;
  m_bFinished = false;
  bool sound = m_bSound && app()->isAudioEnabled();
  if (!m_iTheoraHeaders && !sound) {
    // Nothing to show or to play.
    m_bFinished = true;
    return SmartPtr<Image>();
  }
  // Bounds the work of one call to ten block reads, 40960 bytes. What is still missing is made up
  // by later calls.
  for (int pass = 0; pass < 10; ++pass) {
    // Starved: behind, and no packet left to decode.
    const bool soundStarved = sound && !decodeSound(target);
    const bool videoStarved = m_iTheoraHeaders && !decodeVideo(now);
    // A movie without a picture or without sound is never behind on it.
    bool videoCaughtUp = !m_iTheoraHeaders || now <= m_dFrameTime;
    bool soundCaughtUp = !sound || m_fDecodedAudioTime >= target;
    if (videoCaughtUp && soundCaughtUp) break;
    int got = readBlock();
    bool page = false;
    while (ogg_sync_pageout(&m_oy, &m_og) > 0) {
      queuePage();
      page = true;
    }
    if (got != 0 || page) continue;
    // No bytes left: a stream ends at its mark, or, cut short, when nothing
    // is left to decode.
    bool videoDone = !m_iTheoraHeaders || (now > m_dFrameTime && (m_to.e_o_s || videoStarved));
    bool soundDone = !sound || (m_fDecodedAudioTime < target && (m_vo.e_o_s || soundStarved));
    if (videoDone && soundDone) {
      const bool marked = (!m_iTheoraHeaders || m_to.e_o_s) && (!sound || m_vo.e_o_s);
      if (!marked && !m_bCutShortLogged) {
        m_bCutShortLogged = true;
        logPrintf("Movie '%s' ends without its end-of-stream mark\n", m_sFileName.getChars());
      }
      m_bFinished = true;
      break;
    }
  }
  if (!m_bFrameReady) return SmartPtr<Image>();
  ++m_iFramesShown;
  unsigned int start = app()->getTicks();
  convertPicture();
  m_iConvertMs += static_cast<int>(app()->getTicks() - start);
  SmartPtr<Image> image =
      app()->createImageFromPixels(m_pPicture, m_iWidth, m_iHeight, 32, m_iWidth * 4, 0x000000FF, 0x0000FF00,
                                   0x00FF0000, 0xFF000000);
  // The picture buffer is overwritten by the next frame: the image keeps its
  // own pixels.
  image->unshare();
  m_bFrameReady = false;
  return image;
}

// Decodes until the sound reaches target; false means it ran out of queued packets first. Samples
// left in the decoder are taken before a new packet is fed in.
bool SDLTheoraVideo::decodeSound(float target) {
  while (m_fDecodedAudioTime < target) {
    float** pcm = nullptr;
    int samples = vorbis_synthesis_pcmout(&m_vd, &pcm);
    if (samples > 0) {
      int bytes = m_vi.channels * samples * 2;
      // Time advances even for samples that are dropped as late, so after a seek the decoder runs
      // through the skipped stretch without queueing it.
      m_fDecodedAudioTime += static_cast<float>(bytes) / static_cast<float>(m_iMovieBytesPerSecond);
      // Sound that is already late is dropped.
      if (m_fAudioClock <= m_fDecodedAudioTime) queueSamples(pcm, samples);
      vorbis_synthesis_read(&m_vd, samples);
      continue;
    }
    int r = ogg_stream_packetout(&m_vo, &m_op);
    if (r == 0) return false;
    if (r < 0) continue;
    if (vorbis_synthesis(&m_vb, &m_op) == 0) vorbis_synthesis_blockin(&m_vd, &m_vb);
  }
  return true;
}

// The queue owns the new buffer; whoever removes it frees both data and struct. Volume is applied
// here, so a change does not reach sound already queued.
void SDLTheoraVideo::queueSamples(float** pcm, int samples) {
  int channels = m_vi.channels;
  int bytes = channels * samples * 2;
  SDLTHAudio* a = new SDLTHAudio();
  a->data = new uint8_t[static_cast<size_t>(bytes)];
  a->pos = a->data;
  a->left = bytes;
  int16_t* out = reinterpret_cast<int16_t*>(a->data);
  float gain = m_fVolume * 32767.0f;
  for (int i = 0; i < samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Clamped before the conversion: a damaged stream may decode to any float.
      float f = pcm[c][i] * gain;
      // The f == f test fails only for NaN, which becomes silence; converting it to int would be
      // undefined.
      int v = f >= 32767.0f ? 32767 : (f <= -32768.0f ? -32768 : (f == f ? static_cast<int>(f) : 0));
      *out++ = static_cast<int16_t>(v);
    }
  }
  // Locked only for the list insertion, so the audio thread does not wait for the sample
  // conversion.
  SDL_LockAudio();
  m_audioQueue.add(a);
  SDL_UnlockAudio();
}

bool SDLTheoraVideo::decodeVideo(float now) {
  Qel::PhaseTimer timer("movie");
  while (now > m_dFrameTime) {
    m_bFrameReady = false;
    int r = ogg_stream_packetout(&m_to, &m_op);
    if (r == 0) return false;
    if (r < 0) continue;
    if (m_iPPInc != 0) {
      m_iPPLevel += m_iPPInc;
      theora_control(&m_td, TH_DECCTL_SET_PPLEVEL, &m_iPPLevel, sizeof(m_iPPLevel));
      m_iPPInc = 0;
    }
    // Ogg gives a position only to the last packet finished on a page; the others carry -1.
    // Passing on the known ones keeps the decoder's frame count right after a gap.
    if (m_op.granulepos >= 0)
      theora_control(&m_td, TH_DECCTL_SET_GRANPOS, &m_op.granulepos, sizeof(m_op.granulepos));
    if (theora_decode_packetin(&m_td, &m_op) < 0) continue;
    ++m_iFramesDecoded;
    m_dFrameTime = theora_granule_time(&m_td, m_td.granulepos);
    if (m_dFrameTime >= now) {
      m_bFrameReady = true;
      return true;
    }
    ++m_iFramesDropped;
    // Each late frame lowers post-processing by one level before the next packet, say from 3 to 2,
    // trading quality for speed. Nothing raises it again.
    if (m_iPPLevel > 0) m_iPPInc = -1;
  }
  return true;
}

void SDLTheoraVideo::convertPicture() {
  if (theora_decode_YUVout(&m_td, &m_yuv) != 0) return;
  // The converters read m_iWidth by m_iHeight luma samples, so a smaller decoded plane would be
  // read past its end. On either early return the picture buffer keeps its former content.
  if (m_yuv.y_width < m_iWidth || m_yuv.y_height < m_iHeight) return;
  if (m_iChromaRowDivisor == 2 && !m_bFullChromaWidth)
    convertBlocks(m_yuv);
  else
    convertGeneral(m_yuv);
}

// Fast path for 4:2:0, where one chroma pair colours a block of two by two pixels: chroma row 3
// serves picture rows 6 and 7. The colour parts are looked up once for four pixels.
void SDLTheoraVideo::convertBlocks(const yuv_buffer& yuv) {
  int w = m_iWidth;
  for (int i = 0; i < m_iHeight / 2; ++i) {
    const unsigned char* y0 = yuv.y + static_cast<ptrdiff_t>(2 * i) * yuv.y_stride;
    const unsigned char* y1 = y0 + yuv.y_stride;
    const unsigned char* cb = yuv.u + static_cast<ptrdiff_t>(i) * yuv.uv_stride;
    const unsigned char* cr = yuv.v + static_cast<ptrdiff_t>(i) * yuv.uv_stride;
    uint32_t* out0 = m_pPicture + static_cast<size_t>(2 * i) * w;
    uint32_t* out1 = out0 + w;
    for (int j = 0; j < w / 2; ++j) {
      int r = s_rFromCr[cr[j]];
      int g = s_gFromCb[cb[j]] + s_gFromCr[cr[j]];
      int b = s_bFromCb[cb[j]];
      out0[2 * j] = pixel(y0[2 * j], r, g, b);
      out0[2 * j + 1] = pixel(y0[2 * j + 1], r, g, b);
      out1[2 * j] = pixel(y1[2 * j], r, g, b);
      out1[2 * j + 1] = pixel(y1[2 * j + 1], r, g, b);
    }
  }
}

void SDLTheoraVideo::convertGeneral(const yuv_buffer& yuv) {
  int w = m_iWidth;
  for (int y = 0; y < m_iHeight; ++y) {
    const unsigned char* luma = yuv.y + static_cast<ptrdiff_t>(y) * yuv.y_stride;
    ptrdiff_t chromaRow = static_cast<ptrdiff_t>(y / m_iChromaRowDivisor) * yuv.uv_stride;
    const unsigned char* cb = yuv.u + chromaRow;
    const unsigned char* cr = yuv.v + chromaRow;
    uint32_t* out = m_pPicture + static_cast<size_t>(y) * w;
    int c = 0;
    for (int x = 0; x < w; ++x) {
      int u = cb[c];
      int v = cr[c];
      out[x] = pixel(luma[x], s_rFromCr[v], s_gFromCb[u] + s_gFromCr[v], s_bFromCb[u]);
      // With half-width chroma the index moves on after odd columns only: columns 0 and 1 share
      // sample 0, columns 2 and 3 share sample 1.
      if (m_bFullChromaWidth || (x & 1)) ++c;
    }
  }
}

// Moves the clocks only; the file position and decoders stay put. The following update() calls
// decode everything in between and discard it, so a long jump may take several calls to catch up.
void SDLTheoraVideo::seek(float seconds) {
  QTRACE();
  float delta = seconds - getTime();
  if (delta < 0.0f) QTHROW(Qel::FatalErrorException, "Theora : Backwards seek not implemented\n");
  if (delta == 0.0f) return;
  // The callback also adds to this clock; without the lock one of the two additions could be lost.
  SDL_LockAudio();
  m_fAudioClock = m_fAudioClock + delta;
  dropAudioQueue();
  SDL_UnlockAudio();
  m_fMovieTime += delta;
}

// The caller holds the audio lock. The resample position goes back to zero because it counts
// frames within the first buffer just freed.
void SDLTheoraVideo::dropAudioQueue() {
  while (!m_audioQueue.isEmpty()) {
    SDLTHAudio* a = m_audioQueue.removeHead();
    delete[] a->data;
    delete a;
  }
  m_dResamplePos = 0.0;
}

int SDLTheoraVideo::writeSample(int value, uint16_t format, uint8_t* out) {
  switch (format) {
    case AUDIO_U8:
      // Eight-bit output keeps the high byte; unsigned formats move silence to mid-range. Here
      // -32768 becomes 0 and 0 becomes 128.
      out[0] = static_cast<uint8_t>((value >> 8) + 128);
      return 1;
    case AUDIO_S8:
      out[0] = static_cast<uint8_t>(static_cast<int8_t>(value >> 8));
      return 1;
    default: {
      uint16_t s = static_cast<uint16_t>(value);
      // Flipping the top bit adds the same half-range offset in 16 bits: 0 becomes 0x8000.
      if (format == AUDIO_U16LSB || format == AUDIO_U16MSB) s = static_cast<uint16_t>(s ^ 0x8000);
      if (format == AUDIO_S16LSB || format == AUDIO_U16LSB) {
        out[0] = static_cast<uint8_t>(s & 0xFF);
        out[1] = static_cast<uint8_t>(s >> 8);
      } else {
        out[0] = static_cast<uint8_t>(s >> 8);
        out[1] = static_cast<uint8_t>(s & 0xFF);
      }
      return 2;
    }
  }
}

// One output frame of the mixer's format from one frame of the movie's.
void SDLTheoraVideo::writeFrame(uint8_t* out, const int16_t* in) {
  // setUpSound() admits only one or two channels on either side, so unequal counts mean mono
  // copied to both outputs or stereo averaged into one.
  int movieChannels = m_vi.channels;
  for (int c = 0; c < m_iMixerChannels; ++c) {
    int v;
    if (movieChannels == m_iMixerChannels)
      v = in[c];
    else if (movieChannels == 1)
      v = in[0];
    else
      v = (in[0] + in[1]) / 2;
    out += writeSample(v, m_iMixerFormat, out);
  }
}

// Resamples by picking the nearest earlier movie frame, without interpolation. Runs under the
// audio lock. A result of 0 means the queue is empty or length is below one mixer frame.
int SDLTheoraVideo::convertChunk(int length) {
  int limit = std::min(length, static_cast<int>(SCRATCH_BYTES));
  limit -= limit % m_iMixerFrameBytes;
  int frameBytes = m_vi.channels * 2;
  int written = 0;
  while (written + m_iMixerFrameBytes <= limit && !m_audioQueue.isEmpty()) {
    SDLTHAudio* a = m_audioQueue.getHead();
    int framesLeft = a->left / frameBytes;
    int index = static_cast<int>(m_dResamplePos);
    if (index >= framesLeft) {
      // Used up: the position carries over to the next buffer.
      m_dResamplePos -= framesLeft;
      m_audioQueue.removeHead();
      delete[] a->data;
      delete a;
      continue;
    }
    writeFrame(m_scratch + written, reinterpret_cast<const int16_t*>(a->pos + static_cast<size_t>(index) * frameBytes));
    written += m_iMixerFrameBytes;
    m_dResamplePos += m_fResampleStep;
  }
  // Trims the frames already passed from the first buffer and keeps the fraction: position 2.5
  // removes two frames and leaves 0.5, so the next request goes on without a jump.
  if (!m_audioQueue.isEmpty()) {
    SDLTHAudio* a = m_audioQueue.getHead();
    int framesLeft = a->left / frameBytes;
    int used = std::min(static_cast<int>(m_dResamplePos), framesLeft);
    a->pos += static_cast<size_t>(used) * frameBytes;
    a->left -= used * frameBytes;
    m_dResamplePos -= used;
    if (a->left < frameBytes) {
      m_audioQueue.removeHead();
      delete[] a->data;
      delete a;
    }
  }
  return written;
}

void SDLTheoraVideo::sdl_theora_callback(void* player, uint8_t* stream, int length) {
  SDLTheoraVideo* v = static_cast<SDLTheoraVideo*>(player);
  if (!v || !v->m_bPlaying || length <= 0) return;
  // The clock counts the bytes the mixer asks for, not those supplied, so it runs on when the
  // queue is empty and the picture can outlast the sound. At 176400 bytes a second, a request of
  // 4096 adds about 0.023 seconds.
  v->m_fAudioClock = v->m_fAudioClock + static_cast<float>(length) / static_cast<float>(v->m_iMixerBytesPerSecond);
  while (length > 0 && !v->m_bClosing && !v->m_audioQueue.isEmpty()) {
    const uint8_t* source;
    int n;
    if (!v->m_bConvertAudio) {
      SDLTHAudio* a = v->m_audioQueue.getHead();
      n = std::min(a->left, length);
      source = a->pos;
      a->pos += n;
      a->left -= n;
    } else {
      n = v->convertChunk(length);
      if (n == 0) break;
      source = v->m_scratch;
    }
    // Exclusive sound replaces what the mixer has written, otherwise it is added to it. Once the
    // queue runs dry, the rest of the stream keeps the mixer's own output.
    if (v->m_bExclusiveAudio)
      std::memcpy(stream, source, static_cast<size_t>(n));
    else
      SDL_MixAudio(stream, source, static_cast<Uint32>(n), SDL_MIX_MAXVOLUME);
    stream += n;
    length -= n;
    // The converting path has already removed its used buffers in convertChunk() and may have
    // emptied the queue, so the head is looked at only for direct copies.
    if (!v->m_bConvertAudio && v->m_audioQueue.getHead()->left == 0) {
      SDLTHAudio* a = v->m_audioQueue.removeHead();
      delete[] a->data;
      delete a;
    }
  }
}
