#include "window/Platform.h"

namespace window {

Platform::~Platform() = default;

}  // namespace window
