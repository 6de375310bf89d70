/*
 * Holds an exception's message and file name as heap copies owned by that object, and lets a
 * handler put a place in front of the message once. The placed mark goes along with copies, so an
 * outer handler does not add a second place.
 */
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
Exception::Exception(const Exception& other) : std::exception(other), m_trace() {
  storeMessage(other.m_message);
  m_file = strdup(other.m_file ? other.m_file : "");
  m_line = other.m_line;
  m_placed = other.m_placed;
}

Exception::~Exception() {
  free(m_message);
  m_message = nullptr;
  free(m_file);
  m_file = nullptr;
}

void Exception::storeMessage(const char* text) {
  // Copied before the old message is freed, since text may point into it.
  char* copy = strdup(text ? text : "");
  free(m_message);
  m_message = copy;
}

void Exception::setMessage(const char* text) { storeMessage(text); }

void placeMessage(Exception& e, const char* place) {
  if (e.isPlaced() || !place || !*place) return;
  const char* message = e.getMessage();
  size_t placeLength = strlen(place);
  size_t messageLength = strlen(message);
  // Place "a:3" and message "bad" need 3 + 2 + 3 + 1 = 9 bytes.
  char* text = static_cast<char*>(malloc(placeLength + 2 + messageLength + 1));
  memcpy(text, place, placeLength);
  memcpy(text + placeLength, ": ", 2);
  memcpy(text + placeLength + 2, message, messageLength + 1);
  e.setMessage(text);
  free(text);
  e.setPlaced();
}

}  // namespace Qel
