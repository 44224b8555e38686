/*
 * Takes over the description that Describe later returns unchanged.
 */
#include "workbench/storage/StoredDisplayFormat.h"

#include <utility>

namespace zuno::workbench {

StoredDisplayFormat::StoredDisplayFormat(std::string description)
    : description_(std::move(description)) {}

}  // namespace zuno::workbench
