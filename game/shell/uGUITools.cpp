#include "game/shell/uGUITools.h"
