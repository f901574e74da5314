/*
 * Converts typed C++ fields to and from JSON through one FieldCodec specialisation per type,
 * chosen at compile time. A decode tests the JSON kind before reading it, extends `where` for
 * nested values so that a failure names the exact spot, and relies on ctx.fail not returning.
 * References cannot be settled while decoding: they queue work with ctx.later that writes through
 * the field's address, so decoded fields must stay where they are until it has run. encode turns
 * references back into paths, and clearIf nulls those whose object is gone. Vectors and records
 * apply the same operations to their parts.
 */
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "base/BoundedJson.h"
#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/NumberRange.h"
#include "engine/OutsideAddress.h"
#include "engine/Physics.h"
#include "engine/SceneDataError.h"
#include "engine/SceneObject.h"
#include "engine/SoundSource.h"
#include "engine/UiElement.h"

namespace engine {

using json = nlohmann::json;

// A sprite or texture, named as in the asset list.
struct AssetName {
  std::string name;
  friend bool operator==(const AssetName&, const AssetName&) = default;
};

template <class R>
class RecordBinder;

// A plain data record (not a component) with its own field table, used inside component fields.
template <class R>
concept BoundRecord = requires(RecordBinder<R>& binder) {
  R::bind(binder);
};

// How one field type is read from scene data and shown to scripts. Object references are stored as
// paths in the data and resolved once the whole scene exists.
template <class F>
struct FieldCodec;

// Objects that went away (their scene was left, or they were destroyed).
using GonePredicate = std::function<bool(const SceneObject*)>;

template <>
struct FieldCodec<bool> {
  static constexpr const char* kType = "a boolean";
  static void decode(const json& j, bool& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_boolean()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    out = j.get<bool>();
  }
  static json encode(const bool& v) { return v; }
};

template <class I>
requires(std::integral<I> && !std::same_as<I, bool>) struct FieldCodec<I> {
  static constexpr const char* kType = "an integer";
  static void decode(const json& j, I& out, LoadContext& ctx, const std::string& where) {
    // The library's get would also turn 1.0 or true into an integer, so the kind is tested first
    // and both are refused.
    if (!j.is_number_integer())
      ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    // The library stores a parsed non-negative integer as unsigned and a negative one as signed,
    // so each is compared in its own 64-bit type before narrowing. For an 8-bit signed field, 300
    // is above 127 and fails; for an unsigned field, -1 is below 0 and fails.
    if (j.is_number_unsigned()
            ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<I>::max())
            : (j.get<std::int64_t>() < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
               j.get<std::int64_t>() > static_cast<std::int64_t>(std::numeric_limits<I>::max()))) {
      ctx.fail(where, "integer " + base::excerptOf(j) + " is out of range");
    }
    out = j.get<I>();
  }
  static json encode(const I& v) { return v; }
};

// Every number field of a component, whatever it means: a field that needs a narrower range checks
// it where it is used, but none may carry a magnitude that would turn what it feeds to NaN.
inline constexpr NumberRange kFieldNumberRange{
    "a number field", -1e5, 1e5, "",
    "a component's number is a distance, time, speed, angle or share of a level: 100 km, or 27 hours, "
    "is past any of them"};

