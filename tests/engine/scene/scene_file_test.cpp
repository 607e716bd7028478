/*
 * Takes small JSON scenes and prefabs from text on disk to live objects, and checks both what gets
 * built and how each problem is reported. write_temp puts a text into the scratch folder,
 * load_scene turns the file into scene data with its prefabs resolved, and load_scene_now builds
 * that data in a World, where the tests look objects up by path. The validation functions go
 * through the same problems but return errors instead of objects. The component registry, the
 * journal and the scratch folder are shared by the tests of one process, so each test calls
 * register_target first and those that read the journal clear it beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/scene/scene_file.h"
#include "tests/support/recorder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A component with one field of each kind these tests need: a reference to an object, a reference
// to a component, lists, a vector and an enum. The references are written in JSON as object paths
// and filled in while the scene is built.
class Target : public engine::Component {
  MALLCART_COMPONENT(Target)
 public:
  engine::Ref<engine::SceneObject> other;
  engine::Ref<test::Recorder> recorder;
  std::vector<engine::Ref<engine::SceneObject>> list;
  std::vector<float> times;
  glm::vec3 offset{0};
  enum class Mode { Slow, Fast } mode = Mode::Slow;
};

// The registry is global and other tests in the process may have come first, so a Target that is
// already there ends the function. The strings given here are the keys and enum names the JSON
// texts use; a changed one makes those texts fail as unknown fields or values.
void register_target() {
  test::register_test_components();
  auto& r = engine::ComponentRegistry::global();
  if (r.find("Target")) return;
  r.add<Target>("Target")
      .field("other", &Target::other)
      .field("recorder", &Target::recorder)
      .field("list", &Target::list)
      .field("times", &Target::times)
      .field("offset", &Target::offset)
      .enum_field("mode", &Target::mode, {{"Slow", Target::Mode::Slow}, {"Fast", Target::Mode::Fast}});
}

// Writes the text under the scratch folder, replacing a file of the same name, and returns its
// full path. The name may start with "prefabs/", which is created here; any other subfolder has to
// exist first, because opening a stream does not create folders.
std::string write_temp(const std::string& name, const std::string& text) {
  // One folder per process (ctest runs the cases of this file in parallel processes), removed at its exit.
  static const testsupport::ScratchDir scratch("scene-file");
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "prefabs");
  fs::path path = dir / name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // text is on disk before a caller reads the path.
  std::ofstream(path) << text;
  return path.string();
}

TEST(SceneFile, BuildsObjectsFieldsAndReferences) {
  register_target();
  std::string path = write_temp("good.json", R"({
    "name": "Good",
    "objects": [
      {"name": "A", "tag": "Player", "position": [1, 2, 3], "components": [
        {"type": "Target", "other": "B/C", "recorder": "B", "list": ["B", "B/C"], "times": [1.5, 2],
         "offset": [0, 1, 0], "mode": "Fast"}]},
      {"name": "B", "active": false, "components": [{"type": "Recorder", "label": "b"}],
       "children": [{"name": "C"}]}
    ]})");
  // The second argument is the folder that prefab paths in the scene are relative to. Here that is
  // the scratch folder itself, where the scene file lies.
  auto data = engine::load_scene(path, fs::path(path).parent_path().string());
  ASSERT_TRUE(data) << data.error().text();
  engine::World world;
  world.load_scene_now(*data, data->name, 0);
  EXPECT_EQ(world.scene_name(), "Good");
  engine::SceneObject* a = world.find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "Player");
  EXPECT_EQ(a->position(), glm::vec3(1, 2, 3));
  auto* t = a->find_component<Target>();
  ASSERT_NE(t, nullptr);
  // A comes before B in the file and still points at B and B/C, so references cannot be settled
  // object by object as the file is read: the targets have to exist first.
  EXPECT_EQ(t->other.get(), world.find("B/C"));
  // The JSON gives just the object's path "B"; the type of the field decides that the Recorder on
  // that object is what gets stored. B being inactive does not hinder this.
  EXPECT_EQ(t->recorder.get(), world.find("B")->find_component<test::Recorder>());
  EXPECT_EQ(t->list.size(), 2u);
  EXPECT_EQ(t->list[1].get(), world.find("B/C"));
  EXPECT_EQ(t->times, (std::vector<float>{1.5f, 2.0f}));
  EXPECT_EQ(t->mode, Target::Mode::Fast);
  EXPECT_FALSE(world.find("B")->active_flag());
}

TEST(SceneFile, PrefabsTakeOverridesAndPatchComponents) {
  register_target();
  write_temp("prefabs/thing.json", R"({"object": {"name": "Thing", "tag": "Traffic",
      "components": [{"type": "Recorder", "label": "base", "pings": 2}], "children": [{"name": "Wheel"}]}})");
  // The entry names a component type the prefab already has, so its keys are laid over that
  // component: label becomes "patched" while pings keeps the prefab's 2, and there is still one
  // Recorder. Name and position belong to the entry, the tag comes from the prefab, and the
  // entry's children are added to the prefab's.
  std::string path = write_temp("with_prefab.json", R"({"objects": [
      {"prefab": "prefabs/thing.json", "name": "Thing 2", "position": [5, 0, 0],
       "components": [{"type": "Recorder", "label": "patched"}], "children": [{"name": "Extra"}]}]})");
  auto data = engine::load_scene(path, fs::path(path).parent_path().string());
  ASSERT_TRUE(data) << data.error().text();
  engine::World world;
  world.load_scene_now(*data, "x", 0);
  engine::SceneObject* thing = world.find("Thing 2");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->tag(), "Traffic");
  EXPECT_EQ(thing->position().x, 5.0f);
  auto* r = thing->find_component<test::Recorder>();
  EXPECT_EQ(r->label, "patched");
  EXPECT_EQ(r->pings, 2);
  EXPECT_EQ(thing->find_components<test::Recorder>().size(), 1u);
  EXPECT_NE(thing->find("Wheel"), nullptr);
  EXPECT_NE(thing->find("Extra"), nullptr);
}

// The file of a prefab is read once per scene; each place that uses it must still get its own copy.
TEST(SceneFile, APrefabPlacedManyTimesGivesEveryPlaceItsOwnCopyAndEveryBrokenPlaceItsOwnError) {
  register_target();
  write_temp("prefabs/wheel2.json", R"({"object": {"name": "Wheel", "components": [{"type": "Recorder", "pings": 1}]}})");
  write_temp("prefabs/cart2.json", R"({"object": {"name": "Cart", "components": [{"type": "Recorder", "label": "base"}],
      "children": [{"prefab": "prefabs/wheel2.json"}]}})");
  std::string path = write_temp("many_prefabs.json", R"({"objects": [
      {"prefab": "prefabs/cart2.json", "name": "A", "components": [{"type": "Recorder", "label": "patched"}]},
      {"prefab": "prefabs/cart2.json", "name": "B", "children": [{"prefab": "prefabs/wheel2.json", "name": "Spare",
        "components": [{"type": "Recorder", "pings": 7}]}]},
      {"prefab": "prefabs/cart2.json", "name": "C"}]})");
  auto data = engine::load_scene(path, fs::path(path).parent_path().string());
  ASSERT_TRUE(data) << data.error().text();
  engine::World world;
  world.load_scene_now(*data, "x", 0);
  struct Expect {
    const char* path;
    const char* label;
    int pings;
  };
  // What each place should hold after the overrides. Only A patches the cart's label, and only
  // B/Spare changes the wheel's pings to 7; the other wheels must keep the prefab's 1. The wheel
  // file gives no label, so its Recorders show the default "r".
  for (const Expect& e : {Expect{"A", "patched", 0}, Expect{"B", "base", 0}, Expect{"C", "base", 0},
                          Expect{"A/Wheel", "r", 1}, Expect{"B/Wheel", "r", 1}, Expect{"B/Spare", "r", 7},
                          Expect{"C/Wheel", "r", 1}}) {
    engine::SceneObject* o = world.find(e.path);
    ASSERT_NE(o, nullptr) << e.path;
    ASSERT_NE(o->find_component<test::Recorder>(), nullptr) << e.path;
    EXPECT_EQ(o->find_component<test::Recorder>()->label, e.label) << e.path;
    EXPECT_EQ(o->find_component<test::Recorder>()->pings, e.pings) << e.path;
  }
  // Spare was added to the cart placed at B. Finding it under A or C would mean that the places
  // share one copy of the prefab's data.
  EXPECT_EQ(world.find("A/Spare"), nullptr);
  EXPECT_EQ(world.find("C/Spare"), nullptr);

  std::string broken = write_temp("many_missing.json", R"({"objects": [{"prefab": "prefabs/gone.json"},
      {"name": "Fine"}, {"prefab": "prefabs/gone.json"}]})");
  auto lines =
      engine::error_lines(engine::validate_scene_file(broken, fs::path(broken).parent_path().string()));
  std::vector<std::string> places;
  // Each match is collected in the order of the lines, so the comparison below also fails if a
  // place is reported twice or the second comes before the first.
  for (auto& l : lines)
    for (const char* at : {"many_missing.json: /objects/0)", "many_missing.json: /objects/2)"})
      if (l.find(at) != std::string::npos) places.push_back(at);
  EXPECT_EQ(places, (std::vector<std::string>{"many_missing.json: /objects/0)", "many_missing.json: /objects/2)"}));
}

// What load_scene hands back names the file, the JSON pointer and the message apart, for the scene and for
// a prefab it includes; the building step adds its own (here a dangling reference) through the World.
TEST(SceneFile, LoadSceneSaysEachProblemAsFilePlaceAndMessage) {
  register_target();
  const std::string prefab =
      write_temp("prefabs/odd.json", R"({"object": {"name": "Odd", "children": [{"prefab": 5}]}})");
  const std::string path = write_temp("load_errors.json", R"({"objects": [{"name": "A"},
      {"prefab": "prefabs/odd.json", "colour": 1}]})");
  const std::string root = fs::path(path).parent_path().string();
  auto loaded = engine::load_scene(path, root);
  ASSERT_FALSE(loaded);
  // The whole list is compared, so the order counts: the scene's own error, then the one inside
  // the prefab. The scene is named by the path passed in, whereas the prefab's path is joined from
  // the root and the entry, hence the normalised form here.
  EXPECT_EQ(loaded.errors(), (std::vector<engine::Error>{
                                 {path, "/objects/1/colour", "unknown key \"colour\" of a prefab entry"},
                                 {fs::path(prefab).lexically_normal().string(), "/object/children/0/prefab",
                                  "expected a file path"}}))
      << loaded.error().text();
  EXPECT_EQ(loaded.error().text(), path + ": /objects/1/colour: unknown key \"colour\" of a prefab entry");

  const std::string dangling =
      write_temp("load_dangling.json",
                 R"({"objects": [{"name": "A", "components": [{"type": "Target", "other": "Nope"}]}]})");
  auto data = engine::load_scene(dangling, root);
  // Loading succeeds although "Nope" names nothing, because references are looked up only when the
  // objects are built. The failure then shows in the World's scene_load_failures.
  ASSERT_TRUE(data) << data.error().text();
  engine::World world;
  world.load_scene_now(*data, "dangling", 0);
  ASSERT_EQ(world.scene_load_failures().errors.size(), 1u);
  const engine::Error& e = world.scene_load_failures().errors.front();
  EXPECT_EQ(e.file, dangling);
  EXPECT_EQ(e.place, "/objects/0/components/0/other");
  EXPECT_EQ(e.text(), world.scene_load_failures().error);
}

// A scene whose one object's comment is `levels` arrays deep (the scene and its list add three more levels).
std::string deep_scene(int levels) {
  return R"({"objects": [{"comment": )" + std::string(levels, '[') + std::string(levels, ']') + "}]}";
}

// Each broken fixture must be reported with its file and the JSON pointer of the bad value.
TEST(SceneFile, ValidationNamesTheFileAndThePlace) {
  register_target();
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // Kept in a variable that lives as long as the table, since the table holds only the pointer
  // from c_str().
  const std::string deep = deep_scene(20000);
  // Each expected text may stand anywhere in an error line. For deep.json the byte can be worked
  // out: the text before the nested arrays is 25 bytes long and opens three levels, so the first
  // nested bracket is byte 26 at level 4. The bracket that reaches level 257 comes 253 bytes
  // later, at 279.
  const Case cases[] = {
      {"syntax.json", R"({"objects": [ {"name": "A",, ]})", "not valid JSON at byte"},
      {"no_objects.json", R"({"name": "X"})", "/objects: expected an array"},
      {"unknown_component.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "/objects/0/components/0/type: unknown component \"Nope\""},
      {"unknown_field.json", R"({"objects": [{"components": [{"type": "Recorder", "lable": "x"}]}]})",
       "/objects/0/components/0/lable: unknown field \"lable\" of Recorder"},
      {"wrong_type.json", R"({"objects": [{"components": [{"type": "Recorder", "pings": "three"}]}]})",
       "/objects/0/components/0/pings: expected an integer, got string"},
      {"dangling.json", R"({"objects": [{"components": [{"type": "Target", "list": ["A", "Missing/Child"]}]}]})",
       "/objects/0/components/0/list/1: reference to \"Missing/Child\": no such object"},
      {"wrong_component.json", R"({"objects": [{"name": "A"}, {"components": [{"type": "Target", "recorder": "A"}]}]})",
       "/objects/1/components/0/recorder: reference to \"A\": object has no Recorder component"},
      {"bad_enum.json", R"({"objects": [{"components": [{"type": "Target", "mode": "Medium"}]}]})",
       "/objects/0/components/0/mode: unknown value \"Medium\" (one of: Slow, Fast)"},
      {"bad_vector.json", R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position: expected an array of 3"},
      {"child_key.json", R"({"objects": [{"children": [{"nmae": "x"}]}]})",
       "/objects/0/children/0/nmae: unknown key \"nmae\""},
      {"missing_prefab.json", R"({"objects": [{"prefab": "prefabs/none.json"}]})", "none.json: cannot open"},
      {"missing_prefab_entry.json", R"({"objects": [{"name": "A"}, {"prefab": "prefabs/none.json"}]})",
       "missing_prefab_entry.json: /objects/1)"},
      // Too large for a double: the parser throws something other than a syntax error for it.
      {"huge_number.json", R"({"objects": [{"position": [1e400, 0, 0]}]})", "huge_number.json: not valid JSON: "},
      // Copying a value recurses once per level, so a file nested thousands deep used to overflow the stack.
      {"deep.json", deep.c_str(), "deep.json: nested deeper than 256 levels at byte 279"},
      // A name spelled with a line break stays inside the one error line.
      {"newline_key.json", R"({"objects": [{"na\nme": "x"}]})", "/objects/0/na\\x0ame: unknown key \"na\\x0ame\""},
  };
  for (const Case& c : cases) {
    std::string path = write_temp(c.name, c.text);
    auto errors =
        engine::error_lines(engine::validate_scene_file(path, fs::path(path).parent_path().string()));
    ASSERT_FALSE(errors.empty()) << c.name;
    bool found = false;
    // One broken file can give several errors, so the expected text is looked for in all of them
    // and not just in the first.
    for (auto& e : errors) found |= e.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": got " << errors.front();
    if (std::string(c.name) != "missing_prefab.json") {
      EXPECT_NE(errors.front().find(c.name), std::string::npos);
    }
    // A line break inside an error would split it in two for whoever reads errors line by line, so
    // none may contain one, whatever the file's keys hold.
    for (auto& e : errors) EXPECT_EQ(e.find('\n'), std::string::npos) << c.name << ": " << e;
  }
}

// Only brackets that open arrays and objects count towards the nesting limit, and the limit itself is allowed.
TEST(SceneFile, NestingUpToTheLimitLoads) {
  register_target();
  const std::string brackets_in_text = R"({"objects": [{"comment": ")" + std::string(300, '[') + R"("}]})";
  // 253 arrays and the three levels around them make exactly 256, the deepest nesting allowed. The
  // other text has 300 opening brackets inside a string, which would be over the limit if they
  // were counted.
  for (const std::string& text : {deep_scene(256 - 3), brackets_in_text}) {
    std::string path = write_temp("nesting.json", text);
    auto errors =
        engine::error_lines(engine::validate_scene_file(path, fs::path(path).parent_path().string()));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

// A prefab file is checked on its own, as the one object a scene entry would bring in, with errors placed at
// the prefab's "/object" pointers.
TEST(SceneFile, APrefabFileIsValidatedAsThePrefabItIs) {
  register_target();
  write_temp("prefabs/wheel.json", R"({"object": {"name": "Wheel", "components": [{"type": "Recorder"}]}})");
  const std::string good = write_temp("prefabs/good_cart.json", R"({"comment": "a cart", "object": {"name": "Cart",
      "components": [{"type": "Target", "other": "Cart/Axle", "recorder": "Cart/Front"}],
      "children": [{"name": "Axle"}, {"prefab": "prefabs/wheel.json", "name": "Front"}]}})");
  // The file lies in "prefabs", and prefab paths inside it start with that folder name, so the
  // root is two steps up from the file.
  const std::string root = fs::path(good).parent_path().parent_path().string();
  // With no scene around it, the prefab's object stands as a root: its references begin with its
  // own name, as in "Cart/Axle". "Cart/Front" also shows that a nested prefab is found under the
  // name its entry gives it, and that the Recorder it brings satisfies the typed reference.
  EXPECT_EQ(engine::error_lines(engine::validate_scene_file(good, root)), std::vector<std::string>{});

  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // The pointers begin with "/object" because they describe the prefab file and not a scene. The
  // last file includes itself, which has to end in an error and not in expansion without end.
  const Case cases[] = {
      {"prefabs/not_object.json", R"({"object": [1]})", "/object: expected the prefab's object"},
      {"prefabs/extra_key.json", R"({"object": {}, "objects": []})", ""},
      {"prefabs/stray_key.json", R"({"object": {}, "name": "X"})", "/name: unknown key \"name\" of a prefab"},
      {"prefabs/bad_field.json", R"({"object": {"components": [{"type": "Recorder", "pings": "three"}]}})",
       "/object/components/0/pings: expected an integer, got string"},
      {"prefabs/bad_child.json", R"({"object": {"children": [{"components": [{"type": "Nope"}]}]}})",
       "/object/children/0/components/0/type: unknown component \"Nope\""},
      {"prefabs/dangling.json",
       R"({"object": {"name": "P", "components": [{"type": "Target", "other": "P/Gone"}]}})",
       "/object/components/0/other: reference to \"P/Gone\": no such object"},
      {"prefabs/self.json", R"({"object": {"children": [{"prefab": "prefabs/self.json"}]}})",
       "includes itself"},
  };
  for (const Case& c : cases) {
    const std::string path = write_temp(c.name, c.text);
    const auto errors = engine::error_lines(engine::validate_scene_file(path, root));
    ASSERT_FALSE(errors.empty()) << c.name;
    if (!*c.expected) continue;  // a file with both keys is read as a scene; that it fails is enough
    bool found = false;
    // Both texts must be in the same line: the right message placed in another file does not
    // count.
    for (const auto& e : errors)
      found |= e.find(c.expected) != std::string::npos && e.find(c.name) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": got " << errors.front();
  }
}

// A prefab that refers to objects of the scene it is placed in is judged in that scene, found through any
// depth of prefabs, and judged again when the files on the way change.
TEST(SceneFile, APrefabIsJudgedInTheSceneThatIncludesIt) {
  register_target();
  const std::string sign =
      write_temp("prefabs/hall_sign.json",
                 R"({"object": {"name": "Sign", "components": [{"type": "Target", "other": "Hall/Door"}]}})");
  const std::string root = fs::path(sign).parent_path().parent_path().string();
  // The name hall_sig0.json leads nowhere, so at first the chain from the hall scene to the sign
  // is cut. It is as long as hall_sign.json, which lets the later rewrite change the file without
  // changing its size.
  const std::string shelf =
      write_temp("prefabs/hall_shelf.json",
                 R"({"object": {"name": "Shelf", "children": [{"prefab": "prefabs/hall_sig0.json"}]}})");
  fs::create_directories(fs::path(root) / "scenes");
  write_temp("scenes/hall.json", R"({"objects": [{"name": "Hall", "children": [{"name": "Door"}]},
      {"prefab": "prefabs/hall_shelf.json"}]})");
  // No scene reaches the sign yet, so it is judged by itself, and "Hall/Door" exists only in the
  // hall scene.
  const auto alone = engine::error_lines(engine::validate_scene_file(sign, root));
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_NE(alone[0].find(sign + ": /object/components/0/other: reference to \"Hall/Door\": no such object"),
            std::string::npos)
      << alone[0];

  // The same size on purpose: what was read before must not be taken for what the file says now.
  std::ofstream(shelf)
      << R"({"object": {"name": "Shelf", "children": [{"prefab": "prefabs/hall_sign.json"}]}})";
  // The chain now runs from hall.json through hall_shelf.json to the sign. In that scene Hall/Door
  // exists, so the same unchanged prefab has no errors.
  EXPECT_EQ(engine::error_lines(engine::validate_scene_file(sign, root)), std::vector<std::string>{});

  // Checked together, two prefabs of the one scene each get their own errors from its single build.
  const std::string lamp = write_temp(
      "prefabs/hall_lamp.json",
      R"({"object": {"name": "Lamp", "components": [{"type": "Target", "other": "Hall/Window"}]}})");
  std::ofstream(shelf) << R"({"object": {"name": "Shelf", "children": [{"prefab": "prefabs/hall_sign.json"},
      {"prefab": "prefabs/hall_lamp.json"}]}})";
  // The results come in the order of the paths passed in, one list per file. The hall has a Door
  // but no Window, so the sign's list is empty and the lamp's holds one error, placed in the
  // lamp's file and not in the scene's.
  const auto both = engine::validate_scene_files({sign, lamp}, root);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(engine::error_lines(both[0]), std::vector<std::string>{});
  ASSERT_EQ(both[1].size(), 1u);
  EXPECT_EQ(both[1][0].file, lamp);
  EXPECT_NE(both[1][0].message.find("reference to \"Hall/Window\": no such object"), std::string::npos)
      << both[1][0].text();
  // The scratch folder serves every test of this process, and prefab checks look for scenes that
  // include the prefab, so the hall scene must not stay behind for later tests.
  fs::remove_all(fs::path(root) / "scenes");
}

TEST(SceneFile, ABrokenSceneCreatesNothing) {
  register_target();
  std::string path = write_temp("half.json", R"({"objects": [{"name": "Fine", "components": [{"type": "Recorder"}]},
      {"name": "Bad", "components": [{"type": "Recorder", "pings": 1.5}]}]})");
  auto data = engine::load_scene(path, ".");
  // The value 1.5 for an integer field does not stop the loading; field types are checked when the
  // components are built.
  ASSERT_TRUE(data) << data.error().text();
  engine::World world;
  test::journal().clear();
  // The first object has no fault and comes before the bad one, yet it must not remain either: the
  // scene is built whole or not at all. The hooks wait for that outcome too, or the journal would
  // show a create.
  world.load_scene_now(*data, "half", 0);
  EXPECT_TRUE(world.roots().empty());
  EXPECT_TRUE(world.components().empty());
  EXPECT_TRUE(test::journal().lines.empty()) << "no hook ran";
  EXPECT_FALSE(world.log_lines().empty());
}

TEST(SceneFile, TheBuildFilterLeavesOutObjectsWithEverythingBelowThemAndValidationStillSeesThem) {
  register_target();
  const std::string scene = R"({
    "name": "Filtered",
    "objects": [
      {"name": "A", "children": [{"name": "Drop", "components": [{"type": "Target", "other": "A/Keep"}],
                                  "children": [{"name": "Below"}]},
                                 {"name": "Keep", "children": [{"name": "Drop"}]}]},
      {"name": "Drop"}
    ]})";
  const std::string path = write_temp("filtered.json", scene);
  const std::string root = fs::path(path).parent_path().string();
  auto data = engine::load_scene(path, root);
  ASSERT_TRUE(data) << data.error().text();
  engine::World world;
  std::vector<std::string> asked;
  // The filter is asked with the parent already there and only the child's name, before the child
  // is built. Since it sees the parent, it can refuse "Drop" under A and still let the one under
  // Keep through.
  world.set_build_filter([&](const engine::SceneObject& parent, std::string_view name) {
    asked.push_back(parent.name() + "/" + std::string(name));
    return !(parent.name() == "A" && name == "Drop");
  });
  world.load_scene_now(*data, data->name, 0);
  EXPECT_EQ(world.find("A/Drop"), nullptr);
  EXPECT_NE(world.find("A/Keep/Drop"), nullptr) << "the same name under another parent is built";
  EXPECT_NE(world.find("Drop"), nullptr) << "roots are not asked about";
  // The only component in the file sits on the refused A/Drop, so a single live component would
  // mean that some of it was built.
  EXPECT_TRUE(world.components().empty()) << "nothing of a left-out object is built";
  // The walk goes down into a child before moving on to the next. "Below" is missing from the list
  // because its refused parent was never entered, and the root "Drop" because roots are built
  // without asking.
  EXPECT_EQ(asked, (std::vector<std::string>{"A/Drop", "A/Keep", "Keep/Drop"}));

  // A reference into what was left out is a dangling one, named in the file that makes it.
  const std::string pointing = write_temp("pointing.json", R"({"objects": [
      {"name": "A", "children": [{"name": "Drop"}]},
      {"name": "B", "components": [{"type": "Target", "other": "A/Drop"}]}]})");
  auto pointing_data = engine::load_scene(pointing, root);
  ASSERT_TRUE(pointing_data) << pointing_data.error().text();
  // The filter is still set on this World, so A/Drop is left out again and B's reference to it has
  // no target, although the file does contain that object.
  auto roots = engine::build_scene_objects(world, *pointing_data);
  ASSERT_FALSE(roots);
  ASSERT_EQ(roots.errors().size(), 1u);
  EXPECT_NE(roots.error().text().find("pointing.json"), std::string::npos) << roots.error().text();

  // Checking a file builds all of it: a fault in a part a run may leave out is still found.
  const std::string broken = write_temp("broken_part.json", R"({"objects": [
      {"name": "A", "children": [{"name": "Drop", "components": [{"type": "Target", "mode": "Sideways"}]}]}]})");
  // Validation takes no World and so knows nothing of the filter; it reaches the bad enum value
  // under A/Drop.
  EXPECT_FALSE(engine::validate_scene_file(broken, root).empty());
}

}  // namespace

// A component with "enabled" set to false still gets its create hook when the scene is loaded, but
// no enable and no frame hooks until set_enabled(true). The second Recorder on the same object
// shows that the setting holds for one component and not for the whole object.
TEST(SceneFile, AComponentDeclaredDisabledIsCreatedButNotEnabledUntilAsked) {
  register_target();
  std::string path = write_temp("disabled.json", R"({
    "name": "Disabled",
    "objects": [{"name": "A", "components": [{"type": "Recorder", "label": "off", "enabled": false},
                                              {"type": "Recorder", "label": "on"}]}]})");
  auto data = engine::load_scene(path, fs::path(path).parent_path().string());
  ASSERT_TRUE(data) << data.error().text();
  // The journal outlives each World, so lines from earlier tests have to go before anything is
  // counted.
  test::journal().clear();
  engine::World world;
  world.load_scene_now(*data, data->name, 0);
  world.tick(0.02);
  EXPECT_EQ(test::journal().count("off.create"), 1);
  EXPECT_EQ(test::journal().count("off.enable"), 0);
  EXPECT_EQ(test::journal().count("off.frame"), 0);
  EXPECT_EQ(test::journal().count("on.frame"), 1);
  // The object has two Recorders and this returns the first, the one declared as "off"; swapping
  // them in the JSON would make this line enable the wrong one.
  world.find("A")->find_component<test::Recorder>()->set_enabled(true);
  world.tick(0.02);
  EXPECT_EQ(test::journal().count("off.enable"), 1);
  // The journal was not cleared between the ticks, so this is the total since loading: none from
  // the first tick and one from the second.
  EXPECT_EQ(test::journal().count("off.frame"), 1);
}
