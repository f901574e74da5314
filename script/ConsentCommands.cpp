/*
 * Adds the play-script commands that choose how a consent step ends, tap the consent form and
 * check what came of it. Each command first reads the words of its line and returns a function
 * that does the work later. The tap and the form and switch checks go by the form held in the
 * engine's screen overlay, while the answer check asks the consent module itself. A mismatch goes
 * to ctx.fail, which must not return: the code after it relies on that.
 */
#include "script/ConsentCommands.h"

#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/ScreenOverlay.h"
#include "host/ConsentHostModule.h"
#include "script/ModuleCommands.h"

namespace script {

namespace {

using host::ConsentHostModule;

// consent() can be null, so a step comes through here to end with a readable failure rather than a
// null dereference.
sdk::consent::LocalConsentModule& consentOf(ScriptContext& ctx) {
  ConsentHostModule& module = moduleOf<ConsentHostModule>(ctx);
  if (!module.consent())
    ctx.fail("the consent module has not been built (its host module was not configured)");
  return *module.consent();
}

// The form as the player sees it on the screen; a script that acts on a form that is not there has
// lost track of the game.
const engine::OverlayForm& formOnScreen(ScriptContext& ctx, const std::string& expected) {
  const std::optional<engine::OverlayForm>& form = ctx.engine().screenOverlay().form;
  if (!form) ctx.fail(expected, "no consent form on screen");
  return *form;
}

// Matches the whole text exactly and returns the index in form.controls. When two controls share a
// text, the first one wins.
std::size_t controlOf(ScriptContext& ctx, const engine::OverlayForm& form, const std::string& text) {
  std::string found;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    if (form.controls[i].text == text) return i;
    // Collects the texts for the failure message: controls Yes and No give "Yes", "No", as the
    // comma goes in only once found is no longer empty.
    found += (found.empty() ? "\"" : ", \"") + form.controls[i].text + "\"";
  }
  ctx.fail("a control \"" + text + "\" on the form \"" + form.title + "\"", found);
}

void addSettings(CommandTable& table) {
  addModuleSetting<ConsentHostModule>(table, "consent", sdk::consent::kConsentOutcomeNames.wordList("|", "|"),
                                      [](ArgReader& args) -> std::function<void(ConsentHostModule&)> {
                                        // The words come from the same table as the usage text
                                        // above, so the outcomes accepted and the outcomes listed
                                        // stay in step.
                                        const auto outcome = args.choice(sdk::consent::kConsentOutcomeNames);
                                        return
                                            [outcome](ConsentHostModule& m) { m.setConsentOutcome(outcome); };
                                      });
  addModuleSetting<ConsentHostModule>(table, "consent form", "on|off",
                                      [](ArgReader& args) -> std::function<void(ConsentHostModule&)> {
                                        const bool on = args.choice({"on", "off"}) == "on";
                                        return [on](ConsentHostModule& m) { m.setScriptAnswersForm(on); };
                                      });
}

void addPlayer(CommandTable& table) {
  table.add(
      {.phrase = "consent tap", .usage = "consent tap \"TEXT\"", .compile = [](ArgReader& args) -> Step {
         const std::string text = args.text("the text of a button or switch of the form");
         args.end();
         return [text](ScriptContext& ctx) {
           engine::ScreenOverlay& overlay = ctx.engine().screenOverlay();
           const engine::OverlayForm& form = formOnScreen(ctx, "a consent form to tap \"" + text + "\" on");
           // Only notes the index of the tapped control. No frame is run here, so acting on the
           // tap is left to whatever reads formTapped.
           overlay.formTapped = controlOf(ctx, form, text);
         };
       }});
}

void addExpectations(CommandTable& table) {
  table.add({.phrase = "expect consent form",
             .usage = "expect consent form \"TITLE\"|none",
             .compile = [](ArgReader& args) -> Step {
               const Token* next = args.peek();
               std::optional<std::string> title;
               // The quotes decide: "none" in quotes asks for a form titled none, the bare word
               // for no form at all.
               if (next && next->quoted) {
                 title = args.text("the form's title");
               } else {
                 args.choice({"none"});
               }
               args.end();
               return [title](ScriptContext& ctx) {
                 const std::optional<engine::OverlayForm>& form = ctx.engine().screenOverlay().form;
                 // Titles keep their quotes in the comparison, so a form titled none still differs
                 // from having no form.
                 const std::string found = form ? "\"" + form->title + "\"" : std::string("none");
                 const std::string expected = title ? "\"" + *title + "\"" : std::string("none");
                 if (found != expected) ctx.fail("consent form " + expected, found);
               };
             }});
  table.add({.phrase = "expect consent switch",
             .usage = "expect consent switch \"TEXT\" on|off",
             .compile = [](ArgReader& args) -> Step {
               const std::string text = args.text("the text of a switch of the form");
               const bool on = args.choice({"on", "off"}) == "on";
               args.end();
               return [text, on](ScriptContext& ctx) {
                 const engine::OverlayForm& form =
                     formOnScreen(ctx, "a consent form with the switch \"" + text + "\"");
                 const engine::OverlayForm::Control& c = form.controls[controlOf(ctx, form, text)];
                 // The text may have matched a button, so the kind is settled before the on state
                 // is compared.
                 if (c.kind != engine::OverlayForm::Control::Kind::Switch)
                   ctx.fail("a switch \"" + text + "\"", "a button");
                 if (c.on != on) ctx.fail(std::string(on ? "on" : "off"), c.on ? "on" : "off");
               };
             }});
  table.add({.phrase = "expect consent answer",
             .usage = "expect consent answer granted|denied|none",
             .compile = [](ArgReader& args) -> Step {
               const std::string expected = args.choice({"granted", "denied", "none"});
               args.end();
               return [expected](ScriptContext& ctx) {
                 const sdk::consent::LocalConsentModule& consent = consentOf(ctx);
                 // consentGathered() is asked first: until it is true the answer is none, whatever
                 // canRequestAds() says.
                 const std::string found = !consent.consentGathered() ? "none"
                                           : consent.canRequestAds()  ? "granted"
                                                                      : "denied";
                 if (found != expected) ctx.fail("consent answer " + expected, found);
               };
             }});
}

}  // namespace

void addConsentCommands(CommandTable& table) {
  addSettings(table);
  addPlayer(table);
  addExpectations(table);
}

}  // namespace script
