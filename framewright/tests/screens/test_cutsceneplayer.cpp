// The timeline cutscene player on a fake clock of fixed steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cutscenetestkit.h"
#include "screens/cutsceneplayer.h"
#include "screens/matrix3x3.h"

using Qel::SmartPtr;

namespace {

// Keeps the pause events in their order, so a test can check both how often the player stopped and
// that each stop was followed by a resume.
class RecPlayer : public CutscenePlayer {
 public:
  explicit RecPlayer(const char* file) : CutscenePlayer(file) {}
  void onPauseEvent(bool paused) override { pauses.push_back(paused); }
  std::vector<bool> pauses;
};

// Each test describes a scene as XML timelines, pushes a player for it with play() and moves its
// clock with steps(). The results are read from the scene's timelines and from the player.
class PlayerTest : public cstest::CutsceneTest {
 protected:
  void SetUp() override {
    CutsceneTest::SetUp();
    solid("pic", 40, 20, Color(255, 0, 0, 255));
    audio().sampleLoader.names = {"boom"};
    // Particles live 10 s, longer than the tests run, so a falling count means that they were
    // handed over and not that they died.
    addFile("spark.emitter", "image pic\nemissionrate 16\nmaxparticles 50\nlifetimerange 10 10");
  }
  // Pushes a player of the scene body (length in seconds).
  RecPlayer* play(const std::string& body, const char* length = "10", const char* version = "1.2.0") {
    // The body goes into the file as it is and must be valid XML. Length and version are strings
    // so that they can be written exactly as a scene file would have them.
    addFile("scene.xml", std::string("<Scene version=\"") + version + "\" length=\"" + length + "\">" + body +
                             "</Scene>");
    // A test may call play() again once the scene before it has ended. The pointer then means the
    // new player, while the target keeps counting across both.
    player = new RecPlayer("scene.xml");
    player->setCallback(&target, 77, 5);
    try {
      app->pushMode(player);
    } catch (const Qel::Exception& e) {
      // The message is reported before the exception is thrown on, so the log names the fault in
      // the scene.
      ADD_FAILURE() << e.getClassName() << ": " << e.getMessage();
      throw;
    }
    return player;
  }
  // Steps of 1/4 s, exact in binary.
  void steps(int n) {
    for (int i = 0; i < n; ++i) app->update(0.25f);
  }
  // The index counts all timelines in the order of the file, so behind a camera the first sprite
  // is 1. It must name a SpriteTimeline, because the result of the cast is used directly.
  Sprite* sprite(int timeline = 0) {
    return dynamic_cast<CSSpriteTimeline*>(player->getScene()->getTimelines().get(timeline).get())->getSprite().get();
  }

