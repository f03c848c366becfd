#pragma once

class Project;

// The program's open document, null while none is open; owned by whoever opened it.
// Read it as CurrentProject(), set it with CurrentProject() = project. The application
// record's Project member names the same slot.
Project *&CurrentProject();
