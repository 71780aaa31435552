// Outlook profiles through the profile manager: whether a profile is an online Exchange profile,
// adding and removing profiles. Profile names are compared without surrounding blanks and
// without letter case. Listing the names and configuring a new profile go through a live session
// (CLiveExchangeSession::GetProfileNames, CLiveExchangeSession::CreateAndConfigureProfile).
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"

// True when the named profile has a service with a provider that reports 4 or 4100.
bool IsOnlineProfile(const QString& profileName);
// 4 when a provider of the service reports 4 or 4100; otherwise the last state a provider
// reported, 0 for none.
int GetProviderConfigState(com::DispatchDriver& service);
// True whether or not a profile of the name was there.
bool DeleteProfile(const QString& profileName);
bool RemoveProfile(const QString& profileName);
// An empty name is replaced, in the caller's string, by a new GUID text.
bool CreateOutlookProfile(QString& profileName, QString& errorText);
