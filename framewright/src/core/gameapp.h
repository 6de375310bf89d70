// GameApp: the one application object. It owns the platform and its drivers,
// the mode stack and the frame loop, dispatches input to the modes, keeps the
// log's runtime warnings and offers the audio, video and cursor services.
#pragma once

#include <cstdint>
#include <vector>

#include "core/listenerholders.h"
#include "core/point.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

// --- configuration, resources and languages (gameapp_config.cpp, gameapp_resources.cpp, gameapp_language.cpp) ---
#include "graphics/image.h"
#include "platform/iaudiodriver.h"
#include "qel2/resource.h"
#include "core/rescache.h"
#include "anim/animation.h"
class ResourceServices;
// --- end ---

class IPlatform;
class IVideoDriver;
class IAudioDriver;
class GameMode;
class ModeTransition;
class Theme;
class SoundtrackManager;
class Image;
class Sample;
class Music;

class GameApp : public GlobalEventListenerHolder, public InputHandlerHolder, public UpdateTargetHolder {
 public:
  // Over-time policies of the frame step.
  static constexpr int OVERTIME_NONE = 0;
  static constexpr int OVERTIME_SKIP = 1;
  static constexpr int OVERTIME_CLAMP = 2;

  // initApp flags: take the video flags from the configuration.
  static constexpr int FLAGS_FROM_CONFIG = static_cast<int>(0xF0000000u);
  // initApp flag: do not open the audio driver.
  static constexpr int FLAG_NO_AUDIO = 0x02;

  // Warning levels: all four bits of the marker make a warning once-only;
  // RWS_NO_MESSAGES as a threshold shows nothing.
  static constexpr int RWS_ONCE_ONLY = 0xF000;
  static constexpr int RWS_NO_MESSAGES = 0x7FFF;

  // Mouse buttons as bits.
  static constexpr int BUTTON_LEFT = 0x01;
  static constexpr int BUTTON_MIDDLE = 0x02;
  static constexpr int BUTTON_RIGHT = 0x04;
  static constexpr int BUTTON_WHEEL_UP = 0x08;
  static constexpr int BUTTON_WHEEL_DOWN = 0x10;

  // Null before the constructor ran and after the destructor.
  static GameApp* getInstance();

  GameApp();
  ~GameApp() override;

  // --- start-up and run ---
  virtual void onInitApp();
  virtual void onPostUpdate(float dt);
  // At the end of every frame, after the input and the drawing.
  virtual void onFrameEnd();
  // Whether this frame is drawn (always, unless a test driving the program
  // draws only the frames it looks at).
  virtual bool drawsFrame() { return true; }
  virtual void quit();
  virtual bool onUnhandledKeyDown(int key, int modifiers);
  virtual void onUnhandledKeyUp(int key, int modifiers);
  virtual void onFullscreenChanged();
  virtual void onFullscreenFailed();
  virtual void onAppActivate();
  virtual void onAppDeactivate();
  virtual void restoreCustomCursor();
  virtual void hideCustomCursor();
  virtual void showExitConfirmation();
  virtual SoundtrackManager* createSoundtrackManager();

  // Takes ownership of the platform.
  void setPlatform(IPlatform* platform);
  IPlatform* getPlatform() const { return m_pPlatform; }
  void setArguments(Qel::List<Qel::String> args);
  Qel::List<Qel::String> getArgs() const;

  int run();
  void initApp(int width, int height, int videoFlags, Qel::SmartPtr<Image> icon);
  void stopRunning(int exitCode);
  bool isQuitting() const { return m_bQuit; }
  int getExitCode() const { return m_iExitCode; }

  IVideoDriver* getVideoDriver();
  IAudioDriver* getAudioDriver() const { return m_pAudioDriver; }
  SoundtrackManager* getSoundtrackManager() const { return m_pSoundtrackManager; }
  bool isAudioEnabled() const { return m_bAudioEnabled; }

