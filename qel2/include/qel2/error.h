// The exception family: every failure is one of these, carrying its message,
// the source file and line that raised it and a copy of the call-trace stack.
#pragma once

#include <exception>

#include "qel2/trace.h"

namespace Qel {

// A standard exception too: whatever reports an exception it does not
// know (a test framework, a thread's end) shows the message.
class Exception : public std::exception {
 public:
  Exception(const char* file, int line, const char* message);
  Exception(const Exception& other);
  Exception& operator=(const Exception&) = delete;
  ~Exception() override;

  const char* what() const noexcept override { return m_message ? m_message : ""; }

  virtual const char* getClassName() const { return "Exception"; }
  virtual const char* getMessage() const { return m_message; }
  virtual void setMessage(const char* text);
  virtual const char* getFile() const { return m_file; }
  virtual int getLine() const { return m_line; }

  const TraceSnapshot& getTrace() const { return m_trace; }

  // Whether the message begins with the place in a content file that it is
  // about ("talk.txt:4: "); a reader adds a place only where none is yet.
  bool isPlaced() const { return m_placed; }
  void setPlaced() { m_placed = true; }

 private:
  void storeMessage(const char* text);

  TraceSnapshot m_trace;
  char* m_message = nullptr;
  char* m_file = nullptr;
  int m_line = 0;
  bool m_placed = false;
};

// Puts "place: " in front of the message of an error met while reading a
// content file, unless the message names its place already. An empty place
// leaves the message as it is.
void placeMessage(Exception& e, const char* place);

#define QEL_DECLARE_EXCEPTION(Name, Base)                                        \
  class Name : public Base {                                                     \
   public:                                                                       \
    Name(const char* file, int line, const char* message) : Base(file, line, message) {} \
    Name(const Name& other) = default;                                           \
    const char* getClassName() const override { return #Name; }                  \
  };

QEL_DECLARE_EXCEPTION(FatalErrorException, Exception)
QEL_DECLARE_EXCEPTION(AssertFailException, Exception)
QEL_DECLARE_EXCEPTION(BadStreamFormatException, Exception)
QEL_DECLARE_EXCEPTION(ResourceException, Exception)
QEL_DECLARE_EXCEPTION(BadStateException, Exception)
QEL_DECLARE_EXCEPTION(FileAccessException, Exception)
QEL_DECLARE_EXCEPTION(BadParmException, Exception)

}  // namespace Qel

// Raises an exception of the given kind at this source line. The message is a
// C text or anything with getChars() (a String from String::format).
#define QTHROW(Kind, message) throw Kind(__FILE__, __LINE__, ::Qel::detail::messageText(message))

// Raises AssertFailException "Assertion failed : <expr>" when expr is false.
#define QASSERT(expr)                                                                        \
  do {                                                                                       \
    if (!(expr)) throw ::Qel::AssertFailException(__FILE__, __LINE__, "Assertion failed : " #expr); \
  } while (0)

namespace Qel::detail {
inline const char* messageText(const char* s) { return s; }
template <class S>
inline auto messageText(const S& s) -> decltype(s.getChars()) {
  return s.getChars();
}
}  // namespace Qel::detail
