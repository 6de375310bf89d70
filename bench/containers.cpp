// Hash<String,int> lookups next to std::unordered_map<std::string,int> on
// the same keys, and List indexed walks next to std::list. The tables are
// filled as the program fills them (Hash: set() into a new table, which
// grows by itself; no rehash()) and the keys are looked up in a shuffled
// order, so that neither table is helped by finding its nodes in the order
// they were made. Repetitions default to 9, interleaved at random; the
// ratios after the table come from the median times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "medians.h"
#include "qel2/hash.h"
#include "qel2/list.h"

namespace {

std::vector<std::string> makeKeys(int n) {
  std::vector<std::string> keys;
  keys.reserve(n);
  for (int i = 0; i < n; ++i) keys.push_back("resource/name_" + std::to_string(i * 7919 % 1000003) + ".png");
  return keys;
}

// The same keys in an order of their own, the same for both tables.
std::vector<std::string> shuffled(std::vector<std::string> keys) {
  std::mt19937 random(12345);
  std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}

void BM_HashLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = makeKeys(n);
  Qel::Hash<Qel::String, int> table;
  for (int i = 0; i < n; ++i) table.set(keys[i].c_str(), i);
  std::vector<Qel::String> lookups;
  for (const std::string& k : shuffled(keys)) lookups.emplace_back(k.c_str());
  for (auto _ : state) {
    long sum = 0;
    for (const Qel::String& k : lookups) sum += table.get(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_UnorderedMapLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = makeKeys(n);
  std::unordered_map<std::string, int> table;
  for (int i = 0; i < n; ++i) table[keys[i]] = i;
  const std::vector<std::string> lookups = shuffled(keys);
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& k : lookups) sum += table.at(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ListIndexedWalkInt(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Qel::List<int> list;
  for (int i = 0; i < n; ++i) list.add(i);
  for (auto _ : state) {
    long sum = 0;
    int size = list.size();
    for (int i = 0; i < size; ++i) sum += list.get(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdListWalkInt(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::list<int> list;
  for (int i = 0; i < n; ++i) list.push_back(i);
  for (auto _ : state) {
    long sum = 0;
    for (int v : list) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// get(i) hands out a copy of each String; the standard walk copies too.
void BM_ListIndexedWalkString(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys = makeKeys(n);
  Qel::List<Qel::String> list;
  for (const std::string& k : keys) list.add(k.c_str());
  for (auto _ : state) {
    long sum = 0;
    int size = list.size();
    for (int i = 0; i < size; ++i) sum += list.get(i).length();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdListWalkString(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys = makeKeys(n);
  std::list<std::string> list(keys.begin(), keys.end());
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& v : list) {
      std::string copy = v;
      sum += static_cast<long>(copy.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_HashLookup)->Name("Hash lookup, random order")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_UnorderedMapLookup)->Name("unordered_map lookup, random order")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ListIndexedWalkInt)->Name("List<int> indexed walk")->Arg(100)->Arg(10000);
BENCHMARK(BM_StdListWalkInt)->Name("std::list<int> walk")->Arg(100)->Arg(10000);
BENCHMARK(BM_ListIndexedWalkString)->Name("List<String> indexed walk")->Arg(100)->Arg(10000);
BENCHMARK(BM_StdListWalkString)->Name("std::list<std::string> walk")->Arg(100)->Arg(10000);

int main(int argc, char** argv) {
  bench::MedianReporter reporter;
  bench::DefaultFlags defaults(argc, argv, 9);
  if (!bench::runWithMedians(argc, argv, reporter)) return 1;
  std::printf("\nRatios of median times, own / standard:\n");
  for (const char* n : {"1000", "10000", "100000"}) {
    std::string suffix = std::string("/") + n;
    reporter.printRatio(("Hash / unordered_map, " + std::string(n) + " keys").c_str(),
                        "Hash lookup, random order" + suffix, "unordered_map lookup, random order" + suffix,
                        "goal: at most 1.2");
  }
  for (const char* n : {"100", "10000"}) {
    std::string suffix = std::string("/") + n;
    reporter.printRatio(("List<int> / std::list, " + std::string(n)).c_str(), "List<int> indexed walk" + suffix,
                        "std::list<int> walk" + suffix);
    reporter.printRatio(("List<String> / std::list, " + std::string(n)).c_str(), "List<String> indexed walk" + suffix,
                        "std::list<std::string> walk" + suffix);
  }
  return 0;
}
