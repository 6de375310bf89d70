// Reading a pack of about 500 files (about 50 MB, text and binary mixed):
// every entry through ResourceFile (whole, and in pieces through readEntry;
// both check each entry to the end of its data), the same compressed bytes
// through zlib's own uncompress (the ceiling: in memory, no file, no stream
// layer), and the same files from a zip through libzip. Also opening a pack of 5000 entries.
// Prints the throughput of each and the ratio ours / zlib after the table.
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchflags.h"
#include "medianreporter.h"
#include "qel2/file.h"
#include "qel2/memstream.h"
#include "qel2/resourcefile.h"

namespace {

// The name is the key by which the pack, the zip and the offset map in Fixture find the entry
// again, so it must be unique. The bytes are the uncompressed content that sizes are compared
// with.
struct Item {
  std::string name;
  std::string bytes;
};

// A linear congruential generator whose modulus, 2^32, comes from unsigned wraparound. The same
// seed gives the same sequence, so every run builds the same files.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : m_state(seed) {}
  uint32_t next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state;
  }

 private:
  uint32_t m_state;
};

// Script-like text, raw pixel-like data and already-compressed-like noise.
std::string makeFile(int kind, size_t size, Lcg& rng) {
  static const char* const words[] = {"scene", "object", "hidden", "key",    "lamp", "door", "find",  "the",
                                      "clock", "mirror", "candle", "return", "if",   "then", "sprite", "x=",
                                      "y=",    "123",    "4567",   "true",   "false", "{",   "}",     "\n"};
  std::string s;
  // Each loop below may overshoot the size by a few bytes: a six-letter word plus its space can
  // end 6 bytes past it. The 16 spare bytes keep that from reallocating.
  s.reserve(size + 16);
  if (kind == 0) {
    while (s.size() < size) {
      s += words[rng.next() % (sizeof(words) / sizeof(words[0]))];
      s += ' ';
    }
  } else if (kind == 1) {
    // Each turn appends one pixel of four bytes, so i counts pixels, not bytes.
    for (uint32_t i = 0; s.size() < size; ++i) {
      // The top three bits, a value from 0 to 7.
      uint32_t noise = rng.next() >> 29;
      // Steps once every 4 pixels and wraps at a byte: pixel 40 gives 10 plus noise, and 255 + 7 =
      // 262 is stored as 6.
      s += static_cast<char>((i / 4) % 256 + noise);
      s += static_cast<char>((i / 64) % 256);
      s += static_cast<char>(200 + noise);
      s += static_cast<char>(255);
    }
  } else {
    while (s.size() < size) {
      uint32_t v = rng.next();
      s.append(reinterpret_cast<const char*>(&v), 4);
    }
  }
  // Cuts the overshoot. Fixture adds the requested size to totalBytes, so the string must have
  // exactly that length.
  s.resize(size);
  return s;
}

