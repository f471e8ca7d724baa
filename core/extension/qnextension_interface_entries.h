#pragma once

// The engine's side of every interface table entry, declared from the
// entry's C function type, so a definition whose signature strays from the
// published type fails to link. Include only where entries are defined or
// registered.

#include "core/extension/qnextension_interface.h"

#include <type_traits>

namespace qnextension_interface {

#define QUARN_INTERFACE_FUNCTION(m_name, m_type) std::remove_pointer_t<m_type> m_name;
#include "core/extension/qnextension_interface.inc"
#undef QUARN_INTERFACE_FUNCTION

} // namespace qnextension_interface
