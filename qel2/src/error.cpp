#include "qel2/error.h"

#include <cstdlib>
#include <cstring>

namespace Qel {

Exception::Exception(const char* file, int line, const char* message) : m_trace() {
  storeMessage(message);
  m_file = strdup(file ? file : "");
  m_line = line;
}

// A copy takes a snapshot of the stack as it is now, not the original's.
Exception::Exception(const Exception& other) : m_trace() {
  storeMessage(other.m_message);
  m_file = strdup(other.m_file ? other.m_file : "");
  m_line = other.m_line;
}

Exception::~Exception() {
  free(m_message);
  m_message = nullptr;
  free(m_file);
  m_file = nullptr;
}

void Exception::storeMessage(const char* text) {
  char* copy = strdup(text ? text : "");
  free(m_message);
  m_message = copy;
}

void Exception::setMessage(const char* text) { storeMessage(text); }

}  // namespace Qel
