// A scene file written with the engine's former component, field or value names fails `mallcart validate`
// with a line that names the file, the place and the name to write instead; tools/rename_vocabulary.py
// converts such a file into one that validates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/scenario/scenario.h"

using scenario::Scenario;

namespace fs = std::filesystem;

namespace {

// The component text is pasted unparsed between the brackets of one components array, so a caller
// may pass a single object or several joined by commas. They land on the object "Thing", the first
// child of the first object, which is why the error places below start with /objects/0/children/0.
// The file lies in the scenario's own data directory and goes away with it.
std::string write_scene(const Scenario& s, const std::string& components) {
  const std::string path = (fs::path(s.data_dir()) / "old_names.json").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the binary is started on it.
  std::ofstream(path) << R"({"name": "Old", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Thing", "components": [)" +
                             components + "]}]}]}";
  return path;
}

}  // namespace

TEST(RenamedNames, ValidateNamesTheReplacementOfEachFormerName) {
  struct Case {
    const char* what;
    const char* components;
    // Relative to "Thing"; the test puts /objects/0/children/0 in front of it.
    const char* pointer;
    const char* message;
  };
  const Case cases[] = {
      {"component type", R"({"type": "RectTransform"})", "/components/0/type",
       R"(component "RectTransform" is now "UiRect")"},
      {"merged component", R"({"type": "MeshRenderer"})", "/components/0/type",
       R"(component "MeshRenderer" is now "Model")"},
      {"field", R"({"type": "UiRect", "sizeDelta": [10, 10]})", "/components/0/sizeDelta",
       R"(field "sizeDelta" is now "size")"},
      {"field of a package component", R"({"type": "VehicleController", "maxSpeed": 30})",
       "/components/0/maxSpeed", R"(field "maxSpeed" is now "max_speed")"},
      {"enumerated value", R"({"type": "Text", "align": "MiddleCenter"})", "/components/0/align",
       R"(value "MiddleCenter" is now "center")"},
      {"value in a list", R"({"type": "RigidBody", "frozen": ["FreezeRotationX"]})", "/components/0/frozen",
       R"(value "FreezeRotationX" is now "rotation_x")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scenario per row gives each one its own directory and an empty argument list.
    Scenario s("renamed_names");
    const std::string file = write_scene(s, c.components);
    auto r = s.args({"validate", file}).run();
    EXPECT_EQ(r.exit_code, 1);
    // File, separator and place are searched as one string, so they must stand together on stderr.
    // For the first row that is the file path followed by ":
    // /objects/0/children/0/components/0/type".
    EXPECT_NE(r.stderr_text.find(file + ": /objects/0/children/0" + c.pointer), std::string::npos)
        << r.stderr_text;
    EXPECT_NE(r.stderr_text.find(c.message), std::string::npos) << r.stderr_text;
  }
}

// Checks the converter from both ends: the same file has to fail before the conversion and pass
// after it, and then its content is read back.
TEST(RenamedNames, TheConverterTurnsAFileOfFormerNamesIntoOneThatValidates) {
  Scenario s("renamed_names_convert");
  const std::string file = write_scene(s, R"(
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "MeshFilter", "mesh": {"shape": "Box"}},
      {"type": "MeshRenderer", "material": {"colour": [1, 0, 0]}},
      {"type": "Text", "text": "Hi", "fontSize": 20, "alignment": "MiddleCenter", "raycastTarget": false},
      {"type": "Button", "onClick": [{"target": "Canvas", "component": "GameObject", "operation": "SetActive",
                                      "argument": false}]},
      {"type": "BoxCollider", "isTrigger": true},
      {"type": "RigidBody", "isKinematic": true, "angularDrag": 0.1, "constraints": ["FreezeAll"]})");
  // Without this check a scene that was already valid would let the test pass even if the
  // converter did nothing.
  ASSERT_EQ(s.args({"validate", file}).run().exit_code, 1);

  const std::string tool = (fs::path(MALLCART_SOURCE_DIR) / "tools" / "rename_vocabulary.py").string();
  // The single quotes keep paths with spaces in one piece. Only stdout is dropped, so an error
  // from Python still reaches the test log.
  ASSERT_EQ(std::system(("python3 '" + tool + "' '" + file + "' > /dev/null").c_str()), 0);
  // Arguments add up between runs; without the reset the command line would hold "validate" and
  // the file twice.
  auto r = s.reset_args().args({"validate", file}).run();
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;

  std::ifstream in(file);
  const auto doc = nlohmann::json::parse(in);
  const auto& components = doc["objects"][0]["children"][0]["components"];
  // Seven components went in. MeshFilter and MeshRenderer become one, so the entries behind them
  // move up by one: Model is at 1, Text at 2 and Button at 3.
  ASSERT_EQ(components.size(), 6u) << "the mesh and its material are one Model";
  EXPECT_EQ(components[1],
            nlohmann::json::parse(
                R"({"type": "Model", "mesh": {"shape": "Box"}, "material": {"colour": [1, 0, 0]}})"));
  // Names inside a button's event entries are converted too, not just the component types and
  // their fields.
  EXPECT_EQ(components[3]["on_click"][0]["component"], "object");
  EXPECT_EQ(components[3]["on_click"][0]["operation"], "set_active");
}
