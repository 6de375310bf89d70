// Writes the seed corpus of every fuzz target with the libraries' own
// writers: make_seeds OUTDIR fills OUTDIR/<target>/ (fuzz/corpus is kept in
// the repository; fuzz/make_seeds.sh regenerates it). The engine's seeds
// are in make_engine_seeds.cpp.
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engineseeds.h"
#include "gameseeds.h"
#include "fuzzitem.h"
#include "qel2/containerstore.h"
#include "qel2/memstream.h"
#include "qel2/resourcefile.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string g_root;

// The results of mkdir() are not looked at, since the folders usually exist from an earlier run or
// seed; a folder that really cannot be made shows up when the file is opened. Parents of OUTDIR
// are not created. An existing seed of the same name is replaced.
void save(const char* target, const char* name, const void* bytes, size_t size) {
  std::string folder = g_root + "/" + target;
  mkdir(g_root.c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  // The order matters: a failed open stops the test before f is used. fclose() is checked too,
  // because buffered bytes may reach the disk only then. The first failure ends the whole run with
  // status 1.
  if (!f || std::fwrite(bytes, 1, size, f) != size || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void save(const char* target, const char* name, const Bytes& bytes) { save(target, name, bytes.data(), bytes.size()); }
// The length comes from strlen(), so this suits texts without zero bytes; saveString() below takes
// the others.
void saveText(const char* target, const char* name, const char* text) { save(target, name, text, std::strlen(text)); }

Bytes bytesOf(Qel::MemStream& stream) {
  const unsigned char* p = stream.getData();
  return p ? Bytes(p, p + stream.size()) : Bytes();
}

// --- object stream ---------------------------------------------------------

Qel::SmartPtr<fuzz::Item> makeItem(const char* name, int value, bool flag) {
  Qel::SmartPtr<fuzz::Item> item(new fuzz::Item());
  item->name = name;
  item->value = value;
  item->flag = flag;
  return item;
}

Bytes document(const fuzz::Document& doc, bool byteOrder) {
  Qel::MemStream out;
  // Has to precede the writing, as bytes already in the stream are not turned round afterwards.
  out.setByteOrder(byteOrder);
  {
    // The block ends the streamer's life before the bytes are copied out of the stream.
    Qel::ObjectStreamer streamer(&out, false);
    fuzz::writeDocument(streamer, doc);
  }
  return bytesOf(out);
}

Bytes fullDocument(bool byteOrder) {
  fuzz::Document doc;
  doc.settings.set("volume", "80");
  doc.settings.set("player", "Ada");
  doc.settings.set("last scene", "harbour");
  Qel::SmartPtr<fuzz::Item> lamp = makeItem("lamp", 3, true);
  lamp->tags.add("light");
  lamp->tags.add("brass");
  Qel::SmartPtr<fuzz::Item> key = makeItem("key", -1, false);
  key->next = makeItem("chest", 7, true);
  key->next->next = lamp;  // shared: stored once, then referred to by id
  // The list is lamp, key, a null pointer and lamp again, and key leads through chest back to
  // lamp. One document thus holds a null, a repeated object and a chain, and lamp is reached three
  // times.
  doc.items.add(lamp);
  doc.items.add(key);
  doc.items.add(Qel::SmartPtr<fuzz::Item>());
  doc.items.add(lamp);
  return document(doc, byteOrder);
}

// The older stored forms, which no writer makes any more.
Bytes olderForms() {
  Qel::MemStream out;
  // The length 26 is 4 bytes, then 4 more that end in 0x12 = 18, then the 18 characters of the
  // text. It is given as a number because the literal contains zeros and its closing zero must
  // stay out.
  const char header[] = "\x01\x72\x74\x53\x00\x00\x00\x12Qel2 Object Stream";
  out.write(26, header);
  // Hash, version 2: the keys and the values as older lists.
  out.writeByte(0);
  // The first of the four bytes is the version, 2 here and 1 in hashVersion1(). The keys a and b
  // follow as one list and the values 1 and 2 as another, so the position pairs them: a with 1, b
  // with 2.
  out.write(4, "\x02\x68\x73\x48");
  out.writeByte(0);
  out.write(4, "\x01\x74\x73\x4C");
  // The older list counts with a full int, the newer one below with kTagList and a variable-length
  // int. The count must equal the number of strings that follow, or the rest is read out of step.
  out.writeInt(2);
  out.writeString("a");
  out.writeString("b");
  out.writeByte(0);
  out.writeByte(Qel::kTagList);
  out.writeVarInt(2);
  out.writeString("1");
  out.writeString("2");
  // Older list of two items, the second a back-reference to the first.
  out.writeByte(0);
  out.write(4, "\x01\x74\x73\x4C");
  out.writeInt(2);
  // A new object is its id followed by its fields in a fixed order: name, value, flag, an empty
  // tag list and a null for next. The back-reference at the end then needs only the id 0.
  out.writeByte(Qel::kObjectNew);
  out.writeInt(0);
  out.writeString("rope");
  out.writeInt(2);
  out.writeByte(1);
  out.writeByte(0);
  out.writeByte(Qel::kTagList);
  out.writeVarInt(0);
  out.writeByte(Qel::kObjectNull);
  out.writeByte(Qel::kObjectStored);
  out.writeInt(0);
  return bytesOf(out);
}

Bytes hashVersion1() {
  Qel::MemStream out;
  out.writeByte(5);
  out.writeByte(0);
  out.write(4, "\x01\x68\x73\x48");
  out.writeInt(3);
  // Bucket 0: one node; bucket 1: empty; bucket 2: two nodes.
  out.writeByte(0);
  out.writeByte(Qel::kTagList);
  out.writeVarInt(1);
  // A node is a key and a value behind an object id. Ids go on across the buckets, so this node
  // has 0 and the one in the last bucket has 1.
  out.writeByte(Qel::kObjectNew);
  out.writeInt(0);
  out.writeString("x");
  out.writeString("1");
  out.writeByte(0);
  out.writeByte(Qel::kTagList);
  out.writeVarInt(0);
  out.writeByte(0);
  out.write(4, "\x01\x74\x73\x4C");
  out.writeInt(2);
  out.writeByte(Qel::kObjectNew);
  out.writeInt(1);
  out.writeString("y");
  out.writeString("2");
  // The second of the two entries counted for the last bucket, stored as a null.
  out.writeByte(Qel::kObjectNull);
  // Then an empty list of items.
  out.writeByte(0);
  out.writeByte(Qel::kTagList);
  out.writeVarInt(0);
  return bytesOf(out);
}

void objectStreamSeeds() {
  save("objectstream", "empty", document(fuzz::Document(), true));
  save("objectstream", "document", fullDocument(true));
  save("objectstream", "document-reversed", fullDocument(false));
  save("objectstream", "older-forms", olderForms());
  save("objectstream", "hash-version-1", hashVersion1());
}

// --- escaped text ----------------------------------------------------------

void escapedSeeds() {
  Bytes all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<unsigned char>(b));
  Qel::String text = Qel::escapeBytes(all.data(), static_cast<int>(all.size()));
  save("unescape", "all-bytes", text.getChars(), static_cast<size_t>(text.length()));
  Bytes doc = fullDocument(true);
  text = Qel::escapeBytes(doc.data(), static_cast<int>(doc.size()));
  save("unescape", "document", text.getChars(), static_cast<size_t>(text.length()));
}

// --- packs -----------------------------------------------------------------

struct PackEntry {
  const char* name;
  std::string bytes;
};

Bytes pack(const std::vector<PackEntry>& entries, bool byteOrder, int level) {
  // Kept in a smart pointer of its own, because the bytes are read from it after the compiler has
  // written them. Byte order and level are set before begin().
  Qel::SmartPtr<Qel::MemStream> out(new Qel::MemStream());
  out->setByteOrder(byteOrder);
  Qel::SmartPtr<Qel::ResourceFileCompiler> compiler(new Qel::ResourceFileCompiler(Qel::SmartPtr<Qel::Stream>(out)));
  compiler->setCompressionLevel(level);
  compiler->begin();
  for (const PackEntry& entry : entries) {
    // Lives for one turn of the loop, so addStream() has to be done with it when it returns.
    Qel::MemStream source(entry.bytes.data(), static_cast<int>(entry.bytes.size()));
    compiler->addStream(&source, entry.name);
  }
  // Must come before the bytes are taken: storedIndex() needs the index, which stands behind the
  // entries, and its position in the header.
  compiler->finish();
  return bytesOf(*out);
}

// The same pack with its index stored without compression, so that the
// fuzzer's changes to it reach the index reader.
Bytes storedIndex(const Bytes& packed) {
  Qel::MemStream view(packed.data(), static_cast<int>(packed.size()));
  // The int at byte 8 is where the index starts. It is read in the stream's default order, and the
  // calls below pass packs made with byteOrder true.
  view.seek(8);
  int indexPosition = view.readInt();
  // Room for the unpacked index, 65536 bytes; an index has to fit into it, as there is no second
  // round with a larger buffer.
  uLongf room = 1 << 16;
  Bytes index(room);
  z_stream z;
  // The zeros select zlib's default allocator, which inflateInit() looks up in the structure.
  std::memset(&z, 0, sizeof z);
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(packed.data() + indexPosition);
  z.avail_in = static_cast<uInt>(packed.size() - indexPosition);
  z.next_out = index.data();
  z.avail_out = static_cast<uInt>(room);
  inflate(&z, Z_FINISH);
  index.resize(z.total_out);
  inflateEnd(&z);
  uLongf storedSize = compressBound(index.size());
  Bytes stored(storedSize);
  // Level 0 packs nothing but still writes a regular zlib stream, so the reader inflates it as
  // before while the index bytes stand in it unchanged. storedSize goes in as the room and comes
  // back as the length.
  compress2(stored.data(), &storedSize, index.data(), index.size(), 0);
  stored.resize(storedSize);
  // What precedes the index is copied as it is, so the position stored in the header stays right
  // even though the index changes its length.
  Bytes result(packed.begin(), packed.begin() + indexPosition);
  result.insert(result.end(), stored.begin(), stored.end());
  return result;
}

void packSeeds() {
  // The second entry is a PNG signature and the start of its first chunk. The explicit length 16
  // is needed because the zeros inside would otherwise end the string after eight bytes.
  std::vector<PackEntry> entries = {
      {"scripts/intro.txt", "scene intro\nshow lamp # first\n"},
      {"Images/Logo.PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"empty.dat", ""},
  };
  save("respack", "empty", pack({}, true, 9));
  save("respack", "three", pack(entries, true, 9));
  save("respack", "reversed", pack({entries[0], entries[2]}, false, 9));
  save("respack", "stored-index", storedIndex(pack(entries, true, 0)));
  // Names that differ only in letter case (the index keeps both), stored
  // entries whose every byte is checked.
  save("respack", "case-twins-stored",
       storedIndex(pack({{"Readme.TXT", "first"}, {"dir/a.bin", std::string(300, 'a')}, {"README.txt", "second"}},
                        true, 0)));
}

// --- text formats ----------------------------------------------------------

void textSeeds() {
  // Has all three line ends, CRLF, LF and a lone CR after pressed.png, escaped hash signs beside
  // real comments, and a last line without an end.
  saveText("tokenfile", "theme",
           "# theme of the harbour scene\r\n"
           "font\tserif 12\r\n"
           "color \\#ff0000   # red\r\n"
           "\r\n"
           "   # indented comment\n"
           "button normal.png hover.png  pressed.png\r"
           "a \\# b \\# c # note\n"
           "last line without end");
  saveText("tokenfile", "keyvalues", "speed 5\nname Ada Lovelace\nSpeed 6\nspeed 7\nlonely\n");

  // In the text element, &amp;lt; should be decoded once, to &lt; and not on to a bracket; in the
  // CDATA part &amp; stays as it is. The cond element has a > inside its quoted value.
  saveText("xml", "scene",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<!-- cutscene -->\r\n"
           "<scene name=\"harbour\" length=\"12.5\">\r\n"
           "  <sprite id=\"lamp\" x=\"10\" y=\"20\"/>\r\n"
           "  <text>a &amp;lt; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</text>\r\n"
           "  <![CDATA[x &amp; y]]>\r\n"
           "  <cond v = \"1 > 0\" / >\r\n"
           "</scene>\r\n");
  saveText("xml", "table",
           "<?xml version=\"1.0\"?><Workbook><Worksheet><Table><Row><Cell><Data ss:Type=\"String\">"
           "Hello</Data></Cell></Row></Table></Worksheet></Workbook>");

  saveText("expression", "simple", "a and not b");
  saveText("expression", "nested", "(a or b) and (c or not (d and e))");
  saveText("expression", "mixed", "NOT x:1 OR tag:door AND found\tkey");
  saveText("expression", "precedence", "a or b and not c or d");

  // Theme files over the fuzz target's pictures "a" 10 x 4, "b" 4 x 10,
  // "c" 4 x 4, "d" 8 x 8 and "e" 60 x 20, as the theme tests write them.
  saveText("theme", "buttons",
           "buttonimage normal e\nbuttonimage pushed e\nbuttonimage highlight e\nbuttonimage disabled e\n"
           "buttoncap 10 10\nresizebuttons true\ntilecenter true\nbuttontextoffset pushed 2 2\n"
           "buttonstyle Plain\nbuttonimage normal d\nbuttonimage disabled a\nbuttonfont Big\n"
           "buttonstyle wide\nbuttonimage normal e\nbuttoncap 30\nresizebuttons yes\n");
  saveText("theme", "frames",
           "frame top a\nframestyle box\nframe ul c\nframe ur c\nframe ll c\nframe lr c\nframe top a\n"
           "frame bottom a\nframe left b\nframe right b\nframe back d\ndecoration ul e\n"
           "decoration ur c ignoresize\ndecoration top c\n"
           "framestyle fixed\nframe ul c\nframe ur c\nframe ll c\nframe lr c\nframe top a fixed\n"
           "frame bottom a fixed\nframe tl c fixed\nframe tr c fixed\nframe bl c fixed\nframe br c fixed\n"
           "frame left b\nframe right b\nframe back d\nborder_udlr 4 4 4 4\n");
  // The order counts: Just copies Big and takes settings from Sheet, and both are defined before
  // it.
  saveText("theme", "fonts",
           "font Big\n{\ncopy System::DefaultFont\ntextcolor 10 20 30\nshadowcolor 1 2 3\nshadowoffset 2\n"
           "extralinespacing 4\ntextalign hcenter bottom\ndrawshadow false\n}\n"
           "font Sheet\n{\nclass SimpleFont Framewright::SystemFont\ntextalign left justify vcenter\n}\n"
           "font Just\n{\ncopy Big\ncopysettings Sheet\n}\n");
  saveText("theme", "settings",
           "defaultcursor c 1 2\ncursor Hand d 4 4\nlongseparator a\nshortseparator b\n"
           "sliderimages a a c\nsliderrange 2 9\nsliderscale 0.5 2.25\nsliderstyle frontback Knob\n"
           "radiobuttonimages c d\ntextprefix Pics::\nimagecopy e Copy\nimageinspos d center+1 bottom-2\n");
}

// --- animation texts (the pictures "a" and "b" and "inc.anim" are in the
// target's memory source) ---

void animSeeds() {
  saveText("anim", "sequences",
           "fps 12\nprop author me\nload a\nload b\nseq walk fps 10 loop\nadd a\nadd b repeat 3\n"
           "prop sound step\nseq idle looprandomwait 1 3\nadd all reverse repeat 2\nframeprop 0 k v\n"
           "alias rest pause\ndefault idle\nseq back\ncopyseq walk reverse\n");
  saveText("anim", "images",
           "load a\nclone a m\nhflip m\nvflip all\nremap bgr m\nmultiplyalpha 0.5 all\n"
           "inspos right+1 center-1 m\nblit a b 1 contents_center\nrblit m a left bottom\nremove b\n"
           "seq s\nadd m\nremove all\nadd all\n");
  // f1 and f2 are cloned first because madd f$ 1 2 refers to them through the $ pattern.
  saveText("anim", "multiframe",
           "define n (0)\nparam x\nparams 2\nclone a f1\nclone b f2\nseq (n)\nmadd f$ 1 2\nmclone f1 g$ 01 03\n"
           "madd g repeat 2 03 01\nminspos 1 2 g$ 1 3\nmhflip g$ 2 1\nrepeat 3 add f1\n");
  saveText("anim", "conditions",
           "# comment\nif == (0) left\n  if and == (1) 2 not false\n    include inc.anim\n  else\n"
           "    seq no\n  endif\nelif or > (1) 3 ( == a b )\n  seq b\nelse\n  seq c\nendif\n"
           "clearparams\nparm two words\nseq (0)\n");
}

// --- emitter files ("dot", "pal", "small.anim" and "sub.emitter" are in the
// target's memory source) ---

void emitterSeeds() {
  saveText("emitter", "burst",
           "image dot 2\nanimation small.anim\nrandomframe small.anim 1\nmaxparticles 20\nminparticles 3\nemissionrate 10\nlifetimerange 0.5 1\nfadefracrange 0.25 0.75\nmaxalpha 0.8\nstartscalerange 1 2\nendscalerange 0 0.5\nradiusrange 5 10\nemitanglerange 0 90\nspeedtype radial\nspeedrange 10 20 10 20\naccelerationrange 0 0 5 10\nblendmode additive\npalette pal\n");
  saveText("emitter", "timed",
           "image dot\nemissiondelay 0.2 0.4\ntype rect\nrectsize 20 10\nspeedrange -5 5 -5 5\nrotatewithdirection 90\nrelativeposition\nrandomtint pal\ndelayrange 0 0.3\n");
  // Each segment starts where the one before it ends, at 10 0 and then at 30 20, and each has a
  // different adjust word.
  saveText("emitter", "path",
           "image dot\nspeedtype bezier\nbeziersegment 0 0 0 10 10 10 10 0 0.5 adjust_none 5\nbeziersegment 10 0 20 0 20 20 30 20 0.5 adjust_first_point 0\nbeziersegment 30 20 40 20 40 40 50 40 0.5 adjust_rotational 3\n");
  saveText("emitter", "polar",
           "image dot\nspeedtype polar\nspeedrange 50 50 10 20 2 10\nSCALEKIND LIFETIMEFIXED\nanglekind ranges\nstartanglerange 30 10\nendanglerange 0 360\neffectscale 2\n");
  saveText("emitter", "nested",
           "emitter sub.emitter 2\nimage dot\nlifetimerange 0.3 0.3\nminparticles 2\n# a comment\n");
}

// Has the form the two write functions in main() expect. The size comes from the string, so seeds
// that start with or contain zero bytes are written whole.
void saveString(const char* target, const char* name, const std::string& bytes) {
  save(target, name, bytes.data(), bytes.size());
}

}  // namespace

// The player bot's choices: the first byte the start (a new player, every
// location open, the back room left, the ending next), then bytes of a fixed
// generator, two a choice.
void playbotSeeds() {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    Bytes bytes;
    // The seeds 1 to 4 give 1, 2, 3 and 0 here, so each of the four starts has one file.
    bytes.push_back(static_cast<unsigned char>(seed % 4));
    uint32_t state = seed;
    // 1200 bytes at two a choice make 600 choices.
    for (int i = 0; i < 1200; ++i) {
      // Unsigned arithmetic wraps at 32 bits by definition, so the files come out the same on each
      // run and platform. Bits 16 to 23 are taken because the lowest bits of such a generator
      // repeat after short cycles. Seed 1 gives the state 1103527590 and the byte 198.
      state = state * 1103515245u + 12345u;
      bytes.push_back(static_cast<unsigned char>(state >> 16));
    }
    save("playbot", ("choices-" + std::to_string(seed)).c_str(), bytes);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  // Set before the first seed, since save() builds its paths from it. The engine's seeds run
  // before the game's, which clear the profile key the former leave filled.
  g_root = argv[1];
  objectStreamSeeds();
  escapedSeeds();
  packSeeds();
  textSeeds();
  animSeeds();
  emitterSeeds();
  fuzz::writeEngineSeeds(saveString);
  fuzz::writeGameSeeds(saveString);
  playbotSeeds();
  return 0;
}