// Owns a fresh directory and removes it with its contents on destruction. An empty m_path means
// none was created, and then nothing is removed.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-packs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the real name
    // is in pattern only after it succeeds.
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  std::string operator/(const char* name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Writes the items in their order: begin first, then one addStream per item, then finish. Each
// source stream lives only for its own turn of the loop.
void writePack(const std::string& path, const std::vector<Item>& items) {
  Qel::SmartPtr<Qel::ResourceFileCompiler> c(
      new Qel::ResourceFileCompiler(Qel::SmartPtr<Qel::Stream>(new Qel::File(path.c_str(), 2))));
  c->begin();
  for (const Item& item : items) {
    Qel::MemStream source(item.bytes.data(), static_cast<int>(item.bytes.size()));
    c->addStream(&source, item.name.c_str());
  }
  c->finish();
}

// Built once, before any timing loop uses it. dir is the first member, so it is destroyed last,
// and the paths below all point into it.
struct Fixture {
  TempDir dir;
  std::vector<Item> items;
  size_t totalBytes = 0;
  std::string packPath, zipPath, bigIndexPath;
  // Each entry's compressed bytes, cut from the pack by the offsets.
  std::vector<std::string> compressed;

  Fixture() {
    Lcg rng(2024);
    for (int i = 0; i < 500; ++i) {
      // Of every ten files four are text, three pixel-like and three noise: i = 3 gives 0, i = 6
      // gives 1, i = 9 gives 2. The value also picks the extension.
      int kind = i % 10 < 4 ? 0 : (i % 10 < 7 ? 1 : 2);
      // From 20000 to 179999 bytes, about 100 kB on average, which makes about 50 MB over 500
      // files.
      size_t size = 20000 + rng.next() % 160000;
      static const char* const ext[] = {"txt", "raw", "ogg"};
      std::string name = "Content/Dir" + std::to_string(i % 17) + "/File_" + std::to_string(i) + "." + ext[kind];
      items.push_back({name, makeFile(kind, size, rng)});
      totalBytes += size;
    }
    packPath = dir / "content.qar";
    writePack(packPath, items);

    std::string pack;
    {
      std::FILE* f = std::fopen(packPath.c_str(), "rb");
      std::vector<char> buf(1 << 20);
      for (size_t n; f && (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) pack.append(buf.data(), n);
      if (f) std::fclose(f);
    }
    int32_t indexPosition;
    // The four bytes at offset 8 are taken in the host's byte order as the position of the index.
    // memcpy avoids an unaligned read.
    std::memcpy(&indexPosition, pack.data() + 8, 4);
    Qel::ResourceFile reader(packPath.c_str());
    std::map<std::string, std::pair<int, int>> where;
    // The unique_ptr frees the list, not the entries it points to.
    std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> entries(reader.getEntries());
    std::vector<int> offsets;
    for (int i = 0; i < entries->size(); ++i) offsets.push_back((*entries)[i]->getOffset());
    // The index position closes the list, so the last entry also has an end.
    offsets.push_back(indexPosition);
    std::sort(offsets.begin(), offsets.end());
    for (int i = 0; i < entries->size(); ++i) {
      int start = (*entries)[i]->getOffset();
      // Entries lie back to back, so the data ends at the next greater offset. With offsets 12 and
      // 500 and the index at 900, the entry at 500 ends at 900 and is 400 bytes long.
      int end = *std::upper_bound(offsets.begin(), offsets.end(), start);
      where[(*entries)[i]->getName().getChars()] = {start, end - start};
    }
    // Follows the order of items, not of the pack, because readAllWithUncompress pairs
    // compressed[i] with items[i].
    for (const Item& item : items) {
      auto [start, length] = where[item.name];
      compressed.push_back(pack.substr(start, length));
    }

    zipPath = dir / "content.zip";
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const Item& item : items) {
      // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
      // zip_close, so items must stay unchanged until then.
      zip_source_t* src = zip_source_buffer(z, item.bytes.data(), item.bytes.size(), 0);
      zip_int64_t index = zip_file_add(z, item.name.c_str(), src, ZIP_FL_OVERWRITE);
      zip_set_file_compression(z, index, ZIP_CM_DEFLATE, 9);
    }
    // The compression and the writing happen here.
    zip_close(z);

    std::vector<Item> small;
    // Contents of 32 to 95 bytes keep the data small beside the number of names. The last name,
    // for i = 4999, is scenes/scene_49/objects/Object_4999.png, which BM_OpenPack5000 looks up.
    for (int i = 0; i < 5000; ++i)
      small.push_back({"scenes/scene_" + std::to_string(i / 100) + "/objects/Object_" + std::to_string(i) + ".png",
                       std::string(32 + i % 64, static_cast<char>('a' + i % 26))});
    bigIndexPath = dir / "index5000.qar";
    writePack(bigIndexPath, small);
  }
};

Fixture& fixture() {
  // Built on the first call and shared by the benchmarks and main. Its destruction at program exit
  // removes the temporary directory.
  static Fixture f;
  return f;
}

// Each returns the bytes read, or 0 on a failure.
size_t readAllFromPack(Qel::ResourceFile& pack, const Fixture& f) {
  size_t total = 0;
  for (const Item& item : f.items) {
    Qel::SmartPtr<Qel::Resource> r(pack.getResource(item.name.c_str()));
    total += r->getSize();
    benchmark::DoNotOptimize(r->getData());
  }
  return total;
}

// Goes through the pack's own index rather than the item names, so no lookup by name is timed.
size_t readAllInPieces(Qel::ResourceFile& pack) {
  size_t total = 0;
  std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> index(pack.getIndexEntries());
  for (int i = 0; i < index->size(); ++i)
    pack.readEntry((*index)[i], [&](const void* bytes, int size) {
      benchmark::DoNotOptimize(bytes);
      // Adding up the piece sizes lets the caller notice missing data by comparing with
      // totalBytes.
      total += static_cast<size_t>(size);
    });
  return total;
}

size_t readAllWithUncompress(const Fixture& f) {
  size_t total = 0;
  for (size_t i = 0; i < f.items.size(); ++i) {
    // In and out: the buffer's capacity before the call, the number of bytes written after it.
    uLongf n = f.items[i].bytes.size();
    std::unique_ptr<unsigned char[]> out(new unsigned char[n > 0 ? n : 1]);
    const std::string& in = f.compressed[i];
    if (uncompress(out.get(), &n, reinterpret_cast<const Bytef*>(in.data()), in.size()) != Z_OK) return 0;
    total += n;
    benchmark::DoNotOptimize(out.get());
  }
  return total;
}

void BM_ResourceFile(benchmark::State& state) {
  Fixture& f = fixture();
  // Opened outside the loop, so the time covers reading the entries but not loading the index.
  Qel::ResourceFile pack(f.packPath.c_str());
  for (auto _ : state)
    if (readAllFromPack(pack, f) != f.totalBytes) state.SkipWithError("wrong byte count");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.totalBytes));
}

void BM_ResourceFilePieces(benchmark::State& state) {
  Fixture& f = fixture();
  Qel::ResourceFile pack(f.packPath.c_str());
  for (auto _ : state)
    if (readAllInPieces(pack) != f.totalBytes) state.SkipWithError("wrong byte count");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.totalBytes));
}

