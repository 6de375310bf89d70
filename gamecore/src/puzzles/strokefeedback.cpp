/*
 * Shows a tracing player what went wrong and where to go next. failDots() and say() handle a
 * failed stroke. For a hint, hintWalk() splits the mask into sections by colour, measures how deep
 * each pixel lies, and searches for a cheap path from one section's middle to a neighbour's.
 * showWalk() then turns such a path into timed dots. Each dot runs its own controller queue, which
 * ends by removing it.
 */
#include "puzzles/strokefeedback.h"

#include <qel2/trace.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <queue>
#include <utility>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace strokefeedback {

namespace {

const char* const kDefaultOffLine = "Off the line! Press on the line and try again.";
const char* const kDefaultReleased = "Let go too soon! Hold the button down all the way.";
const char* const kDefaultWrongStart = "Not from here! Start at one end of the line.";

// The fallback serves both when there is no app yet and when the string table lacks the key.
String text(const char* key, const char* fallback) {
  GameApp* app = GameApp::getInstance();
  if (app && app->hasString(key)) return String(app->getString(key));
  return String(fallback);
}

}  // namespace

void failDots(const List<SmartPtr<Sprite>>& dots) {
  QTRACE();
  for (int i = 0; i < dots.size(); ++i) {
    const SmartPtr<Sprite>& dot = dots[i];
    // Earlier controllers are ended first, so that an old fade does not work against the new one
    // on the same alpha.
    dot->finishControllers();
    dot->setTint(FAIL_TINT);
    SCQueue* q = new SCQueue();
    q->add(new SCLinearFade(1.0f, 0.0f, FAIL_SECONDS, true));
    q->add(new SCRemove());
    dot->addController(q);
  }
}

String offLineText() { return text("puzzle_off_line", kDefaultOffLine); }
String releasedText() { return text("puzzle_let_go", kDefaultReleased); }
String wrongStartText() { return text("puzzle_wrong_start", kDefaultWrongStart); }

void say(GameMode* mode, const String& text, const Point&, Said& said) {
  QTRACE();
  // One place for every tracing board: under the board, over the bar.
  puzzlesign::show(mode, text, Rect(SAY_X, SAY_Y, SAY_X + SAY_WIDTH, SAY_Y + SAY_HEIGHT), SAY_SECONDS, said);
}

