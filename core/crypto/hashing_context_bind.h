#pragma once

// The binding description of the hash kinds, shared by every source that
// binds methods taking them.

#include "core/crypto/hashing_context.h"
#include "core/object/type_info.h"

QUARN_VARIANT_ENUM(HashingContext::HashType)