  RecPlayer* player = nullptr;  // owned by the app
  cstest::RecTarget target;
};

// One key frame at time 0, at 100, 50 without turning or scaling. Any other position or scale in a
// test must therefore come from the camera.
const char* kSprite =
    "<Timeline type=\"SpriteTimeline\" file=\"pic.png\">"
    "<KeyFrame time=\"0\" x=\"100\" y=\"50\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/></Timeline>";

TEST(Matrix3x3Test, Operations) {
  // The right-hand matrix works first: 1, 1 is scaled to 2, 3 and then moved to 7, 1. In the other
  // order the result would be 12, -3.
  Point p = (Matrix3x3::translation(Point(5, -2)) * Matrix3x3::scale(2, 3)).transform(Point(1, 1));
  EXPECT_FLOAT_EQ(p.x, 7.0f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  Point r = Matrix3x3::rotation(90).transform(Point(1, 0));
  EXPECT_NEAR(r.x, 0.0f, 1e-6);
  EXPECT_NEAR(r.y, 1.0f, 1e-6);
  // The last element makes w equal to 2, and transform divides by it: 4 / 2 = 2.
  Matrix3x3 w(1, 0, 0, 0, 1, 0, 0, 0, 2);
  EXPECT_FLOAT_EQ(w.transform(Point(4, 6)).x, 2.0f);
}

TEST_F(PlayerTest, BeginAddsHiddenObjectsAndTheTwoButtons) {
  play(kSprite);
  // The sprite joins the mode at the push but stays hidden until an update has worked out its
  // place. Otherwise it could be seen for a moment where it does not belong.
  EXPECT_TRUE(player->hasSprite(SmartPtr<Sprite>(sprite())));
  EXPECT_FALSE(sprite()->isVisible());
  ASSERT_TRUE(player->getSkipButton());
  ASSERT_TRUE(player->getNextButton());
  EXPECT_EQ(std::string(player->getSkipButton()->getText().getChars()), "Skip");
  EXPECT_EQ(player->getSkipButton()->getLayer(), 10000);
  EXPECT_EQ(player->getNextButton()->getY(), 550);
  EXPECT_TRUE(player->hasControl(SmartPtr<Sprite>(player->getNextButton().get())));
  // The player reports a click as used even away from its buttons, so it does not pass on.
  EXPECT_TRUE(player->onMouseButtonUp(1, 5, 5));
}

TEST_F(PlayerTest, LengthZeroEndsInTheFirstUpdate) {
  play(kSprite, "0");
  // The one update does its work at time 0 before the end is noticed, so the sprite was shown and
  // the clock has not moved.
  steps(1);
  EXPECT_TRUE(player->isDone());
  EXPECT_EQ(player->getClock(), 0.0f);
  EXPECT_TRUE(sprite()->isVisible());  // the one update at time 0 ran
  EXPECT_EQ(player->getState(), GameMode::STATE_ENDED);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0], std::make_pair(77, intptr_t(5)));
  // Further updates must not notify the target again.
  steps(2);
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(PlayerTest, TheSceneEndsAtItsLengthAndSkipEndsAtOnce) {
  play(kSprite, "1");
  // Three steps are 0.75 s. The fourth reaches the length of 1 s, and the fifth leaves the clock
  // at 1.
  steps(3);
  EXPECT_FALSE(player->isDone());
  steps(2);
  EXPECT_TRUE(player->isDone());
  EXPECT_EQ(player->getClock(), 1.0f);
  EXPECT_EQ(target.calls.size(), 1u);

  play(kSprite, "10");
  steps(1);
  // Skip ends the player inside the call, without waiting for an update. The target's second call
  // belongs to this second scene.
  player->onCallback(CutscenePlayer::CB_SKIP, 0);
  EXPECT_EQ(player->getState(), GameMode::STATE_ENDED);
  EXPECT_EQ(target.calls.size(), 2u);
}

TEST_F(PlayerTest, EscapeSkipsOtherKeysPassOn) {
  play(kSprite, "10");
  steps(1);
  EXPECT_FALSE(app->dispatchKeyDown('a', 0));
  EXPECT_FALSE(player->isDone());
  // Escape, code 27, has the effect of Skip and is used up, while the 'a' before it returned false
  // and changed nothing.
  EXPECT_TRUE(app->dispatchKeyDown(27, 0));
  EXPECT_EQ(player->getState(), GameMode::STATE_ENDED);
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(PlayerTest, WithoutCameraTheCameraIsNeutral) {
  play(std::string(kSprite) + "<Timeline type=\"SpriteTimeline\" file=\"pic.png\"/>");
  steps(1);
  EXPECT_TRUE(sprite()->isVisible());
  EXPECT_EQ(sprite()->getPosition().x, 100.0f);
  EXPECT_EQ(sprite()->getPosition().y, 50.0f);
  EXPECT_EQ(sprite()->getScaleX(), 1.0f);
  EXPECT_FALSE(sprite(1)->isVisible());  // a timeline without key frames shows nothing
}

TEST_F(PlayerTest, BeforeTheCamerasFirstKeyFrameTheCameraIsNeutral) {
  play(std::string("<Timeline type=\"CameraTimeline\"><KeyFrame time=\"5\" x=\"300\" y=\"0\" alpha=\"1\" "
                   "rotation=\"45\" scalex=\"4\" scaley=\"4\"/></Timeline>") +
       kSprite);
  // At 0.25 s the camera's only key frame is still far ahead. Its values must not be used early: a
  // shift of 300, a turn of 45 and a scale of 4 would all show in the sprite.
  steps(1);
  EXPECT_EQ(sprite(1)->getPosition().x, 100.0f);
  EXPECT_EQ(sprite(1)->getPosition().y, 50.0f);
  EXPECT_EQ(sprite(1)->getRotation(), 0.0f);
}

TEST_F(PlayerTest, VisibilityAroundAnEndFlagKeyFrame) {
  play(
      "<Timeline type=\"SpriteTimeline\" file=\"pic.png\">"
      "<KeyFrame time=\"1\" x=\"0\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/>"
      "<KeyFrame time=\"2\" x=\"40\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\" type=\"end\"/>"
      "<KeyFrame time=\"3\" x=\"80\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/></Timeline>"
      "<Timeline type=\"SpriteTimeline\" file=\"pic.png\" endtime=\"0\">"
      "<KeyFrame time=\"0\" x=\"0\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/></Timeline>"
      "<Timeline type=\"SpriteTimeline\" file=\"pic.png\" endtime=\"1.5\">"
      "<KeyFrame time=\"0\" x=\"0\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/></Timeline>");
  // Each row moves on from the row before, so the times in the comments are running sums. The last
  // two columns are for the second and third timelines.
  struct Step {
    int steps;
    bool visible;
    float x;
    bool endTimeZero;
    bool endTimeOneAndHalf;
  };
  // At 1.25 s the sprite is a quarter of the way from 0 to 40, so x is 10. An end time of 0 means
  // none, and that sprite stays visible. The one with 1.5 is there at 1.25 s and gone at 2 s.
  const Step expected[] = {
      {2, false, 0, true, true},   // 0.5: before the first key frame
      {2, true, 0, true, true},    // 1.0: at it
      {1, true, 10, true, true},   // 1.25: between; the end time 1.5 is still ahead
      {3, true, 40, true, false},  // 2.0: at the end-flag key frame
      {1, false, 40, true, false}, // 2.25: after it
      {3, true, 80, true, false},  // 3.0: the next key frame
      {4, true, 80, true, false},  // 4.0: after the last
  };
  for (const Step& s : expected) {
    steps(s.steps);
    SCOPED_TRACE(player->getClock());
    EXPECT_EQ(sprite(0)->isVisible(), s.visible);
    // The position is compared only while the sprite is visible, so the x in a hidden row has no
    // effect.
    if (s.visible) {
      EXPECT_EQ(sprite(0)->getPosition().x, s.x);
    }
    EXPECT_EQ(sprite(1)->isVisible(), s.endTimeZero);
    EXPECT_EQ(sprite(2)->isVisible(), s.endTimeOneAndHalf);
  }
}

TEST_F(PlayerTest, CameraPositionScaleAndRotation) {
  struct Case {
    const char* camera;
    const char* sprite;
    float x, y, scale, rotation;
  };
  // The sprite is seen from the camera: its distance is divided by the scale and turned back by
  // the rotation. In the second case (300 - 100) / 2 = 100 and 40 / 2 = 20, at half size. In the
  // third, 10, 0 turned back by 90 degrees is 0, -10, and the angle is 30 - 90 = -60.
  const Case cases[] = {
      {"x=\"100\" y=\"0\" rotation=\"0\" scalex=\"1\" scaley=\"1\"", "x=\"100\" y=\"30\" rotation=\"0\"", 0, 30, 1, 0},
      {"x=\"100\" y=\"0\" rotation=\"0\" scalex=\"2\" scaley=\"2\"", "x=\"300\" y=\"40\" rotation=\"0\"", 100, 20, 0.5f,
       0},
      {"x=\"0\" y=\"0\" rotation=\"90\" scalex=\"1\" scaley=\"1\"", "x=\"10\" y=\"0\" rotation=\"30\"", 0, -10, 1, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    play(std::string("<Timeline type=\"CameraTimeline\"><KeyFrame time=\"0\" alpha=\"1\" ") + c.camera +
         "/></Timeline><Timeline type=\"SpriteTimeline\" file=\"pic.png\"><KeyFrame time=\"0\" alpha=\"1\" "
         "scalex=\"1\" scaley=\"1\" " +
         c.sprite + "/></Timeline>");
    steps(1);
    Sprite* s = sprite(1);
    EXPECT_NEAR(s->getPosition().x, c.x, 1e-4);
    EXPECT_NEAR(s->getPosition().y, c.y, 1e-4);
    EXPECT_EQ(s->getScaleX(), c.scale);
    EXPECT_EQ(s->getScaleY(), c.scale);
    EXPECT_EQ(s->getRotation(), c.rotation);
    // Ends this player so that the next case starts with its own scene on top.
    player->onCallback(CutscenePlayer::CB_SKIP, 0);
  }
}

TEST_F(PlayerTest, CameraWithoutScaleHidesRatherThanDividingByZero) {
  // The camera has no scalex, which counts as 0. The sprite's place would need a division by it,
  // so the sprite is hidden instead.
  play(std::string("<Timeline type=\"CameraTimeline\"><KeyFrame time=\"0\" x=\"0\" y=\"0\" alpha=\"1\" "
                   "rotation=\"0\" scaley=\"1\"/></Timeline>") +
       kSprite);
  steps(1);
  EXPECT_FALSE(sprite(1)->isVisible());
}

TEST_F(PlayerTest, InterpolatedAlphaAndTextOfATextTimeline) {
  addFont("F", 10);
  app->getStringTable().set("HELLO", "Hello");
  play(
      "<Timeline type=\"TextTimeline\" font=\"F\" width=\"200\" height=\"40\" insx=\"5\" insy=\"6\">"
      "<KeyFrame time=\"0\" x=\"0\" y=\"0\" alpha=\"0\" rotation=\"0\" scalex=\"1\" scaley=\"1\" id=\"hello\"/>"
      "<KeyFrame time=\"1\" x=\"0\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\" id=\"x\"/>"
      "</Timeline>");
  steps(1);
  auto* t = dynamic_cast<CSTextTimeline*>(player->getScene()->getTimelines().get(0).get());
  // A quarter of the second between alpha 0 and 1 gives 0.25. The text is not blended: it stays
  // that of the key frame already reached, and its id "hello" finds "HELLO".
  EXPECT_EQ(t->getTextArea()->getAlpha(), 0.25f);
  EXPECT_EQ(std::string(t->getTextArea()->getText().getChars()), "Hello");
  // The insertion point stays with the new picture of the new text.
  EXPECT_EQ(t->getTextArea()->getImage()->getInsX(), 5);
  EXPECT_EQ(t->getTextArea()->getImage()->getInsY(), 6);
}

// Only the key frames at 2 and 4 stop the clock. The play at 3 lies between them so that a jump
// has to tell the two actions apart.
const char* kPauses =
    "<Timeline type=\"ControlTimeline\"><KeyFrame time=\"2\" action=\"pause\"/>"
    "<KeyFrame time=\"3\" action=\"play\"/><KeyFrame time=\"4\" action=\"pause\"/></Timeline>";

TEST_F(PlayerTest, NextJumpsToTheNextPausePointAndResumes) {
  play(kPauses);
  steps(2);
  EXPECT_EQ(player->getClock(), 0.5f);
  // Next only sets the state. The clock jumps in the following update, to 2 exactly and not to 2
  // plus a step.
  player->onCallback(CutscenePlayer::CB_NEXT, 0);
  EXPECT_EQ(player->getPlayState(), CutscenePlayer::STATE_JUMP);
  steps(1);
  EXPECT_EQ(player->getClock(), 2.0f);
  EXPECT_EQ(player->getPlayState(), CutscenePlayer::STATE_PAUSED);
  EXPECT_EQ(player->pauses, std::vector<bool>({true}));
  // A second of updates leaves a paused clock where it is.
  steps(4);
  EXPECT_EQ(player->getClock(), 2.0f);
  // From a pause the same button resumes, and the resume is reported at once, before any update.
  player->onCallback(CutscenePlayer::CB_NEXT, 0);
  EXPECT_EQ(player->pauses, std::vector<bool>({true, false}));
  steps(1);
  EXPECT_EQ(player->getClock(), 2.25f);  // the same pause does not stop it again
  EXPECT_EQ(player->getPlayState(), CutscenePlayer::STATE_PLAYING);
  // From 2.25 seven steps of 0.25 s reach 4. The play key frame at 3 is passed without a stop.
  steps(7);
  EXPECT_EQ(player->getClock(), 4.0f);  // the clock reaches the second pause by itself
  EXPECT_EQ(player->getPlayState(), CutscenePlayer::STATE_PAUSED);
  player->onCallback(CutscenePlayer::CB_NEXT, 0);
  steps(1);
  // No pause ahead: Next makes an ordinary step.
  player->onCallback(CutscenePlayer::CB_NEXT, 0);
  // After the resume the clock stood at 4.25. With no pause ahead, Next must neither jump to the
  // end nor hang in the jump state, so one step gives 4.5.
  steps(1);
  EXPECT_EQ(player->getClock(), 4.5f);
  EXPECT_EQ(player->getPlayState(), CutscenePlayer::STATE_PLAYING);
}

TEST_F(PlayerTest, NextWithoutControlTimelineHasNoVisibleEffect) {
  play(kSprite);
  steps(1);
  player->onCallback(CutscenePlayer::CB_NEXT, 0);
  steps(1);
  EXPECT_EQ(player->getClock(), 0.5f);
  EXPECT_EQ(player->getPlayState(), CutscenePlayer::STATE_PLAYING);
  // Next while playing is not a resume, so no pause event may be recorded.
  EXPECT_TRUE(player->pauses.empty());
}

TEST_F(PlayerTest, ALoopingSoundPlaysUntilAnotherActionAndNeverOutlivesTheCutscene) {
  // The folder and the extension are dropped, so the file finds the sample "boom".
  play("<Timeline type=\"SoundTimeline\" file=\"sfx\\boom.wav\"><KeyFrame time=\"1\" action=\"loop\"/>"
       "<KeyFrame time=\"3\" action=\"end\"/><KeyFrame time=\"4\" action=\"loop\"/></Timeline>");
  audio().take();
  steps(3);
  EXPECT_TRUE(audio().take().empty());
  steps(1);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"play boom 1 -1 -> 0"}));
  // These steps reach 2.75 s. The key frame at 1 is still the latest one, and the loop must not be
  // started again in each update.
  steps(7);
  EXPECT_TRUE(audio().take().empty());  // still looping
  steps(1);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"stop 0 0"}));
  steps(4);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"play boom 1 -1 -> 0"}));
  // The second loop has no key frame to end it, so the skip must stop it in the same call.
  // Otherwise it would sound on after the scene.
  player->onCallback(CutscenePlayer::CB_SKIP, 0);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"stop 0 0"}));
  EXPECT_FALSE(audio().channels[0].playing);
}

