// Seeds of the engine's fuzz targets: files written by the engine's own
// writers (configuration, profiles), the texts of the engine's tests, and
// glyph sheets like the tests' and the built-in one.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/configfile.h"
#include "core/gameapp.h"
#include "engineseeds.h"
#include "enginekit.h"
#include "fuzzprofile.h"
#include "glyphsheet.h"
#include "hostatefixture.h"
#include "graphics/glyphsheetrows.h"
#include "graphics/image.h"
#include "graphics/systemfontsheet.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"

namespace fuzz {

namespace {

// A path that cannot be opened gives an empty string, not an error. configSeeds passes both files
// on to inflated(), which ends the run on empty input.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A zlib stream does not tell its unpacked size, so the room is fixed at 1 << 20 = 1048576 bytes.
// A configuration that unpacks to more ends the program, just as damaged input does.
std::string inflated(const std::string& packed) {
  std::string out(1 << 20, '\0');
  // Goes in as the room in out and comes back as the number of bytes unpacked; the resize below
  // cuts off the unused zeros, which would otherwise become part of the seed.
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size()) != Z_OK) {
    std::fprintf(stderr, "make_seeds: configuration does not inflate\n");
    std::exit(1);
  }
  out.resize(size);
  return out;
}

// --- configuration and profiles --------------------------------------------

void configSeeds(SaveFn save) {
  GameApp* app = fuzz::app();
  // The path is asked back from the engine after the two names are set, so that writing, reading
  // and removing below all mean the same file.
  setConfigFileName("seeds", "config");
  const std::string path = getConfigFileName().getChars();

  // The settings of the configuration tests.
  Qel::Hash<Qel::String, Qel::String> settings;
  settings.set("MusicVolume", "300");
  settings.set("SoundVolume", "-4");
  settings.set("Fullscreen", "FALSE");
  settings.set("Player", "Anna");
  writeConfigMap(path.c_str(), settings);
  std::string file = readFile(path);
  // The leading byte tells this target's seeds apart: 0 for the packed file as it is on disk, 1
  // for its unpacked contents, 2 for the profile bytes alone. The count-and-character constructor
  // is needed to get a zero byte into the string.
  save("config", "settings-file", std::string(1, '\0') + file);
  save("config", "settings-contents", std::string(1, '\1') + inflated(file));

  // Defaults and two profiles, as the game saves them.
  std::remove(path.c_str());
  app->loadConfig();
  {
    Profiles profiles;
    FuzzProfile* anna = profiles.createProfile("Anna ");
    anna->score = 7;
    anna->scene = "harbour";
    anna->found.add("lamp");
    anna->found.add("key");
    profiles.createProfile("Bert")->score = -3;
    // The file read back just below has to be written by now: the earlier one was removed, so
    // without a new one readFile() would return nothing.
    profiles.saveProfiles();
  }
  file = readFile(path);
  save("config", "profiles-file", std::string(1, '\0') + file);
  save("config", "profiles-contents", std::string(1, '\1') + inflated(file));
  // The caller owns the stream that unescapeToMemStream() returns, hence the unique_ptr. The
  // configuration holds the profiles as escaped text; the seed takes the bytes behind it, with an
  // explicit length because they can contain zeros.
  std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(app->getConfig(ProfileManager::CONFIG_KEY).getChars()));
  save("config", "profiles", std::string(1, '\2') + std::string(reinterpret_cast<const char*>(bytes->getData()),
                                                                 static_cast<size_t>(bytes->size())));

  // Profiles in the other byte order, as the profile tests write them.
  Qel::MemStream swapped;
  swapped.setByteOrder(false);
  {
    Qel::ObjectStreamer s(&swapped, false);
    // The number of records that follow, so it must match the two names in the loop. A record is
    // the name, a zero byte, the name again, then a number, a scene name and a list of found
    // things.
    s.writeInt(2);
    for (const char* name : {"Cleo", "Dan"}) {
      s.writeString(name);
      s.writeChar(0);
      s.writeString(name);
      s.writeInt(1000);
      s.writeString("attic");
      Qel::List<Qel::String> found;
      found.add("rope");
      Qel::persistTo(s, found);
    }
  }
  save("config", "profiles-swapped",
       std::string(1, '\2') +
           std::string(reinterpret_cast<const char*>(swapped.getData()), static_cast<size_t>(swapped.size())));
  // Removes the file but not the application's own copy: the profiles stay under CONFIG_KEY until
  // writeGameSeeds() empties it.
  std::remove(path.c_str());
}

