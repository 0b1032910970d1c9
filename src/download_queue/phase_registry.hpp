// The queue's own view of the registered area work (see phase_work.hpp).
#pragma once
#include "download_queue/phase_work.hpp"

#include <optional>

namespace nolt::download_queue {

std::optional<LoaderWork> registered_loader_work(LoaderArea area);
std::optional<JavaWork> registered_java_work();

}  // namespace nolt::download_queue
