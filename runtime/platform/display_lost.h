// The end of a run whose X display goes away under it.
#pragma once

// From now on, a lost X connection (the session closed, the forwarding
// dropped, the server crashed) ends the process at once with status 1 and one
// line on stderr. Xlib's own handler would exit() into the exit handlers,
// whose SDL shutdown then waits for the dead connection for ever. Applies only
// where SDL draws through Xlib; elsewhere it changes nothing.
void endRunWhenDisplayLost();