// --- string tables ---------------------------------------------------------

void stringTableSeeds(SaveFn save) {
  // Mixes a UTF-8 byte order mark, CRLF and LF line ends, blank and indented lines, a continuation
  // line and a key without a value. Doubled backslashes here reach the seed as single ones, so its
  // escapes are left for the reader to decode.
  save("stringtable", "text",
       "\xEF\xBB\xBFtitle   Main menu   # note\r\n"
       "\n\n"
       "  \tintro First line\\nSecond line\n"
       ". more\n"
       "Hash Price \\# 5 \\\\ tab\\there\n"
       "   # a comment line\n"
       "lonely\n"
       "caf\xC3\xA9 accented\n");
  save("stringtable", "continued", "TITLE Two\n. and more\n. and yet more\nfmt %s%n%d\n");
  save("stringtable", "spreadsheet",
       "<?xml version=\"1.0\"?>\n"
       "<Workbook><Worksheet><Table>\n"
       " <Row><Cell><Data ss:Type=\"String\">greeting</Data></Cell>"
       "<Cell><Data ss:Type=\"String\">  Hello &amp; welcome\\n</Data></Cell></Row>\n"
       " <Row><Cell/><Cell><Data>skipped</Data></Cell>"
       "<Cell><Data>  kept key</Data></Cell></Row>\n"
       " <Row><Cell><Data>three</Data></Cell><Cell><Data>a</Data></Cell><Cell><Data>shifted</Data></Cell></Row>\n"
       " <Row><Cell><Other>ignored</Other></Cell></Row>\n"
       " <Row><Cell><Data>dangling</Data></Cell></Row>\n"
       "</Table></Worksheet></Workbook>\n");
  save("stringtable", "spreadsheet-broken",
       "<Row><Cell><Data>k</Data></Cell><Cell><Data>v</Data></Cell></Row><Row><<<");
}

// --- line scripts ----------------------------------------------------------

void scriptSeeds(SaveFn save) {
  // Includes a call with one argument for a body that uses two, arguments in braces, a two-digit
  // parameter number and a template that calls another. As an example, @row 5 y gives Item img5_y.
  save("script", "templates",
       "dEfTeMpLaTe T\nPos $2 $1\nendtemplate\n@t 10\n"
       "DefTemplate row\nItem img$1_$2\nEndTemplate\n@row {01,03} x\n@row 5 y\n"
       "DefTemplate r\nn $1\nEndTemplate\n@r {0,2}\n@r {3,1}\n@r {7}\n"
       "DefTemplate t\nline $1 [$@] $0 $12\nEndTemplate\nTemplate T a b c\n"
       "DefTemplate inner\nleaf $1\nEndTemplate\nDefTemplate outer\n@inner $1\n@inner $1$1\n"
       "EndTemplate\n@outer {1,2}\n");
  // A line such as == pic.png starts a further file inside the same seed; what stands before the
  // first of them is the script itself.
  save("script", "commands",
       "int 12\nfloat 2.5\nbool yes\npoint 3 4\nrect 10 20 0 5\nstring [Hello there] (1 2)\n"
       "rest a b c\ngrid 3 2 10.5 8 100 50 4 5\nsay \\# not a comment\npause\nimage pic\n"
       "ProcessGroups no\nstring [a b\nstrict false\nBogus 1 2\n"
       "== pic.png\npicture 4 3\n");
  // Definitions cross the Include both ways: part.txt calls pair, defined before it, and the
  // script then calls fromPart, defined in part.txt. Moving the Include above the first or below
  // the second leaves a call without its template.
  save("script", "includes",
       "DefTemplate pair\nPair $1 $2\nEndTemplate\nint 1\nInclude part.txt\n@fromPart [x y]\npause\nint 2\n"
       "== part.txt\n@pair a b\nDefTemplate fromPart\nstring [$1]\nEndTemplate\n");
  save("script", "errors", "DefTemplate a\nint $1\nEndTemplate\n@a 5\nbool maybe\n");

  save("soundtrack", "contexts",
       "# the test soundtrack\n"
       "Context Town\nBackgroundMusic m1\nBackgroundMusic M2\nBackgroundMusic missing\nLoop true\n"
       "Context Forest\nBackgroundMusic f1\nEnvironmentSound Wind\nEnvironmentSound nosuchsample\nLoop true\n"
       "Context Birds\nRandomSound bird 2 4\n"
       "Context Quiet\nBackgroundMusic m1\nLoop false\n"
       "Context Waits\nBackgroundMusic f1\nBackgroundMusicDelay 2.5 3.9\n"
       "FadeIn 3\n"
       "== m1\nmusic\n== m2\nmusic\n== f1\nmusic\n== wind\nsample\n== bird\nsample\n");
  // The first call of place expands to Context harbour, BackgroundMusic m1 and RandomSound bird 1
  // 5. The context cellar comes in through more.txt.
  save("soundtrack", "templates",
       "DefTemplate place\nContext $1\nBackgroundMusic m$2\nRandomSound bird $2 $3\nEndTemplate\n"
       "@place harbour 1 5\n@place attic 2 2\nInclude more.txt\n"
       "== more.txt\nContext cellar\nEnvironmentSound wind\nBackgroundMusicDelay 0 1\n"
       "== m1\nx\n== m2\nx\n== wind\nx\n== bird\nx\n");
}

