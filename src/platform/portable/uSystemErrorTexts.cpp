/*
 * Looks a result code up in a fixed table and falls back to a text that shows the code itself.
 * RaiseSubstituteError and the COM runtime's ErrorText both take their wording from here.
 */
#include "platform/portable/uSystemErrorTexts.h"

#include <cstdio>

#include "platform/uComErrors.h"

namespace lumar::platform {

std::string SubstituteErrorText(std::int32_t Code) {
  struct TEntry {
    std::int32_t Code;
    const char* Text;
  };
  static const TEntry kTexts[] = {
      {kHrOk, "İşlem başarıyla tamamlandı."},
      {kHrFalse, "İşlev yanlış."},
      {kHrFail, "Belirtilmemiş hata"},
      {kHrOutOfMemory, "Bu işlemi tamamlamak için yeterli bellek kaynağı yok."},
      {kHrFileNotFound, "Sistem belirtilen dosyayı bulamıyor."},
      {kHrResourceNotFound, "Belirtilen kaynak adı görüntü dosyasında bulunamıyor."},
      {kHrClassNotRegistered, "Sınıf kayıtlı değil"},
      {kHrUnavailable, "İşlem kullanılamıyor"},
      {kHrNotInitialized, "CoInitialize çağrılmadı."},
      {kHrInvalidClassString, "Geçersiz sınıf dizesi"},
      {kHrServerExecFailure, "Sunucu yürütmesi başarısız oldu"},
      {kHrUnknownName, "Bilinmeyen ad."},
      {kHrDispException, "Özel durum oluştu."},
      {kHrChangedMode, "İş parçacığı modu ayarlandıktan sonra değiştirilemez."},
      {kHrDisconnected, "Çağrılan nesnenin istemcileriyle bağlantısı kesildi."},
      {kHrServerUnavailable, "RPC sunucusu kullanılamıyor."},
  };
  // The table is searched in order, so a code listed twice would give its first text.
  for (const auto& entry : kTexts)
    if (entry.Code == Code) return entry.Text;
  char buffer[48];
  // The cast prints a negative code as its eight-digit HRESULT, and code 5 as 0x00000005. The
  // result needs 29 bytes with its terminating zero.
  std::snprintf(buffer, sizeof buffer, "Bilinmeyen hata (0x%08X)", static_cast<unsigned>(Code));
  return buffer;
}

}  // namespace lumar::platform
