// The download queue runs Java and loader phases through work each area
// registers. The program and the harness call this once at start, before any
// command can queue a job.
#pragma once

namespace nolt::app {

void register_queue_phases();

}  // namespace nolt::app