TEST_F(PlayerTest, APlayKeyFrameStartsItsSampleOnce) {
  play("<Timeline type=\"SoundTimeline\" file=\"boom.wav\"><KeyFrame time=\"0.5\" action=\"play\"/>"
       "<KeyFrame time=\"2\" action=\"play\"/></Timeline>",
       "2.5");
  audio().take();
  steps(2);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"play boom 0 -1 -> 0"}));
  // The sample ends by itself here, while the key frame at 0.5 is still the latest one.
  audio().finish(0);
  steps(3);
  EXPECT_TRUE(audio().take().empty());  // an ended sample is not restarted by the same key frame
  // The clock reaches 2 s and a new play key frame, so the sample starts once more.
  steps(3);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"play boom 0 -1 -> 0"}));
  steps(2);  // the scene ends: its sound stops
  EXPECT_EQ(audio().take(), std::vector<std::string>({"stop 0 0"}));
  EXPECT_TRUE(player->isDone());
}

TEST_F(PlayerTest, EmittersRunWhilePlayingAndLetTheirParticlesGo) {
  play("<Timeline type=\"EmitterTimeline\" file=\"spark.emitter\" insx=\"10\" insy=\"10\">"
       "<KeyFrame time=\"0\" action=\"play\"/><KeyFrame time=\"1\" action=\"end\"/>"
       "<KeyFrame time=\"2\" action=\"play\"/></Timeline>");
  auto* t = dynamic_cast<CSEmitterTimeline*>(player->getScene()->getTimelines().get(0).get());
  steps(3);
  EXPECT_TRUE(t->isActive());
  const int emitted = t->getEmitter()->getParticleCount();
  EXPECT_GT(emitted, 0);
  // While the emitter is active its particles belong to it, and the mode holds none.
  EXPECT_TRUE(player->getParticles().isEmpty());
  // The clock is at 1.25 s, past the end key frame at 1.
  steps(2);
  EXPECT_FALSE(t->isActive());
  EXPECT_EQ(t->getEmitter()->getParticleCount(), 0);
  // The count is at least the earlier one, as the emitter could still add particles between 0.75 s
  // and the end at 1 s.
  EXPECT_GE(player->getParticles().size(), emitted);  // they finish their lives in the mode
  const int loose = player->getParticles().size();
  // At 1.75 s nothing new may have come, neither in the stopped emitter nor in the mode.
  steps(2);
  EXPECT_EQ(t->getEmitter()->getParticleCount(), 0);  // emits no more
  EXPECT_EQ(player->getParticles().size(), loose);
  steps(2);
  EXPECT_TRUE(t->isActive());  // a later play key frame starts it again
  EXPECT_GT(t->getEmitter()->getParticleCount(), 0);
}