List<Point> hintWalk(Sprite* mask, const Point& offset, const List<Color>& starts) {
  QTRACE();
  List<Point> out;
  Image* image = mask ? mask->getImage().get() : nullptr;
  if (!image) return out;
  const int w = image->getWidth(), h = image->getHeight();
  if (w <= 0 || h <= 0) return out;
  // Section index per pixel (-1 off the mask); sections are opaque colours.
  std::vector<int> section(static_cast<size_t>(w) * h, -1);
  // A colour's index here is its section number, and the sums and count below run parallel to it.
  // Separate patches of one colour therefore form a single section.
  std::vector<Color> colours;
  std::vector<long long> sx, sy, count;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Outside its stored pixels a mask is clear, whatever colour it reads.
      if (image->isTransparentAtXY(x, y, 0)) continue;
      const Color c = image->getCanvasPixel(x, y);
      // Half-transparent pixels are left off the mask, so blended rims do not become sections of
      // their own.
      if (c.a != 255) continue;
      size_t k = 0;
      while (k < colours.size() && !(colours[k] == c)) ++k;
      if (k == colours.size()) {
        colours.push_back(c);
        sx.push_back(0);
        sy.push_back(0);
        count.push_back(0);
      }
      // Pixels are numbered row by row: with w 10, point (3, 2) is 23, and 23 % 10 and 23 / 10
      // give it back.
      section[static_cast<size_t>(y) * w + x] = static_cast<int>(k);
      sx[k] += x;
      sy[k] += y;
      ++count[k];
    }
  if (colours.empty()) return out;
  // Distance (in 4-steps) from the edge of the mask.
  std::vector<int> depth(section.size(), INT_MAX);
  std::deque<int> queue;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      if (section[i] < 0) continue;
      // The border tests come first and short-circuit, so the neighbour lookups cannot leave the
      // array.
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || section[i - 1] < 0 || section[i + 1] < 0 ||
                        section[i - w] < 0 || section[i + w] < 0;
      if (edge) {
        depth[i] = 1;
        queue.push_back(i);
      }
    }
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  // A breadth-first flood from all edge pixels at once, so the first visit gives the shortest
  // distance. A long band 5 pixels wide reads 1, 2, 3, 2, 1 across. A border between two colours
  // does not count as an edge.
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    const int x = i % w, y = i / w;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + dx[d], ny = y + dy[d];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const int j = ny * w + nx;
      if (section[j] < 0 || depth[j] != INT_MAX) continue;
      depth[j] = depth[i] + 1;
      queue.push_back(j);
    }
  }
  // The middle of a section: of its pixels at least half as deep in the
  // mask as its deepest, the one nearest its centroid.
  auto middle = [&](int k) {
    int deepest = 0;
    for (size_t i = 0; i < section.size(); ++i)
      if (section[i] == k) deepest = std::max(deepest, depth[i]);
    const double cx = static_cast<double>(sx[k]) / count[k], cy = static_cast<double>(sy[k]) / count[k];
    int best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < section.size(); ++i) {
      // A curved section's centroid may lie outside it, so a real pixel is chosen, and shallow
      // ones are passed over. With deepest 5, a pixel needs a depth of at least 3.
      if (section[i] != k || 2 * depth[i] < deepest) continue;
      const double ddx = static_cast<double>(i % w) - cx, ddy = static_cast<double>(i / w) - cy;
      const double distance = ddx * ddx + ddy * ddy;
      if (best < 0 || distance < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = distance;
      }
    }
    return best;
  };
  // With no start colours given, section 0 is used, the first colour met scanning from the top
  // left. If none of the given colours is on the mask, the walk is empty.
  int first = 0;
  if (!starts.isEmpty()) {
    first = -1;
    for (size_t k = 0; k < colours.size() && first < 0; ++k)
      if (starts.containsValue(colours[k])) first = static_cast<int>(k);
    if (first < 0) return out;
  }
  const int from = middle(first);
  // The section beside the first: met first by a walk from its middle. The
  // walk takes eight directions and pays more for pixels nearer the mask's
  // edge, so it keeps to the middle of a band and follows its curves.
  int deepestAll = 1;
  for (size_t i = 0; i < section.size(); ++i)
    if (section[i] >= 0) deepestAll = std::max(deepestAll, depth[i]);
  // Holds the previous pixel on the path; -1 marks the start and -2 a pixel not reached.
  std::vector<int> parent(section.size(), -2);
  std::vector<double> cost(section.size(), 0.0);
  // Dijkstra's search from the start pixel through pixels at least minDepth deep. A goal of 0 or
  // more is the pixel to reach; -1 stops at the first pixel of another section. Returns the pixel
  // found or -1, and leaves the route in parent, which each call resets.
  auto search = [&](int minDepth, int goal) {
    std::fill(parent.begin(), parent.end(), -2);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> q;
    q.push({0.0, from});
    parent[from] = -1;
    cost[from] = 0.0;
    std::vector<char> done(section.size(), 0);
    int found = -1;
    while (!q.empty()) {
      const auto [c, i] = q.top();
      q.pop();
      // A pixel is queued again whenever a cheaper way to it turns up; the costlier entries left
      // behind are skipped here.
      if (done[i]) continue;
      done[i] = 1;
      if ((goal >= 0 && i == goal) || (goal < 0 && section[i] != first)) {
        found = i;
        break;
      }
      const int x = i % w, y = i / w;
      for (int ddy = -1; ddy <= 1; ++ddy)
        for (int ddx = -1; ddx <= 1; ++ddx) {
          if (!ddx && !ddy) continue;
          const int nx = x + ddx, ny = y + ddy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int j = ny * w + nx;
          if (section[j] < 0 || done[j] || depth[j] < minDepth) continue;
          // With deepestAll 5, a straight step onto depth 5 costs 1, and one onto depth 1 costs 1
          // + 8 * 0.8 * 0.8 = 6.12.
          const double shallow = static_cast<double>(deepestAll - depth[j]) / deepestAll;
          const double next = c + (ddx && ddy ? 1.4142 : 1.0) * (1.0 + 8.0 * shallow * shallow);
          // Cost is read only for pixels reached in this search, which is why it needs no reset
          // between calls.
          if (parent[j] != -2 && next >= cost[j]) continue;
          parent[j] = i;
          cost[j] = next;
          q.push({next, j});
        }
    }
    return found;
  };
  // Holds the search to two thirds of the start's depth: from depth 6, pixels of 4 or more. If
  // that finds nothing, a minimum of 1 opens the whole mask, as no mask pixel is shallower.
  const int corridor = std::max(1, depth[from] * 2 / 3);
  int next = search(corridor, -1);
  if (next < 0) next = search(1, -1);
  int to = from;
  if (next >= 0) {
    // The first search stops at the neighbour's border, so a second one goes on to its middle.
    // That middle may be shallower than the corridor, hence the retry with a minimum of 1.
    to = middle(section[next]);
    if (search(corridor, to) < 0) search(1, to);
  }
  std::vector<int> path;
  // Follows the parents back from the end, so the path comes out reversed. An unreached end gives
  // no path, and the walk shrinks to the start point alone.
  for (int i = to; i >= 0 && parent[i] != -2; i = parent[i]) path.push_back(i);
  if (path.empty() || path.back() != from) path.assign(1, from);
  std::reverse(path.begin(), path.end());
  for (int i : path) out.add(Point(static_cast<float>(i % w) + offset.x, static_cast<float>(i / w) + offset.y));
  return out;
}

List<SmartPtr<Sprite>> showWalk(GameMode* mode, SmartPtr<Image> brush, const List<Point>& walk, int step,
                                int layer) {
  QTRACE();
  List<SmartPtr<Sprite>> dots;
  if (!brush || walk.isEmpty()) return dots;
  // A step of 0 would keep the loop below from ever advancing.
  if (step < 1) step = 1;
  int n = 0;
  // i counts walk points and n counts dots: 50 points with step 20 give dots at 0, 20 and 40, the
  // third delayed by 0.08 seconds. The walk's last point need not get a dot.
  for (int i = 0; i < walk.size(); i += step, ++n) {
    SmartPtr<Sprite> dot(new Sprite(brush, walk[i], layer));
    if (i == 0) dot->setScale(2.0f);
    // Hidden until its delay has passed; otherwise the whole run would show at once instead of dot
    // by dot.
    dot->setAlpha(0.0f);
    SCQueue* q = new SCQueue();
    q->add(new SCDelay(0.04f * n));
    q->add(new SCLinearFade(0.0f, 1.0f, 0.15f, true));
    q->add(new SCDelay(1.2f));
    q->add(new SCLinearFade(1.0f, 0.0f, 0.6f, true));
    q->add(new SCRemove());
    dot->addController(q);
    mode->addSprite(dot);
    dots.add(dot);
  }
  return dots;
}

}  // namespace strokefeedback