// --- side files and aliases ------------------------------------------------

void imageFileSeeds(SaveFn save) {
  save("imagefiles", "canvas",
       "\n== pic.png\npicture 50 40\n== pic.spec\n# canvas\nvcanvas 300 300 1 1\nvcanvas 200 100 10 20\n"
       "== a.png\npicture 2 2\n== a.spec\nvcanvas 2 2 0 0\n# note\nframe 1 2 3 4\n"
       "== b.png\npicture 2 2\n== b.spec\nvcanvas 200 100 10\n");
  save("imagefiles", "subimage",
       "\n== sheet.png\npicture 6 4\n== a.subimage\nsheet 2 1 3 2\n== b.subimage\nSHEET  0 0 2 2\n"
       "== c.subimage\nsheet 10 10 4 3\n== d.subimage\nsheet 1 2 3\n== e.subimage\nsheet 0 0 1 1\n"
       "== e.spec\nvcanvas 4 4 1 1\n");
  // The text before the first == line holds the picture aliases. The name logo in part.subimage
  // leads through one of them to sheet.png, while the resource alias missing points to story.txt,
  // which the seed does not contain.
  save("imagefiles", "aliases",
       "# images\nA b\nLogo sheet\n"
       "== b.png\npicture 3 3\n== sheet.png\npicture 8 8\n== part.subimage\nlogo 1 1 4 4\n"
       "== resource-alias.txt\n# aliases\nOld.TXT  shared.txt\nmissing  story.txt extra\n"
       "== shared.txt\nfirst\n== junk.png\nnot a picture at all\n");
}

// --- glyph sheets ----------------------------------------------------------

// Sheets like the glyph-sheet tests': each row a pair of markers in column 0
// around a strip of glyph blocks, glyph i of row r being 2 + (r + i) % 3
// columns wide.
GlyphSheet testSheet(int rows, int rowHeight, int gap, int blankTop, int flags, const char* text) {
  GlyphSheet s;
  s.flags = flags;
  s.text = text;
  // Grows to the right edge of the widest row. This first pass measures, since the picture cannot
  // be allocated before its size is known.
  int extent = 1;
  // The 1 is an empty line on top, where y also starts below. Each row takes rowHeight + 2 lines,
  // the 2 being its markers: 7 rows of height 6 make 1 + 7 * 8 = 57.
  s.height = 1;
  for (int r = 0; r < rows; ++r) {
    int x = 3;
    // The glyph count comes from the engine's table, so rows must not exceed the rows of that
    // table; the calls below use 7 and 3.
    int count = static_cast<int>(std::strlen(kGlyphSheetRows[r]));
    // No gap follows the last glyph, so x ends on the row's right edge. In row 1 the widths run 3,
    // 4, 2 and then repeat. The drawing loop must use the same widths and gaps, or glyphs run past
    // the picture's width.
    for (int i = 0; i < count; ++i) x += 2 + (r + i) % 3 + (i + 1 < count ? gap : 0);
    extent = std::max(extent, x);
    s.height += rowHeight + 2;
  }
  s.width = extent + 1;
  s.alpha.assign(static_cast<size_t>(s.width * s.height), 0);
  int y = 1;
  for (int r = 0; r < rows; ++r) {
    int count = static_cast<int>(std::strlen(kGlyphSheetRows[r]));
    s.alpha[static_cast<size_t>(y * s.width)] = 255;
    s.alpha[static_cast<size_t>((y + rowHeight + 1) * s.width)] = 255;
    int x = 3;
    for (int i = 0; i < count; ++i) {
      for (int gx = 0; gx < 2 + (r + i) % 3; ++gx)
        for (int gy = (i == 0 ? blankTop : 0); gy < rowHeight; ++gy)
          s.alpha[static_cast<size_t>((y + 1 + gy) * s.width + x + gx)] = 255;
      x += 2 + (r + i) % 3 + gap;
    }
    y += rowHeight + 2;
  }
  return s;
}

