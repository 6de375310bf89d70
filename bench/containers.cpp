// Hash<String,int> lookups and List indexed walks next to the standard
// containers on the same data. The ratios after the table come from the
// median times (--benchmark_repetitions=N; a single run without it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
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
  for (int i = 0; i < n; ++i) keys.push_back("resource/name_" + std::to_string(i * 7919 % 100003) + ".png");
  return keys;
}

// Tables as the program makes them (97 buckets) and after rehash().
void BM_HashLookup(benchmark::State& state, bool rehashed) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys = makeKeys(n);
  Qel::Hash<Qel::String, int> table;
  std::vector<Qel::String> lookups;
  for (int i = 0; i < n; ++i) {
    table.set(keys[i].c_str(), i);
    lookups.emplace_back(keys[i].c_str());
  }
  if (rehashed) table.rehash();
  state.counters["buckets"] = table.getBucketCount();
  for (auto _ : state) {
    long sum = 0;
    for (const Qel::String& k : lookups) sum += table.get(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_UnorderedMapLookup(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys = makeKeys(n);
  std::unordered_map<std::string, int> table;
  for (int i = 0; i < n; ++i) table[keys[i]] = i;
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& k : keys) sum += table.at(k);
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

BENCHMARK_CAPTURE(BM_HashLookup, buckets97, false)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_HashLookup, rehashed, true)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_UnorderedMapLookup)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ListIndexedWalkInt)->Arg(100)->Arg(10000);
BENCHMARK(BM_StdListWalkInt)->Arg(100)->Arg(10000);
BENCHMARK(BM_ListIndexedWalkString)->Arg(100)->Arg(10000);
BENCHMARK(BM_StdListWalkString)->Arg(100)->Arg(10000);

int main(int argc, char** argv) {
  bench::MedianReporter reporter;
  if (!bench::runWithMedians(argc, argv, reporter)) return 1;
  std::printf("\nRatios of median times, own / standard:\n");
  for (const char* n : {"100", "1000", "10000"}) {
    std::string suffix = std::string("/") + n;
    reporter.printRatio(("Hash 97 buckets / unordered_map" + suffix).c_str(), "BM_HashLookup/buckets97" + suffix,
                        "BM_UnorderedMapLookup" + suffix);
    reporter.printRatio(("Hash rehashed / unordered_map" + suffix).c_str(), "BM_HashLookup/rehashed" + suffix,
                        "BM_UnorderedMapLookup" + suffix);
  }
  for (const char* n : {"100", "10000"}) {
    std::string suffix = std::string("/") + n;
    reporter.printRatio(("List<int> walk / std::list" + suffix).c_str(), "BM_ListIndexedWalkInt" + suffix,
                        "BM_StdListWalkInt" + suffix);
    reporter.printRatio(("List<String> walk / std::list" + suffix).c_str(), "BM_ListIndexedWalkString" + suffix,
                        "BM_StdListWalkString" + suffix);
  }
  return 0;
}
