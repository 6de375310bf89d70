/*
 * Keeps the collecting lists as a stack linked through m_pOuter and routes each reported fault to
 * the newest one.
 */
#include "core/contentfaults.h"

#include <algorithm>

namespace {
ContentFaults* s_pCurrent = nullptr;
}  // namespace

ContentFaults::ContentFaults() : m_pOuter(s_pCurrent) { s_pCurrent = this; }

// Lists must end newest first, or s_pCurrent is left pointing to a destroyed one.
ContentFaults::~ContentFaults() { s_pCurrent = m_pOuter; }

ContentFaults* ContentFaults::current() { return s_pCurrent; }

void ContentFaults::add(const std::string& message) {
  if (std::find(m_messages.begin(), m_messages.end(), message) == m_messages.end()) m_messages.push_back(message);
}

bool reportContentFault(const Qel::Exception& e) {
  if (!s_pCurrent) return false;
  s_pCurrent->add(e.getMessage());
  return true;
}