// Keeps the alpha of the engine's font picture and drops the colours, which a GlyphSheet has no
// place for. A picture over 512 pixels a side ends the run instead of being cut down.
GlyphSheet builtInSheet() {
  Qel::SmartPtr<Image> image = fuzz::app()->getImage(kSystemFontSheetImage);
  GlyphSheet s;
  s.flags = 1 | 2;
  s.text = "Hello, world!\nSecond line \xE9\xE8 [ok]";
  s.width = image->getDataWidth();
  s.height = image->getDataHeight();
  if (s.width > GlyphSheet::kMaxSide || s.height > GlyphSheet::kMaxSide) {
    std::fprintf(stderr, "make_seeds: the built-in sheet is %d by %d pixels\n", s.width, s.height);
    std::exit(1);
  }
  s.alpha.assign(static_cast<size_t>(s.width * s.height), 0);
  image->lock();
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) s.alpha[static_cast<size_t>(y * s.width + x)] = image->getPixel(x, y).a;
  image->unlock();
  return s;
}

void glyphSeeds(SaveFn save) {
  save("glyphfont", "builtin", encodeGlyphSheet(builtInSheet()));
  save("glyphfont", "full", encodeGlyphSheet(testSheet(7, 6, 2, 0, 0, "Ab\nAbc de\r\nx")));
  // The low three bits of flags are single switches and the bits above them hold a number: here
  // all three are set and the number is 4, which makes 7 + 32 = 39.
  save("glyphfont", "blank-top", encodeGlyphSheet(testSheet(7, 9, 3, 3, 1 | 2 | 4 | (4 << 3), "ABC 012 \xE9")));
  GlyphSheet short3 = testSheet(3, 5, 1, 0, 2 | (32 << 3), "  line one  \nline two");
  short3.marginX = 3;
  short3.marginY = 2;
  save("glyphfont", "three-rows-trimmed", encodeGlyphSheet(short3));
}

// --- hidden-object scene scripts --------------------------------------------

