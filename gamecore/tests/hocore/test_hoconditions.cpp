/*
 * Tests the rules that decide which action applies and which items a selector names. Condition
 * texts are parsed into expression trees and evaluated against two lists, the scene's and the
 * global one; broken trees are built by hand. The later tests set tags and states on the fixture's
 * items and check what can be selected, clicked, hinted or shown in the scope.
 */
#include <gtest/gtest.h>

#include <memory>

#include "hocore/hotestkit.h"

using namespace hotest;
using Qel::Expression;

namespace {

class HOConditionTest : public HOTest {
 protected:
  void SetUp() override {
    HOTest::SetUp();
    play(kFixtureScript);
  }
  // The result depends on the core's condition lists at the time of the call, so a test fills them
  // first. A parse error is reported with the text and the parser's message.
  bool eval(const char* text) {
    std::unique_ptr<Expression> e(parser.parse(text));
    EXPECT_TRUE(e) << text << ": " << parser.getError();
    return core->evalCondition(e.get());
  }
  std::vector<std::string> select(const char* selector) { return names(core->selectItems(selector)); }
  Qel::ExpressionParser parser;
};

TEST_F(HOConditionTest, NotOverANameFollowsBothLists) {
  EXPECT_TRUE(eval("not open"));
  core->m_lGlobalConditions.add("open");
  EXPECT_FALSE(eval("not open"));
  EXPECT_TRUE(eval("OPEN"));
  core->m_lGlobalConditions.clear();
  core->m_lConditions.add("open");
  EXPECT_FALSE(eval("not Open"));
  // "open" holds and "shut" does not: (true and true) or false.
  EXPECT_TRUE(eval("open and not shut or shut"));
}

TEST_F(HOConditionTest, AndOrShortCircuit) {
  // The right operand would fail if it were evaluated.
  auto broken = [] { return new Expression(new Expression("x"), "xor", new Expression("y")); };
  Expression andNode(new Expression("a"), "AND", broken());
  Expression orNode(new Expression("a"), "Or", broken());
  // "a" is not set: "and" is settled by its left side, while "or" has to look at the right one and
  // fails. Setting "a" below swaps the two.
  EXPECT_FALSE(core->evalCondition(&andNode));
  EXPECT_EQ(failure([&] { core->evalCondition(&orNode); }), "FatalErrorException: Invalid binary operator 'xor'");
  core->m_lConditions.add("a");
  EXPECT_TRUE(core->evalCondition(&orNode));
  EXPECT_EQ(failure([&] { core->evalCondition(&andNode); }), "FatalErrorException: Invalid binary operator 'xor'");
}

TEST_F(HOConditionTest, BrokenTrees) {
  Expression unary("never", new Expression("a"));
  EXPECT_EQ(failure([&] { core->evalCondition(&unary); }), "FatalErrorException: Invalid unary operator 'never'");
  Expression leftOnly("x");
  // A left child without a right one fits neither a name, a unary nor a binary node.
  leftOnly.m_pLeft = new Expression("a");
  EXPECT_EQ(failure([&] { core->evalCondition(&leftOnly); }), "FatalErrorException: Broken expression tree");
}

TEST_F(HOConditionTest, FirstActionWhoseConditionsHold) {
  TestCore* c = load("Action open\nCondition a\nCondition b\nDo wait 1\nAction open\nCondition a\nDo wait 2\n"
                     "Action open\nDo wait 3\n");
  auto chosen = [&] { return join(c->getAction("OPEN")->lCommands[0]); };
  // Actions under one name are tried in script order. With nothing set, the third, which has no
  // conditions, is chosen; "a" alone satisfies the second; the first needs "a" and "b", and "b"
  // may come from the global list.
  EXPECT_EQ(chosen(), "wait 3");
  c->m_lConditions.add("a");
  EXPECT_EQ(chosen(), "wait 2");
  c->m_lGlobalConditions.add("b");
  EXPECT_EQ(chosen(), "wait 1");
  EXPECT_EQ(c->getAction("shut"), nullptr);
  TestCore* d = load("Action open\nCondition a\nDo wait 1\n", "other.txt");
  // hasAction() ignores conditions, while getAction() returns null when none of the actions
  // qualifies.
  EXPECT_TRUE(d->hasAction("open"));
  EXPECT_EQ(d->getAction("open"), nullptr);
}

TEST_F(HOConditionTest, Selectors) {
  core->setItemTag(core->item("keya"), "Colour", "RED");
  core->setItemTag(core->item("keyb"), "colour", "red=dark=x");
  core->setItemTag(core->item("lamp"), "colour", "blue");
  EXPECT_EQ(core->item("keya")->hTags.get("colour"), String("red"));
  struct Case {
    const char* selector;
    std::vector<std::string> items;
  };
  // Plain names keep the order and repeats of the selector. In a tag selector the value is all
  // that follows the first "=", so "red=dark=x" is one value. The last case joins both kinds, and
  // hammer appears twice because results are not merged.
  const Case cases[] = {
      {"keya", {"keya"}},
      {"KEYA  Rug ", {"keya", "rug"}},
      {"keya keya", {"keya", "keya"}},
      {"", {}},
      {"   ", {}},
      {"tag:colour", {"keya", "keyb", "lamp"}},
      {"TAG:Colour=Red", {"keya"}},
      {"tag:colour=red=dark=x", {"keyb"}},
      {"tag:colour=green", {}},
      {"nottag:hintable", {"lamp", "rug"}},
      {"nottag:colour hammer", {"cluea", "clueb", "hammer", "rug", "hammer"}},
  };
  for (const Case& c : cases) EXPECT_EQ(select(c.selector), c.items) << c.selector;
  // One unknown name fails the whole selection, although "keya" is valid.
  EXPECT_EQ(failure([&] { core->selectItems("keya ghost"); }), "FatalErrorException: Unknown item 'ghost'");
}

TEST_F(HOConditionTest, TagSelectorsReachItemsOutsideTheScene) {
  play(kFixtureScript, 2);
  int placed = 0;
  for (const std::string& n : select("tag:hintable")) placed += core->m_hSceneItems.hasKey(n.c_str());
  EXPECT_EQ(select("tag:hintable").size(), 5u);
  EXPECT_EQ(placed, 5);  // undrawn items are placed as well
  // The tag name matches in any case, and removing a tag the item lacks does no harm.
  core->removeItemTag(core->item("keya"), "HINTABLE");
  core->removeItemTag(core->item("keya"), "absent");
  EXPECT_EQ(select("nottag:hintable"), (std::vector<std::string>{"keya", "lamp", "rug"}));
}

TEST_F(HOConditionTest, TagMeanings) {
  SmartPtr<HOItem> keya = core->item("keya");
  keya->nState = HO_STATE_PLAY;
  EXPECT_TRUE(core->isClickable(keya));
  EXPECT_TRUE(core->isItemHintable(keya));
  EXPECT_TRUE(core->showsInScope(keya));
  // A suspended item can still be hinted, a found one cannot.
  keya->nState = HO_STATE_SUSPENDED;
  EXPECT_TRUE(core->isItemHintable(keya));
  keya->nState = HO_STATE_FOUND;
  EXPECT_FALSE(core->isItemHintable(keya));
  core->setItemTag(keya, "NotClickable", "true");
  core->setItemTag(keya, "noScopeEffect", "");
  EXPECT_FALSE(core->isClickable(keya));
  EXPECT_FALSE(core->showsInScope(keya));
  // What cannot be clicked is not hinted.
  keya->nState = HO_STATE_PLAY;
  EXPECT_FALSE(core->isItemHintable(keya));
  // The lamp carries no hintable tag in the fixture.
  EXPECT_FALSE(core->isItemHintable(core->item("lamp")));
}

}  // namespace
