// Standard output and error on a Windows console: the program's UTF-8 text goes out as UTF-16
// through WriteConsoleW, so Turkish letters show whatever code page the console has (cmd
// starts with the OEM one, 857 or 437). The C runtime would pass the bytes on through that
// code page.

#define NOMINMAX
#include <windows.h>

#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/uPlatform.h"

namespace lumar::platform {

namespace {

// How many of the first Length bytes form whole UTF-8 sequences: a sequence cut at the end of
// the buffer waits for the rest.
std::size_t WholeSequences(const char* Text, std::size_t Length) {
  for (std::size_t back = 1; back <= 3 && back <= Length; ++back) {
    const auto byte = static_cast<unsigned char>(Text[Length - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > back ? Length - back : Length;
  }
  return Length;
}

class TConsoleBuffer : public std::streambuf {
 public:
  explicit TConsoleBuffer(HANDLE Console) : FConsole(Console) { setp(FBuffer, FBuffer + sizeof FBuffer); }

 protected:
  int_type overflow(int_type Ch) override {
    sync();
    if (traits_type::eq_int_type(Ch, traits_type::eof())) return traits_type::not_eof(Ch);
    *pptr() = traits_type::to_char_type(Ch);
    pbump(1);
    return Ch;
  }

  int sync() override {
    const std::size_t used = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t whole = WholeSequences(pbase(), used);
    if (whole > 0) {
      const int size = static_cast<int>(whole);
      std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, pbase(), size, nullptr, 0)), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, pbase(), size, text.data(), static_cast<int>(text.size()));
      DWORD written = 0;
      WriteConsoleW(FConsole, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    const std::size_t rest = used - whole;
    std::memmove(FBuffer, FBuffer + whole, rest);
    setp(FBuffer, FBuffer + sizeof FBuffer);
    pbump(static_cast<int>(rest));
    return 0;
  }

 private:
  HANDLE FConsole;
  char FBuffer[4096];
};

// The stream's buffer is replaced when its handle is a console; files and pipes keep the bytes.
void ToConsole(std::ostream& Stream, DWORD Which) {
  HANDLE handle = GetStdHandle(Which);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
  Stream.flush();
  // Never freed: the runtime flushes the streams at exit, after every static is gone.
  Stream.rdbuf(new TConsoleBuffer(handle));
}

}  // namespace

void UseUtf8Console() {
  ToConsole(std::cout, STD_OUTPUT_HANDLE);
  ToConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace lumar::platform