void hoscriptSeeds(SaveFn save) {
  // Starts with an == line, so a script it is appended to has to end with a line break, or its
  // last command would run into the file name.
  const std::string pictures =
      "== bg.png\npicture 128 96\n== keya_f.png\npicture 128 96\n== keyb_f.png\npicture 128 96\n"
      "== keyb_p.png\npicture 128 96\n== cluea_f.png\npicture 64 64\n== clueb_f.png\npicture 64 64\n"
      "== hammer_f.png\npicture 32 32\n== hammer_hs.png\npicture 32 32\n== lamp.png\npicture 16 16\n"
      "== rug_p.png\npicture 16 16\n== coin.png\npicture 8 8\n";
  save("hoscript", "fixture",
       "Background bg\nPool 3\nGroup Keys\nItem KeyA\nItem KeyB\nEndGroup\nGroup Clues\nItem ClueA\nItem ClueB\n"
       "EndGroup\nGroup Tools\nItem Hammer\nEndGroup\nGroup Scenery\nClass sceneitem\nItem Lamp\nAction click\n"
       "Do setcondition lamp_on\nItem Rug\nEndGroup\n" +
           pictures);
  save("hoscript", "actions",
       "CenteredBackground bg\nAction helper\nDo setcondition helped\nGroup Keys\nAction Firstclick\nDo find\n"
       "Action Midclick Item2click\nDo find\nDo call helper ifexists\nAction Lastclick\nDo find\n"
       "Do playsample ding wait\nItem KeyA\nLayer 2\nAction click\nCondition not lamp_on or helped\n"
       "Do startminigame Lock L1 easy\nDo find $ITEM\nItem KeyB\nTag colour red\nEndGroup\n"
       "Group Scenery\nClass SceneItem\nItem Lamp\nAction click\nDo settag tag:colour=red lit yes\n"
       "Do slideitem keya 10 -5 0.5\nDo playsequence lamp default wait\nDo wait 1\nItem Rug\nTag notpenalty\n"
       "Action click\nDo removeitem rug fadeout\nDo additem keyb\nDo additememitter sparks keya 3 glow 1\n"
       "Do setselection coin\nDo clearselection\nEndGroup\n"
       "Group Bag\nClass inventory\nItem Coin\nSelectedOffset 2 3\nAction usedwith\nDo removefrominventory coin\n"
       "EndGroup\nGlobal\nAction Start\nDo addtoinventory coin\nDo incrementinventoryitem coin\n"
       "Do setglobalcondition begun\nAction End\nDo decrementinventoryitem coin\nDo enablescopeeffect\n" +
           pictures);
  save("hoscript", "pools",
       "OffsettedBackground bg 10 20\nGroupPool 2\nGroup A\nTag fixed\nItem KeyA\nItem KeyB\nEndGroup\n"
       "Group B\nItem ClueA\nItem ClueB\nStarting false\nEndGroup\nGroup\nItem Hammer\nHintable false\n"
       "Plural Hammers\nEndGroup\nGroup\nEndGroup\nMagGlass lamp 8 8 2 50 100 5 6\n" +
           pictures);
  // The bracket stays open, the group has no EndGroup, and 99999999999 is beyond a 32-bit int,
  // whose largest value is 2147483647.
  save("hoscript", "errors", "Group G\nItem a\nClass sceneitem\nDo find\nCondition (a and\nLayer 99999999999\n");
  save("hoscript", "animation",
       "Background bg\nAnimation glow 3\nGroup Things\nClass sceneitem\nItem Lamp\nAction click\n"
       "Do playsequence lamp ring wait\n"
       "== glow.anim\nseq default fps 10 loop\nload lamp\nadd lamp\n"
       "== lamp.anim\nseq default fps 10\nload lamp\nadd lamp\nseq ring fps 20\nadd lamp\nadd lamp\n" +
           pictures);
}

// --- cutscenes -------------------------------------------------------------

