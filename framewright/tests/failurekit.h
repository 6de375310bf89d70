// What a call raised, for tests of the readers' errors.
#pragma once

#include <functional>
#include <string>

#include "qel2/error.h"

namespace failurekit {

// "<class>: <message>" of what the call raised, "" when nothing.
inline std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const Qel::Exception& e) {
    return std::string(e.getClassName()) + ": " + e.getMessage();
  }
  return "";
}

}  // namespace failurekit
