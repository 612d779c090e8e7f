// What a build without Qt's painter has in place of the layout picture of "nest --preview".

#include "app/uPreviewImage.h"
#include "geometry/uExceptions.h"

namespace lumar {

void WritePreviewImage(const TNestResult& Layout, const std::string& Path) {
  throw Exception("Bu derlemede önizleme resmi çizilemez (Qt yok): " + Path);
}

}  // namespace lumar