template <std::floating_point F>
struct FieldCodec<F> {
  static constexpr const char* kType = "a number";
  static void decode(const json& j, F& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_number()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    // Whole numbers are accepted too. The range is tested on the double, before the cast, which
    // has no defined result for a value too large for F.
    const double value = j.get<double>();
    if (!kFieldNumberRange.holds(value)) ctx.fail(where, kFieldNumberRange.refusal(value, ctx.objectPath()));
    out = static_cast<F>(value);
  }
  static json encode(const F& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* kType = "a text";
  static void decode(const json& j, std::string& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_string()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    out = j.get<std::string>();
  }
  static json encode(const std::string& v) { return v; }
};

template <>
struct FieldCodec<AssetName> {
  static constexpr const char* kType = "an asset name";
  static void decode(const json& j, AssetName& out, LoadContext& ctx, const std::string& where) {
    // Both null and "" decode to the empty name, and encode turns that into null.
    if (j.is_null()) {
      out.name.clear();
      return;
    }
    if (!j.is_string()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    out.name = j.get<std::string>();
  }
  static json encode(const AssetName& v) { return v.name.empty() ? json(nullptr) : json(v.name); }
};

// Refused at load unless it may be opened (outsideAddressProblem); empty is no address.
template <>
struct FieldCodec<OutsideAddress> {
  static constexpr const char* kType = "an https: address";
  static void decode(const json& j, OutsideAddress& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_string()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    const std::string text = j.get<std::string>();
    if (!text.empty()) {
      // An empty answer from outsideAddressProblem means no objection; otherwise its text ends the
      // message. `out` is written only after this, so a refused address does not reach the field.
      if (const std::string problem = outsideAddressProblem(text); !problem.empty())
        ctx.fail(where, "\"" + base::excerptOfText(text) + "\" is refused: " + problem);
    }
    out.text = text;
  }
  static json encode(const OutsideAddress& v) { return v.text; }
};

// [x, y, z]: a position, a size or Euler angles.
template <>
struct FieldCodec<Vec3> {
  static constexpr const char* kType = "three numbers [x, y, z]";
  static void decode(const json& j, Vec3& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_array() || j.size() != 3)
      ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    float* parts[] = {&out.x, &out.y, &out.z};
    // Each part goes through the float codec and so gets the same range check. Its index is added
    // to `where`: a bad y under "size" is reported at "size/1".
    for (std::size_t i = 0; i < 3; ++i) {
      FieldCodec<float>::decode(j[i], *parts[i], ctx, where + "/" + std::to_string(i));
    }
  }
  static json encode(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<MaterialRef> {
  static constexpr const char* kType = "a material name";
  static void decode(const json& j, MaterialRef& out, LoadContext& ctx, const std::string& where) {
    if (j.is_null()) {
      out.name.clear();
      return;
    }
    if (!j.is_string()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    out.name = j.get<std::string>();
    if (!ctx.checksMaterials()) return;
    // The check waits in the queue, so `name` and `where` are copied into it, while `ctx` is
    // captured by reference and must still exist when it runs. An undeclared name fails then, not
    // here.
    ctx.later([&ctx, name = out.name, where] {
      if (!ctx.materialDeclared(name))
        ctx.fail(where, "no material \"" + name + "\" in the scene's materials");
    });
  }
  static json encode(const MaterialRef& v) { return v.name.empty() ? json(nullptr) : json(v.name); }
};

namespace detail {
// Reads a reference path (or null) and resolves it later to the object, then to the part `pick` gives.
template <class P, class Pick>
void decodeReference(const json& j, P*& out, LoadContext& ctx, const std::string& where, const char* what,
                     Pick pick) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string())
    ctx.fail(where, std::string("expected a path to ") + what + " or null, found " + base::excerptOf(j));
  std::string path = j.get<std::string>();
  // The path may name an object that is not built yet, hence the delay. Until this runs `out` is
  // left as it was, and its address must stay valid: the record, vector or component holding it
  // must not move. `what` is captured as a bare pointer, so callers pass literals or static text.
  ctx.later([&out, &ctx, path, where, what, pick] {
    SceneObject* object = ctx.resolve(path);
    if (!object) ctx.fail(where, "no object \"" + path + "\" in the scene");
    // The object may exist and still lack the part; `pick` then returns null, and the message
    // differs from that for a missing object.
    P* part = pick(*object);
    if (!part) ctx.fail(where, "object \"" + path + "\" has no " + what);
    out = part;
  });
}
inline json encodeObjectPath(const SceneObject* object) {
  return object ? json(object->path()) : json(nullptr);
}
}  // namespace detail

template <>
struct FieldCodec<SceneObject*> {
  static constexpr const char* kType = "a scene object";
  static void decode(const json& j, SceneObject*& out, LoadContext& ctx, const std::string& where) {
    detail::decodeReference(j, out, ctx, where, kType, [](SceneObject& o) { return &o; });
  }
  static json encode(SceneObject* const& v) { return detail::encodeObjectPath(v); }
  static SceneObject* object(SceneObject* const& v) { return v; }
  static void clearIf(SceneObject*& v, const GonePredicate& gone) {
    if (v && gone(v)) v = nullptr;
  }
};

// A UI element of a given kind on the referenced object: the scene data names the object.
template <UiKind K>
struct UiRef {
  SceneObject* object = nullptr;
  // Neither operator checks anything, so test the reference with bool first. That test tells only
  // that an object is set; that it has a `ui` of kind K was established when decode's queued work
  // resolved it.
  UiElement* operator->() const { return &*object->ui; }
  UiElement& operator*() const { return *object->ui; }
  explicit operator bool() const { return object != nullptr; }
};
using TextRef = UiRef<UiKind::Text>;
using ImageRef = UiRef<UiKind::Image>;
using ButtonRef = UiRef<UiKind::Button>;
using MinimapRef = UiRef<UiKind::Minimap>;

template <UiKind K>
struct FieldCodec<UiRef<K>> {
  static constexpr const char* kType = K == UiKind::Text      ? "a text element"
                                       : K == UiKind::Image   ? "an image element"
                                       : K == UiKind::Button  ? "a button element"
                                       : K == UiKind::Minimap ? "a minimap element"
                                                              : "a panel element";
  static void decode(const json& j, UiRef<K>& out, LoadContext& ctx, const std::string& where) {
    // What is stored is the object, not its UiElement, so the lambda returns the object itself
    // when the kind fits and null otherwise. An ImageRef field that names a text element therefore
    // fails.
    detail::decodeReference(j, out.object, ctx, where, kType, [](SceneObject& o) -> SceneObject* {
      return o.ui && o.ui->kind == K ? &o : nullptr;
    });
  }
  static json encode(const UiRef<K>& v) { return detail::encodeObjectPath(v.object); }
  static SceneObject* object(const UiRef<K>& v) { return v.object; }
  static void clearIf(UiRef<K>& v, const GonePredicate& gone) {
    if (v.object && gone(v.object)) v.object = nullptr;
  }
};

// A part of the referenced object (its sound source or rigid body); the scene data names the object,
// so scripts can name the part by the field.
template <class P, std::optional<P> SceneObject::*Member>
struct PartRef {
  SceneObject* object = nullptr;
  // Member picks the optional at compile time, so only the object pointer is stored, and SoundRef
  // and BodyRef stay distinct types. The optional must hold a value here.
  P* operator->() const { return &*(object->*Member); }
  P& operator*() const { return *(object->*Member); }
  explicit operator bool() const { return object != nullptr; }
};
using SoundRef = PartRef<SoundSource, &SceneObject::sound>;
using BodyRef = PartRef<RigidBody, &SceneObject::body>;

template <class P, std::optional<P> SceneObject::*Member>
struct FieldCodec<PartRef<P, Member>> {
  static constexpr const char* kType = std::is_same_v<P, SoundSource> ? "a sound source" : "a rigid body";
  static void decode(const json& j, PartRef<P, Member>& out, LoadContext& ctx, const std::string& where) {
    detail::decodeReference(j, out.object, ctx, where, kType, [](SceneObject& o) -> SceneObject* {
      return (o.*Member).has_value() ? &o : nullptr;
    });
  }
  static json encode(const PartRef<P, Member>& v) { return detail::encodeObjectPath(v.object); }
  static SceneObject* object(const PartRef<P, Member>& v) { return v.object; }
  static void clearIf(PartRef<P, Member>& v, const GonePredicate& gone) {
    if (v.object && gone(v.object)) v.object = nullptr;
  }
};

// std::derived_from needs C to be a complete class, so a forward declaration of the component is
// not enough where this codec is used.
template <class C>
requires std::derived_from<C, Component>
struct FieldCodec<C*> {
  static constexpr const char* kType = "a component";
  static void decode(const json& j, C*& out, LoadContext& ctx, const std::string& where) {
    detail::decodeReference(j, out, ctx, where, "the component asked for",
                            [](SceneObject& o) -> C* { return o.getComponent<C>(); });
  }
  // Only the owning object's path is written; the component class comes from the field's type when
  // the path is read back.
  static json encode(C* const& v) { return v ? detail::encodeObjectPath(&v->object()) : json(nullptr); }
  static SceneObject* object(C* const& v) { return v ? &v->object() : nullptr; }
  static void clearIf(C*& v, const GonePredicate& gone) {
    // This reads the component to reach its object, so it must run before the component is freed.
    if (v && gone(&v->object())) v = nullptr;
  }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static constexpr const char* kType = "an array";
  static void decode(const json& j, std::vector<E>& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_array()) ctx.fail(where, std::string("expected ") + kType + ", found " + base::excerptOf(j));
    // Sized once before decoding: references keep the address of their element until resolved.
    out.assign(j.size(), E{});
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldCodec<E>::decode(j[i], out[i], ctx, where + "/" + std::to_string(i));
    }
  }
  static json encode(const std::vector<E>& v) {
    json array = json::array();
    for (const auto& e : v) array.push_back(FieldCodec<E>::encode(e));
    return array;
  }
  // Exists only when the element codec has clearIf, which makes HoldsReferences false for a vector
  // of plain numbers. References are nulled in place: the vector keeps its length and its indexes.
  static void clearIf(std::vector<E>& v, const GonePredicate& gone) requires requires(E& e) {
    FieldCodec<E>::clearIf(e, gone);
  }
  {
    for (auto& e : v) FieldCodec<E>::clearIf(e, gone);
  }
};

