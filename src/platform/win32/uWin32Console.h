#pragma once

// The stream buffer behind standard output and error on a Windows console (UseUtf8Console).
// Include only from win32/ sources and their tests.

#include <functional>
#include <streambuf>
#include <string>

namespace lumar::platform {

// Collects UTF-8 bytes and hands them on as UTF-16 text, whole characters only: a character
// cut at the end of the buffer waits for its remaining bytes.
class TUtf16Buffer : public std::streambuf {
 public:
  using TWriter = std::function<void(const std::wstring& Text)>;
  explicit TUtf16Buffer(TWriter Writer);

 protected:
  int_type overflow(int_type Ch) override;
  int sync() override;

 private:
  TWriter FWriter;
  char FBuffer[4096];
};

}  // namespace lumar::platform
