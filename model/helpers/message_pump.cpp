#include "model/helpers/message_pump.h"

#include <QCoreApplication>

void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
