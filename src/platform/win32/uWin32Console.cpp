// Standard output and error on a Windows console: the program's UTF-8 text goes out as UTF-16
// through WriteConsoleW, so Turkish letters show whatever code page the console has (cmd
// starts with the OEM one, 857 or 437). The C runtime would pass the bytes on through that
// code page.

#define NOMINMAX
#include <windows.h>

#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "platform/uPlatform.h"
#include "platform/win32/uWin32Console.h"
#include "platform/win32/uWin32Text.h"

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

// The stream's buffer is replaced when its handle is a console; files and pipes keep the bytes.
void ToConsole(std::ostream& Stream, DWORD Which) {
  HANDLE handle = GetStdHandle(Which);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
  Stream.flush();
  // Never freed: the runtime flushes the streams at exit, after every static is gone.
  Stream.rdbuf(new TUtf16Buffer([handle](const std::wstring& Text) {
    DWORD written = 0;
    WriteConsoleW(handle, Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr);
  }));
}

}  // namespace

TUtf16Buffer::TUtf16Buffer(TWriter Writer) : FWriter(std::move(Writer)) { setp(FBuffer, FBuffer + sizeof FBuffer); }

TUtf16Buffer::int_type TUtf16Buffer::overflow(int_type Ch) {
  sync();
  if (traits_type::eq_int_type(Ch, traits_type::eof())) return traits_type::not_eof(Ch);
  *pptr() = traits_type::to_char_type(Ch);
  pbump(1);
  return Ch;
}

int TUtf16Buffer::sync() {
  const std::size_t used = static_cast<std::size_t>(pptr() - pbase());
  const std::size_t whole = WholeSequences(pbase(), used);
  // Bytes that are not UTF-8 become U+FFFD (MultiByteToWideChar without MB_ERR_INVALID_CHARS).
  if (whole > 0) FWriter(Utf8ToWide(std::string(pbase(), whole)));
  const std::size_t rest = used - whole;
  std::memmove(FBuffer, FBuffer + whole, rest);
  setp(FBuffer, FBuffer + sizeof FBuffer);
  pbump(static_cast<int>(rest));
  return 0;
}

void UseUtf8Console() {
  ToConsole(std::cout, STD_OUTPUT_HANDLE);
  ToConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace lumar::platform
