#pragma once

// ScriptInstance: the per-object state of an attached script, through which
// notifications, reference-count changes and the object's text reach the
// script. It is a plain interface, not an Object; the object owns it and
// deletes it when the object is deleted or the script is detached.

#include "core/string/ustring.h"

class ScriptInstance {
public:
	// Delivers a notification; p_reversed tells the order the object uses.
	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	// The script's text for its object; r_valid false when it has none.
	virtual String to_string(bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return String();
	}
	// The owner's reference count went up (to 1 or 2).
	virtual void refcount_incremented() {}
	// The owner's reference count went down (to 1 or 0); false keeps a
	// last-reference owner alive.
	virtual bool refcount_decremented() { return true; }

	virtual ~ScriptInstance() {}
};
