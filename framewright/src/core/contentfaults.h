// Faults of content files gathered instead of raised. While a list is
// collecting (an author's check of a whole case), the readers that can go on
// after a faulty line report the fault here and go on with the next line, so
// that one run names every fault; without a list they raise it as before.
#pragma once

#include <string>
#include <vector>

#include "qel2/error.h"

class ContentFaults {
 public:
  // Collects from now until it is destroyed (lists nest: the newest
  // collects).
  ContentFaults();
  ~ContentFaults();
  ContentFaults(const ContentFaults&) = delete;
  ContentFaults& operator=(const ContentFaults&) = delete;

  // The list collecting now, or null.
  static ContentFaults* current();

  // Adds the message once (a fault met twice is named once).
  void add(const std::string& message);
  const std::vector<std::string>& messages() const { return m_messages; }

 private:
  ContentFaults* m_pOuter;
  std::vector<std::string> m_messages;
};

// Hands the fault to the list collecting now and answers true; false when
// none collects, and the caller raises it.
bool reportContentFault(const Qel::Exception& e);
