/*
 * Turns the scene data of one UI element into a UiElement in two passes. The first reads the
 * fields at once and refuses keys that don't fit the element's kind. The second is queued through
 * LoadContext::later, since paths and components can be looked up only when the scene's objects
 * exist. The queued checks copy the strings they need but hold the LoadContext and ClassRegistry
 * by reference, so both must outlive them.
 */
#include "engine/UiElementReader.h"

#include "engine/ClassRegistry.h"
#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// The numbers of a UI element, in the reference canvas's pixels, and why a scene needs no others.
constexpr NumberRange kUiRanges[] = {
    {"x", -1e4, 1e4, "px", "from its anchor; the canvas is 1920 across, so five canvases away is off it"},
    {"y", -1e4, 1e4, "px", "from its anchor; the canvas is 1080 high, so nine canvases away is off it"},
    {"width", 0, 1e4, "px", "five canvases across"},
    {"height", 0, 1e4, "px", "nine canvases high"},
    {"fontSize", 1, 512, "px", "half the canvas's height in one letter"},
    {"fill", -1e5, 1e5, "", "the share of an image drawn, held to 0 to 1 as any fill amount set is"},
};

// How a thumbnail looks at its objects.
constexpr NumberRange kThumbnailRanges[] = {
    {"yaw", -360, 360, "degrees", "a whole turn either way round the up axis"},
    {"pitch", -89, 89, "degrees", "from below to above, short of straight down, where the view has no up"},
    {"reach", 0, 1000, "m", "a sphere round the part framed; 0 frames the part's own size"},
};

// What a minimap takes in.
constexpr NumberRange kMinimapRanges[] = {
    {"metres", 20, 5000, "m", "from a town's corner to a whole long route across the map"},
};

// A minimap's "minimap": what it centres on and points to, checked to exist once the scene does.
void readMinimap(const SceneDataReader& in, const UiElement& ui, UiMinimap& out) {
  const nlohmann::json* given = in.find("minimap");
  // The key's presence is tested, not its content: another kind may not carry it and keeps the
  // defaults, while a minimap cannot do without it.
  if (ui.kind != UiKind::Minimap) {
    if (given) in.failAt("minimap", "only a minimap element has a \"minimap\"");
    return;
  }
  if (!given) in.failAt("minimap", "a minimap needs a \"minimap\" with the object it centres on");
  LoadContext& ctx = in.ctx();
  const std::string at = in.at("minimap");
  const SceneDataReader m(*given, ctx, at);
  m.allowOnly({"centre", "target", "metres"});
  if (!m.has("centre")) m.failAt("centre", "a minimap needs the object it centres on and turns with");
  out.centre = m.read<std::string>("centre", "");
  out.target = m.read<std::string>("target", "");
  out.metres = m.number(rangeOf(kMinimapRanges, "metres"), out.metres);
  // Captures are copies because `out` belongs to readUi's local element, gone by the time this
  // runs. An empty target is allowed and skipped.
  ctx.later([&ctx, at, centre = out.centre, target = out.target] {
    if (!ctx.resolve(centre)) ctx.fail(at + "/centre", "no object \"" + centre + "\" in the scene");
    if (!target.empty() && !ctx.resolve(target))
      ctx.fail(at + "/target", "no object \"" + target + "\" in the scene");
  });
}

// A button's list of calls under `key`.
void readCalls(const SceneDataReader& in, const char* key, const UiElement& ui, std::vector<BoundCall>& out,
               const ClassRegistry& registry) {
  const nlohmann::json* given = in.find(key);
  if (!given) return;
  if (ui.kind != UiKind::Button) in.failAt(key, std::string("only a button has an ") + key);
  LoadContext& ctx = in.ctx();
  // A lone call counts as a list of one, but its path carries no index: a fault in it is placed at
  // onClick/op, in the second of a list at onClick/1/op. An empty list adds no call.
  const bool list = given->is_array();
  const std::size_t count = list ? given->size() : 1;
  for (std::size_t i = 0; i < count; ++i) {
    // Built piece by piece: a conditional "/" + index here trips a false -Wrestrict of GCC 12 at -O3.
    std::string at = in.at(key);
    if (list) at += '/' + std::to_string(i);
    const SceneDataReader c(list ? (*given)[i] : *given, ctx, at);
    c.allowOnly({"object", "class", "op", "arg"});
    BoundCall call;
    call.objectPath = c.read<std::string>("object", "");
    call.className = c.read<std::string>("class", "");
    call.operation = c.read<std::string>("op", "");
    // The JSON type decides, so 2 is taken as an integer while 2.5 or true is refused. Without an
    // argument the call keeps a default OperationArg, whose kind is still compared below.
    if (const nlohmann::json* arg = c.find("arg")) {
      if (arg->is_number_integer()) {
        call.arg = OperationArg::of(c.read<int>("arg", 0));
      } else if (arg->is_string()) {
        call.arg = OperationArg::of(arg->get<std::string>());
      } else {
        c.failAt("arg", "expected an integer or a text, found " + base::excerptOf(*arg));
      }
    }
    out.push_back(call);
    // Checked once the scene exists: the target object, its component and the operation's argument.
    ctx.later([&ctx, &registry, call, at] {
      SceneObject* target = ctx.resolve(call.objectPath);
      if (!target) ctx.fail(at + "/object", "no object \"" + call.objectPath + "\" in the scene");
      const ClassInfo* info = registry.find(call.className);
      if (!info) ctx.fail(at + "/class", "unknown component class \"" + call.className + "\"");
      if (!target->getComponent(call.className)) {
        ctx.fail(at + "/class", "object \"" + call.objectPath + "\" has no " + call.className);
      }
      const OperationInfo* op = info->operation(call.operation);
      if (!op) ctx.fail(at + "/op", call.className + " has no operation \"" + call.operation + "\"");
      if (op->arg != call.arg.kind) {
        ctx.fail(at, call.className + "." + call.operation + " takes " + std::string(describe(op->arg)) +
                         ", the binding gives " + std::string(describe(call.arg.kind)));
      }
    });
  }
}

