#pragma once

// The scrambling routines moved to core/base, where the Ruida file importer reaches them too.
#include "core/base/DspScramble.h"
