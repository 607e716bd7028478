#pragma once
// Names that scene files once used for the engine's component types, fields and values, each with the name
// that replaced it. Loading never accepts an old name; it only tells the author what to write instead (and
// that tools/rename_vocabulary.py converts whole files). The table is <assets>/config/renamed_names.json,
// read once per asset root; a missing or unreadable table gives no hints and breaks nothing.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class RenamedNames {
 public:
  static const RenamedNames& for_assets(const std::string& asset_root);
  explicit RenamedNames(nlohmann::json table) : table_(std::move(table)) {}

  // The current name of a former component type.
  std::optional<std::string> type(std::string_view old_type) const;
  // The current name of a former field of a component of `type` (its current name).
  std::optional<std::string> field(std::string_view type, std::string_view old_field) const;
  // The current spelling of a former value of `field` (current names of both).
  std::optional<std::string> value(std::string_view type, std::string_view field,
                                   std::string_view old_value) const;

 private:
  std::optional<std::string> lookup(std::initializer_list<std::string_view> path) const;
  nlohmann::json table_;
};

// "\"old\" is now \"new\"": the error text for a former name.
std::string renamed_message(std::string_view what, std::string_view old_name, std::string_view new_name);

}  // namespace engine