// The element's picture under "thumbnail": its objects, checked to exist once the scene does.
void readThumbnail(const SceneDataReader& in, UiThumbnail& out) {
  const nlohmann::json* given = in.find("thumbnail");
  if (!given) return;
  LoadContext& ctx = in.ctx();
  const std::string at = in.at("thumbnail");
  const SceneDataReader t(*given, ctx, at);
  t.allowOnly({"show", "centre", "yaw", "pitch", "reach", "texture"});
  out.show = t.read<std::vector<std::string>>("show", {});
  out.texture = t.read<std::string>("texture", "");
  // Equal sides mean that neither or both were given; with show filled and texture empty, false
  // meets true and the thumbnail passes.
  if (out.show.empty() == out.texture.empty())
    t.fail("a thumbnail shows either objects (\"show\") or a texture (\"texture\")");
  // Falls back to the first shown object; for a texture it stays empty, and so goes unchecked,
  // unless one is given.
  out.centre = t.read<std::string>("centre", out.show.empty() ? std::string() : out.show.front());
  out.yaw = t.number(rangeOf(kThumbnailRanges, "yaw"), out.yaw);
  out.pitch = t.number(rangeOf(kThumbnailRanges, "pitch"), out.pitch);
  out.reach = t.number(rangeOf(kThumbnailRanges, "reach"), out.reach);
  // The centre goes last so that the index tells which key to blame: with two objects shown, 0 and
  // 1 are show/0 and show/1, and 2 is centre. The count is taken now, as `out` won't outlive
  // readUi.
  std::vector<std::string> paths = out.show;
  if (!out.centre.empty()) paths.push_back(out.centre);
  ctx.later([&ctx, at, paths, count = out.show.size()] {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::string place = i < count ? at + "/show/" + std::to_string(i) : at + "/centre";
      if (!ctx.resolve(paths[i])) ctx.fail(place, "no object \"" + paths[i] + "\" in the scene");
    }
  });
}

}  // namespace

// The kind is read before the minimap and the calls, which judge by it whether they may be
// present.
void readUi(const nlohmann::json& data, SceneObject& object, const ClassRegistry& registry, LoadContext& ctx,
            const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"kind", "rect", "anchor", "color", "text", "fontSize", "sprite", "fill", "interactable",
                "selected", "lockedShake", "thumbnail", "minimap", "onClick", "onPress", "onRelease"});
  UiElement ui;
  // Tested apart, because the read below has a panel to fall back on.
  if (!in.has("kind")) in.failAt("kind", "a UI element needs a kind: " + kUiKindNames.wordList());
  ui.kind = in.word("kind", kUiKindNames, UiKind::Panel);
  // Ranges pair with the numbers by position, so both must keep the order x, y, width, height.
  const auto rect = in.numbers<4>("rect", {0, 0, 100, 100}, "four numbers [x, y, width, height]",
                                  {&rangeOf(kUiRanges, "x"), &rangeOf(kUiRanges, "y"),
                                   &rangeOf(kUiRanges, "width"), &rangeOf(kUiRanges, "height")});
  ui.rect = {rect[0], rect[1], rect[2], rect[3]};
  ui.anchor = in.word("anchor", kAnchorNames, Anchor::Center);
  ui.color = in.color("color", ui.color);
  ui.text = in.read<std::string>("text", "");
  ui.fontSize = in.integer(rangeOf(kUiRanges, "fontSize"), ui.fontSize);
  ui.sprite = in.read<std::string>("sprite", "");
  // The range lets in values beyond 0 to 1 and the setter then holds them: 1.5 becomes 1, -3
  // becomes 0.
  ui.setFillAmount(in.number(rangeOf(kUiRanges, "fill"), 1.0f));
  ui.interactable = in.read<bool>("interactable", true);
  ui.selected = in.read<bool>("selected", false);
  ui.lockedShake = in.read<bool>("lockedShake", false);
  if (in.has("lockedShake") && ui.kind != UiKind::Button) in.failAt("lockedShake", "only a button is locked");
  readThumbnail(in, ui.thumbnail);
  readMinimap(in, ui, ui.minimap);

  readCalls(in, "onClick", ui, ui.onClick, registry);
  readCalls(in, "onPress", ui, ui.onPress, registry);
  readCalls(in, "onRelease", ui, ui.onRelease, registry);
  // Stored last, so the object gets the element only after the reads above went through.
  object.ui = ui;
}

}  // namespace engine