void BM_ZlibUncompress(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    if (readAllWithUncompress(f) != f.totalBytes) state.SkipWithError("wrong byte count");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.totalBytes));
}

// Ours and the ceiling in turn, round after round, so that a change in the
// machine's load strikes both alike; returns the median of time(zlib) /
// time(ours).
double pairedRatio(int rounds) {
  Fixture& f = fixture();
  Qel::ResourceFile pack(f.packPath.c_str());
  std::vector<double> ratios;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    readAllFromPack(pack, f);
    auto t1 = std::chrono::steady_clock::now();
    readAllWithUncompress(f);
    auto t2 = std::chrono::steady_clock::now();
    // Both sides produce the same bytes, so the inverse ratio of times is the ratio of speeds: 80
    // ms for zlib against 100 ms for ours gives 0.80.
    ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
  }
  std::sort(ratios.begin(), ratios.end());
  // The middle of the sorted values, index 7 for 15 rounds; an even count takes the upper of the
  // two middle ones. rounds must be at least 1.
  return ratios[ratios.size() / 2];
}

void BM_Libzip(benchmark::State& state) {
  Fixture& f = fixture();
  int err = 0;
  zip_t* z = zip_open(f.zipPath.c_str(), ZIP_RDONLY, &err);
  if (!z) {
    state.SkipWithError("zip_open failed");
    return;
  }
  for (auto _ : state) {
    size_t total = 0;
    for (const Item& item : f.items) {
      // The lookup ignores case and is part of the timed work, as getResource by name is in
      // readAllFromPack.
      zip_int64_t index = zip_name_locate(z, item.name.c_str(), ZIP_FL_NOCASE);
      zip_stat_t st;
      zip_stat_index(z, index, 0, &st);
      std::unique_ptr<unsigned char[]> out(new unsigned char[st.size > 0 ? st.size : 1]);
      zip_file_t* file = zip_fopen_index(z, index, 0);
      // A failed open becomes -1, so the check below catches it together with a short read.
      zip_int64_t n = file ? zip_fread(file, out.get(), st.size) : -1;
      if (file) zip_fclose(file);
      if (n != static_cast<zip_int64_t>(st.size)) {
        state.SkipWithError("zip read failed");
        // Leaves only the loop over the files; the handle is still closed after the timing loop.
        break;
      }
      total += n;
      benchmark::DoNotOptimize(out.get());
    }
    if (total != f.totalBytes) state.SkipWithError("wrong byte count");
  }
  zip_close(z);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.totalBytes));
}

void BM_OpenPack5000(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // Constructed inside the loop, because opening is what is timed; closing the pack counts too.
    Qel::ResourceFile pack(f.bigIndexPath.c_str());
    // The name is in lower case while the pack holds Object_4999, so the lookup succeeds only if
    // it ignores case.
    if (!pack.hasResource("scenes/scene_49/objects/object_4999.png")) state.SkipWithError("entry missing");
  }
}

// main looks up the medians by these names. If a name changes here alone, its line drops out of
// the summary.
BENCHMARK(BM_ResourceFile)->Name("ResourceFile")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResourceFilePieces)->Name("readEntry pieces")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibUncompress)->Name("zlib uncompress")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libzip)->Name("libzip")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPack5000)->Name("open 5000 entries")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 5);
  std::map<std::string, double> t;
  if (!runWithMedians(argc, argv, t)) return 1;

  // Builds the content now if a filter left out every benchmark that uses it.
  const Fixture& f = fixture();
  size_t packed = 0;
  for (const std::string& c : f.compressed) packed += c.size();
  std::printf("\nmedians of the repetitions\ncontent: %zu files, %.1f MB, %.1f MB compressed (1 MB = 10^6 bytes)\n", f.items.size(),
              static_cast<double>(f.totalBytes) / 1e6, static_cast<double>(packed) / 1e6);
  // The medians are in seconds: 50 MB in 0.1 s gives 500 MB/s. The count test keeps t[name] from
  // inserting a zero and dividing by it.
  auto rate = [&](const char* name) { return t.count(name) ? static_cast<double>(f.totalBytes) / 1e6 / t[name] : 0.0; };
  for (const char* name : {"ResourceFile", "readEntry pieces", "zlib uncompress", "libzip"})
    if (t.count(name)) std::printf("%-16s %8.1f MB/s\n", name, rate(name));
  if (t.count("ResourceFile") && t.count("zlib uncompress"))
    std::printf("ResourceFile / zlib uncompress: %.2f\n", rate("ResourceFile") / rate("zlib uncompress"));
  if (t.count("readEntry pieces") && t.count("zlib uncompress"))
    std::printf("readEntry pieces / zlib uncompress: %.2f\n", rate("readEntry pieces") / rate("zlib uncompress"));
  // Runs its own 15 rounds after the benchmarks, whatever filter was given, and does not use the
  // medians in t.
  std::printf("ResourceFile / zlib uncompress, in alternating rounds: %.2f\n", pairedRatio(15));
  if (t.count("open 5000 entries"))
    std::printf("opening a pack of 5000 entries: %.2f ms\n", t["open 5000 entries"] * 1000.0);
  return 0;
}
