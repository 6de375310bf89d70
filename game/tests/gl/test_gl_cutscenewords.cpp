// The sample case's cutscenes drawn by the OpenGL driver and read back: a
// caption's plate or panel is on screen only with its words. The screens
// passed are kept in the build's smoke folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glapptestkit.h"
#include "hmcutsceneplayer.h"
#include "hmrealtimecutscene.h"
#include "scene/scenemode.h"

namespace {

class GLCutsceneWordsTest : public glapptest::GLContentTest {
 protected:
  // Drawn and not transparent, with a text.
  static bool shows(Sprite* s, const Qel::String& text) {
    return s->isVisible() && s->getAlpha() > 0.0f && text.length() > 0;
  }
  // The text area of a timeline cutscene's first caption timeline.
  static Qel::SmartPtr<TextArea> captionOf(HMCutscenePlayer* player) {
    const Qel::List<Qel::SmartPtr<CSTimeline>>& timelines = player->getScene()->getTimelines();
    for (int i = 0; i < timelines.size(); ++i)
      if (auto* t = dynamic_cast<CSTextTimeline*>(timelines[i].get())) return t->getTextArea();
    return {};
  }
};

// The bell rope's talk over the chapel: the place's Map button stays in
// sight at the foot of the screen until the words come, and the panel
// covers it, opaque, while they are there, through the fade in and the
// fade out.
TEST_F(GLCutsceneWordsTest, TheDialoguePanelCoversThePlaceOnlyWithItsWords) {
  try {
    app->pushMode(new SceneMode("c01_03a.hos"));
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  app->getPlatform()->setMousePosition(512, 300);
  frames(20);
  draw();
  const glapptest::Rgb map = rgbAt(930, 700);  // the Map button
  keep("words_1_place");
  HMRealtimeCutscene* talk = new HMRealtimeCutscene(nullptr, "c01_03a_bell.txt");
  app->pushMode(talk);
  const Qel::SmartPtr<Label> words = talk->getTextLabel();
  int bare = 0, covered = 0;
  for (int f = 0; f < 200 && frameOf(talk); ++f) {
    SCOPED_TRACE(f);
    if (!shows(words.get(), words->getText())) {
      ++bare;
      ASSERT_TRUE(pixelIs(930, 700, map, 12));
    } else {
      // The panel is opaque however faded its words are.
      ASSERT_FALSE(pixelIs(930, 700, map, 60)) << words->getAlpha();
      if (words->getAlpha() == 1.0f && ++covered == 10) talk->onCallback(CutsceneMode::CB_END, 0);
    }
    if (f == 10 || covered == 1 || (words->getAlpha() < 0.7f && words->getAlpha() > 0.3f))
      keep("words_2_talk_" + std::to_string(f));
  }
  EXPECT_GT(bare, 0);
  EXPECT_EQ(covered, 10);
}

// The timeline cutscenes: the plate behind a caption, its gold edge over
// the caption's box, shows only while the caption does.
TEST_F(GLCutsceneWordsTest, ACaptionsPlateComesAndGoesWithTheCaption) {
  for (const char* movie : {"c01_00_village.xml", "c01_99_ending.xml"}) {
    SCOPED_TRACE(movie);
    HMCutscenePlayer* player = new HMCutscenePlayer(movie);
    app->pushMode(player);
    const Qel::SmartPtr<TextArea> caption = captionOf(player);
    ASSERT_TRUE(caption);
    int bare = 0, plated = 0, edge = -1;
    // The red of the screen's middle column in each frame without the
    // caption: a caption not yet shown has no place, so its plate's edge
    // is read there once a shown caption gives it.
    std::vector<std::vector<uint8_t>> bareReds;
    for (int f = 0; f < 600 && frameOf(player); ++f) {
      SCOPED_TRACE(f);
      const bool full = shows(caption.get(), caption->getText()) && caption->getAlpha() == 1.0f;
      if (!shows(caption.get(), caption->getText())) {
        ++bare;
        std::vector<uint8_t> reds(768);
        for (int y = 0; y < 768; ++y) reds[y] = rgbAt(512, y).r;
        bareReds.push_back(std::move(reds));
      } else if (full) {
        // The middle row of the plate's edge, 16 pixels above the caption.
        edge = caption->getBounds().getTop() - 15;
        ASSERT_GE(edge, 0);
        ASSERT_TRUE(pixelIs(512, edge, {230, 200, 130}, 30));
        if (++plated == 1) keep(std::string("words_3_") + movie);
      }
      if (f == 15) keep(std::string("words_3_") + movie + "_opening");
    }
    ASSERT_GE(edge, 0) << "the caption never showed";
    for (size_t b = 0; b < bareReds.size(); ++b)
      ASSERT_LT(bareReds[b][edge], 120) << "a plate's gold edge without its caption, bare frame " << b;
    EXPECT_GT(bare, 0);
    EXPECT_GT(plated, 0);
  }
}

// The tower's belfry in the timeline cutscenes: empty all through the
// opening (the bell is drowned), and the bell hangs there at the end of the
// ending (it is raised).
TEST_F(GLCutsceneWordsTest, TheBellIsGoneFromTheTowerAtTheStartAndHangsThereAtTheEnd) {
  const struct {
    const char* movie;
    bool bellAtEnd;
  } movies[] = {{"c01_00_village.xml", false}, {"c01_99_ending.xml", true}};
  for (const auto& m : movies) {
    SCOPED_TRACE(m.movie);
    HMCutscenePlayer* player = new HMCutscenePlayer(m.movie);
    app->pushMode(player);
    const Qel::SmartPtr<TextArea> caption = captionOf(player);
    ASSERT_TRUE(caption);
    const Qel::String raised = app->getString("CS_END_RAISED");
    int most = 0, last = 0, f = 0, saidRaised = 0;
    for (; f < 600 && frameOf(player); ++f) {
      SCOPED_TRACE(f);
      last = 0;  // the bell's gold within the belfry's opening
      for (int y = 70; y < 270; y += 2)
        for (int x = 420; x < 604; x += 2) last += pixelIs(x, y, {236, 188, 84}, 40) ? 1 : 0;
      most = std::max(most, last);
      if (shows(caption.get(), caption->getText()) && caption->getText() == raised) {
        ++saidRaised;
        EXPECT_GT(last, 200) << "the caption says the bell is raised, the belfry is empty";
      }
      if (f == 120 || f == 400) keep(std::string("bell_") + m.movie + "_" + std::to_string(f));
    }
    EXPECT_GT(f, 250);
    if (m.bellAtEnd) {
      EXPECT_GT(saidRaised, 0);
      EXPECT_GT(last, 200) << "no bell in the tower as the ending ends";
    } else {
      EXPECT_EQ(most, 0) << "a bell in the tower while it is drowned";
    }
  }
}

}  // namespace
