#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/OperationArg.h"

namespace engine {

struct OperationInfo {
  std::string name;
  OpArg arg = OpArg::None;
  // Given the argument `arg` says: a button binding or script call is checked against it first.
  std::function<void(Component&, const OperationArg&)> call;
  // For operations without argument: whether `member` (a member function pointer) is the one bound.
  std::function<bool(const std::any& member)> boundTo;
};

struct FieldInfo {
  std::string name;
  const char* type = "";
  bool isStatic = false;
  std::function<void(Component*, const json&, LoadContext&, const std::string&)> decode;
  std::function<json(const Component*)> encode;
  // For reference fields (and arrays of them): the object at `index` (ignored for a single reference).
  std::function<SceneObject*(const Component*, std::size_t index)> objectAt;
  // For fields holding references: empties those that lead to objects gone, as a reference to a
  // destroyed object must read as none rather than point at freed memory.
  std::function<void(Component*, const GonePredicate&)> clearIf;
};

// Everything the engine knows of one component class: how to make it, its fields and its operations.
struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::map<std::string, OperationInfo, std::less<>> operations;
  std::function<void()> resetStatics;
  // The registered name of each DelayedCall the program makes of this class.
  std::unordered_map<const DelayedOperation*, std::string> delayedNames;
  // Base classes whose implementation this class shares (Binder::shares): their DelayedCalls are this
  // class's too.
  std::vector<std::type_index> sharedBases;

  const FieldInfo* field(std::string_view fieldName) const;
  const OperationInfo* operation(std::string_view opName) const;
  // Empty for a DelayedCall of another class's member (one of a base class, say).
  std::string_view delayedName(const DelayedOperation* delayed) const;
};

namespace detail {
template <class F>
std::function<SceneObject*(const Component*, std::size_t)> objectAccessor(
    std::function<const F&(const Component*)> get) {
  if constexpr (ObjectReference<F>) {
    return [get](const Component* c, std::size_t) { return FieldCodec<F>::object(get(c)); };
  } else if constexpr (requires { typename F::value_type; } && !std::is_same_v<F, std::string>) {
    using E = typename F::value_type;
    if constexpr (ObjectReference<E>) {
      return [get](const Component* c, std::size_t index) -> SceneObject* {
        const F& values = get(c);
        return index < values.size() ? FieldCodec<E>::object(values[index]) : nullptr;
      };
    } else {
      return nullptr;
    }
  } else {
    return nullptr;
  }
}
}  // namespace detail

// The one registration of a component class: `T::bind(Binder<T>&)` names its fields and operations.
template <class T>
class Binder {
 public:
  explicit Binder(ClassInfo& info) : info_(info) {}

