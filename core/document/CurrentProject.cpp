/*
 * Stores one program-wide pointer, handed out by reference for reading and assigning.
 */
#include "core/document/CurrentProject.h"

Project *&CurrentProject()
{
    static Project *project = nullptr;
    return project;
}
