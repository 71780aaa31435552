// New GUIDs as texts, for file names and window titles that must not collide.
#pragma once

#include <QString>

// A new random GUID in registry form: 38 characters, braces, upper-case groups 8-4-4-4-12.
QString NewGuidString();
