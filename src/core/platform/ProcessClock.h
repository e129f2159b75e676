#pragma once

// How long this process has existed: from its creation by the system, so that the loading of the
// program and its libraries before main() counts too.

// Milliseconds since the process was created. Where the system cannot tell, since the earliest
// moment the program itself could note.
double msSinceProcessStart();
