#pragma once

// How window pictures reach an X server, chosen before the application connects to it.

namespace zeadc {

// Window pictures go to the X server through its socket rather than shared memory. With
// shared memory, a repaint of an area the server may still be reading first waits for a
// round trip to the server; the fields and readings of seven windows repaint twenty-odd
// times a second each, and those waits cost the program and the server more than sending
// the few pixels that changed. An operator's own QT_XCB_NO_MITSHM is left as it is.
void sendWindowsThroughTheSocket();

}  // namespace zeadc
