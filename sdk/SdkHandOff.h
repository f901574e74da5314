#pragma once

#include <functional>
#include <string_view>

namespace sdk {

// How an SDK hands a report (completion or event) to the game: the game passes a function that posts to
// the engine's main-thread queue (thread-safe); the frame loop runs posted work at the start of a frame.
// No SDK here ever calls a game callback inline from one of its operations, so a manager's call has
// always returned before its callbacks run, as with a real SDK.
using PostToMain = std::function<void(std::function<void()>)>;

// Debug lines, e.g. each ad request. May be empty.
using DebugLog = std::function<void(std::string_view)>;

}  // namespace sdk
