// SDLTheoraVideo: the movie source of this platform. Plays Ogg files with one
// Theora video stream and optionally one Vorbis sound stream. Sound is
// decoded on the main thread into a queue of 16-bit buffers that a post-mix
// callback of SDL_mixer feeds into the mixer's output on SDL's audio thread;
// the sound the mixer has asked for is the clock the frames follow.
#pragma once

#include <cstddef>
#include <cstdint>

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include "platform/ivideospriteimpl.h"
#include "qel2/list.h"
#include "qel2/stream.h"

// One queued sound buffer: signed 16-bit samples of the movie's channels,
// interleaved, in the machine's byte order.
struct SDLTHAudio {
  uint8_t* pos = nullptr;
  uint8_t* data = nullptr;
  int left = 0;
};

class SDLTheoraVideo : public IVideoSpriteImpl {
 public:
  static constexpr int READ_BLOCK = 4096;
  static constexpr int SCRATCH_BYTES = 32768;
  // A picture side above this is a corrupt stream (the renderer's texture
  // limit).
  static constexpr size_t MAX_PICTURE_SIDE = 4096;

  SDLTheoraVideo();
  ~SDLTheoraVideo() override;
  SDLTheoraVideo(const SDLTheoraVideo&) = delete;
  SDLTheoraVideo& operator=(const SDLTheoraVideo&) = delete;

  bool open(const char* fileName) override;
  Qel::SmartPtr<Image> update(float dt) override;
  void play() override;
  void stop() override;
  bool isFinished() override { return m_bFinished; }
  int getWidth() override { return m_iWidth; }
  int getHeight() override { return m_iHeight; }
  void setVolume(float volume) override { m_fVolume = volume; }
  void setExclusiveAudio(bool on) override { m_bExclusiveAudio = on; }
  bool getExclusiveAudio() override { return m_bExclusiveAudio; }
  float getTime() override;
  void seek(float seconds) override;
  // Under a frame clock the movie keeps the game's time (the frames' steps)
  // rather than the sound device's, so a slow machine shows the same movie,
  // only longer.
  void setClockByFrames(bool on) { m_bClockByFrames = on; }

  // One signed 16-bit sample in a mixer format the callback writes (8 or 16
  // bits, signed or unsigned, either byte order); returns the bytes written.
  static int writeSample(int value, uint16_t format, uint8_t* out);

  // The post-mix callback (SDL's audio thread, audio lock held).
  static void sdl_theora_callback(void* player, uint8_t* stream, int length);

  // The colour tables (built by the first constructor).
  static const int* getRFromCr();
  static const int* getGFromCb();
  static const int* getGFromCr();
  static const int* getBFromCb();

  // State for the tests and the benchmark.
  bool hasTheora() const { return m_iTheoraHeaders != 0; }
  bool hasVorbis() const { return m_iVorbisHeaders != 0; }
  // Whether the sound is decoded and fed to the mixer (a Vorbis stream and a
  // mixer format that can be written).
  bool hasSound() const { return m_bSound; }
  bool isConvertingAudio() const { return m_bConvertAudio; }
  float getResampleStep() const { return m_fResampleStep; }
  bool isMonoToStereo() const { return m_bMonoToStereo; }
  float getAudioClock() const { return m_fAudioClock; }
  float getMovieTime() const { return m_fMovieTime; }
  float getDecodedAudioTime() const { return m_fDecodedAudioTime; }
  int getQueuedAudioBytes();
  int getPostProcessingLevel() const { return m_iPPLevel; }
  int getPostProcessingMax() const { return m_iPPLevelMax; }
  int getFramesShown() const { return m_iFramesShown; }
  int getFramesDropped() const { return m_iFramesDropped; }
  int getFramesDecoded() const { return m_iFramesDecoded; }

 private:
  int readBlock();
  void queuePage();
  void findStreams();
  void readHeaders();
  void setUpPicture();
  void setUpSound();
  bool decodeSound(float target);
  bool decodeVideo(float now);
  void queueSamples(float** pcm, int samples);
  void convertPicture();
  void convertBlocks(const yuv_buffer& yuv);
  void convertGeneral(const yuv_buffer& yuv);
  // Fills the scratch buffer with up to length bytes of the mixer's format;
  // returns the bytes written.
  int convertChunk(int length);
  void writeFrame(uint8_t* out, const int16_t* in);
  void dropAudioQueue();

  bool m_bPlaying = false;
  bool m_bFinished = false;
  // A movie cut short (no end-of-stream mark) is logged once.
  bool m_bCutShortLogged = false;
  Qel::String m_sFileName;
  volatile bool m_bClosing = false;
  bool m_bOpened = false;
  float m_fMovieTime = 0.0f;
  bool m_bClockByFrames = false;
  int m_iWidth = 0;
  int m_iHeight = 0;
  Qel::SmartPtr<Qel::Stream> m_pSource;
  double m_dFrameTime = 0.0;
  bool m_bFrameReady = false;
  float m_fDecodedAudioTime = 0.0f;
  volatile float m_fAudioClock = 0.0f;
  int m_iMixerBytesPerSecond = 0;
  int m_iMovieBytesPerSecond = 0;
  bool m_bExclusiveAudio = false;
  float m_fVolume = 1.0f;
  bool m_bSound = false;
  Qel::List<SDLTHAudio*> m_audioQueue;
  uint8_t m_scratch[SCRATCH_BYTES];
  bool m_bConvertAudio = false;
  float m_fResampleStep = 1.0f;
  bool m_bMonoToStereo = false;
  // The mixer's format as the callback writes it.
  uint16_t m_iMixerFormat = 0;
  int m_iMixerChannels = 0;
  int m_iMixerFrameBytes = 0;
  // Position in frames of the queue's first buffer, carried across requests.
  double m_dResamplePos = 0.0;
  int m_iChromaRowDivisor = 2;
  bool m_bFullChromaWidth = false;
  uint32_t* m_pPicture = nullptr;

  ogg_sync_state m_oy;
  ogg_page m_og;
  ogg_stream_state m_to;
  ogg_stream_state m_vo;
  int m_iTheoraHeaders = 0;
  int m_iVorbisHeaders = 0;
  ogg_packet m_op;
  theora_info m_ti;
  theora_comment m_tc;
  theora_state m_td;
  bool m_bDecoderInit = false;
  yuv_buffer m_yuv;
  int m_iPPLevel = 0;
  int m_iPPLevelMax = 0;
  int m_iPPInc = 0;
  vorbis_info m_vi;
  vorbis_comment m_vc;
  vorbis_dsp_state m_vd;
  vorbis_block m_vb;
  bool m_bSynthesisInit = false;

  int m_iConvertMs = 0;
  int m_iFramesShown = 0;
  int m_iFramesDropped = 0;
  int m_iFramesDecoded = 0;
};