void cutsceneSeeds(SaveFn save) {
  // One timeline each for camera, sprite, text, emitter and control, then one of type Other
  // without a name or key frames. The sound timeline has its own seed below, with another version
  // number.
  save("cutscene", "all_kinds",
       "<?xml version=\"1.0\"?>\n"
       "<Scene version=\"1.2.0\" length=\"3\">\n"
       " <Timeline name=\"cam\" type=\"CameraTimeline\">\n"
       "  <KeyFrame time=\"0\" x=\"0\" y=\"0\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/>\n"
       "  <KeyFrame time=\"2\" x=\"100\" y=\"20\" alpha=\"1\" rotation=\"15\" scalex=\"2\" scaley=\"2\"/>\n"
       " </Timeline>\n"
       " <Timeline name=\"s\" type=\"SpriteTimeline\" file=\"images\\pic.png\" insxflag=\"align_middle\" insyflag=\"align_bottom\" endtime=\"2.5\">\n"
       "  <KeyFrame time=\"0\" x=\"10\" y=\"10\" alpha=\"0\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/>\n"
       "  <KeyFrame time=\"1\" x=\"50\" y=\"40\" alpha=\"1\" rotation=\"90\" scalex=\"1\" scaley=\"1\" type=\"end\"/>\n"
       "  <KeyFrame time=\"2\" x=\"70\" y=\"40\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/>\n"
       " </Timeline>\n"
       " <Timeline name=\"t\" type=\"TextTimeline\" id=\"hello\" font=\"\" width=\"100\" height=\"20\" insx=\"3\" insy=\"4\">\n"
       "  <KeyFrame time=\"0.5\" x=\"10\" y=\"10\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\" id=\"a\"/>\n"
       " </Timeline>\n"
       " <Timeline name=\"e\" type=\"EmitterTimeline\" file=\"fx.emitter\" insx=\"20\" insy=\"30\" synchronized=\"false\">\n"
       "  <KeyFrame time=\"0\" action=\"play\"/><KeyFrame time=\"1\" action=\"pause\"/><KeyFrame time=\"2\" action=\"play\"/>\n"
       " </Timeline>\n"
       " <Timeline name=\"c\" type=\"ControlTimeline\">\n"
       "  <KeyFrame time=\"0.7\" action=\"pause\"/><KeyFrame time=\"2.2\" action=\"pause\"/>\n"
       " </Timeline>\n"
       " <Timeline type=\"Other\"/>\n"
       "</Scene>\n");
  // The key frames are out of time order, 0.5 before 0.2, and the timeline has no name.
  save("cutscene", "old_version",
       "<Scene version=\"1.0.0\" length=\"1\"><Note/><Timeline type=\"SpriteTimeline\" file=\"pic.png\" insx=\"2\" insy=\"2\"><KeyFrame time=\"0.5\" x=\"1\" y=\"1\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/><KeyFrame time=\"0.2\" x=\"5\" y=\"5\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/></Timeline></Scene>\n");
  save("cutscene", "sound",
       "<Scene version=\"1.1.0\" length=\"2\">\n"
       " <Timeline name=\"snd\" type=\"SoundTimeline\" file=\"sfx\\boom.wav\">\n"
       "  <KeyFrame time=\"0\" action=\"loop\"/><KeyFrame time=\"1\" action=\"end\"/><KeyFrame time=\"1.5\" action=\"play\"/>\n"
       " </Timeline>\n"
       "</Scene>\n");
  save("dialogue", "scene",
       "# A scene with every command\n"
       "FadeStart\n"
       "FadeEnd\n"
       "PassUpdate\n"
       "Background bg\n"
       "AutoFlip true\n"
       "FadeTransitions true\n"
       "AddCharacter maid 600\n"
       "AddCharacter guard 300 5 40\n"
       "ShowCharacter maid 0.5\n"
       "Speak 100 | Bob | line_one\n"
       "CharacterSpeak maid | line_two\n"
       "ChangeEmotion maid happy\n"
       "ChangeEmotion maid normal\n"
       "SlideCharacter maid 100 1\n"
       "AddEmitter Fire fx.emitter 10 20 5\n"
       "Wait 0.5\n"
       "RemoveEmitter fire\n"
       "HideCharacter guard 0.3\n"
       "CharacterSpeak guard | line_three\n");
  save("dialogue", "template",
       "DefTemplate say\n"
       "CharacterSpeak $1 | $2\n"
       "EndTemplate\n"
       "AddCharacter maid 300\n"
       "@say maid hello\n"
       "FadeEnd\n"
       "== other.txt\n"
       "Wait 1\n");
  save("dialogue", "errors",
       "AddCharacter maid 300\n"
       "AutoFlip maybe\n");
}

// --- saved scene states -------------------------------------------------------

void hostateSeeds(SaveFn save) {
  std::vector<std::string> moments = hostateMoments();
  // hostateMoments() returns the scene part and then the global part of each moment, so an even
  // index is a scene part and i / 2 the moment: index 3 becomes global1. Another part per moment
  // would break these names.
  for (size_t i = 0; i < moments.size(); ++i)
    save("hostate", ((i % 2 == 0 ? "scene" : "global") + std::to_string(i / 2)).c_str(), moments[i]);
}

}  // namespace

// Seeds leave through save with their target, name and bytes. hostateSeeds loads its fixture's
// files into the shared application, so it stays behind the seeds that use the application before
// that.
void writeEngineSeeds(SaveFn save) {
  glyphSeeds(save);  // first: the built-in sheet comes from the started application
  configSeeds(save);
  stringTableSeeds(save);
  scriptSeeds(save);
  imageFileSeeds(save);
  hoscriptSeeds(save);
  cutsceneSeeds(save);
  hostateSeeds(save);
}

}  // namespace fuzz
