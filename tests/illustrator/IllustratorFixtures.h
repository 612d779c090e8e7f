#pragma once

// Shared helpers for the Illustrator link tests: a simulated application to build documents
// in, and direct calls of the bridge script.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hostsim/uSimulatedIllustrator.h"
#include "illustrator/uIllustratorDocument.h"
#include "platform/uPlatform.h"

namespace lumar::testing {

inline const std::string& BridgeScript() {
  static const std::string script = platform::LoadRawResource("LUMAR_BRIDGE");
  return script;
}

// Points for a length in millimetres, as JavaScript source.
inline std::string Pt(double Millimetres) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", Millimetres / MillimetresPerPoint);
  return text;
}

// A fixture description (host.build / host.addDocument) for an axis-aligned rectangle given in
// points, corners only.
inline std::string RectItem(const std::string& Name, double Left, double Bottom, double Width, double Height,
                            const std::string& Extra = "") {
  char text[400];
  std::snprintf(text, sizeof text,
                "{kind: 'path', name: %s, points: [[%.17g, %.17g], [%.17g, %.17g], [%.17g, %.17g], [%.17g, %.17g]]%s}",
                Name.c_str(), Left, Bottom + Height, Left + Width, Bottom + Height, Left + Width, Bottom, Left,
                Bottom, Extra.empty() ? "" : (", " + Extra).c_str());
  return text;
}

class TSimulatedHostTest : public ::testing::Test {
 protected:
  std::shared_ptr<hostsim::TSimulatedIllustrator> App = std::make_shared<hostsim::TSimulatedIllustrator>();

  std::string Fixture(const std::string& Code) { return App->RunFixtureScript(Code); }

  // One document holding Layers (fixture layer descriptions, frontmost first).
  void AddDocument(const std::string& Layers, const std::string& Options = "") {
    Fixture("host.addDocument({name: 'Test.ai', layers: [" + Layers + "]" + (Options.empty() ? "" : ", " + Options) +
            "});");
  }

  // Runs the bridge as the program does and parses its reply.
  nlohmann::json Bridge(const std::string& Action, const std::string& Payload = "null") {
    const std::string reply = App->DoJavaScript(BridgeCall(BridgeScript(), Action, Payload));
    return nlohmann::json::parse(reply);
  }

  std::string BridgeError(const std::string& Action, const std::string& Payload = "null") {
    const nlohmann::json reply = Bridge(Action, Payload);
    if (!reply.contains("error")) return "<no error: " + reply.dump() + ">";
    return reply["error"].get<std::string>();
  }

  std::string CoordinateSystem() { return Fixture("String(app.coordinateSystem)"); }
};

}  // namespace lumar::testing