// Met by codecs with a single object behind the field. Vectors and records have no `object`
// function and do not match, though they may hold references inside.
template <class F>
concept ObjectReference = requires(const F& f) {
  { FieldCodec<F>::object(f) } -> std::same_as<SceneObject*>;
};

// Field types that hold references somewhere inside them.
template <class F>
concept HoldsReferences = requires(F& f, const GonePredicate& gone) {
  FieldCodec<F>::clearIf(f, gone);
};

template <class R>
class RecordBinder {
 public:
  struct Field {
    std::string name;
    std::function<void(R&, const json&, LoadContext&, const std::string&)> decode;
    std::function<json(const R&)> encode;
    std::function<void(R&, const GonePredicate&)> clearIf;  // empty when the field holds no reference
  };

  template <class F>
  RecordBinder& field(const char* name, F R::*member) {
    // The lambdas keep only the member pointer, not an address inside some record, so one table
    // serves all records of type R.
    Field f{name,
            [member](R& r, const json& j, LoadContext& ctx, const std::string& where) {
              FieldCodec<F>::decode(j, r.*member, ctx, where);
            },
            [member](const R& r) { return FieldCodec<F>::encode(r.*member); },
            {}};
    // The test has to be made at compile time: for a type whose codec has no clearIf, the call
    // inside would not compile.
    if constexpr (HoldsReferences<F>) {
      f.clearIf = [member](R& r, const GonePredicate& gone) { FieldCodec<F>::clearIf(r.*member, gone); };
    }
    fields_.push_back(std::move(f));
    return *this;
  }
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

template <BoundRecord R>
struct FieldCodec<R> {
  static constexpr const char* kType = "a record";
  static const RecordBinder<R>& binder() {
    // Built on first use and then shared, so R::bind runs once for this table. C++ guards the
    // initialisation of a local static against concurrent first calls.
    static const RecordBinder<R> instance = [] {
      RecordBinder<R> b;
      R::bind(b);
      return b;
    }();
    return instance;
  }
  static void decode(const json& j, R& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_object())
      ctx.fail(where, std::string("expected ") + kType + " (an object), found " + base::excerptOf(j));
    // The data's keys drive the loop, so a field that is absent keeps the value `out` already has,
    // which is the default in a freshly made record. A key that no field claims fails, so a
    // misspelt name is not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const auto& f : binder().fields()) {
        if (f.name == it.key()) {
          f.decode(out, it.value(), ctx, memberPointer(where, it.key()));
          known = true;
          break;
        }
      }
      if (!known) ctx.fail(memberPointer(where, it.key()), "unknown field \"" + it.key() + "\"");
    }
  }
  static json encode(const R& r) {
    json object = json::object();
    for (const auto& f : binder().fields()) object[f.name] = f.encode(r);
    return object;
  }
  static void clearIf(R& r, const GonePredicate& gone) {
    for (const auto& f : binder().fields()) {
      // Calling an empty std::function throws, and fields without references leave theirs empty.
      if (f.clearIf) f.clearIf(r, gone);
    }
  }
};

}  // namespace engine
