// Inputs the fuzz targets (fuzz/) found faults with, kept as tests once the
// faults were fixed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audiotestapp.h"
#include "imagetestutil.h"
#include "platform/soundtrackmanager.h"
#include "qel2/error.h"

namespace {

int musicStarts(audiotest::ScriptedAudioDriver& driver) {
  int n = 0;
  for (const std::string& e : driver.take()) n += e.rfind("music ", 0) == 0;
  return n;
}

// A pause between pieces beyond the range of int waits as long as it can,
// instead of wrapping to a negative pause that starts the next piece at once.
TEST(SoundtrackFuzzRegression, HugeMusicDelayKeepsTheNextPieceWaiting) {
  audiotest::ScriptedAudioDriver driver;
  driver.musicLoader.names = {"m1"};
  audiotest::AudioTestApp app(&driver);
  app.addText("far.txt", "Context far\nBackgroundMusic m1\nBackgroundMusicDelay 1e30 1e31\n");
  SoundtrackManager soundtrack;
  soundtrack.readScript("far.txt", nullptr);
  soundtrack.setContext("far", SoundtrackManager::MODE_RESTART);
  ASSERT_EQ(musicStarts(driver), 1);
  driver.endMusic();
  for (int i = 0; i < 100; ++i) {
    soundtrack.update(10.0f);
    driver.update(10.0f);
  }
  EXPECT_EQ(musicStarts(driver), 0);
}

// A picture whose alpha mask can't be read fails to load and keeps none of
// its pixels (the leak checker of the sanitizer build tells).
TEST(SurfaceFuzzRegression, PictureWithAnUnreadableMaskLeavesNothingBehind) {
  imagetest::ScopedResourceServices scope;
  scope.services.add("pic.png", imagetest::makePng(2, 2, 6, imagetest::solid(Color(1, 2, 3, 255))));
  scope.services.add("pic.alpha.png", "not a picture");
  EXPECT_THROW(scope.services.getImage("pic"), Qel::ResourceException);
}

}  // namespace
