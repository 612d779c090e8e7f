#pragma once

// What a drawing file becomes in the simulated application: layers, items and Bezier paths
// with names, flags and tags (the tag lets a writer find a copy's source again), the scripts
// that build them (through the application's fixture object "host"), and the file steps every
// format shares.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/svg/uSvgGeometry.h"
#include "hostsim/uSimulatedIllustrator.h"
#include "platform/uUtf8Path.h"

namespace lumar::formats {

struct TArtPoint {
  TSvgPoint Anchor, Left, Right;
  int Type = 2;  // 1 smooth, 2 corner
};

// One item or layer for the simulated document, in document points.
struct TArt {
  enum TKind { akLayer, akPath, akCompound, akGroup, akOther };
  TKind Kind = akPath;
  std::string TypeName;  // akOther: Illustrator's type name
  std::string Name;
  std::string Id;
  std::string Tag;
  bool Hidden = false;  // layers: not visible
  bool Locked = false;
  bool Selected = false;
  bool Clipped = false;
  bool Clipping = false;
  bool Closed = true;
  bool EvenOdd = false;
  bool Filled = true;
  bool Stroked = false;
  double StrokeWidth = 1;
  double Bounds[4] = {0, 0, 0, 0};  // akOther: left, top, right, bottom
  std::vector<TArtPoint> Points;
  std::vector<TArt> Children;  // in document order: backmost first
};

// The scripts, to run in order, that open a document named DocumentName (FilePath: its file,
// "" for none) with one artboard of the given size (points) at the origin and Layers (the
// file's order: back first, children likewise).
// Runs Scripts in App; when one fails, closes the half-built document (it would be taken for
// the file) and returns the failure's text, else "".
std::string BuildDocument(hostsim::TSimulatedIllustrator& App, const std::vector<std::string>& Scripts);

// The whole file at Path (UTF-8), refused with E "<Format> dosyası …" when it cannot be read or
// is larger than MaxBytes.
template <typename E>
std::string ReadDrawingFile(const std::string& Path, std::size_t MaxBytes, const std::string& Format) {
  std::error_code error;
  const std::filesystem::path path = platform::Utf8Path(Path);
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw E(Format + " dosyası açılamadı: " + Path);
  if (size > MaxBytes)
    throw E(Format + " dosyası çok büyük: en fazla " + std::to_string(MaxBytes >> 20) + " MB okunur.");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw E(Format + " dosyası açılamadı: " + Path);
  std::string text(static_cast<std::size_t>(size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(size));
  if (file.gcount() != static_cast<std::streamsize>(size)) throw E(Format + " dosyası okunamadı: " + Path);
  return text;
}

// Writes Text to Path through a temporary file in the same folder, renamed into place, so Path
// holds either its old content or the whole new text. Returns why it failed, or "".
std::string WriteDrawingFile(const std::string& Path, const std::string& Text);

std::vector<std::string> DocumentScripts(const std::string& DocumentName, const std::string& FilePath,
                                         double ArtboardWidth, double ArtboardHeight, const std::vector<TArt>& Layers);

}  // namespace lumar::formats