  // --- frame loop ---
  void frameStep(int& lastFrameTime, int& nextFrameTime, bool nested);
  void update(float dt);
  void setFrameRate(int fps);
  int getFrameRate() const { return m_iFrameRate; }
  int getFramePeriod() const { return m_iFramePeriod; }
  void setMaxFrameTime(float seconds, int policy);
  float getMaxFrameTime() const { return m_fMaxFrameTime; }
  int getOvertimePolicy() const { return m_iOvertimePolicy; }
  int getFrameCounter() const { return m_iFrameCounter; }
  unsigned int getTicks();
  void runModal(GameMode* mode);
  // The message in a dialog of its own over the window, until the player
  // answers it or asks to quit: the modes on the stack are let go (neither
  // ended nor deleted: the program is stopping). False, showing nothing,
  // without a window or when the dialog cannot be shown.
  bool showMessageInWindow(const char* caption, const char* text);

  // --- mode stack ---
  void pushMode(GameMode* mode);
  void pushTransition(GameMode* target, ModeTransition* transition);
  void removeMode(GameMode* mode);
  GameMode* getTopMode();
  GameMode* getMode(int index);
  int getModeCount() const { return m_lModes.size(); }
  int getLowestDrawnModeIndex();
  void setModeSwitchInProgress(bool on) { m_bModeSwitchInProgress = on; }
  bool isModeSwitchInProgress() const { return m_bModeSwitchInProgress; }
  // Ended modes waiting for the end of the frame step.
  int getParkedModeCount() const { return m_lParkedModes.size(); }

  // --- input dispatch and application events ---
  bool dispatchKeyDown(int key, int modifiers);
  void dispatchKeyUp(int key, int modifiers);
  void dispatchChar(int character);
  void dispatchMouseMove(int x, int y, bool deliver);
  void dispatchMouseButtonDown(int button, int x, int y);
  void dispatchMouseButtonUp(int button, int x, int y);
  void resendMouseMove();
  // The window lost the pointer: no control of any mode stays pointed at.
  void onPointerLeftWindow();
  bool handleAppHotkeys(int key, int modifiers);
  void requestQuit();
  void setConfirmExit(bool on) { m_bConfirmExit = on; }
  void resetExitConfirmation() { m_bExitConfirmationShown = false; }
  bool isIgnoringRelease() const { return m_bIgnoreRelease; }
  // The application's global listeners, then for each mode from the top its
  // global listeners and the mode itself.
  Qel::List<IGlobalEventListener*> getBroadcastList();

