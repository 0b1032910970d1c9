#include "app/queue_phases.hpp"

#include "java_runtime/java_operation.hpp"
#include "loader/install.hpp"
#include "loader/loader_spec.hpp"

namespace nolt::app {

void register_queue_phases() {
    java_runtime::register_java_queue_work();
    loader::register_loader_queue_work(loader::fabric_spec());
    loader::register_loader_queue_work(loader::quilt_spec());
}

}  // namespace nolt::app
