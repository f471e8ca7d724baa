#ifndef VALUE_PROBE_H
#define VALUE_PROBE_H

/*
 * The value probe of the test library: a class "ValueProbe" whose static
 * methods drive the value, converter, string and container entries of the
 * interface and report what they see as warnings from the function
 * "value_probe" ("nil type 0", ...).
 */

#include "core/extension/qnextension_interface.h"

/* Looks up every entry the probe uses; false when one is missing. */
int value_probe_init(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library);
/* Registers and removes the class (at the scene level). */
void value_probe_register(void);
void value_probe_unregister(void);

#endif
