#pragma once

class Port;

// Whether a chassis' boot loader waits on a port for firmware blocks. A loader whose transfer was
// cut off asks again and again for the block that is due, at the loader's speed, and answers no
// identification; listening sends nothing, so a chassis that runs its firmware is not disturbed.
class BootLoaderProbe
{
public:
    // Switches the open port to the boot loader's speed and listens up to `msecs` for one valid
    // packet of a loader. The port stays at that speed.
    static bool hears(Port *port, int msecs);
};
