// Where Tidemark finds its neighbours and keeps its scratch files.
#pragma once

#include <QString>

// The folder of the running executable, without a trailing separator.
QString GetProgramFolder();
// The user's private temporary folder; empty when it cannot be had.
QString GetTempFolder();
