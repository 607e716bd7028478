/*
 * Looks up the current names of former types, fields and values in a JSON table of nested objects,
 * one table per asset root. The public queries differ only in the path of keys they pass to
 * lookup(), and no result means there is no hint to give.
 */
#include "engine/scene/renamed_names.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "engine/scene/json_file.h"

namespace engine {

const RenamedNames& RenamedNames::for_assets(const std::string& asset_root) {
  // Read-only once built, and kept for the process: validate and every scene load of one asset tree ask
  // for the same small table.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<RenamedNames>> tables;
  std::lock_guard lock(mutex);
  // The first request for a root creates an empty slot and fills it under the lock, so a second
  // thread waits instead of reading the file again. Slots are not replaced or erased, so the
  // returned reference outlives the lock.
  auto& slot = tables[asset_root];
  if (!slot) {
    auto doc = read_json_file((std::filesystem::path(asset_root) / "config" / "renamed_names.json").string());
    // A failed read is stored as an empty table too, so the file is not tried again in this
    // process.
    slot =
        std::make_unique<RenamedNames>(doc && doc->is_object() ? std::move(*doc) : nlohmann::json::object());
  }
  return *slot;
}

std::optional<std::string> RenamedNames::lookup(std::initializer_list<std::string_view> path) const {
  const nlohmann::json* node = &table_;
  for (std::string_view key : path) {
    if (!node->is_object()) return std::nullopt;
    auto it = node->find(key);
    if (it == node->end()) return std::nullopt;
    node = &*it;
  }
  // A path that stops early ends on an object, not a name, and gives nothing.
  if (!node->is_string()) return std::nullopt;
  return node->get<std::string>();
}

std::optional<std::string> RenamedNames::type(std::string_view old_type) const {
  return lookup({"types", old_type});
}

std::optional<std::string> RenamedNames::field(std::string_view type, std::string_view old_field) const {
  return lookup({"fields", type, old_field});
}

std::optional<std::string> RenamedNames::value(std::string_view type, std::string_view field,
                                               std::string_view old_value) const {
  return lookup({"values", type, field, old_value});
}

std::string renamed_message(std::string_view what, std::string_view old_name, std::string_view new_name) {
  return std::string(what) + " \"" + std::string(old_name) + "\" is now \"" + std::string(new_name) +
         "\" (tools/rename_vocabulary.py converts the file)";
}

}  // namespace engine
