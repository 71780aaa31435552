/*
 * Forwards to the platform layer, which serves the queued window messages.
 */
#include "model/helpers/message_pump.h"

#include "platform/win/messages.h"

void PumpMessages() { win::ServeWaitingMessages(); }
