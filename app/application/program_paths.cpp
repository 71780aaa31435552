/*
 * Locates the executable's folder and the private runtime folder used for scratch files.
 */
#include "app/application/program_paths.h"

#include <QFileInfo>

#include "platform/win/private_folder.h"
#include "platform/win/program_path.h"

QString GetProgramFolder() { return QFileInfo(win::ExecutablePath()).absolutePath(); }

QString GetTempFolder() { return win::PrivateRuntimeFolder(); }
