#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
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

// Where the data being read was written: the scene file itself, or a prefab file that a chain of
// instances led to. A refusal names the file and, for a prefab, every instance entry on the way there.
struct DataSource {
  const std::string* file;  // held where it lives: the context's file, or the prefab's name as read
  const DataSource* instancedFrom = nullptr;  // the source holding the instance entry; none for the scene
  std::string instanceAt;                     // that entry's place in instancedFrom's file
  const void* prefab = nullptr;               // what a cycle check compares: the prefab read, or none
};

// What field decoding needs while a scene file is read: where it is, and a way to resolve object
// references once every object of the scene exists.
class LoadContext {
 public:
  using Resolver = std::function<SceneObject*(std::string_view path)>;

  // `live` is false when the file is only checked: nothing outside the objects it builds may change.
  LoadContext(std::string file, Resolver resolver, bool live = true);
  LoadContext(const LoadContext&) = delete;
  LoadContext& operator=(const LoadContext&) = delete;

  // Names the file of the source being read, the place and the reason, and the chain of instances that
  // led to that source.
  [[noreturn]] void fail(const std::string& where, const std::string& reason) const;
  // References are resolved after the whole object tree is built, so they may point forward. A fixup
  // fails in the source that was being read when it was registered.
  void later(std::function<void()> fixup) { fixups_.push_back({source_, std::move(fixup)}); }
  void runFixups();

  const DataSource& source() const { return *source_; }
  // A source that lives as long as this context, instanced from the current one at `instanceAt`;
  // `file` outlives the context's use (a prefab's name, kept by whoever read the prefab).
  const DataSource& addSource(const std::string& file, std::string instanceAt, const void* prefab);
  // Reads from another source for as long as it lives.
  class SourceScope {
   public:
    SourceScope(LoadContext& ctx, const DataSource& source) : ctx_(ctx), saved_(ctx.source_) {
      ctx.source_ = &source;
    }
    ~SourceScope() { ctx_.source_ = saved_; }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

   private:
    LoadContext& ctx_;
    const DataSource* saved_;
  };
  // The object whose data is being read, while it is: a refusal of a number names it, since its place
  // in the file (deep in a level, or in a prefab) does not say which object it is.
  class ObjectScope {
   public:
    ObjectScope(LoadContext& ctx, const SceneObject& object) : ctx_(ctx), saved_(ctx.object_) {
      ctx.object_ = &object;
    }
    ~ObjectScope() { ctx_.object_ = saved_; }
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;

   private:
    LoadContext& ctx_;
    const SceneObject* saved_;
  };
  // The scene path of that object; empty outside one.
  std::string objectPath() const;
  SceneObject* resolve(std::string_view path) const { return resolver_(path); }
  const std::string& file() const { return file_; }
  bool live() const { return live_; }
  // A value that lives as long as this context: what a check decodes class-wide fields into, so that
  // their reference fixups still have somewhere to write.
  // The shared materials the scene file declares; a scene's material references must name one of
  // them. Values checked outside a scene file (settings, scripts) are not held to this.
  void declareMaterial(const std::string& name) { materials_.insert(name); }
  bool checksMaterials() const { return checksMaterials_; }
  void setChecksMaterials() { checksMaterials_ = true; }
  bool materialDeclared(const std::string& name) const { return materials_.contains(name); }
  template <class T>
  T& scratch() {
    auto value = std::make_shared<T>();
    scratch_.push_back(value);
    return *value;
  }

 private:
  struct Fixup {
    const DataSource* source;
    std::function<void()> run;
  };

  std::string file_;
  Resolver resolver_;
  bool live_;
  // A deque keeps every source where it is while more are added.
  std::deque<DataSource> sources_;
  const DataSource* source_;
  const SceneObject* object_ = nullptr;
  std::vector<Fixup> fixups_;
  std::vector<std::shared_ptr<void>> scratch_;
  std::set<std::string, std::less<>> materials_;
  bool checksMaterials_ = false;
};

}  // namespace engine