  template <class F>
  Binder& field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.type = FieldCodec<F>::kType;
    f.decode = [member](Component* c, const json& j, LoadContext& ctx, const std::string& where) {
      FieldCodec<F>::decode(j, static_cast<T*>(c)->*member, ctx, where);
    };
    f.encode = [member](const Component* c) {
      return FieldCodec<F>::encode(static_cast<const T*>(c)->*member);
    };
    f.objectAt = detail::objectAccessor<F>(
        [member](const Component* c) -> const F& { return static_cast<const T*>(c)->*member; });
    if constexpr (HoldsReferences<F>) {
      f.clearIf = [member](Component* c, const GonePredicate& gone) {
        FieldCodec<F>::clearIf(static_cast<T*>(c)->*member, gone);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field declared in a base class whose implementation this class shares.
  template <class F, class B>
  requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) Binder& field(const char* name, F B::*member) {
    return field(name, static_cast<F T::*>(member));
  }

  // A class-wide field: scene data may set it, scripts may read it.
  template <class F>
  Binder& staticField(const char* name, F* variable) {
    FieldInfo f;
    f.name = name;
    f.type = FieldCodec<F>::kType;
    f.isStatic = true;
    f.decode = [variable](Component*, const json& j, LoadContext& ctx, const std::string& where) {
      // A scene that is only checked must not set what belongs to the whole class.
      FieldCodec<F>::decode(j, ctx.live() ? *variable : ctx.scratch<F>(), ctx, where);
    };
    f.encode = [variable](const Component*) { return FieldCodec<F>::encode(*variable); };
    f.objectAt = detail::objectAccessor<F>([variable](const Component*) -> const F& { return *variable; });
    if constexpr (HoldsReferences<F>) {
      f.clearIf = [variable](Component*, const GonePredicate& gone) {
        FieldCodec<F>::clearIf(*variable, gone);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value that scripts may read but scene data may not set: state kept in a form of the class's own.
  Binder& property(const char* name, std::function<json(const T&)> get) {
    FieldInfo f;
    f.name = name;
    f.type = "a read-only value";
    f.decode = [fieldName = std::string(name)](Component*, const json&, LoadContext& ctx,
                                               const std::string& where) {
      ctx.fail(where, "\"" + fieldName + "\" is state, not a setting: it cannot be set");
    };
    f.encode = [get](const Component* c) { return get(*static_cast<const T*>(c)); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  Binder& op(const char* name, void (T::*fn)()) {
    info_.operations[name] = {name, OpArg::None,
                              [fn](Component& c, const OperationArg&) { (static_cast<T&>(c).*fn)(); },
                              boundTo(fn)};
    return *this;
  }
  // An operation with an answer, bound for buttons and DelayedCalls, which ignore the answer.
  Binder& op(const char* name, bool (T::*fn)()) {
    info_.operations[name] = {name, OpArg::None,
                              [fn](Component& c, const OperationArg&) { (void)(static_cast<T&>(c).*fn)(); },
                              boundTo(fn)};
    return *this;
  }
  // An operation of a base class whose implementation this class shares with others (see shares):
  // kept as the base's member, so a DelayedCall written in the base finds it.
  template <class B>
  requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) Binder& op(const char* name, void (B::*fn)()) {
    info_.operations[name] = {name, OpArg::None,
                              [fn](Component& c, const OperationArg&) { (static_cast<T&>(c).*fn)(); },
                              boundTo(fn)};
    return *this;
  }
  // One implementation behind several registered classes (twins that differ in their data): the
  // DelayedCalls that `B` makes run, on each of these classes, the operation it binds to the member.
  template <class B>
  requires std::is_base_of_v<B, T> Binder& shares() {
    info_.sharedBases.emplace_back(typeid(B));
    return *this;
  }
  Binder& op(const char* name, void (T::*fn)(int)) {
    info_.operations[name] = {
        name,
        OpArg::Int,
        [fn](Component& c, const OperationArg& a) { (static_cast<T&>(c).*fn)(a.integer); },
        {}};
    return *this;
  }
  Binder& op(const char* name, void (T::*fn)(std::string)) {
    info_.operations[name] = {name,
                              OpArg::Text,
                              [fn](Component& c, const OperationArg& a) { (static_cast<T&>(c).*fn)(a.text); },
                              {}};
    return *this;
  }
  Binder& op(const char* name, void (T::*fn)(const std::string&)) {
    info_.operations[name] = {name,
                              OpArg::Text,
                              [fn](Component& c, const OperationArg& a) { (static_cast<T&>(c).*fn)(a.text); },
                              {}};
    return *this;
  }

  // Class-wide state goes back to its start value whenever a new engine starts.
  Binder& resetStatics(std::function<void()> reset) {
    info_.resetStatics = std::move(reset);
    return *this;
  }

 private:
  template <class M>
  static std::function<bool(const std::any&)> boundTo(M fn) {
    return [fn](const std::any& member) {
      const M* written = std::any_cast<M>(&member);
      return written && *written == fn;
    };
  }

  ClassInfo& info_;
};

class ClassRegistry {
 public:
  template <class T>
  void add(std::string name) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->create = [] { return std::make_unique<T>(); };
    Binder<T> binder(*info);
    T::bind(binder);
    nameDelayedCalls(*info, std::type_index(typeid(T)));
    insert(std::move(info));
  }

  const ClassInfo* find(std::string_view name) const;
  // A new component of the class, tied to its class information, not yet on any object.
  std::unique_ptr<Component> create(const ClassInfo& info) const;
  void resetStatics() const;
  // Empties the references to objects gone in the class-wide fields of every class.
  void clearStaticReferences(const GonePredicate& gone) const;
  std::vector<std::string> names() const;

 private:
  // Gives every DelayedCall of the class the name its operation is registered under; a DelayedCall of
  // an operation that bind does not register refuses the class (std::logic_error), before any scene
  // is loaded, rather than failing when the call would be made.
  static void nameDelayedCalls(ClassInfo& info, std::type_index cls);
  void insert(std::unique_ptr<ClassInfo> info);
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

}  // namespace engine
