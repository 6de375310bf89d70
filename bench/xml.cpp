// XMLParser next to expat on the same 20 MB document, both doing the same
// work: count elements, attributes and the bytes of (decoded) text. Prints
// the throughput of each and their ratio after the benchmark table, from the
// median times (--benchmark_repetitions=N, 5 by default).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <string>

#include "medians.h"
#include "qel2/xml.h"

namespace {

// What one pass over the document found. A reader sets elements to -1 when its parse fails, a
// value no real count can have.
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
  // The lambda runs once, on the first call; later calls return the same string, so both parsers
  // read identical bytes.
  static const std::string doc = [] {
    const size_t target = 20u * 1000u * 1000u;
    std::string d;
    // The size is tested before each row, so the last row can run past the target; the extra 4096
    // bytes leave room for it and the closing tags.
    d.reserve(target + 4096);
    d += "<Workbook>\n <Worksheet name=\"Strings\">\n  <Table>\n";
    unsigned seed = 12345;
    for (int row = 0; d.size() < target; ++row) {
      // Unsigned arithmetic wraps by definition, so the fixed seed gives the same document on
      // every run.
      seed = seed * 1103515245u + 12345u;
      d += "   <Row index=\"" + std::to_string(row) + "\" height=\"15\">\n";
      d += "    <Cell style=\"s1\"><Data type=\"String\">key_" + std::to_string(row) + "</Data></Cell>\n";
      // The five entity references take 25 bytes here but count as 5 once decoded, so a parser
      // that left them raw would fail the comparison.
      d += "    <Cell style=\"s2\" merge=\"0\"><Data type=\"String\">Find the " + std::to_string(seed % 1000) +
           " hidden objects &amp; leave the &quot;hall&quot; &lt;quickly&gt;</Data></Cell>\n";
      if (row % 10 == 0) d += "    <!-- section " + std::to_string(row / 10) + " -->\n";
      // Row 0 gets both extras; rows 0 to 99 hold 10 comments and 4 of these cells. The CDATA adds
      // 22 bytes of text and its <b> is no element.
      if (row % 25 == 0) d += "    <Cell><Data><![CDATA[raw <b>text</b> & more]]></Data></Cell>\n";
      d += "   </Row>\n";
    }
    d += "  </Table>\n </Worksheet>\n</Workbook>";  // nothing after the root: expat reports no text there
    return d;
  }();
  return doc;
}

// Pulls one node at a time. Attributes arrive as nodes of their own, and comments and end tags
// fall to the default case.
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
  // expat passes names and values alternately, ended by a null: two attributes are four pointers
  // and the null, so the loop counts 2.
  for (const XML_Char** a = atts; *a; a += 2) ++c->attributes;
}

// expat may split one run of text over several calls; adding up the lengths makes the split
// irrelevant.
void XMLCALL onText(void* user, const XML_Char*, int len) { static_cast<Counts*>(user)->textBytes += len; }

Counts readWithExpat(const std::string& text) {
  Counts c;
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &c);
  XML_SetStartElementHandler(p, onStart);
  XML_SetCharacterDataHandler(p, onText);
  // The final 1 marks this as the whole input, so an unclosed element is an error. The size must
  // fit an int, which some 20 MB does easily.
  if (XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) c.elements = -1;
  XML_ParserFree(p);
  return c;
}

template <Counts (*Read)(const std::string&)>
void BM_Read(benchmark::State& state) {
  const std::string& doc = document();
  // Each instantiation computes this once, outside the timed loop, and keeps it for later
  // repetitions.
  static const Counts expected = readWithExpat(doc);
  for (auto _ : state) {
    Counts c = Read(doc);
    if (!(c == expected)) {
      state.SkipWithError("counts differ from expat's");
      // SkipWithError does not leave the loop by itself.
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

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 5);
  bench::MedianReporter reporter;
  if (!bench::runWithMedians(argc, argv, reporter)) return 1;

  const double mb = static_cast<double>(document().size()) / 1e6;
  // Null when the benchmark has no result, for example when a filter left it out; hence the checks
  // before printing.
  const bench::MedianReporter::Times* own = reporter.find("XMLParser");
  const bench::MedianReporter::Times* expat = reporter.find("expat");
  std::printf("\ndocument: %.1f MB (1 MB = 10^6 bytes); medians of the repetitions\n", mb);
  if (own) std::printf("XMLParser: %8.1f MB/s\n", mb / own->real);
  if (expat) std::printf("expat:     %8.1f MB/s\n", mb / expat->real);
  // The size cancels out, leaving expat's time over XMLParser's: 0.05 s against 0.1 s prints 0.50,
  // and above 1 XMLParser is the faster.
  if (own && expat) std::printf("XMLParser / expat: %.2f\n", (mb / own->real) / (mb / expat->real));
  return 0;
}
