// The failure model of the system: a small set of exception types, as the ERP's runtime has.
// A routine that has already told the user why it stops raises EAbort (the silent abort).
#pragma once

#include <stdexcept>
#include <string>

namespace kb {

// Base of every exception the library raises on purpose.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The silent abort: the user has been told; nobody shows a message for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A text that does not convert to a number or a date.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A database error: the engine's own message.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// The database is held by another connection for longer than the busy timeout allows waiting.
class EDatabaseBusy : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// An operation whose routine has not been built yet.
class ENotAvailable : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace kb