  // --- log and runtime warnings ---
  void runtimeWarning(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void setRuntimeWarningLevel(int level);
  int getRuntimeWarningLevel() const { return m_iWarningLevel; }
  // The application's warning hook; empty here.
  virtual void debugNotify(const char* text);
  const Qel::List<Qel::String>& getWarningHistory() const { return m_lWarningHistory; }
  const Qel::List<Qel::String>& getPendingWarnings() const { return m_lPendingWarnings; }

  // --- audio, video and cursor services ---
  int getSoundVolume() const { return m_iSoundVolume; }
  int getMusicVolume() const { return m_iMusicVolume; }
  void setSoundVolume(int volume);
  void setMusicVolume(int volume);
  int playSample(Qel::SmartPtr<Sample> sample, bool loop, int channel);
  void stopSound(int channel);
  void stopAllSounds();
  void stopSoundtrack();
  void stopAllAudio();
  Qel::String getSoundtrackMusicName();
  void playSoundtrack(const char* musicName, bool loop);
  void playMusic(Qel::SmartPtr<Music> music, bool loop);
  bool isFullscreen();
  void setFullscreen(bool on);
  int getScreenWidth();
  int getScreenHeight();
  void getScreenSize(int* width, int* height);
  void setCaption(const char* text);
  void showCursor(bool show);
  bool isCursorShown();
  void setCursorImage(Qel::SmartPtr<Image> image);
  void setCustomCursor(bool on);
  bool isCustomCursorEnabled();
  Qel::SmartPtr<Theme> getTheme();
  void setTheme(Qel::SmartPtr<Theme> theme);
  // Loads the file into a new theme, makes it current and has every control
  // of every mode on the stack refresh its appearance.
  void changeTheme(const char* file);
  void getMousePosition(int* x, int* y);
  Point getMousePoint();
  bool isMouseButtonDown(int button);

  // --- configuration, resources and languages (gameapp_config.cpp, gameapp_resources.cpp, gameapp_language.cpp) ---
  // Configuration: a map of text settings kept in the configuration file.
  virtual void onExitApp();
  virtual void setConfigDefaults();
  // "" for a missing key (nothing is added).
  Qel::String getConfig(const char* key);
  void setConfig(const char* key, const char* value);
  // Defaults, then the file, volumes clamped to 0..255, then saved at once.
  void loadConfig();
  // Writes the file now, flushed to disk; a failure is logged, the settings
  // stay in memory and false is returned.
  bool saveConfig();
  // Writes the settings to the configuration's latest file without waiting
  // for the disk (writeLatestConfigMap): for saves made often. A failure is
  // logged and false is returned.
  bool saveLatestConfig();
  // Reads the file, or its latest file when that holds a later save, into
  // the settings (readSavedConfig); a bad file is set aside as a numbered
  // ".bad" copy. Temporary files of interrupted saves are removed first; a
  // path that is a folder is reported once.
  void readConfigFile(const char* path);
  // Raises FileAccessException when the file can't be written (the old file
  // stays as it was).
  void writeConfigFile(const char* path);
  // 0 not read, 1 read, 2 bad file, 3 no file.
  int getConfigState() const { return m_iConfigState; }
  bool isFullscreenConfigured();

  // Resource sources, aliases and lookup.
  void addResourceFile(const char* path, bool atFront);
  void addResourceFolder(const char* path, bool atFront);
  // Takes ownership of the source and reads its alias files.
  void addResourceProvider(Qel::ResourceProvider* source, bool atFront);
  void loadAliasFile(Qel::Resource* resource, Qel::Hash<Qel::String, Qel::String>& table, const char* fileName);
  // suffixes: null-terminated list, or null for none.
  Qel::String locateResource(const char* name, Qel::ResourceProvider** pResFile, const char* const* suffixes);
  Qel::String findResourceName(const char* name, const char* const* suffixes);
  bool hasResource(const char* name);
  // Raises ResourceException for a name no source holds.
  Qel::SmartPtr<Qel::Resource> getResource(const char* name);
  Qel::List<Qel::String> getResourceNames();
  const Qel::List<Qel::ResourceProvider*>& getResourceSources() const { return m_lResourceSources; }
  Qel::Hash<Qel::String, Qel::String>& getImageAliases() { return m_hImageAliases; }
  Qel::Hash<Qel::String, Qel::String>& getResourceAliases() { return m_hResourceAliases; }

  // Images, samples and music through their caches.
  Qel::SmartPtr<Image> getImage(const char* name);
  Qel::SmartPtr<Image> getImage(const char* name, bool convert);
  bool imageExists(const char* name);
  bool isImageCached(const char* name);
  void registerImage(const char* name, Qel::SmartPtr<Image> image, bool keep);
  bool unloadImage(const char* name);
  // keep is expected in the order of getCachedImageNames.
  void unloadImagesExcept(const Qel::List<Qel::String>& keep);
  Qel::List<Qel::String> getCachedImageNames();
  // Returns the previous state.
  bool setImageCacheEnabled(bool on);
  Qel::SmartPtr<Image> createImage(int width, int height, bool alpha);
  Qel::SmartPtr<Image> createImageFromPixels(void* pixels, int width, int height, int depth, int pitch,
                                             unsigned redMask, unsigned greenMask, unsigned blueMask,
                                             unsigned alphaMask);
  Qel::SmartPtr<Sample> getSample(const char* name);
  bool sampleExists(const char* name);
  Qel::SmartPtr<Music> getMusic(const char* name);
  bool musicExists(const char* name);
  ResCache<Image>& getImageCache() { return m_imageCache; }
  // Empties the animation, sample and music caches (a fresh start for the
  // next content); what is in use stays with its users.
  void clearAnimationAndSoundCaches();
  // Animations by key, read completely on a miss. The key is the given
  // one, else the name followed by "-" and each parameter; the animation
  // is named after it. A failed load caches nothing.
  Qel::SmartPtr<Animation> getAnimation(const char* name);
  Qel::SmartPtr<Animation> getAnimation(const char* name, const char* key, const Qel::List<Qel::String>& params);
  // The platform's image factory (the default one without a platform).
  ImageFactory* getImageFactory();
  // initApp: the caches load through the image factory and the audio
  // driver's loaders.
  void connectResourceLoaders();
  // Destructor: deletes every resource source.
  void deleteResourceSources();

  // Languages and the string table.
  Qel::List<Qel::String> selectLanguage(const Qel::List<Qel::String>& packs, const Qel::List<Qel::String>& preferences,
                                        const char* defaultLanguage);
  Qel::String getLanguage() const { return m_sLanguage; }
  Qel::String getLanguageArg();
  Qel::Hash<Qel::String, Qel::List<Qel::String>> findInstalledLanguages(const Qel::List<Qel::String>& packs,
                                                                        const char* defaultLanguage,
                                                                        bool keepIncomplete);
  Qel::String chooseLanguage(const Qel::Hash<Qel::String, Qel::List<Qel::String>>& installed,
                             const Qel::List<Qel::String>& preferences);
  void loadStringTable(const char* name);
  // The text of the upper-cased key, or key itself when the table lacks it.
  const char* getString(const char* key);
  bool hasString(const char* key);
  Qel::Hash<Qel::String, Qel::String>& getStringTable() { return m_hStrings; }

 private:
  // Installs the resource lookups that images and loaders use.
  void installResourceServices();
  Qel::SmartPtr<Image> makeImagePlaceholder(const char* name);

  Qel::List<Qel::ResourceProvider*> m_lResourceSources;
  Qel::Hash<Qel::String, Qel::String> m_hStrings;
  ResCache<Image> m_imageCache;
  ResCache<Sample> m_sampleCache;
  ResCache<Music> m_musicCache;
  Qel::Hash<Qel::String, Qel::String> m_hImageAliases;
  Qel::Hash<Qel::String, Qel::String> m_hResourceAliases;
  int m_iConfigState = 0;
  // The number of the last save read or written; every save takes the next.
  uint32_t m_uSaveSerial = 0;
  // The settings the configuration file holds, stored form, while it is the
  // newest save; empty when unknown.
  std::vector<unsigned char> m_savedConfig;
  std::vector<unsigned char> storedConfig();
  // The configuration path that was found to be a folder and reported.
  Qel::String m_sConfigFolderReported;
  // When path is a folder: logs that once and returns true.
  bool reportConfigFolder(const char* path);
  Qel::String m_sLanguage;
  Qel::Hash<Qel::String, Qel::String> m_hConfig;
  ResourceServices* m_pResourceServices = nullptr;
  Qel::Hash<Qel::String, Qel::SmartPtr<Animation>> m_hAnimations;

 public:
  // --- end ---

 private:
  void resetFields();
  void makeSystemAssets();
  void updateSoundtrack(float dt);
  void deleteSoundtrackManager();
  void showPendingWarnings();
  void deleteParkedModes();

  IPlatform* m_pPlatform;
  bool m_bQuit;
  int m_iExitCode;
  Qel::List<GameMode*> m_lModes;  // index 0 is the top
  Qel::SmartPtr<Theme> m_pTheme;
  Qel::List<GameMode*> m_lParkedModes;
  bool m_bAudioEnabled;
  int m_iSoundVolume;
  int m_iMusicVolume;
  IAudioDriver* m_pAudioDriver;
  bool m_bOwnsAudioDriver;
  SoundtrackManager* m_pSoundtrackManager;
  bool m_bExitConfirmationShown;
  bool m_bConfirmExit;
  bool m_bRestoreFullscreen;
  bool m_bModeSwitchInProgress;
  bool m_bIgnoreRelease;
  // What the input dispatch keeps of the mode stack.
  struct DispatchState {
    int stackChanges = 0;       // pushes and removals so far
    int pushes = 0;             // pushes so far
    int pressStackChanges = 0;  // stackChanges at the last press
    int frameDepth = 0;         // frame steps under way, nested ones counted
    // False from a change of the stack inside a frame step until the frame
    // is drawn and the input queued while it was drawn is taken: the player
    // has not seen the stack as it is.
    bool stackShown = true;
    // Keys whose press went nowhere for that reason: their release neither.
    Qel::List<int> keysHeldBack;
  };
  DispatchState m_dispatch;
  void stackChanged(bool pushed);
  int m_iFrameRate;
  int m_iFramePeriod;
  int m_iFrameCounter;
  float m_fMaxFrameTime;
  int m_iOvertimePolicy;
  Qel::List<Qel::String> m_lArguments;
  Qel::List<Qel::String> m_lWarningHistory;
  Qel::List<Qel::String> m_lPendingWarnings;
  int m_iWarningLevel;
};
