#pragma once

// Live checks against a running Illustrator: a scratch document is read, nested, exported
// and inspected through the real reader, engine and exporter, or the user's current
// selection is read and nested. Lines go to the check log (standard output), flushed after
// each one so that a hanging Illustrator still leaves the progress on disk. Nothing here
// starts Illustrator.

#include <string>

#include "platform/uPlatform.h"

namespace lumar {

// Initialises a single-threaded COM apartment on the calling thread (a failure is raised as
// EOleSysError), runs ReadCurrentSelection when CurrentSelection and ExerciseIllustrator
// otherwise, and uninitialises COM afterwards, also on failure. ProgID may be empty (any
// installation). The first failed check or error ends the run with an exception.
void RunIllustratorChecks(const std::string& ProgID, bool CurrentSelection);

// The running instance of the first discovered installation whose ProgID equals ProgID
// (letter case ignored; every installation when ProgID is empty) that connects without
// launching. Raises "Etkin Illustrator sürümü bulunamadı. " and the last failure otherwise.
platform::TAutomationApp ActiveIllustrator(const std::string& ProgID, std::string& Version);

// The scratch round trip; the scratch document is closed without saving however it ends.
void ExerciseIllustrator(const std::string& ProgID);

// Reads and nests the current selection with the default settings; changes nothing.
void ReadCurrentSelection(const std::string& ProgID);

}  // namespace lumar
