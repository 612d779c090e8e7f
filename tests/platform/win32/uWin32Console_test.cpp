#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/uWin32Console.h"

namespace lumar::platform {
namespace {

struct TSplitCase {
  const char* Name;
  std::size_t Padding;  // ASCII bytes before the text, to put a character across the buffer's end
  std::string Text;
};

// Whatever the writes look like, the console receives every character once and whole: no
// U+FFFD from a character cut in two at the end of the buffer.
TEST(Win32Console, CharactersCutAtTheBuffersEndArriveWhole) {
  const TSplitCase cases[] = {
      {"two-byte ç at 4095", 4095, "ç"},
      {"three-byte … at 4094", 4094, "…"},
      {"three-byte … at 4095", 4095, "…"},
      {"four-byte 𝄞 at 4093", 4093, "𝄞"},
      {"Turkish line across two buffers", 4090, "Bilinmeyen seçenek: İĞÜŞÖÇığüşöç\n"},
      {"three buffers of Turkish", 0, std::string(3000, 'x') + []() {
         std::string many;
         for (int i = 0; i < 2000; ++i) many += "ş";
         return many;
       }()},
  };
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::wstring> writes;
    TUtf16Buffer buffer([&writes](const std::wstring& Text) { writes.push_back(Text); });
    std::ostream out(&buffer);
    const std::string input = std::string(c.Padding, 'a') + c.Text;
    for (char ch : input) out.put(ch);  // byte by byte, as a stream may hand them over
    out.flush();
    std::wstring received;
    for (const std::wstring& write : writes) {
      EXPECT_EQ(write.find(L'\xFFFD'), std::wstring::npos);
      received += write;
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, input.data(), static_cast<int>(input.size()), nullptr, 0);
    std::wstring expected(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, input.data(), static_cast<int>(input.size()), expected.data(), length);
    EXPECT_EQ(received, expected);
    EXPECT_GE(writes.size(), input.size() > 4096 ? 2u : 1u);
  }
}

}  // namespace
}  // namespace lumar::platform
