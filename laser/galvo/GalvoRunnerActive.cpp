#include "laser/galvo/GalvoRunnerActive.h"

std::atomic<bool> GalvoRunnerActive{false};