TEST_F(PlayerTest, ASynchronizedEmitterFollowsTheClockAnUnsynchronizedOneTheFrames) {
  play("<Timeline type=\"EmitterTimeline\" file=\"spark.emitter\"><KeyFrame time=\"0\" action=\"play\"/></Timeline>"
       "<Timeline type=\"EmitterTimeline\" file=\"spark.emitter\" synchronized=\"false\">"
       "<KeyFrame time=\"0\" action=\"play\"/></Timeline>"
       "<Timeline type=\"ControlTimeline\"><KeyFrame time=\"4\" action=\"pause\"/></Timeline>");
  auto* sync = dynamic_cast<CSEmitterTimeline*>(player->getScene()->getTimelines().get(0).get());
  // The pause at 4 is there only to give Next a target to jump to.
  auto* free = dynamic_cast<CSEmitterTimeline*>(player->getScene()->getTimelines().get(1).get());
  steps(1);
  player->onCallback(CutscenePlayer::CB_NEXT, 0);
  steps(1);  // the clock jumps from 0.25 to 4
  EXPECT_EQ(player->getClock(), 4.0f);
  // The synchronized emitter lives through the 3.75 s the clock jumped, at 16 particles a second
  // up to its limit of 50. The other gets only the 0.25 s of the frame.
  EXPECT_GT(sync->getEmitter()->getParticleCount(), free->getEmitter()->getParticleCount());
}

}  // namespace
