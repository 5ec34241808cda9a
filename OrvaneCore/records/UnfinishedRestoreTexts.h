#pragma once

#include "platform/DriveCondition.h"
#include "records/RecoveryOutcome.h"

#include <QString>

namespace orvane::unfinishedRestoreTexts {

// What the window says at start of a restore the recovery finished or undid just then.
QString ended(const EndedRestore& restore);

// Why Orvane does not open Technic while a restore's records are on disk, and what to do, from what
// the drive that holds the instance allows now.
QString unfinished(const UnfinishedRestore& restore, DriveCondition drive);

} // namespace orvane::unfinishedRestoreTexts
