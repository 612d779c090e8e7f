#include "formats/uDocumentScripts.h"

#include <atomic>
#include <charconv>
#include <random>

#include "illustrator/uScriptText.h"

namespace lumar::formats {

namespace {

// Shortest text that reads back as the same double.
void WriteNumber(std::string& Out, double Value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  Out.append(buffer, result.ptr);
}

// A JavaScript string literal in printable ASCII. The text is WTF-8 (an XML reader writes
// "&#xD800;" as a lone surrogate).
void WriteString(std::string& Out, const std::string& Text) {
  AppendAsciiLiteral(Out, Text, {.Quote = '\'', .ShortControlEscapes = false, .LowerCaseHex = true});
}

// A flag, left out when it has the value the builder assumes.
void WriteBool(std::string& Out, const char* Name, bool Value, bool Default = false) {
  if (Value == Default) return;
  Out += ',';
  Out += Name;
  Out += Value ? ":true" : ":false";
}

// The object literal host.build and host.addDocument take (frontmost child first), with the
// children unless WithChildren is false. A path's points are one string that the opening
// script's decoder (__lumar.p) turns into arrays: a script may hold only 65535 constants.
void WriteArt(std::string& Out, const TArt& Art, bool WithChildren = true) {
  static const char* kKinds[] = {"layer", "path", "compound", "group", "other"};
  Out += "{kind:'";
  Out += kKinds[Art.Kind];
  Out += "',tag:";
  WriteString(Out, Art.Tag);
  if (!Art.Name.empty()) {
    Out += ",name:";
    WriteString(Out, Art.Name);
  }
  if (Art.Kind == TArt::akLayer) {
    WriteBool(Out, "visible", !Art.Hidden, true);
    WriteBool(Out, "locked", Art.Locked);
  } else {
    WriteBool(Out, "hidden", Art.Hidden);
    WriteBool(Out, "locked", Art.Locked);
    WriteBool(Out, "selected", Art.Selected);
  }
  switch (Art.Kind) {
    case TArt::akPath:
      // The builder's defaults: closed, non-zero, filled and stroked 1 pt wide (the new
      // document's defaults).
      WriteBool(Out, "closed", Art.Closed, true);
      WriteBool(Out, "evenodd", Art.EvenOdd);
      WriteBool(Out, "clipping", Art.Clipping);
      WriteBool(Out, "filled", Art.Filled, true);
      WriteBool(Out, "stroked", Art.Stroked, true);
      if (Art.StrokeWidth != 1) {
        Out += ",strokeWidth:";
        WriteNumber(Out, Art.StrokeWidth);
      }
      // Per point: "c x y" for a corner whose handles sit on its anchor, else "C" (corner)
      // or "S" (smooth) and the anchor, left and right handles. The host reads the numbers
      // natively (host.numbers); the handles of straight pieces are not repeated.
      Out += ",points:__lumar.p('";
      for (std::size_t i = 0; i < Art.Points.size(); ++i) {
        const TArtPoint& point = Art.Points[i];
        const bool bare = point.Type == 2 && point.Left.X == point.Anchor.X && point.Left.Y == point.Anchor.Y &&
                          point.Right.X == point.Anchor.X && point.Right.Y == point.Anchor.Y;
        if (i) Out += ' ';
        Out += bare ? "c" : point.Type == 1 ? "S" : "C";
        for (const TSvgPoint* p : {&point.Anchor, &point.Left, &point.Right}) {
          Out += ' ';
          WriteNumber(Out, p->X);
          Out += ' ';
          WriteNumber(Out, p->Y);
          if (bare) break;
        }
      }
      Out += "')";
      break;
    case TArt::akOther:
      Out += ",typename:";
      WriteString(Out, Art.TypeName);
      Out += ",bounds:[";
      for (int i = 0; i < 4; ++i) {
        if (i) Out += ',';
        WriteNumber(Out, Art.Bounds[i]);
      }
      Out += ']';
      break;
    case TArt::akGroup:
      WriteBool(Out, "clipped", Art.Clipped);
      break;
    default:
      break;
  }
  if (Art.Kind == TArt::akLayer || Art.Kind == TArt::akGroup || Art.Kind == TArt::akCompound) {
    Out += ",children:[";
    for (std::size_t i = WithChildren ? Art.Children.size() : 0; i-- > 0;) {
      WriteArt(Out, Art.Children[i]);
      if (i) Out += ',';
    }
    Out += ']';
  }
  Out += '}';
}

// Constants one art's literal adds to a script (its strings and numbers), without children.
int OwnConstants(const TArt& Art) { return Art.Kind == TArt::akOther ? 8 : 4; }

// Splits the building of a document into scripts of at most kScriptConstants constants:
// whole subtrees where they fit, else the container first and its children one by one.
class TScriptWriter {
 public:
  static constexpr int kScriptConstants = 30000;

