// The toolkit's own users of the session bus (the accessibility bridge, the
// exported menu bar, desktop portals) connect from the GUI thread and, on a bus
// that accepts and never answers, wait for ever. A bus that answers a short
// probe (bus_probe.h) is left to them; one that does not, or that the probe
// cannot ask, is kept away.
#pragma once

#include <QByteArray>

namespace platform {

// How long the start-up asks the session bus before it counts as silent.
inline constexpr int toolkit_bus_probe_ms = 1500;

// The one decision, made before the QApplication exists (the toolkit may reach
// the bus while it is made): the session bus is probed, for at most
// toolkit_bus_probe_ms, and when it does not answer the toolkit's default
// session connection is pointed at nothing.
class ToolkitSessionBus {
  public:
    ToolkitSessionBus();
    ToolkitSessionBus(const ToolkitSessionBus&) = delete;
    ToolkitSessionBus& operator=(const ToolkitSessionBus&) = delete;

    // Right after the QApplication is made, before any window is shown: on a
    // silent bus the toolkit's default session connection becomes an
    // unconnected one for the life of the process, and the bus's address is
    // given back to child processes, the notifications' senders among them,
    // which make connections of their own.
    void settle();

  private:
    bool kept_off_ = false;
    bool was_set_ = false;
    QByteArray address_;
};

}  // namespace platform
