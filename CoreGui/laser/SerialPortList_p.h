#pragma once

// Reads the exclusion file again on the next listing (the file is otherwise read once
// per process).
void ReloadPortExcludeList();
