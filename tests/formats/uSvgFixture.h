#pragma once

// SVG text opened in a fresh simulated application, with the document's state as JSON and
// helpers that find items by name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostsim/uSimulatedIllustrator.h"
#include "formats/svg/uSvgExport.h"
#include "formats/svg/uSvgImport.h"

namespace lumar::formats {

// A root whose user unit is one point: document coordinates are (x, -y).
inline std::string SvgInPoints(const std::string& Body, const std::string& Extra = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
         "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" width=\"200pt\" height=\"100pt\" "
         "viewBox=\"0 0 200 100\"" +
         Extra + ">" + Body + "</svg>";
}

// Does what the bridge's export does: a new layer with a frame and, per selected item, a
// duplicate turned by Angles[i] degrees about the document origin and moved by (Dx, Dy).
inline std::string ExportScript(const std::vector<double>& Angles, double Dx, double Dy) {
  std::string script =
      "var d = app.activeDocument, s = d.selection, l = d.layers.add(); l.name = 'NESTING_RESULT_T';"
      "var f = l.pathItems.rectangle(-10, 300, 120, 80); f.name = 'LEVHA_1'; f.filled = false; f.stroked = true;"
      "var angles = [";
  for (std::size_t i = 0; i < Angles.size(); ++i) {
    if (i) script += ',';
    script += std::to_string(Angles[i]);
  }
  script += "];for (var i = 0; i < s.length; i++) {"
            "var c = s[i].duplicate(l, ElementPlacement.PLACEATEND); var m = app.getRotationMatrix(angles[i]);"
            "m.mValueTX = " + std::to_string(Dx) + " + 7 * i; m.mValueTY = " + std::to_string(Dy) + ";"
            "c.transform(m, true, true, true, true, 100, Transformation.DOCUMENTORIGIN); } s.length";
  return script;
}

class SvgTest : public ::testing::Test {
 protected:
  std::shared_ptr<const TSvgSource> Open(const std::string& Text, const TSvgSelection& Selection = {}) {
    return OpenSvgText(App, Text, "", Selection);
  }

  // The active document of DocumentState().
  nlohmann::json Document() { return nlohmann::json::parse(App.DocumentState()).at("documents").at(0); }

  // The first art or layer named Name, depth first in the document's order.
  static const nlohmann::json* Find(const nlohmann::json& Node, const std::string& Name) {
    if (Node.value("name", "") == Name && Node.contains("type")) return &Node;
    for (const char* list : {"layers", "children"}) {
      if (!Node.contains(list)) continue;
      for (const nlohmann::json& child : Node.at(list))
        if (const nlohmann::json* found = Find(child, Name)) return found;
    }
    return nullptr;
  }

  nlohmann::json Item(const std::string& Name) {
    const nlohmann::json document = Document();
    const nlohmann::json* found = Find(document, Name);
    if (!found) {
      ADD_FAILURE() << "no item named " << Name;
      return nlohmann::json::object();
    }
    return *found;
  }

  // A script's text, run in the active document.
  std::string Js(const std::string& Code) { return App.DoJavaScript(Code); }

  // The message of the ESvgError that opening Text raises ("" and a failure when none).
  std::string OpenError(const std::string& Text, const TSvgSelection& Selection = {}) {
    try {
      Open(Text, Selection);
      ADD_FAILURE() << "opened without error";
    } catch (const ESvgError& error) {
      return error.what();
    }
    return "";
  }

  TSimulatedIllustrator App;
};

}  // namespace lumar::formats
