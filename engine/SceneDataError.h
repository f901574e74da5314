#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

// Bad scene data or settings: names the file, the place in it and what is wrong.
class SceneDataError : public std::runtime_error {
 public:
  SceneDataError(std::string file, std::string where, std::string reason);
  const std::string& file() const { return file_; }
  const std::string& where() const { return where_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, where_, reason_;
};

// The JSON pointer of member `key` of the value at pointer `where`: '~' and '/' in the key are
// escaped as "~0" and "~1", so the pointer leads back to the one member.
std::string memberPointer(const std::string& where, std::string_view key);

// What field decoding needs while a scene file is read: where it is, and a way to resolve object
// references once every object of the scene exists.
class LoadContext {
 public:
  using Resolver = std::function<SceneObject*(std::string_view path)>;

  LoadContext(std::string file, Resolver resolver);

  [[noreturn]] void fail(const std::string& where, const std::string& reason) const;
  // References are resolved after the whole object tree is built, so they may point forward.
  void later(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
  void runFixups();
  SceneObject* resolve(std::string_view path) const { return resolver_(path); }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  Resolver resolver_;
  std::vector<std::function<void()>> fixups_;
};

}  // namespace engine
