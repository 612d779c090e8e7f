#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace lumar {

// Base of every error the program raises on purpose. The message is the Turkish
// sentence shown to the user unchanged (UTF-8); ClassName() names the class in logs.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const noexcept { return "Exception"; }
  std::string Message() const { return what(); }
};

// Every rejection of geometry or settings.
class EGeometryError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EGeometryError"; }
};

// A contour that crosses, touches or runs back over itself (a zero-length edge, an edge folding
// back), or two contours of one region that cross or touch. The area such a drawing fills is
// still defined by its fill rule, so a reader may resolve it (uRegionResolve) where any other
// geometry error ends the read. Logged as the EGeometryError it is.
class EContourContact : public EGeometryError {
 public:
  using EGeometryError::EGeometryError;
};

// The user's sentence for any failure: ours as they are; a failed allocation and whatever
// else a library raises (with its own text behind) in Turkish.
inline std::string FailureText(const std::exception& Error) {
  if (dynamic_cast<const Exception*>(&Error)) return Error.what();
  if (dynamic_cast<const std::bad_alloc*>(&Error)) return "Bellek yetmedi: iş bu makinenin belleğine sığmıyor.";
  return std::string("Beklenmeyen hata: ") + Error.what();
}

}  // namespace lumar
