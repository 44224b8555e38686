/*
 * Takes both arguments by value and moves them into the members.
 */
#include "workbench/objects/ResultDefImpl.h"

#include <utility>

namespace zuno::workbench {

ResultDefImpl::ResultDefImpl(std::string id, FieldDescPtr field)
    : id_(std::move(id)), field_(std::move(field)) {}

}  // namespace zuno::workbench
