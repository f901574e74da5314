#pragma once

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace host {

// A settings file of an SDK module under config/: absent means the module's built-in defaults,
// present it must be a JSON object (read through engine::JsonFile, so every refusal names the file,
// the place and the reason). `relative` names the file in messages, e.g. "config/consent.json".
std::optional<nlohmann::json> readSettingsFile(const std::filesystem::path& assets, const char* relative);

// Keys of a small settings object, each read once; an unknown key is refused so a typo cannot pass.
// Throws engine::SceneDataError(file, "/KEY", reason).
void refuseUnknownKeys(const nlohmann::json& data, const char* file,
                       std::initializer_list<std::string_view> known);

}  // namespace host