  void Statement(const std::string& Text, int Constants) {
    if (FConstants + Constants > kScriptConstants && !FCurrent.empty()) Flush();
    FCurrent += Text;
    FConstants += Constants;
  }

  // Builds Art (and everything below it) behind what the container the expression Container
  // names holds already: callers add a container's children front to back.
  void Build(const std::string& Container, const TArt& Art) {
    const int total = Constants(Art);
    std::string literal;
    if (total <= kScriptConstants) {
      WriteArt(literal, Art);
      Statement("host.build(" + Container + "," + literal + ",true);\n", total);
      return;
    }
    const std::string reference = "__lumar.r[" + std::to_string(FReferences++) + "]";
    WriteArt(literal, Art, false);
    Statement(reference + "=host.build(" + Container + "," + literal + ",true);\n", OwnConstants(Art));
    for (std::size_t i = Art.Children.size(); i-- > 0;) Build(reference, Art.Children[i]);
  }

  std::vector<std::string> Finish(const std::string& Last) {
    FCurrent += Last;
    Flush();
    return std::move(FScripts);
  }

 private:
  static int Constants(const TArt& Art) {
    int total = OwnConstants(Art);
    for (const TArt& child : Art.Children) total += Constants(child);
    return total;
  }
  void Flush() {
    FScripts.push_back(std::move(FCurrent));
    FCurrent.clear();
    FConstants = 0;
  }

  std::vector<std::string> FScripts;
  std::string FCurrent;
  int FConstants = 0;
  int FReferences = 0;
};

}  // namespace

std::vector<std::string> DocumentScripts(const std::string& DocumentName, const std::string& FilePath,
                                         double ArtboardWidth, double ArtboardHeight, const std::vector<TArt>& Layers) {
  // The document with its top-level layers, empty; then the content of each layer. The
  // scripts share the global __lumar: the document, the points decoder, built containers.
  std::string script =
      "this.__lumar={r:[],p:function(s){var v=host.numbers(s),o=[],i=0,a;"
      "while(i<v.length){a=[v[i+1],v[i+2]];"
      "if(v[i]==='c'){o.push([a,a,a,2]);i+=3;}"
      "else{o.push([a,[v[i+3],v[i+4]],[v[i+5],v[i+6]],v[i]==='S'?1:2]);i+=7;}}"
      "return o;}};\n__lumar.d=host.addDocument({name:";
  WriteString(script, DocumentName);
  script += ",file:";
  if (FilePath.empty())
    script += "null";
  else
    WriteString(script, FilePath);
  script += ",artboards:[{name:'Artboard 1',rect:[0,0,";
  WriteNumber(script, ArtboardWidth);
  script += ',';
  WriteNumber(script, -ArtboardHeight);
  script += "]}],layers:[";
  for (std::size_t i = Layers.size(); i-- > 0;) {
    WriteArt(script, Layers[i], false);
    if (i) script += ',';
  }
  script += "]});\n";
  TScriptWriter writer;
  writer.Statement(script, 8 * static_cast<int>(Layers.size()) + 16);
  for (std::size_t i = 0; i < Layers.size(); ++i) {
    const std::string layer = "__lumar.d.layers[" + std::to_string(Layers.size() - 1 - i) + "]";
    for (std::size_t k = Layers[i].Children.size(); k-- > 0;) writer.Build(layer, Layers[i].Children[k]);
  }
  return writer.Finish("delete this.__lumar;'opened'");
}

std::string BuildDocument(hostsim::TSimulatedIllustrator& App, const std::vector<std::string>& Scripts) {
  try {
    for (const std::string& script : Scripts) App.RunFixtureScript(script);
    return "";
  } catch (const Exception& error) {
    try {
      App.RunFixtureScript("if (this.__lumar) { if (__lumar.d) __lumar.d.close(SaveOptions.DONOTSAVECHANGES);"
                           " delete this.__lumar; }");
    } catch (const Exception&) {
      // The failure returned says what went wrong; a document that would not close stays open.
    }
    return error.what();
  }
}

std::string WriteDrawingFile(const std::string& Path, const std::string& Text) {
  // A name no other writer picks: a random number per process and a count within it.
  static const std::string process = std::to_string(std::random_device{}());
  static std::atomic<int> counter{0};
  const std::filesystem::path target = platform::Utf8Path(Path);
  std::filesystem::path temporary = target;
  temporary += ".tmp-" + process + "-" + std::to_string(++counter);
  auto fail = [&](const std::string& Reason) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Reason;
  };
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return fail("geçici dosya oluşturulamadı");
    file.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    file.flush();
    if (!file) return fail("yazma hatası");
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  return error ? fail(error.message()) : "";
}

}  // namespace lumar::formats
