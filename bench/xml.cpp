// XMLParser next to expat on the same 20 MB document, both doing the same
// work: count elements, attributes and the bytes of (decoded) text. Prints
// the throughput of each and their ratio after the benchmark table.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "qel2/xml.h"

namespace {

struct Counts {
  long elements = 0;
  long attributes = 0;
  long textBytes = 0;
  bool operator==(const Counts& o) const {
    return elements == o.elements && attributes == o.attributes && textBytes == o.textBytes;
  }
};

// A string-table-like spreadsheet with comments, entity references and CDATA,
// at least 20 MB, LF line ends only (expat would fold CR LF).
const std::string& document() {
  static const std::string doc = [] {
    const size_t target = 20u * 1000u * 1000u;
    std::string d;
    d.reserve(target + 4096);
    d += "<Workbook>\n <Worksheet name=\"Strings\">\n  <Table>\n";
    unsigned seed = 12345;
    for (int row = 0; d.size() < target; ++row) {
      seed = seed * 1103515245u + 12345u;
      d += "   <Row index=\"" + std::to_string(row) + "\" height=\"15\">\n";
      d += "    <Cell style=\"s1\"><Data type=\"String\">key_" + std::to_string(row) + "</Data></Cell>\n";
      d += "    <Cell style=\"s2\" merge=\"0\"><Data type=\"String\">Find the " + std::to_string(seed % 1000) +
           " hidden objects &amp; leave the &quot;hall&quot; &lt;quickly&gt;</Data></Cell>\n";
      if (row % 10 == 0) d += "    <!-- section " + std::to_string(row / 10) + " -->\n";
      if (row % 25 == 0) d += "    <Cell><Data><![CDATA[raw <b>text</b> & more]]></Data></Cell>\n";
      d += "   </Row>\n";
    }
    d += "  </Table>\n </Worksheet>\n</Workbook>";  // nothing after the root: expat reports no text there
    return d;
  }();
  return doc;
}

Counts readWithXMLParser(const std::string& text) {
  Counts c;
  Qel::XMLParser parser;
  parser.setSource(text.c_str());
  while (parser.next()) {
    switch (parser.getNodeType()) {
      case Qel::XMLParser::ElementStart: ++c.elements; break;
      case Qel::XMLParser::Attribute: ++c.attributes; break;
      case Qel::XMLParser::Text: c.textBytes += parser.getValue().length(); break;
      default: break;
    }
  }
  if (parser.hasError()) c.elements = -1;
  return c;
}

void XMLCALL onStart(void* user, const XML_Char*, const XML_Char** atts) {
  Counts* c = static_cast<Counts*>(user);
  ++c->elements;
  for (const XML_Char** a = atts; *a; a += 2) ++c->attributes;
}

void XMLCALL onText(void* user, const XML_Char*, int len) { static_cast<Counts*>(user)->textBytes += len; }

Counts readWithExpat(const std::string& text) {
  Counts c;
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &c);
  XML_SetStartElementHandler(p, onStart);
  XML_SetCharacterDataHandler(p, onText);
  if (XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) c.elements = -1;
  XML_ParserFree(p);
  return c;
}

template <Counts (*Read)(const std::string&)>
void BM_Read(benchmark::State& state) {
  const std::string& doc = document();
  static const Counts expected = readWithExpat(doc);
  for (auto _ : state) {
    Counts c = Read(doc);
    if (!(c == expected)) {
      state.SkipWithError("counts differ from expat's");
      break;
    }
    benchmark::DoNotOptimize(c);
  }
  state.counters["elements"] = static_cast<double>(expected.elements);
  state.counters["attributes"] = static_cast<double>(expected.attributes);
  state.counters["textBytes"] = static_cast<double>(expected.textBytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

BENCHMARK_TEMPLATE(BM_Read, readWithXMLParser)->Name("XMLParser")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, readWithExpat)->Name("expat")->Unit(benchmark::kMillisecond);

// Keeps the wall-clock throughput of every plain run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.real_accumulated_time <= 0) continue;
      double bytes = static_cast<double>(document().size()) * static_cast<double>(r.iterations);
      mbPerSecond[r.benchmark_name()] = bytes / 1e6 / r.real_accumulated_time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> mbPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto own = reporter.mbPerSecond.find("XMLParser");
  auto expat = reporter.mbPerSecond.find("expat");
  std::printf("\ndocument: %.1f MB (1 MB = 10^6 bytes)\n", static_cast<double>(document().size()) / 1e6);
  if (own != reporter.mbPerSecond.end()) std::printf("XMLParser: %8.1f MB/s\n", own->second);
  if (expat != reporter.mbPerSecond.end()) std::printf("expat:     %8.1f MB/s\n", expat->second);
  if (own != reporter.mbPerSecond.end() && expat != reporter.mbPerSecond.end())
    std::printf("XMLParser / expat: %.2f\n", own->second / expat->second);
  return 0;
}
